#include "recording/mp4core/Mp4Head.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace corvane::recording {

namespace {

uint64_t Be(const uint8_t* p, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The box types FFmpeg's MP4 probe gives a score, in any of its versions.
bool IsScoredType(const uint8_t* type) {
    static const char* const kTypes[] = {"moov", "mdat", "pnot", "udta", "ftyp", "jP  ", "ediw", "wide",
                                         "free", "junk", "pict", "skip", "uuid", "prfl", "\x82\x82\x7f\x7d"};
    return std::any_of(std::begin(kTypes), std::end(kTypes), [type](const char* t) { return std::memcmp(type, t, 4) == 0; });
}

}  // namespace

bool MayBeMp4(const uint8_t* head, size_t n, uint64_t fileSize) {
    if (fileSize < 8) return false;  // too short for a box: the probe scores nothing
    if (n < 8) return true;          // the head could not be read; FFmpeg will tell
    // The probe looks behind an ID3 tag in front: such files are left to it.
    if (std::memcmp(head, "ID3", 3) == 0) return true;
    // The largest buffer the probe builds holds the whole file or its first megabyte.
    const uint64_t probed = std::min<uint64_t>(fileSize, kMp4ProbeBytes);
    uint64_t size = Be(head, 4);
    uint64_t headerBytes = 8;
    if (size == 1) {
        if (n < 16) return true;  // the probe reads no large size here and scans on
        size = Be(head + 8, 8);
        if (size > uint64_t(INT64_MAX)) return true;  // negative to the probe, which scans on
        headerBytes = 16;
    } else if (size == 0) {
        size = probed;  // to the end of whatever the probe reads
    }
    if (size < headerBytes) return true;  // the probe scans on four bytes further
    if (size < probed) return true;       // a second box within the probe's reach
    return IsScoredType(head + 4);
}

}  // namespace corvane::recording
