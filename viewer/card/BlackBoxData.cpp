/*
 * Builds a fixed-size BlackBoxData record from a card's description file and locates the settings
 * tool it names. ReadCardDescription prefers the binary setup.cfg image and falls back to the INI
 * blackbox.cfg, handing each to its BlackBoxFrom function. Texts go in through SetField and come
 * out through Field, and ResolveSettingTool keeps the tool path inside the card root.
 */
#include "viewer/card/BlackBoxData.h"

#include "common/ini/IniFile.h"
#include "platform/sys/Paths.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr char kSetupCfg[] = "setting\\setup.cfg";
constexpr char kBlackboxCfg[] = "SETTING\\blackbox.cfg";

// Longest prefix of text within max bytes that does not end inside a UTF-8 sequence.
std::size_t CutPoint(const std::string& text, std::size_t max) {
    if (text.size() <= max) return text.size();
    // n = max is the first byte that would be cut off; while it is a continuation byte (10xxxxxx),
    // step back to its lead byte. Example: max 15 and bytes 14 and 15 are C3 A9 ("é"): n goes from
    // 15 to 14, so 14 bytes stay and "é" is dropped whole.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Inside root after resolving links: a card file must not lead off the card.
bool IsInside(const fs::path& root, const fs::path& p) {
    std::error_code ec;
    // weakly_canonical resolves links and ".." where the path exists, so a link is judged by its
    // target; any error counts as outside.
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path c = fs::weakly_canonical(p, ec);
    if (ec) return false;
    auto ri = r.begin();
    auto ci = c.begin();
    for (; ri != r.end(); ++ri, ++ci) {
        if (ri->empty()) continue;   // trailing separator of the root
        if (ci == c.end() || *ri != *ci) return false;
    }
    return true;
}

}  // namespace

std::string BlackBoxData::Field(std::size_t offset, std::size_t width) const {
    const char* p = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(p, strnlen(p, width));
}

void BlackBoxData::SetField(std::size_t offset, std::size_t width, const std::string& text) {
    // Zeroing first clears a longer old text, and cutting at width - 1 keeps a terminating zero,
    // so the 16-byte model field holds at most 15 text bytes.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), width, std::uint8_t{0});
    const std::size_t n = CutPoint(text, width - 1);
    std::memcpy(bytes.data() + offset, text.data(), n);
}

CString BlackBoxData::DbVersionText() const {
    const std::uint8_t* v = bytes.data() + kDbVersionOffset;
    return CString::Formatted(u"%d.%d.%d.%d", int(v[3]), int(v[2]), int(v[1]), int(v[0]));
}

std::int32_t BlackBoxData::RegionCode() const {
    const std::uint8_t* v = bytes.data() + kRegionOffset;
    // Assembled as little-endian whatever the host's byte order; FF FF FF FF gives -1.
    const std::uint32_t u = std::uint32_t(v[0]) | std::uint32_t(v[1]) << 8 | std::uint32_t(v[2]) << 16 |
                            std::uint32_t(v[3]) << 24;
    return static_cast<std::int32_t>(u);
}

std::unique_ptr<BlackBoxData> BlackBoxFromSetupCfg(std::span<const std::uint8_t> bytes) {
    auto data = std::make_unique<BlackBoxData>();
    std::copy_n(bytes.begin(), std::min(bytes.size(), BlackBoxData::kSize), data->bytes.begin());
    // Model texts may carry a variant suffix, "QA20(2CH)"; the model is what precedes it.
    std::string model = data->ModelBytes();
    if (const auto paren = model.find('('); paren != std::string::npos) {
        // The zero written where "(" stood ends the field for later reads. Example "QA20(2CH)":
        // paren is 4, and the model then reads "QA20".
        data->bytes[BlackBoxData::kModelOffset + paren] = 0;
        model.resize(paren);
    }
    if (CString(model).CompareNoCase(u"Umbra_K7") == 0)
        data->SetField(BlackBoxData::kModelOffset, BlackBoxData::kModelWidth, "K_Series");
    return data;
}

std::unique_ptr<BlackBoxData> BlackBoxFromBlackboxValues(const CString& version, const CString& model) {
    auto data = std::make_unique<BlackBoxData>();
    // The INI reader's buffers hold 9 and 14 characters; the fields are wider.
    data->SetField(BlackBoxData::kFirmwareOffset, BlackBoxData::kFirmwareWidth, WideToAnsi(version.Left(9)));
    data->SetField(BlackBoxData::kModelOffset, BlackBoxData::kModelWidth, WideToAnsi(model.Left(14)));
    data->SetField(BlackBoxData::kToolOffset, BlackBoxData::kToolWidth, "SETTING\\QC50_Setting.exe");
    return data;
}

CardDescriptionRead ReadCardDescription(const fs::path& root) {
    CardDescriptionRead result;
    if (const auto setup = corvane::ResolveNoCase(root, CString(kSetupCfg)); setup && IsRegularFile(*setup)) {
        std::ifstream in(*setup, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> head(BlackBoxData::kSize);
            in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
            // gcount is the number of bytes really read, so a short file gives a short span and
            // the rest of the record stays zero.
            head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
            result.kind = CardFileKind::SetupCfg;
            result.data = BlackBoxFromSetupCfg(head);
            return result;
        }
    }
    if (const auto bb = corvane::ResolveNoCase(root, CString(kBlackboxCfg)); bb && IsRegularFile(*bb)) {
        std::ifstream probe(*bb, std::ios::binary);
        // The stream only proves the file opens; it is closed before CIniFile reads it by name. A
        // missing key yields "0".
        if (probe) {
            probe.close();
            CIniFile ini;
            ini.LoadFile(corvane::FromPath(*bb));   // unreadable or oversized: the defaults
            const CString section(u"blackbox");
            result.kind = CardFileKind::BlackboxCfg;
            result.data = BlackBoxFromBlackboxValues(ini.GetValue(section, u"version", u"0"),
                                                     ini.GetValue(section, u"model", u"0"));
            return result;
        }
    }
    return result;
}

std::optional<fs::path> ResolveSettingTool(const fs::path& root, const BlackBoxData& data) {
    const CString relative = data.SettingToolPath();
    if (relative.IsEmpty()) return std::nullopt;
    auto path = corvane::ResolveNoCase(root, relative);
    // The containment check runs on the resolved path, so a tool reached through a link that leads
    // off the card is refused.
    if (!path || !IsRegularFile(*path) || !IsInside(root, *path)) return std::nullopt;
    return path;
}
