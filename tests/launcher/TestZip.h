/*
 * Builds a zip archive in memory from a list of items, each stored without compression, so tests
 * can serve exact bytes, including hostile entries such as parent-folder names or a declared CRC
 * that does not match. MakeZip writes each local header followed by its name and data into one
 * string. At the same time it collects the matching central directory records in a second string,
 * then appends that directory and an end record that points back to where it starts.
 */
#pragma once
// Small stored (uncompressed) zip archives for tests, including hostile ones.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace launchertest {

struct ZipItem {
    ZipItem(std::string n, std::string d, std::optional<std::uint32_t> c = std::nullopt)
        : name(std::move(n)), data(std::move(d)), crc(c) {}
    std::string name;                   // a folder ends in "/"
    std::string data;
    std::optional<std::uint32_t> crc;   // a wrong CRC to declare
};

inline std::string MakeZip(const std::vector<ZipItem>& items) {
    // u16 and u32 append values least significant byte first, as zip fields are stored. Counts
    // must stay below 65536 items and sizes below 4 GiB, the largest values these fields hold.
    const auto u16 = [](std::string& s, std::uint16_t v) { s += char(v & 0xFF); s += char(v >> 8); };
    const auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF); u16(s, v >> 16); };
    std::string out, central;
    for (const ZipItem& it : items) {
        // A given crc replaces the zlib CRC-32 of the data, starting from 0, in both headers, so a
        // reader that checks the data finds a mismatch.
        const std::uint32_t crc = it.crc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size()))));
        // Taken before the header is written, this is where the entry starts; the central record
        // stores it so readers can find the entry.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        const bool folder = !it.name.empty() && it.name.back() == '/';
        out += "PK\x03\x04";
        // Version needed 20, no flags, method 0 (stored), time 0 and a fixed DOS date. Stored data
        // makes the compressed and uncompressed sizes below the same number.
        u16(out, 20); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0x21);
        u32(out, crc); u32(out, it.data.size()); u32(out, it.data.size());
        u16(out, it.name.size()); u16(out, 0);
        out += it.name + it.data;
        central += "PK\x01\x02";
        // Made-by 0x0314 has high byte 3 (Unix) and version 20, so readers take a Unix mode from
        // the high 16 bits of the external attributes written below.
        u16(central, 0x0314); u16(central, 20); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0x21);
        u32(central, crc); u32(central, it.data.size()); u32(central, it.data.size());
        u16(central, it.name.size()); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        // Folders get directory mode 040755 plus the MS-DOS directory bit 0x10; files get regular
        // mode 0100644.
        u32(central, folder ? (040755u << 16) | 0x10 : (0100644u << 16));
        u32(central, offset);
        central += it.name;
    }
    const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    // End record: both disk numbers 0, the entry count on this disk and in total, then the
    // directory's size and its offset, and a zero-length comment.
    u16(out, 0); u16(out, 0); u16(out, items.size()); u16(out, items.size());
    u32(out, central.size()); u32(out, cdOffset); u16(out, 0);
    return out;
}

}  // namespace launchertest
