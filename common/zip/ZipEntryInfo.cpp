/*
 * Turns a central record and a local extra field into what extraction uses: a name with drive
 * prefixes and parent steps removed, attribute bits, POSIX permission bits and FILETIME times.
 * Records from the hosts IsDosHost accepts keep their low attribute bits. All others are read as a
 * Unix mode stored in the high 16 bits of the external attributes.
 */
#include "common/zip/ZipEntryInfo.h"

#include <sys/stat.h>

#include <ctime>

namespace corvane::zip {

namespace {
// These are the seconds between the FILETIME and Unix epochs; t = 0 gives 11644473600 × 10000000 =
// 116444736000000000.
constexpr std::int64_t kFileTimeUnixOffset = 11644473600LL;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ULL;
constexpr std::uint16_t kExtendedTimestampId = 0x5455;

bool IsDosHost(const ZipCentralRecord& r) {
    const std::uint32_t host = r.versionMadeBy >> 8;
    return (host == 0 || host == 7 || host == 11 || host == 14) && r.versionMadeBy < 0x0F00;
}

bool StartsWithAny(const CString& s, char16_t a, char16_t b) {
    return !s.IsEmpty() && (s[0] == a || s[0] == b);
}
}  // namespace

CString CleanEntryName(const CString& input) {
    CString name = input;
    for (;;) {
        const CString before = name;
        // Each pass removes at most one drive prefix, one leading separator, one leading parent
        // step and one embedded step, and the loop repeats until a pass changes nothing. For
        // example, "C:\..\a" becomes "\..\a", then "..\a", then "a".
        if (name.GetLength() >= 2 && name[1] == u':') name = name.Mid(2);
        if (StartsWithAny(name, u'\\', u'/')) name = name.Mid(1);
        if (name.GetLength() >= 3 && name[0] == u'.' && name[1] == u'.' && (name[2] == u'\\' || name[2] == u'/'))
            name = name.Mid(3);
        for (const char16_t* step : {u"\\..\\", u"\\../", u"/../", u"/..\\"}) {
            const int at = name.Find(CString(step));
            if (at >= 0) {
                // Everything before an embedded step goes with it, so "x/y/../z" becomes "z".
                name = name.Mid(at + 4);
                break;
            }
        }
        if (name == before) return name;
    }
}

std::uint32_t EntryAttributes(const ZipCentralRecord& r) {
    const std::uint32_t ext = r.externalAttributes;
    if (IsDosHost(r)) return ext & 0x37u;
    std::uint32_t attributes = 0x20;   // archive
    // 0x00800000 is the owner-write bit (0200) shifted into the high half, and without it the
    // entry gets 0x01, which EntryFileMode treats as read-only. 0x40000000 is S_IFDIR shifted the
    // same way.
    if (!(ext & 0x00800000u)) attributes |= 0x01;
    if (ext & 0x40000000u) attributes |= 0x10;
    return attributes;
}

bool IsUnixSymlink(const ZipCentralRecord& r) {
    if (IsDosHost(r)) return false;
    return ((r.externalAttributes >> 16) & S_IFMT) == S_IFLNK;
}

unsigned EntryFileMode(const ZipCentralRecord& r, std::uint32_t attributes) {
    unsigned mode = 0666;
    if (!IsDosHost(r)) {
        const unsigned perms = (r.externalAttributes >> 16) & 0777;   // never set-id or sticky bits
        // A record with no permission bits keeps 0666.
        if (perms) mode = perms;
    }
    // The read-only attribute clears every write bit, so 0644 becomes 0444.
    if (attributes & 0x01) mode &= ~0222u;
    return mode;
}

std::uint64_t UnixTimeToFileTime(std::int64_t t) {
    return static_cast<std::uint64_t>(t + kFileTimeUnixOffset) * kFileTimeUnitsPerSecond;
}

std::uint64_t DosDateTimeToFileTime(std::uint32_t dt) {
    std::tm tm{};
    // From high to low, the fields are a 7-bit year counted from 1980, month, day, hour, minute
    // and seconds halved, so a stored 29 means 58 seconds.
    tm.tm_year = static_cast<int>((dt >> 25) & 0x7F) + 1980 - 1900;
    tm.tm_mon = static_cast<int>((dt >> 21) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>((dt >> 16) & 0x1F);
    tm.tm_hour = static_cast<int>((dt >> 11) & 0x1F);
    tm.tm_min = static_cast<int>((dt >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>(dt & 0x1F) * 2;
    // -1 lets mktime decide whether daylight saving applies to that local time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return 0;
    return UnixTimeToFileTime(static_cast<std::int64_t>(t));
}

void ApplyExtendedTimestamp(const std::vector<std::uint8_t>& extra, EntryTimes& times) {
    std::size_t pos = 0;
    // Each block is a little-endian 16-bit id and size followed by size bytes. A size running past
    // the field moves pos beyond its end and stops the walk.
    while (pos + 4 <= extra.size()) {
        const std::uint16_t id = static_cast<std::uint16_t>(extra[pos] | extra[pos + 1] << 8);
        const std::size_t size = static_cast<std::size_t>(extra[pos + 2] | extra[pos + 3] << 8);
        const std::size_t data = pos + 4;
        if (id == kExtendedTimestampId) {
            // The block is clipped to the field. Times are signed 32-bit Unix seconds, read in the
            // order modification, access, creation, each only when its flag bit is set and four
            // bytes remain. For example, flags 5 reads modification then creation and leaves
            // access untouched.
            const std::size_t end = std::min(data + size, extra.size());
            if (data >= end) return;
            const std::uint8_t flags = extra[data];
            std::size_t p = data + 1;
            auto readTime = [&](std::uint64_t& out) {
                if (p + 4 > end) return;
                const std::uint32_t v = static_cast<std::uint32_t>(extra[p]) | static_cast<std::uint32_t>(extra[p + 1]) << 8 |
                                        static_cast<std::uint32_t>(extra[p + 2]) << 16 |
                                        static_cast<std::uint32_t>(extra[p + 3]) << 24;
                out = UnixTimeToFileTime(static_cast<std::int32_t>(v));
                p += 4;
            };
            if (flags & 1) readTime(times.modification);
            if (flags & 2) readTime(times.access);
            if (flags & 4) readTime(times.creation);
            return;
        }
        pos = data + size;
    }
}

}  // namespace corvane::zip
