/*
 * Finds a memory card among candidate roots and reads its camera description. For each root,
 * setup.cfg is read first as a byte record of at most kSetupCfgBytesRead bytes. Only when that
 * file cannot be resolved or read does the blackbox section of blackbox.cfg supply the version and
 * model. DetectCard returns the first root that yields a description.
 */
#include "launcher/CardFiles.h"

#include "common/ini/IniFile.h"
#include "platform/sys/Paths.h"

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace launcher {

namespace {

// The field is fixed-width and ends at its first NUL or after width bytes. For example, offset 8
// and width 16 in a 20-byte image give an empty string.
CString Text(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
    if (offset + width > bytes.size()) return CString();   // wholly or partly beyond the end
    const auto* p = reinterpret_cast<const char*>(bytes.data() + offset);
    return AnsiToWide(p, strnlen(p, width));
}

// Little-endian, with no bounds check of its own: bytes 01 02 00 00 give 0x0201, which is 513.
// Callers check the size first.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t offset) {
    return std::uint32_t(b[offset]) | std::uint32_t(b[offset + 1]) << 8 | std::uint32_t(b[offset + 2]) << 16 |
           std::uint32_t(b[offset + 3]) << 24;
}

std::optional<std::vector<std::uint8_t>> ReadHead(const fs::path& path, std::size_t max) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(max);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(max));
    // The vector shrinks to what was actually read, so a short file gives a short image and
    // ParseSetupCfg's size checks decide which fields exist.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

CardDescription ParseSetupCfg(std::span<const std::uint8_t> bytes) {
    CardDescription d;
    d.devName = Text(bytes, 8, 16);
    d.devVersion = Text(bytes, 40, 10);
    // 228 and 464 are the field offsets plus four, the smallest images that hold the whole 32-bit
    // value.
    if (bytes.size() >= 228) d.dbVersion = Le32(bytes, 224);
    if (bytes.size() >= 464) {
        const std::uint32_t region = Le32(bytes, 460);
        // A stored 1000 or more becomes -1, the same as no region.
        d.regionCode = region <= 999 ? static_cast<int>(region) : -1;
    }
    return d;
}

CardDescription FromBlackboxValues(const CString& version, const CString& model) {
    CardDescription d;
    d.devVersion = version.Left(9);
    d.devName = model.Left(14);
    return d;
}

std::optional<CardDescription> ReadCardDescription(const fs::path& root) {
    if (const auto setup = corvane::ResolveNoCase(root, u"setting\\setup.cfg")) {
        if (const auto bytes = ReadHead(*setup, kSetupCfgBytesRead)) return ParseSetupCfg(*bytes);
    }
    if (const auto blackbox = corvane::ResolveNoCase(root, u"SETTING\\blackbox.cfg")) {
        std::error_code ec;
        if (fs::is_regular_file(*blackbox, ec)) {
            CIniFile ini;
            // The defaults of "0" then reach FromBlackboxValues as version and model.
            ini.LoadFile(corvane::FromPath(*blackbox));   // an unreadable file gives the defaults
            return FromBlackboxValues(ini.GetValue(CString(u"blackbox"), u"version", u"0"),
                                      ini.GetValue(CString(u"blackbox"), u"model", u"0"));
        }
    }
    return std::nullopt;
}

std::optional<DetectedCard> DetectCard(const std::vector<fs::path>& roots) {
    for (const fs::path& root : roots)
        if (auto d = ReadCardDescription(root)) return DetectedCard{root, std::move(*d)};
    return std::nullopt;
}

}  // namespace launcher
