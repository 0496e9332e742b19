// Telemetry extraction against reading the same recordings with `cat`, in the same run.
// Generates <count> one-minute 1080p recordings of each kind (AVI with binary telemetry blocks,
// MP4 with a timed-text track), then reports per kind: bytes read / file size, time per
// recording, and extraction time / cat time. Goals: AVI bytes read under 2 %, ratio well
// under 0.1.
//
// Usage: bench_recording_extract [count=100] [seconds=60] [work folder]

#include "bench/SpawnTimer.h"
#include "recording/extract/Extract.h"
#include "tools/recgen/RecGen.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Bytes this process has read through read()/pread() so far.
uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

double CatSeconds(const std::vector<std::string>& files) {
    std::vector<std::string> args{"cat"};
    args.insert(args.end(), files.begin(), files.end());
    return corvane::bench::ProgramSeconds(args);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const bool ownDir = argc <= 3;
    const fs::path dir = ownDir ? fs::temp_directory_path() / ("corvane-bench-rec-" + std::to_string(getpid())) : fs::path(argv[3]);
    fs::create_directories(dir);

    std::printf("generating %d AVI and %d MP4 recordings of %d s, 1920x1080 at 30 fps, 8 Mbit/s...\n", count, count, seconds);
    std::vector<std::string> avi, mp4;
    std::string err;
    for (int i = 0; i < count; ++i) {
        recgen::DriveOptions d;
        d.seed = uint32_t(i + 1);
        const auto drive = recgen::MakeDrive(1797235200 + i * 60, seconds, d);
        recgen::AviOptions a;
        a.width = 1920;
        a.height = 1080;
        a.fps = 30;
        a.bitRate = 8000000;
        a.videoStreams = 1;
        const std::string ap = (dir / ("EVT_" + std::to_string(i) + ".avi")).string();
        recgen::Mp4Options m;
        m.width = 1920;
        m.height = 1080;
        m.fps = 30;
        m.bitRate = 8000000;
        const std::string mp = (dir / ("REC_" + std::to_string(i) + ".mp4")).string();
        if (!recgen::WriteAvi(ap, drive, a, &err) || !recgen::WriteMp4(mp, drive, m, &err)) {
            std::fprintf(stderr, "generation failed: %s\n", err.c_str());
            return 1;
        }
        avi.push_back(ap);
        mp4.push_back(mp);
    }

    std::printf("%-5s %8s %12s %14s %12s %10s %10s\n", "kind", "files", "MB/file", "bytes read", "ms/file", "cat ms/file", "ratio");
    for (const auto* files : {&avi, &mp4}) {
        uint64_t total = 0;
        for (const auto& f : *files) total += fs::file_size(f);
        CatSeconds(*files);  // both sides read from the page cache
        size_t gps = 0;
        const uint64_t before = BytesRead();
        const auto t0 = Clock::now();
        for (const auto& f : *files) {
            CTextData d;
            ExtractText(CString(f), d);
            gps += d.GPS().size();
        }
        const double ours = std::chrono::duration<double>(Clock::now() - t0).count();
        const uint64_t read = BytesRead() - before;
        const double cat = CatSeconds(*files);
        const double n = double(files->size());
        std::printf("%-5s %8zu %12.1f %13.3f%% %12.3f %10.3f %10.4f   (%zu GPS records)\n", files == &avi ? "AVI" : "MP4",
                    files->size(), double(total) / n / 1e6, 100.0 * double(read) / double(total), ours * 1000 / n,
                    cat * 1000 / n, ours / cat, gps);
    }
    if (ownDir) fs::remove_all(dir);
    return 0;
}
