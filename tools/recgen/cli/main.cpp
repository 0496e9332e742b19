// recgen: writes generated dash-camera recordings (see tools/recgen/RecGen.h for the options).
#include "tools/arguments/Arguments.h"
#include "tools/recgen/RecGen.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: recgen mp4 OUT.mp4 [--seconds N] [--size WxH] [--fps N] [--hevc] [--no-audio] [--no-text]\n"
    "                          [--gnrmc] [--start YYYYMMDDhhmmss] [--seed N] [--bitrate BPS] [--drop-end N]\n"
    "                          [--sound-seconds N] [--slow-end N:F]\n"
    "       recgen pair DIR [--prefix REC] [--compact] [--side] [mp4 options]\n"
    "       recgen set DIR [--seconds N]\n"
    "       recgen avi OUT.avi [--streams 1|2] [--telemetry blocks|lines|combined|legacy|none]\n"
    "                          [--no-audio] [--seconds N] [--size WxH] [--fps N] [--start ...] [--seed N]\n"
    "                          [--second-seconds N] [--sound-seconds N]\n"
    "  --drop-end N        leave out the N frames before the end; the last one lasts until the end\n"
    "  --second-seconds N  the second video stream ends after N seconds (with --streams 2)\n"
    "  --sound-seconds N   the sound ends after N seconds\n"
    "  --slow-end N:F      the last N seconds hold F pictures a second (fewer than --fps)\n";

constexpr corvane::tools::Option kOptions[] = {
    {"--seconds", true}, {"--size", true},   {"--fps", true},     {"--streams", true}, {"--seed", true},
    {"--bitrate", true}, {"--start", true},  {"--prefix", true},  {"--telemetry", true}, {"--drop-end", true},
    {"--second-seconds", true}, {"--sound-seconds", true}, {"--slow-end", true},
    {"--hevc"},          {"--no-audio"},     {"--no-text"},       {"--gnrmc"},         {"--compact"},
    {"--side"},
};

int Usage() {
    std::fputs(kUsage.data(), stderr);
    return 2;
}

// A value recgen cannot honour ("--option value: reason"), then the usage.
int Refuse(const std::string& why) {
    std::fprintf(stderr, "recgen: %s\n", why.c_str());
    return Usage();
}

std::optional<int> WholeNumber(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

// The options that end one stream before the others.
struct EarlyEnds {
    std::optional<int> dropEnd, secondSeconds, soundSeconds;

    std::optional<int>* Of(const std::string& option) {
        return option == "--drop-end"         ? &dropEnd
               : option == "--second-seconds" ? &secondSeconds
               : option == "--sound-seconds"  ? &soundSeconds
                                              : nullptr;
    }
};

// Why one of them cannot be honoured for this recording ("--option value: reason"), or nothing:
// recgen never makes a file that quietly lacks what one of them asked for.
std::optional<std::string> EarlyEndRefused(const EarlyEnds& e, const std::string& kind, int seconds, int fps,
                                           int streams, bool audio) {
    const auto refuse = [](const char* option, int value, const std::string& why) {
        return std::string(option) + " " + std::to_string(value) + ": " + why;
    };
    const bool mp4 = kind == "mp4" || kind == "pair";
    const std::string upToLength = "from 1 to " + std::to_string(seconds) + " seconds (the recording's length)";
    if (const auto& n = e.dropEnd) {
        const int frames = seconds * fps;
        if (!mp4) return refuse("--drop-end", *n, "only mp4 and pair recordings lose frames at their end");
        if (*n < 0 || *n >= frames)
            return refuse("--drop-end", *n,
                          "from 0 to " + std::to_string(frames - 1) + " frames (the recording has " +
                              std::to_string(frames) + ")");
    }
    if (const auto& n = e.secondSeconds) {
        if (kind != "avi" || streams < 2)
            return refuse("--second-seconds", *n, "only an avi with --streams 2 has a second video stream");
        if (*n < 1 || *n > seconds) return refuse("--second-seconds", *n, upToLength);
    }
    if (const auto& n = e.soundSeconds) {
        if (!mp4 && kind != "avi") return refuse("--sound-seconds", *n, "only mp4, pair and avi recordings have sound");
        if (!audio) return refuse("--sound-seconds", *n, "the recording has no sound (--no-audio)");
        if (*n < 1 || *n > seconds) return refuse("--sound-seconds", *n, upToLength);
    }
    return std::nullopt;
}

bool ParseStart(const char* text, int64_t* utc) {
    std::tm tm{};
    if (std::strlen(text) != 14 ||
        std::sscanf(text, "%4d%2d%2d%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                    &tm.tm_sec) != 6)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const time_t t = std::mktime(&tm);
    if (t == time_t(-1)) return false;
    *utc = t;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = corvane::tools::CheckArguments(argc, argv, "recgen", kUsage, kOptions)) return *status;
    if (argc < 3) return Usage();
    const std::string kind = argv[1], out = argv[2];
    int seconds = 5, width = 160, height = 96, fps = 10, streams = 1, slowSeconds = 0, slowFps = 0;
    EarlyEnds early;
    int64_t start = 1797235200;  // 2026-12-14 08:00:00 UTC
    int64_t bitRate = 0;
    uint32_t seed = 1;
    bool hevc = false, audio = true, text = true, gnrmc = false, compact = false, side = false;
    std::string prefix = "REC", telemetry = "blocks";
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--seconds" && (v = next())) seconds = std::atoi(v);
        else if (a == "--size" && (v = next())) { if (std::sscanf(v, "%dx%d", &width, &height) != 2) return Usage(); }
        else if (a == "--fps" && (v = next())) fps = std::atoi(v);
        else if (a == "--streams" && (v = next())) streams = std::atoi(v);
        else if (early.Of(a) && (v = next())) {
            if (!(*early.Of(a) = WholeNumber(v))) return Refuse(a + " " + v + ": not a whole number");
        }
        else if (a == "--slow-end" && (v = next())) { if (std::sscanf(v, "%d:%d", &slowSeconds, &slowFps) != 2) return Usage(); }
        else if (a == "--seed" && (v = next())) seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        else if (a == "--bitrate" && (v = next())) bitRate = std::atoll(v);
        else if (a == "--start" && (v = next())) { if (!ParseStart(v, &start)) return Usage(); }
        else if (a == "--prefix" && (v = next())) prefix = v;
        else if (a == "--telemetry" && (v = next())) telemetry = v;
        else if (a == "--hevc") hevc = true;
        else if (a == "--no-audio") audio = false;
        else if (a == "--no-text") text = false;
        else if (a == "--gnrmc") gnrmc = true;
        else if (a == "--compact") compact = true;
        else if (a == "--side") side = true;
        else return Usage();
    }
    if (seconds < 1 || seconds > 3600 || fps < 1 || fps > 60 || width < 16 || height < 16 || width % 2 || height % 2 ||
        slowSeconds < 0 || slowSeconds > seconds || (slowSeconds > 0 && (slowFps < 1 || slowFps >= fps)))
        return Usage();
    if (const auto why = EarlyEndRefused(early, kind, seconds, fps, streams, audio)) return Refuse(*why);
    recgen::DriveOptions d;
    d.seed = seed;
    const recgen::Drive drive = recgen::MakeDrive(start, seconds, d);
    std::string error;
    bool ok = false;
    if (kind == "set") {
        recgen::FixtureSet set;
        ok = recgen::WriteFixtureSet(out, seconds, &set, &error);
        if (ok)
            for (const std::string* p : {&set.pairFront, &set.pairRear, &set.single, &set.noAudio, &set.hevcFront,
                                         &set.hevcRear, &set.avi1, &set.avi2})
                std::printf("%s\n", p->c_str());
    } else if (kind == "mp4" || kind == "pair") {
        recgen::Mp4Options o;
        o.width = width;
        o.height = height;
        o.fps = fps;
        o.codec = hevc ? recgen::VideoCodec::HEVC : recgen::VideoCodec::H264;
        o.audio = audio;
        o.text = text;
        o.bitRate = bitRate;
        o.textOptions.gnrmc = gnrmc;
        o.droppedAtEnd = early.dropEnd.value_or(0);
        o.soundSeconds = early.soundSeconds.value_or(0);
        o.slowEndSeconds = slowSeconds;
        o.slowEndFps = slowFps;
        if (kind == "mp4") {
            ok = recgen::WriteMp4(out, drive, o, &error);
        } else {
            std::string a, b;
            ok = recgen::WriteMp4Pair(out, prefix, drive, o, {compact, side}, &a, &b, &error);
            if (ok) std::printf("%s\n%s\n", a.c_str(), b.c_str());
        }
    } else if (kind == "avi") {
        recgen::AviOptions o;
        o.width = width;
        o.height = height;
        o.fps = fps;
        o.videoStreams = streams;
        o.secondStreamSeconds = early.secondSeconds.value_or(0);
        o.audio = audio;
        o.soundSeconds = early.soundSeconds.value_or(0);
        o.bitRate = bitRate;
        if (telemetry == "blocks") o.telemetry = recgen::AviTelemetry::Blocks;
        else if (telemetry == "lines") o.telemetry = recgen::AviTelemetry::Lines;
        else if (telemetry == "combined") o.telemetry = recgen::AviTelemetry::Combined;
        else if (telemetry == "legacy") o.telemetry = recgen::AviTelemetry::Legacy;
        else if (telemetry == "none") o.telemetry = recgen::AviTelemetry::None;
        else return Usage();
        ok = recgen::WriteAvi(out, drive, o, &error);
    } else {
        return Usage();
    }
    if (!ok) {
        std::fprintf(stderr, "recgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// libx265 keeps a few allocations of every encoder after it is closed (its parameter copies and
// frame filters); sanitizer builds leave them out of the leak report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
