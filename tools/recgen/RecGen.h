#pragma once
// Generator of dash-camera recordings for tests, benchmarks and the demo card.
//
// From C++ (library corvane_tools_recgen):
//   auto drive = recgen::MakeDrive(startUtc, 5);                 // 5 s of GPS and G-sensor data
//   recgen::WriteMp4("REC_..._F.mp4", drive, {}, &err);          // H.264 + AAC + tx3g text track
//   recgen::Mp4Options o; o.codec = recgen::VideoCodec::HEVC; o.audio = false;
//   recgen::WriteMp4Pair(dir, "REC", drive, o, &front, &rear, &err);  // _F/_R pair
//   recgen::AviOptions a; a.videoStreams = 2; a.telemetry = recgen::AviTelemetry::Blocks;
//   recgen::WriteAvi("EVT_....avi", drive, a, &err);             // own muxer, H.264 + PCM + text
// What a file carries is also available without writing it (Mp4TextSamples, AviLayoutFor), so
// tests can compare extraction results with what was written.
//
// From the shell (build/bin/recgen):
//   recgen mp4  OUT.mp4 [--seconds N] [--size WxH] [--fps N] [--hevc] [--no-audio] [--no-text]
//                       [--gnrmc] [--start YYYYMMDDhhmmss] [--seed N] [--bitrate BPS] [--drop-end N]
//                       [--sound-seconds N]
//                       [--slow-end N:F]
//   recgen pair DIR     [--prefix REC] [--compact] [--side] [mp4 options]   writes an F/R (or SL/SR) pair
//   recgen set  DIR     [--seconds N]      the standard set of FixtureSet below, names printed
//   recgen avi  OUT.avi [--streams 1|2] [--telemetry blocks|lines|combined|legacy|none]
//                       [--no-audio] [--seconds N] [--size WxH] [--fps N] [--start ...] [--seed N]
//                       [--second-seconds N] [--sound-seconds N]
// Every file is written beside its target and renamed into place when complete.

#include "tools/recgen/AviWriter.h"
#include "tools/recgen/Drive.h"
#include "tools/recgen/Encoder.h"
#include "tools/recgen/Telemetry.h"

#include <string>

namespace recgen {

struct Mp4Options {
    int width = 160, height = 96, fps = 10;
    VideoCodec codec = VideoCodec::H264;
    int64_t bitRate = 0;          // 0: the encoder's quality default
    bool audio = true;            // AAC
    bool text = true;             // the tx3g telemetry track
    Mp4TextOptions textOptions;
    // When not empty, the text track holds exactly these samples (bytes as given) instead of
    // the drive's lines.
    struct RawSample {
        int64_t ms = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<RawSample> rawText;
    // Frames left out just before the end, as a camera that lost them while closing the file:
    // the last picture written then lasts until the end of the recording.
    int droppedAtEnd = 0;
    int soundSeconds = 0;         // sound that ends before the pictures: its length (0: all of it)
    // The frame rate drops to slowEndFps for the last slowEndSeconds seconds, as a camera under
    // load writes: each of those seconds holds that many pictures, each lasting until the next.
    int slowEndSeconds = 0;
    int slowEndFps = 0;
};

bool WriteMp4(const std::string& path, const Drive& drive, const Mp4Options& options, std::string* error);

// Writes <prefix>_<date>_<time>_F.mp4 and _R.mp4 (SL/SR with side) into folder, named from the
// drive's start time in local time; compact uses the YYYYMMDD_hhmmss form.
struct PairNames {
    bool compact = false;
    bool side = false;
};
std::string RecordingName(const std::string& prefix, int64_t utc, const std::string& channel,
                          const std::string& extension, bool compact);
bool WriteMp4Pair(const std::string& folder, const std::string& prefix, const Drive& drive, const Mp4Options& options,
                  const PairNames& names, std::string* firstPath, std::string* secondPath, std::string* error);

enum class AviTelemetry {
    Blocks,     // 72-byte binary blocks, idx1 offsets from the file start
    Lines,      // "GPRMC,..." and "gsensor,x,y,z" text chunks, idx1 offsets from movi
    Combined,   // 112-byte RMC + G-sensor chunks each second, gsensor lines between
    Legacy,     // the older recorder: "G$GPRMC,..." and binary 'M' lines (use a Rec_/Event_ name)
    None,
};

struct AviOptions {
    int width = 160, height = 96, fps = 10;
    int videoStreams = 1;
    int secondStreamSeconds = 0;  // a second video stream that ends early: its length (0: all of it)
    bool audio = true;            // 16-bit PCM
    int soundSeconds = 0;         // sound that ends before the pictures: its length (0: all of it)
    AviTelemetry telemetry = AviTelemetry::Blocks;
    int64_t bitRate = 0;
};

// The AVI a drive becomes, before it is written (tests change it to make damaged files).
AviLayout AviLayoutFor(const Drive& drive, const AviOptions& options, std::string* error);
bool WriteAvi(const std::string& path, const Drive& drive, const AviOptions& options, std::string* error);

// The recordings most tests need, written into folder (created when missing), 160x96 at
// 10 fps: an H.264 + AAC front/rear pair, a single front recording, one without audio, an HEVC
// pair, and EVT AVI files with one and with two video streams (binary telemetry blocks).
struct FixtureSet {
    std::string pairFront, pairRear;   // REC_..._F.mp4 / _R.mp4
    std::string single;                // SGL_..._F.mp4, no partner
    std::string noAudio;               // NOA_..._F.mp4
    std::string hevcFront, hevcRear;   // HEV_..._F.mp4 / _R.mp4
    std::string avi1, avi2;            // EVT_..._F.avi with 1 and 2 video streams
};
bool WriteFixtureSet(const std::string& folder, int seconds, FixtureSet* out, std::string* error);

}  // namespace recgen
