// What a damaged recording costs: telemetry extraction (and the probes run before playback) of
// a zero-filled and of a random-filled file named like a recording, against reading the same
// file once with `cat` in a process of its own, in the same run.
// Goals: at most 1.5x the cat pass; far less where the first bytes show the file is no
// recording.
//
// Usage: bench_recording_damage [MiB=1024] [work folder]

#include "bench/SpawnTimer.h"
#include "recording/extract/Extract.h"
#include "recording/mp4core/Probes.h"
#include "recording/scan/RecordingIndex.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Io {
    uint64_t calls = 0, bytes = 0;  // syscr, rchar
};

Io ReadIo(const std::string& file) {
    std::ifstream in(file);
    std::string key;
    uint64_t value = 0;
    Io io;
    while (in >> key >> value) {
        if (key == "syscr:") io.calls = value;
        if (key == "rchar:") io.bytes = value;
    }
    return io;
}

double ProcessCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return corvane::bench::Seconds(u.ru_utime) + corvane::bench::Seconds(u.ru_stime);
}

struct Cost {
    bool ok = false;
    double wall = 0, cpu = 0;
    Io io;
};

// `cat file` in a process of its own; its read counters are taken before it is reaped.
Cost CatCost(const std::string& file) {
    std::vector<std::string> args{"cat", file};
    std::vector<char*> argv = corvane::bench::ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Cost cost;
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return cost;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) return cost;
    cost.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    cost.io = ReadIo("/proc/" + std::to_string(pid) + "/io");
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) return cost;
    cost.cpu = corvane::bench::Seconds(u.ru_utime) + corvane::bench::Seconds(u.ru_stime);
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

Cost Measured(const std::function<void()>& work) {
    Cost cost;
    const Io io0 = ReadIo("/proc/self/io");
    const double cpu0 = ProcessCpu();
    const auto t0 = Clock::now();
    work();
    cost.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    cost.cpu = ProcessCpu() - cpu0;
    const Io io1 = ReadIo("/proc/self/io");
    cost.io = {io1.calls - io0.calls, io1.bytes - io0.bytes};
    cost.ok = true;
    return cost;
}

// The work's own cost in this process: the reads of taking the counters are left out.
Cost OwnCost(const std::function<void()>& work) {
    static const Io counting = Measured([] {}).io;
    Cost cost = Measured(work);
    cost.io.calls -= std::min(cost.io.calls, counting.calls);
    cost.io.bytes -= std::min(cost.io.bytes, counting.bytes);
    return cost;
}

// A real file of the given size (no holes, so every byte comes from the page cache or the
// disk), zero-filled or from a seeded generator.
bool WriteFile(const fs::path& path, uint64_t bytes, bool random) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint64_t> block((1u << 20) / sizeof(uint64_t), 0);
    std::mt19937_64 rng(20261220);
    for (uint64_t done = 0; done < bytes && out;) {
        if (random)
            for (auto& v : block) v = rng();
        const uint64_t n = std::min<uint64_t>(bytes - done, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
    return bool(out);
}

void Print(const char* kind, const char* what, const Cost& c, const Cost& cat, uint64_t size) {
    std::printf("%-7s %-8s %10.3f %10.3f %12llu %14llu %8.3f %9.4f %9.4f\n", kind, what, c.wall * 1e3, c.cpu * 1e3,
                static_cast<unsigned long long>(c.io.calls), static_cast<unsigned long long>(c.io.bytes),
                double(c.io.bytes) / double(size), cat.wall > 0 ? c.wall / cat.wall : 0.0,
                cat.cpu > 0 ? c.cpu / cat.cpu : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const bool ownDir = argc <= 2;
    const fs::path dir =
        ownDir ? fs::temp_directory_path() / ("corvane-bench-damage-" + std::to_string(getpid())) : fs::path(argv[2]);
    const fs::path folder = dir / "cont_rec";
    fs::create_directories(folder);
    const uint64_t size = mib << 20;

    int status = 0;
    std::printf("%-7s %-8s %10s %10s %12s %14s %8s %9s %9s\n", "file", "reader", "wall ms", "cpu ms", "read calls",
                "bytes read", "passes", "wall/cat", "cpu/cat");
    for (const bool random : {false, true}) {
        const char* kind = random ? "random" : "zeros";
        const fs::path file = folder / "REC_2026_12_20_10_09_00_F.mp4";
        if (!WriteFile(file, size, random)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            status = 1;
            break;
        }
        const std::string path = file.string();
        CatCost(path);  // both sides read from the page cache
        const Cost cat = CatCost(path);
        if (!cat.ok) {
            std::fprintf(stderr, "cat failed\n");
            status = 1;
        }
        size_t records = 0;
        const Cost extract = OwnCost([&] {
            CTextData d;
            ExtractText(CString(path), d);
            records = d.GPS().size() + d.GSensor().size();
        });
        // What playing or dropping it runs before the player opens it.
        const Cost probes = OwnCost([&] {
            IsMp4Recording(CString(path));
            IsHEVCRecording(CString(path));
            CRecordingAnalyzer().CheckH264(CString(path));
        });
        Print(kind, "cat", cat, cat, size);
        Print(kind, "extract", extract, cat, size);
        Print(kind, "probes", probes, cat, size);
        if (records != 0) std::printf("        (%zu records from a file of %s?)\n", records, kind);
        fs::remove(file);
    }
    std::printf("%llu MiB per file; passes = bytes read / file size\n", static_cast<unsigned long long>(mib));
    if (ownDir) fs::remove_all(dir);
    return status;
}
