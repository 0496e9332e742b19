#pragma once
// Small generated recordings for the playback tests (header-only, shared with the
// playback manager's tests). Written once per test process into a temporary folder.

#include "tests/support/EventWait.h"
#include "tools/recgen/RecGen.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace corvane::testing {

struct MediaFixtures {
    std::string dir;
    std::string pairFront, pairRear;     // H.264 + AAC + text, 5 s, partner files
    std::string single;                  // H.264 + AAC + text, 5 s, no partner
    std::string noAudio;                 // H.264 + text, 3 s
    std::string hevcFront, hevcRear;     // HEVC + AAC pair, 3 s
    std::string avi1, avi2;              // one and two video streams + PCM + text, 4 s
    std::string aviSilent;               // one video stream + text, no audio, 3 s
    std::string shortClip;               // 2 s H.264 + AAC, for end-of-stream tests
};

inline QCoreApplication& EnsureApp()
{
    static int argc = 1;
    static char name[] = "corvane-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

// Runs the Qt event loop until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    EnsureApp();
    return corvane::testsupport::RunEventsUntil(condition, timeoutMs);
}

inline void ProcessEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

inline const MediaFixtures& Fixtures()
{
    static QTemporaryDir temp;
    static MediaFixtures f;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!temp.isValid())
            throw std::runtime_error("no temporary folder");
        f.dir = temp.path().toStdString();
        std::string err;
        auto check = [&](bool ok, const char* what) {
            if (!ok)
                throw std::runtime_error(std::string("fixture ") + what + ": " + err);
        };
        const int64_t start = 1704164645;   // 2024-01-02 03:04:05 UTC
        recgen::Mp4Options mp4;
        mp4.fps = 10;

        const std::string pairDir = f.dir + "/pair";
        QDir().mkpath(QString::fromStdString(pairDir));
        check(recgen::WriteMp4Pair(pairDir, "REC", recgen::MakeDrive(start, 5), mp4, {}, &f.pairFront,
                                   &f.pairRear, &err), "pair");

        f.single = f.dir + "/REC_2024_02_03_04_05_06_F.mp4";
        check(recgen::WriteMp4(f.single, recgen::MakeDrive(start + 100, 5), mp4, &err), "single");

        recgen::Mp4Options silent = mp4;
        silent.audio = false;
        f.noAudio = f.dir + "/REC_2024_02_03_04_05_07_F.mp4";
        check(recgen::WriteMp4(f.noAudio, recgen::MakeDrive(start + 200, 3), silent, &err), "no audio");

        recgen::Mp4Options hevc = mp4;
        hevc.codec = recgen::VideoCodec::HEVC;
        const std::string hevcDir = f.dir + "/hevc";
        QDir().mkpath(QString::fromStdString(hevcDir));
        check(recgen::WriteMp4Pair(hevcDir, "EVT", recgen::MakeDrive(start + 300, 3), hevc, {}, &f.hevcFront,
                                   &f.hevcRear, &err), "hevc");

        recgen::AviOptions avi;
        avi.fps = 10;
        f.avi1 = f.dir + "/REC_2024_02_03_04_05_08.avi";
        check(recgen::WriteAvi(f.avi1, recgen::MakeDrive(start + 400, 4), avi, &err), "avi1");
        avi.videoStreams = 2;
        f.avi2 = f.dir + "/REC_2024_02_03_04_05_09.avi";
        check(recgen::WriteAvi(f.avi2, recgen::MakeDrive(start + 500, 4), avi, &err), "avi2");

        avi.videoStreams = 1;
        avi.audio = false;
        f.aviSilent = f.dir + "/REC_2024_02_03_04_05_10.avi";
        check(recgen::WriteAvi(f.aviSilent, recgen::MakeDrive(start + 550, 3), avi, &err), "avi silent");

        f.shortClip = f.dir + "/clip.mp4";
        check(recgen::WriteMp4(f.shortClip, recgen::MakeDrive(start + 600, 2), mp4, &err), "short");
    });
    return f;
}

}  // namespace corvane::testing
