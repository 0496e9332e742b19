// Playback of a front/rear pair of 1080p30 H.264 recordings through CVideoMgr to two counting
// panes, against gst-launch-1.0 decoding the same two files to synchronised fake sinks in the
// same run. Reports frames delivered / expected at 1x, CPU seconds per played second (and the
// ratio to the baseline), open-to-first-frame and seek-to-first-frame times, and the floor of
// the first frame: libavcodec alone decoding the first key frame on one thread, the file
// already open, with the ratio of our open-to-first-frame to it.
//
// Then resident memory over a long session: after 5 and after 50 openings (the pair, a
// two-stream 1080p AVI and a 640x360 pair in turn, each played to its first frames), and once
// the last is closed and the player has handed its memory back.
//
// Usage: bench_playback [seconds=60] [work folder]

#include "bench/SpawnTimer.h"
#include "recording/playback/VideoMgr.h"
#include "tools/recgen/RecGen.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::bench::ProgramOutput;
using corvane::bench::ProgramRun;
using corvane::bench::RunProgram;
using corvane::bench::Seconds;
using corvane::media::IVideoWindow;
using corvane::media::VideoFrame;
using corvane::media::VideoPlacement;

namespace {

constexpr int kFps = 30;
constexpr std::int64_t kSecond = 10'000'000;   // 100-ns units

// A pane that only counts what it is given.
class CountingPane : public IVideoWindow {
public:
    QRect VideoClientRect() const override { return QRect(0, 0, 960, 540); }
    void PresentVideo(const VideoFrame& frame, const VideoPlacement&) override {
        ++frames;
        last = frame.StreamTime();
    }
    int frames = 0;
    std::int64_t last = -1;
};

double OwnCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

// Front: video and audio, rear: video, as the manager plays them; one pipeline, one clock.
std::vector<std::string> GstArgs(const std::string& front, const std::string& rear) {
    return {"gst-launch-1.0", "-q",
            "filesrc", "location=" + front, "!", "qtdemux", "name=f",
            "f.video_0", "!", "queue", "!", "h264parse", "!", "avdec_h264", "!", "fakesink", "sync=true",
            "f.audio_0", "!", "queue", "!", "decodebin", "!", "audioconvert", "!", "audioresample", "!", "fakesink", "sync=true",
            "filesrc", "location=" + rear, "!", "qtdemux", "name=r",
            "r.video_0", "!", "queue", "!", "h264parse", "!", "avdec_h264", "!", "fakesink", "sync=true"};
}

// Runs the event loop (blocking, so the wait costs no CPU) until done() or timeout, checking
// every millisecond; false on timeout.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer t;
    bool ok = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (t.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    t.start();
    tick.start(1);
    loop.exec();
    return ok;
}

// The floor of the first picture from bench_playback_floor, the program beside this one, in a
// process of its own with the C library's default memory settings (nothing of this process's
// tuning applies to it). Negative when it cannot be measured.
double FirstKeyFrameFloorMs(const std::string& path) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return -1;
    const std::string out = ProgramOutput({(self.parent_path() / "bench_playback_floor").string(), path});
    return out.empty() ? -1 : std::atof(out.c_str());
}

// Resident memory of this process in MB.
double ResidentMb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %lf", &kb) == 1) break;
    std::fclose(status);
    return kb / 1024;
}

// Resident memory once it has not fallen by a megabyte for half a second (at most 5 s).
double SettledResidentMb() {
    double low = ResidentMb();
    QElapsedTimer steady;
    steady.start();
    WaitFor([&] {
        if (const double now = ResidentMb(); now < low - 1) {
            low = now;
            steady.restart();
        }
        return steady.elapsed() >= 500;
    }, 5000);
    return std::min(low, ResidentMb());
}

void Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // No sound device is needed: audio is decoded and rendered to a clocked fake sink.
    setenv("CORVANE_FAKE_AUDIO", "1", 0);
    QCoreApplication app(argc, argv);
    // As in the viewer, the manager exists well before the first recording is opened.
    CVideoMgr mgr;
    const int seconds = argc > 1 ? std::max(std::atoi(argv[1]), 5) : 60;
    const bool ownDir = argc <= 2;
    const fs::path dir = ownDir ? fs::temp_directory_path() / ("corvane-bench-play-" + std::to_string(getpid())) : fs::path(argv[2]);
    std::error_code ec;
    fs::create_directories(dir, ec);

    recgen::Mp4Options options;
    options.width = 1920;
    options.height = 1080;
    options.fps = kFps;
    options.bitRate = 12'000'000;
    std::string front, rear, error;
    std::printf("writing a %d s 1920x1080 %d fps pair in %s\n", seconds, kFps, dir.c_str());
    if (!recgen::WriteMp4Pair(dir.string(), "REC", recgen::MakeDrive(1'781'424'000, seconds), options, {}, &front, &rear,
                              &error)) {
        std::fprintf(stderr, "cannot write the recordings: %s\n", error.c_str());
        return 1;
    }

    const ProgramRun base = RunProgram(GstArgs(front, rear), true);
    if (!base.succeeded) {
        std::fprintf(stderr, "gst-launch-1.0 failed or is missing\n");
        if (ownDir) fs::remove_all(dir, ec);
        return 1;
    }
    const double baseCpu = base.cpu / base.wall;
    std::printf("gst-launch-1.0: %.1f s wall, %.2f CPU s per played second\n", base.wall, baseCpu);

    const double floorMs = FirstKeyFrameFloorMs(front);

    CountingPane mainPane, subPane;
    mgr.SetVideoWindows(&mainPane, &subPane);
    // Open to the first frame of both panes, a few times (the last opening stays for the rest);
    // the first opening of the process, the later ones each close the one before.
    constexpr int kOpenings = 5;
    std::vector<qint64> opens, firsts;
    bool first = true;
    for (int i = 0; i < kOpenings && first; ++i) {
        mainPane.frames = subPane.frames = 0;
        QElapsedTimer open;
        open.start();
        if (!mgr.OnMovieOpen(CString(front), false, false)) {
            std::fprintf(stderr, "OnMovieOpen failed\n");
            if (ownDir) fs::remove_all(dir, ec);
            return 1;
        }
        opens.push_back(open.elapsed());
        mgr.ResetSize(true);
        mgr.Play();
        first = WaitFor([&] { return mainPane.frames > 0 && subPane.frames > 0; }, 10'000);
        firsts.push_back(open.elapsed());
    }
    const qint64 coldFirstMs = firsts.front();
    std::sort(opens.begin(), opens.end());
    std::sort(firsts.begin(), firsts.end());
    const qint64 openMs = opens[opens.size() / 2], firstMs = firsts[firsts.size() / 2];

    // 1x: from the first frames to one second before the end.
    const int window = std::max(seconds - 2, 1) * 1000;
    const double cpu0 = OwnCpu();
    const int main0 = mainPane.frames, sub0 = subPane.frames;
    QElapsedTimer play;
    play.start();
    Pump(window);
    const double played = double(play.elapsed()) / 1000;
    const double cpu = (OwnCpu() - cpu0) / played;
    const double expected = played * kFps;
    const double mainRatio = (mainPane.frames - main0) / expected, subRatio = (subPane.frames - sub0) / expected;

    // Seeks while playing: until both panes show a new frame near the target.
    std::int64_t duration = 0;
    if (mgr.Graph()) mgr.Graph()->GetDuration(duration);
    mgr.SetPosition(0);
    WaitFor([&] { return mainPane.last >= 0 && mainPane.last < kSecond; }, 3000);
    std::vector<qint64> seeks;
    int timeouts = 0;
    for (const int percent : {50, 20, 80, 10, 60}) {
        const std::int64_t target = percent * duration / 100;
        const int m = mainPane.frames, s = subPane.frames;
        QElapsedTimer t;
        t.start();
        mgr.SetPosition(percent);
        const bool ok = WaitFor([&] {
            return mainPane.frames > m && subPane.frames > s && std::llabs(mainPane.last - target) < kSecond / 2 &&
                   std::llabs(subPane.last - target) < kSecond / 2;
        }, 5000);
        seeks.push_back(t.elapsed());
        if (!ok) ++timeouts;
        Pump(300);
    }
    mgr.Close();
    std::sort(seeks.begin(), seeks.end());

    // A long session: the openings so far, then more of three kinds in turn up to 50.
    std::vector<std::string> session{front};
    {
        const auto drive = recgen::MakeDrive(1'781'425'000, 5);
        recgen::AviOptions avi;
        avi.width = 1920;
        avi.height = 1080;
        avi.fps = kFps;
        avi.videoStreams = 2;
        const std::string aviPath = (dir / "EVT_2026_06_14_10_00_00_F.avi").string();
        recgen::Mp4Options small = options;
        small.width = 640;
        small.height = 360;
        small.bitRate = 2'000'000;
        std::string smallFront, smallRear;
        const fs::path smallDir = dir / "small";
        fs::create_directories(smallDir, ec);
        if (recgen::WriteAvi(aviPath, drive, avi, &error)) session.push_back(aviPath);
        if (recgen::WriteMp4Pair(smallDir.string(), "REC", drive, small, {}, &smallFront, &smallRear, &error))
            session.push_back(smallFront);
    }
    double rss5 = -1, rss50 = -1;
    int sessionFailures = 0;
    for (int n = kOpenings + 1; n <= 50; ++n) {
        if (n == kOpenings + 1) rss5 = ResidentMb();   // the fifth opening was the last above
        const std::string& path = session[static_cast<size_t>(n) % session.size()];
        mainPane.frames = subPane.frames = 0;
        if (!mgr.OnMovieOpen(CString(path), false, false)) {
            ++sessionFailures;
            continue;
        }
        mgr.Play();
        // Every kind of the session shows a picture in both panes.
        if (!WaitFor([&] { return mainPane.frames > 0 && subPane.frames > 0; }, 10'000))
            ++sessionFailures;
    }
    rss50 = ResidentMb();
    Pump(1000);   // the last plays on; what the openings before it freed is handed back meanwhile
    const double rss50Playing = ResidentMb();
    mgr.Close();
    // Once the player has handed back what the closed recording freed (it waits until it has
    // been idle a while), and resident memory has stopped falling.
    const bool handedBack = WaitFor([&] { return mgr.IsMemoryHandedBack(); }, 10'000);
    const double rssClosed = SettledResidentMb();

    std::printf("open (median of %zu): OnMovieOpen %lld ms, open to first frame of both panes %lld ms%s; "
                "first opening of the process %lld ms\n",
                firsts.size(), (long long)openMs, (long long)firstMs, first ? "" : " (TIMEOUT)", (long long)coldFirstMs);
    if (floorMs > 0)
        std::printf("floor: first key frame with libavcodec alone (own process, default memory settings, one thread, "
                    "file open; median of 5 after one): %.1f ms; open to first frame / floor: %.2f (first opening: "
                    "%.2f)\n", floorMs, double(firstMs) / floorMs, double(coldFirstMs) / floorMs);
    else
        std::printf("first key frame with libavcodec alone: not measured\n");
    std::printf("1x over %.1f s: frames delivered / expected main %.3f, sub %.3f\n", played, mainRatio, subRatio);
    std::printf("CPU s per played second: ours %.2f, gst-launch-1.0 %.2f, ratio %.2f\n", cpu, baseCpu, cpu / baseCpu);
    std::printf("seek to first frame of both panes: median %lld ms, worst %lld ms, %d timeouts of %zu\n",
                (long long)seeks[seeks.size() / 2], (long long)seeks.back(), timeouts, seeks.size());
    std::printf("resident memory: after 5 openings %.0f MB, after 50 openings %.0f MB (%.0f MB a second later), after "
                "closing the last %.0f MB%s (%zu kinds in turn, %d failed)\n", rss5, rss50, rss50Playing, rssClosed,
                handedBack ? "" : " (the player did not hand back in 10 s)", session.size(), sessionFailures);
    if (ownDir) fs::remove_all(dir, ec);
    return first && timeouts == 0 && sessionFailures == 0 && handedBack ? 0 : 1;
}
