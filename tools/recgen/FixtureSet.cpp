/*
 * Writes a fixed set of test recordings into one folder, all from a single drive: an MP4
 * front/rear pair, a single MP4, one without audio, an HEVC pair, and AVIs with one and two video
 * streams. It stops at the first failed write and fills *out only when every file was written.
 */
#include "tools/recgen/RecGen.h"

#include <filesystem>

namespace recgen {

bool WriteFixtureSet(const std::string& folder, int seconds, FixtureSet* out, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Any error is absorbed in ec; an unusable folder shows up as a failing write below.
    fs::create_directories(folder, ec);
    const int64_t start = 1797235200;  // 2026-12-14 08:00:00 UTC
    FixtureSet set;
    // Names use the separated format, and the offset shifts the timestamp so that the two EVT
    // files are named 60 seconds apart.
    auto path = [&](const std::string& prefix, int offset, const char* channel, const char* ext) {
        return (fs::path(folder) / RecordingName(prefix, start + offset, channel, ext, false)).string();
    };
    DriveOptions d;
    const Drive drive = MakeDrive(start, seconds, d);
    Mp4Options mp4;
    if (!WriteMp4Pair(folder, "REC", drive, mp4, {}, &set.pairFront, &set.pairRear, error)) return false;
    set.single = path("SGL", 0, "F", "mp4");
    if (!WriteMp4(set.single, drive, mp4, error)) return false;
    Mp4Options quiet = mp4;
    quiet.audio = false;
    set.noAudio = path("NOA", 0, "F", "mp4");
    if (!WriteMp4(set.noAudio, drive, quiet, error)) return false;
    Mp4Options hevc = mp4;
    hevc.codec = VideoCodec::HEVC;
    if (!WriteMp4Pair(folder, "HEV", drive, hevc, {}, &set.hevcFront, &set.hevcRear, error)) return false;
    AviOptions avi;
    set.avi1 = path("EVT", 0, "F", "avi");
    if (!WriteAvi(set.avi1, drive, avi, error)) return false;
    // The second AVI differs from the first only by having two video streams.
    avi.videoStreams = 2;
    set.avi2 = path("EVT", 60, "F", "avi");
    if (!WriteAvi(set.avi2, drive, avi, error)) return false;
    if (out) *out = set;
    return true;
}

}  // namespace recgen
