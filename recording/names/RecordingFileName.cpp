#include "recording/names/RecordingFileName.h"

#include "platform/sys/Paths.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int LastSeparator(const CString& path) { return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\')); }

// sscanf of the six numbers and a '_' after them; the remainder is the following run of
// non-blank characters, read without a length limit.
bool ScanTime(const std::string& s, const char* format, int v[6], std::string& remainder) {
    int consumed = -1;
    const int n = std::sscanf(s.c_str(), format, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &consumed);
    if (n != 6 || consumed < 0) return false;
    size_t i = static_cast<size_t>(consumed);
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j == i) return false;
    remainder = s.substr(i, j - i);
    return true;
}

}  // namespace

int32_t PartnerChannel(int32_t channel) {
    switch (channel) {
        case RECORDING_CHANNEL_FRONT: return RECORDING_CHANNEL_REAR;
        case RECORDING_CHANNEL_REAR: return RECORDING_CHANNEL_FRONT;
        case RECORDING_CHANNEL_LEFT: return RECORDING_CHANNEL_RIGHT;
        case RECORDING_CHANNEL_RIGHT: return RECORDING_CHANNEL_LEFT;
        default: return RECORDING_CHANNEL_NONE;
    }
}

bool ParseRecordingFileName(RecordingFileName& r, const CString& path) {
    r = RecordingFileName{};
    CString name = path;
    const int sep = LastSeparator(path);
    if (sep >= 0) {
        r.folder = path.Left(sep);
        name = path.Mid(sep + 1);
    }
    const int underscore = name.Find(u'_');
    r.prefix = underscore > 0 ? name.Left(underscore) : CString();
    if (underscore >= 0) name = name.Mid(underscore + 1);

    int v[6] = {};
    std::string remainder;
    const std::string text = name.ToUtf8();
    bool matched = ScanTime(text, "%4d_%2d_%2d_%2d_%2d_%2d_%n", v, remainder);
    if (!matched) {
        matched = ScanTime(text, "%4d%2d%2d_%2d%2d%2d_%n", v, remainder);
        if (matched) r.compact = 1;
    }
    if (!matched) {
        r.channel = RECORDING_CHANNEL_NONE;
        return false;
    }
    r.time.tm_year = v[0] - 1900;
    r.time.tm_mon = v[1] - 1;
    r.time.tm_mday = v[2];
    r.time.tm_hour = v[3];
    r.time.tm_min = v[4];
    r.time.tm_sec = v[5];
    r.time.tm_isdst = -1;

    const CString rest(remainder);
    const int dot = rest.Find(u'.');
    const CString channel = dot >= 0 ? rest.Left(dot) : CString();
    r.extension = dot >= 0 ? rest.Mid(dot + 1) : rest;
    if (channel == u"F") r.channel = RECORDING_CHANNEL_FRONT;
    else if (channel == u"R") r.channel = RECORDING_CHANNEL_REAR;
    else if (channel == u"SL") r.channel = RECORDING_CHANNEL_LEFT;
    else if (channel == u"SR") r.channel = RECORDING_CHANNEL_RIGHT;
    else r.channel = RECORDING_CHANNEL_NONE;
    return true;
}

bool BuildPairedFileName(const RecordingFileName& r, CString& out) {
    const char16_t* partner = nullptr;
    switch (r.channel) {
        case RECORDING_CHANNEL_FRONT: partner = u"R"; break;
        case RECORDING_CHANNEL_REAR: partner = u"F"; break;
        case RECORDING_CHANNEL_LEFT: partner = u"SR"; break;
        case RECORDING_CHANNEL_RIGHT: partner = u"SL"; break;
        default: return false;
    }
    const CString name = CString::Formatted(
        r.compact ? u"%s_%4d%02d%02d_%02d%02d%02d_%s.%s" : u"%s_%4d_%02d_%02d_%02d_%02d_%02d_%s.%s", r.prefix,
        r.time.tm_year + 1900, r.time.tm_mon + 1, r.time.tm_mday, r.time.tm_hour, r.time.tm_min, r.time.tm_sec, partner,
        r.extension);
    // Join with the separator the folder itself uses.
    const char16_t sep = r.folder.Find(u'/') >= 0 || r.folder.Find(u'\\') < 0 ? u'/' : u'\\';
    out = r.folder.IsEmpty() ? name : r.folder + sep + name;

    std::error_code ec;
    const std::filesystem::path exact = corvane::ToPath(out);
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return true;
    // FAT cards find names whatever their letter case; so does this lookup.
    const std::filesystem::path dir = r.folder.IsEmpty() ? std::filesystem::path(".") : corvane::ToPath(r.folder);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const CString entry = corvane::FromPath(it->path().filename());
        if (entry.CompareNoCase(name) == 0) {
            out = r.folder.IsEmpty() ? entry : r.folder + sep + entry;
            return true;
        }
    }
    return false;
}

bool FindPairedRecording(const CString& path, CString& partnerPath, int32_t& channel) {
    RecordingFileName r;
    if (!ParseRecordingFileName(r, path)) return false;
    channel = r.channel;
    CString candidate;
    if (!BuildPairedFileName(r, candidate)) return false;
    partnerPath = candidate;
    return true;
}
