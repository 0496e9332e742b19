// make_demo_card <folder>: writes a demo memory card as the camera leaves it: every recording
// folder the viewer knows, setting/setup.cfg, and recordings with a drive's telemetry (a GPS
// track that moves on from clip to clip, changing speed, G-sensor samples, a hard stop).
// The card is built beside <folder> and renamed into place, so a failed run leaves nothing.
#include "tools/arguments/Arguments.h"
#include "tools/recgen/RecGen.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kFolders[] = {
    "cont_rec",   "sos_rec",       "Driving",       "evt_rec",     "Driving_Shock", "Driving_Event",
    "DUALSAVE",   "manual_rec",    "Manual",        "motion_rec",  "motion_timelapse_rec",
    "Parking",    "parking_rec",   "Parking_Shock", "Parking_Event", "Safety_Box",  "Saved_Videos",
};

// The camera description: a 764-byte record, texts zero-terminated.
std::vector<uint8_t> SetupCfg() {
    std::vector<uint8_t> b(764, 0);
    auto text = [&](size_t at, size_t width, const char* s) { std::memcpy(&b[at], s, std::min(width - 1, std::strlen(s))); };
    b[0] = 'V';
    b[1] = 'M';
    b[2] = 1;                                   // record version
    text(8, 16, "QA20(2CH)");                   // model; the viewer cuts at '('
    text(40, 10, "1.04.12");                    // firmware
    b[224] = 7; b[225] = 3; b[226] = 1; b[227] = 2;   // safety-camera database 2.1.3.7
    text(228, 128, "SETTING/QC50_Setting.exe");
    text(356, 104, "MCU 2.0.5");
    const int32_t region = 82;
    std::memcpy(&b[460], &region, 4);
    return b;
}

struct Clip {
    std::string folder, prefix;
    int minute;                      // minutes after the card's first recording
    enum Kind { Pair, SidePair, Single, HevcPair, NoAudio, Avi2, LegacyAvi, TimeLapsePair } kind;
    bool compact = false;
};

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kUsage =
        "usage: make_demo_card <folder>\n"
        "Writes a demo memory card with recordings into <folder>, which must not exist yet.\n";
    if (const auto status = corvane::tools::CheckArguments(argc, argv, "make_demo_card", kUsage)) return *status;
    if (argc != 2) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    const fs::path target = argv[1];
    if (fs::exists(target)) {
        std::fprintf(stderr, "make_demo_card: %s exists already\n", target.c_str());
        return 1;
    }
    const fs::path work = target.string() + ".part";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "setting");
    for (const char* f : kFolders) fs::create_directories(work / f);
    {
        const auto cfg = SetupCfg();
        std::ofstream(work / "setting" / "setup.cfg", std::ios::binary).write(reinterpret_cast<const char*>(cfg.data()), std::streamsize(cfg.size()));
    }

    const std::vector<Clip> clips = {
        {"cont_rec/2026_12_14", "REC", 0, Clip::Pair},
        {"cont_rec/2026_12_14", "REC", 1, Clip::Pair},
        {"cont_rec", "REC", 2, Clip::Pair},
        {"cont_rec", "REC", 3, Clip::Pair, true},
        {"evt_rec", "EVT", 4, Clip::Pair},
        {"evt_rec", "EVT", 5, Clip::SidePair},
        {"evt_rec", "Event", 6, Clip::LegacyAvi},
        {"manual_rec", "MAN", 7, Clip::Single},
        {"motion_rec", "MOT", 8, Clip::HevcPair},
        {"parking_rec", "PRK", 9, Clip::Avi2},
        {"sos_rec", "SOS", 10, Clip::NoAudio},
        {"DUALSAVE", "DUAL", 11, Clip::Pair},
        {"Safety_Box", "REC", 12, Clip::Single},
        {"motion_timelapse_rec", "TML", 13, Clip::TimeLapsePair},
    };
    // 2026-12-14 08:00 local time, so names and embedded times agree on the viewer's clock.
    std::tm start{};
    start.tm_year = 126;
    start.tm_mon = 11;
    start.tm_mday = 14;
    start.tm_hour = 8;
    start.tm_isdst = -1;
    const int64_t t0 = std::mktime(&start);
    const int seconds = 10;
    std::string err;
    for (size_t i = 0; i < clips.size(); ++i) {
        const Clip& c = clips[i];
        recgen::DriveOptions d;
        d.seed = static_cast<uint32_t>(i + 1);
        d.noFixSeconds = i == 0 ? 2 : 0;
        d.hardBrake = c.folder == "evt_rec" || c.folder == "DUALSAVE";
        d.startLat = 37.5665 + 0.004 * double(i);      // the route moves on from clip to clip
        d.startLon = 126.9780 + 0.003 * double(i);
        const auto drive = recgen::MakeDrive(t0 + int64_t(c.minute) * 60, seconds, d);
        const fs::path dir = work / c.folder;
        fs::create_directories(dir);
        recgen::Mp4Options mp4;
        mp4.width = 640;
        mp4.height = 360;
        mp4.fps = 15;
        mp4.bitRate = 600000;
        recgen::AviOptions avi;
        avi.width = 640;
        avi.height = 360;
        avi.fps = 15;
        avi.bitRate = 600000;
        bool ok = true;
        switch (c.kind) {
            case Clip::Pair:
            case Clip::SidePair:
                ok = recgen::WriteMp4Pair(dir.string(), c.prefix, drive, mp4, {c.compact, c.kind == Clip::SidePair}, nullptr, nullptr, &err);
                break;
            case Clip::TimeLapsePair:
                // A parked camera's time-lapse: one picture a second, with sound.
                mp4.fps = 1;
                ok = recgen::WriteMp4Pair(dir.string(), c.prefix, drive, mp4, {}, nullptr, nullptr, &err);
                break;
            case Clip::HevcPair:
                mp4.codec = recgen::VideoCodec::HEVC;
                ok = recgen::WriteMp4Pair(dir.string(), c.prefix, drive, mp4, {}, nullptr, nullptr, &err);
                break;
            case Clip::Single:
                ok = recgen::WriteMp4((dir / recgen::RecordingName(c.prefix, drive.startUtc, "F", "mp4", false)).string(), drive, mp4, &err);
                break;
            case Clip::NoAudio:
                mp4.audio = false;
                ok = recgen::WriteMp4((dir / recgen::RecordingName(c.prefix, drive.startUtc, "F", "mp4", false)).string(), drive, mp4, &err);
                break;
            case Clip::Avi2:
                avi.videoStreams = 2;
                ok = recgen::WriteAvi((dir / recgen::RecordingName(c.prefix, drive.startUtc, "F", "avi", true)).string(), drive, avi, &err);
                break;
            case Clip::LegacyAvi: {
                avi.telemetry = recgen::AviTelemetry::Legacy;
                // The older recorder's name: Event_YYYYMMDD_hhmmss.avi
                std::string name = recgen::RecordingName(c.prefix, drive.startUtc, "X", "avi", true);
                name = name.substr(0, name.size() - 6) + ".avi";
                ok = recgen::WriteAvi((dir / name).string(), drive, avi, &err);
                break;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "make_demo_card: %s\n", err.c_str());
            fs::remove_all(work, ec);
            return 1;
        }
    }
    // A recording the camera did not finish: zero bytes, which the viewer passes over.
    std::ofstream(work / "cont_rec" / recgen::RecordingName("REC", t0 + 14 * 60, "F", "mp4", false));

    fs::rename(work, target, ec);
    if (ec) {
        std::fprintf(stderr, "make_demo_card: cannot rename to %s: %s\n", target.c_str(), ec.message().c_str());
        fs::remove_all(work, ec);
        return 1;
    }
    std::printf("%s\n", target.c_str());
    return 0;
}

// libx265 keeps a few allocations of every encoder after it is closed (its parameter copies and
// frame filters); sanitizer builds leave them out of the leak report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
