/*
 * Parses the camera's recording names in two layers. ParseRecordingName splits a bare UTF-8 name
 * with a hand-written equivalent of the scanf patterns, and ParseRecordingFileName wraps it for a
 * whole CString path, keeping the folder and turning the numbers into a std::tm. PartnerFileName
 * and BuildPairedFileName rebuild the name for the companion channel from the parsed numbers, so
 * the output is normalised rather than copied: month 5 read from "2023_5_06" comes back as "05".
 * BuildPairedFileName then looks on disk, first for the exact path and then ignoring case.
 * FindPairedRecording chains the parse and the build.
 */
#include "recording/names/RecordingFileName.h"

#include "platform/sys/Paths.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Index of the last '/' or '\', -1 when the path has neither; callers treat a negative result as a
// bare name.
int LastSeparator(const CString& path) { return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\')); }

// The six characters that isspace accepts in the C locale, compared directly so the result never
// depends on the current locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// scanf's %<width>d: leading blanks, then at most width characters of sign and digits.
bool ScanInt(std::string_view s, size_t& pos, size_t width, int& out) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    // As with scanf, a sign counts toward the width but skipped blanks do not: "+12" read with
    // width 2 gives 1 and leaves pos on the '2'.
    size_t used = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        ++pos;
        ++used;
    }
    long value = 0;
    size_t digits = 0;
    while (used < width && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++used;
        ++digits;
    }
    // Blanks or a sign with no digit fail; pos has already moved past them, which does not matter
    // because every caller abandons the scan on false.
    if (!digits) return false;
    out = static_cast<int>(negative ? -value : value);
    return true;
}

bool Literal(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// "%4d_%2d_%2d_%2d_%2d_%2d_%s" (separated) or "%4d%2d%2d_%2d%2d%2d_%s" (compact); the %s
// remainder is the next run of non-blank characters, of any length.
bool ScanTime(std::string_view s, bool compact, int v[6], std::string_view& remainder) {
    size_t pos = 0;
    // The widths are maxima, not exact counts. In the separated form "2023_5_6_..." still parses;
    // in the compact form they are what splits "20230506" into 2023, 05 and 06.
    const size_t widths[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        if (!ScanInt(s, pos, widths[i], v[i])) return false;
        // The separated form needs '_' after every field, the seconds included; the compact form
        // needs it only after the day and after the seconds.
        const bool underscore = compact ? (i == 2 || i == 5) : true;
        if (underscore && !Literal(s, pos, '_')) return false;
    }
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    size_t end = pos;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    // The remainder runs up to the next blank, so "F.MP4 copy" yields "F.MP4"; an empty remainder
    // fails the match.
    if (end == pos) return false;
    remainder = s.substr(pos, end - pos);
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

bool ParseRecordingName(std::string_view name, RecordingNameParts& p) {
    p = RecordingNameParts{};
    // The prefix ends at the first '_'. A name without one keeps an empty prefix and is scanned
    // whole, and it cannot match, because both forms need '_'.
    const size_t underscore = name.find('_');
    if (underscore != std::string_view::npos) {
        p.prefix = std::string(name.substr(0, underscore));
        name.remove_prefix(underscore + 1);
    }
    int v[6] = {};
    std::string_view remainder;
    // The separated form is tried first. A compact name fails it at once, because its year is
    // followed by a digit rather than '_', so the two forms never both match.
    if (!ScanTime(name, false, v, remainder)) {
        if (!ScanTime(name, true, v, remainder)) return false;
        p.compact = true;
    }
    p.year = v[0];
    p.month = v[1];
    p.day = v[2];
    p.hour = v[3];
    p.minute = v[4];
    p.second = v[5];
    // The split is at the first '.', so "F.MP4.bak" gives channel text "F" and extension
    // "MP4.bak". With no dot, the whole remainder is the extension and the channel stays none.
    const size_t dot = remainder.find('.');
    if (dot != std::string_view::npos) {
        p.channelText = std::string(remainder.substr(0, dot));
        p.extension = std::string(remainder.substr(dot + 1));
    } else {
        p.extension = std::string(remainder);
    }
    // The match is case-sensitive: "f" or "sl" leave the channel none, while the parse itself
    // still succeeds.
    if (p.channelText == "F") p.channel = RECORDING_CHANNEL_FRONT;
    else if (p.channelText == "R") p.channel = RECORDING_CHANNEL_REAR;
    else if (p.channelText == "SL") p.channel = RECORDING_CHANNEL_LEFT;
    else if (p.channelText == "SR") p.channel = RECORDING_CHANNEL_RIGHT;
    return true;
}

std::string PartnerFileName(const RecordingNameParts& p) {
    const char* partner = nullptr;
    switch (p.channel) {
        case RECORDING_CHANNEL_FRONT: partner = "R"; break;
        case RECORDING_CHANNEL_REAR: partner = "F"; break;
        case RECORDING_CHANNEL_LEFT: partner = "SR"; break;
        case RECORDING_CHANNEL_RIGHT: partner = "SL"; break;
        // A name whose channel text was unknown gets an empty string, meaning no partner.
        default: return {};
    }
    // Formatted by hand: "%4d" and "%02d" of the numbers as read (this runs for every file
    // of a card scan).
    auto number = [](std::string& out, int v, int width) {
        char digits[16];
        int n = 0;
        // The negation happens in unsigned long, so even the most negative int is turned into
        // digits without signed overflow.
        unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) digits[n++] = '-';
        // Width 4 pads with spaces like %4d and width 2 pads with zeros like %02d: year 999
        // becomes " 999" and month 5 becomes "05".
        for (int pad = width - n; pad > 0; --pad) out += width == 4 ? ' ' : '0';
        while (n) out += digits[--n];
    };
    std::string name;
    name.reserve(p.prefix.size() + p.extension.size() + 24);
    name += p.prefix;
    name += '_';
    number(name, p.year, 4);
    if (!p.compact) name += '_';
    number(name, p.month, 2);
    if (!p.compact) name += '_';
    number(name, p.day, 2);
    // The date and the time are joined by '_' in both forms.
    name += '_';
    number(name, p.hour, 2);
    if (!p.compact) name += '_';
    number(name, p.minute, 2);
    if (!p.compact) name += '_';
    number(name, p.second, 2);
    name += '_';
    name += partner;
    name += '.';
    name += p.extension;
    return name;
}

bool ParseRecordingFileName(RecordingFileName& r, const CString& path) {
    // The reset means nothing from an earlier call survives. The defaults (channel front, prefix
    // "REC") are replaced below, apart from the fields that a failed parse leaves alone.
    r = RecordingFileName{};
    CString name = path;
    const int sep = LastSeparator(path);
    if (sep >= 0) {
        r.folder = path.Left(sep);
        name = path.Mid(sep + 1);
    }
    RecordingNameParts p;
    const bool ok = ParseRecordingName(name.ToUtf8(), p);
    const int underscore = name.Find(u'_');
    // The prefix is filled in even when the parse fails; a name starting with '_' gets an empty
    // one.
    r.prefix = underscore > 0 ? name.Left(underscore) : CString();
    if (!ok) {
        // A failure reports channel none rather than the front default.
        r.channel = RECORDING_CHANNEL_NONE;
        return false;
    }
    r.time.tm_year = p.year - 1900;
    r.time.tm_mon = p.month - 1;
    r.time.tm_mday = p.day;
    r.time.tm_hour = p.hour;
    r.time.tm_min = p.minute;
    r.time.tm_sec = p.second;
    // Leaves the daylight-saving decision to mktime.
    r.time.tm_isdst = -1;
    r.extension = CString(p.extension);
    r.channel = p.channel;
    r.compact = p.compact ? 1 : 0;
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
    // The numbers come from the tm fields, so the name is rebuilt in normalised form: tm_mon 4
    // prints as "05" whatever the original text was.
    const CString name = CString::Formatted(
        r.compact ? u"%s_%4d%02d%02d_%02d%02d%02d_%s.%s" : u"%s_%4d_%02d_%02d_%02d_%02d_%02d_%s.%s", r.prefix,
        r.time.tm_year + 1900, r.time.tm_mon + 1, r.time.tm_mday, r.time.tm_hour, r.time.tm_min, r.time.tm_sec, partner,
        r.extension);
    // Join with the separator the folder itself uses.
    const char16_t sep = r.folder.Find(u'/') >= 0 || r.folder.Find(u'\\') < 0 ? u'/' : u'\\';
    // From here on, out holds the built path, including when the function returns false; the
    // separator is '\' only for a folder that has backslashes and no '/'.
    out = r.folder.IsEmpty() ? name : r.folder + sep + name;

    std::error_code ec;
    const std::filesystem::path exact = corvane::ToPath(out);
    // symlink_status counts a dangling link as present. An error leaves exists false and moves on
    // to the case-insensitive scan.
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return true;
    // FAT cards find names whatever their letter case; so does this lookup.
    const std::filesystem::path dir = r.folder.IsEmpty() ? std::filesystem::path(".") : corvane::ToPath(r.folder);
    // An unreadable folder or an iteration error ends the loop through ec, and the function
    // returns false. The first entry that matches, in iteration order, wins.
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
    // The channel is reported as soon as the name parses, even when no partner turns up;
    // partnerPath changes only on success.
    channel = r.channel;
    CString candidate;
    if (!BuildPairedFileName(r, candidate)) return false;
    partnerPath = candidate;
    return true;
}
