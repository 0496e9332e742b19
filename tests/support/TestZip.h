#pragma once
// Small stored (uncompressed) zip archives made by the tests, also hostile ones: a wrong CRC,
// names that climb out, symbolic link entries. Needs zlib (ZLIB::ZLIB) for the CRC.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testsupport {

struct ZipItem {
    std::string name;   // a folder ends in "/"
    std::string data;
    std::optional<std::uint32_t> crc = std::nullopt;   // a wrong CRC to declare
    bool symlink = false;                               // recorded as a Unix symbolic link to data
};

inline std::string MakeZip(const std::vector<ZipItem>& items) {
    const auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
    const auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF); u16(s, v >> 16); };
    std::string out, central;
    for (const ZipItem& it : items) {
        const auto crc = it.crc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size()))));
        const auto offset = static_cast<std::uint32_t>(out.size());
        const bool folder = !it.name.empty() && it.name.back() == '/';
        const auto size = static_cast<std::uint32_t>(it.data.size());
        out += "PK\x03\x04";
        u16(out, 20); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0x21);
        u32(out, crc); u32(out, size); u32(out, size);
        u16(out, static_cast<unsigned>(it.name.size())); u16(out, 0);
        out += it.name + it.data;
        central += "PK\x01\x02";
        u16(central, 0x0314); u16(central, 20); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0x21);
        u32(central, crc); u32(central, size); u32(central, size);
        u16(central, static_cast<unsigned>(it.name.size())); u16(central, 0); u16(central, 0); u16(central, 0);
        u16(central, 0);
        const std::uint32_t mode = it.symlink ? 0120777u : folder ? 040755u : 0100644u;
        u32(central, (mode << 16) | (folder ? 0x10u : 0u));
        u32(central, offset);
        central += it.name;
    }
    const auto cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    u16(out, 0); u16(out, 0); u16(out, static_cast<unsigned>(items.size())); u16(out, static_cast<unsigned>(items.size()));
    u32(out, static_cast<std::uint32_t>(central.size())); u32(out, cdOffset); u16(out, 0);
    return out;
}

}  // namespace corvane::testsupport
