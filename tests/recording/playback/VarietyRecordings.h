#pragma once
// Small recordings of every kind a camera writes, at a given frame rate, made once per test
// process: MP4 with and without sound, MP4 pairs, AVI with one and two video streams.

#include "PlaybackTestEnv.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace corvane::testing {

enum class Streams { Video, VideoAac, AviPcm, AviTwoPcm, PairAac, Pair, AviSilent };

inline const char* Name(Streams s)
{
    switch (s) {
    case Streams::Video: return "Mp4Video";
    case Streams::VideoAac: return "Mp4Aac";
    case Streams::AviPcm: return "AviPcm";
    case Streams::AviTwoPcm: return "AviTwoStreamsPcm";
    case Streams::PairAac: return "Mp4PairAac";
    case Streams::Pair: return "Mp4Pair";
    case Streams::AviSilent: return "AviSilent";
    }
    return "?";
}

// Whether both panes show the recording.
inline bool BothPanes(Streams s) { return s == Streams::PairAac || s == Streams::Pair || s == Streams::AviTwoPcm; }

inline bool IsAvi(Streams s) { return s == Streams::AviPcm || s == Streams::AviTwoPcm || s == Streams::AviSilent; }

// The length of the case's recordings in seconds.
inline int RecordingSeconds(int fps) { return fps < 5 ? 12 : 4; }

// Small recordings long enough for a seek to the middle and a few pictures after it, of the
// standard length or of the one given.
inline std::string Recording(Streams streams, int fps, int seconds = 0)
{
    static std::mutex mutex;
    static std::map<std::tuple<Streams, int, int>, std::string> made;
    if (seconds <= 0)
        seconds = RecordingSeconds(fps);
    std::lock_guard lock(mutex);
    auto& path = made[{streams, fps, seconds}];
    if (!path.empty())
        return path;
    const auto drive = recgen::MakeDrive(1704330000 + fps, seconds);
    const std::string dir = Fixtures().dir + "/variety" + std::to_string(seconds);
    QDir().mkpath(QString::fromStdString(dir));
    const std::string stem = dir + "/REC_" + Name(streams) + "_" + std::to_string(fps);
    std::string err;
    bool ok = false;
    if (IsAvi(streams)) {
        recgen::AviOptions o;
        o.width = 64;
        o.height = 48;
        o.fps = fps;
        o.videoStreams = streams == Streams::AviTwoPcm ? 2 : 1;
        o.audio = streams != Streams::AviSilent;
        path = stem + ".avi";
        ok = recgen::WriteAvi(path, drive, o, &err);
    } else {
        recgen::Mp4Options o;
        o.width = 64;
        o.height = 48;
        o.fps = fps;
        o.audio = streams == Streams::VideoAac || streams == Streams::PairAac;
        if (streams == Streams::PairAac || streams == Streams::Pair) {
            const std::string pairDir = dir + "/" + Name(streams) + std::to_string(fps);
            QDir().mkpath(QString::fromStdString(pairDir));
            std::string rear;
            ok = recgen::WriteMp4Pair(pairDir, "REC", drive, o, {}, &path, &rear, &err);
        } else {
            path = stem + "_F.mp4";
            ok = recgen::WriteMp4(path, drive, o, &err);
        }
    }
    if (!ok)
        throw std::runtime_error("recording " + path + ": " + err);
    return path;
}

}  // namespace corvane::testing
