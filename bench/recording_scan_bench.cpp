// Folder scan of a card tree against `find` on the same tree, in the same run.
// Builds a card of <files> recordings (front/rear pairs, AVI and MP4, nested date folders,
// a few files of other kinds), then times CRecordingAnalyzer::ScanFolder over the card's
// category folders and `find <card>`; reports the median ratio scan / find (goal <= 1.5).
//
// Usage: bench_recording_scan [files=20000] [repetitions=5] [work folder]

#include "bench/SpawnTimer.h"
#include "recording/scan/RecordingIndex.h"

#include <unistd.h>

#include <algorithm>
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

const char* const kFolders[] = {"cont_rec", "evt_rec", "manual_rec", "motion_rec", "parking_rec", "sos_rec", "Driving",
                                "Driving_Shock", "Manual", "Parking", "Parking_Shock", "Safety_Box", "Saved_Videos"};

double FindSeconds(const fs::path& root) {
    return corvane::bench::ProgramSeconds({"find", root.string()});
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool ownDir = argc <= 3;
    const fs::path root = ownDir ? fs::temp_directory_path() / ("corvane-bench-scan-" + std::to_string(getpid())) : fs::path(argv[3]);

    // 20 recordings a folder-day; pairs of MP4, every fifth slot an AVI, an odd text file.
    int made = 0;
    for (int day = 0; made < files; ++day) {
        const char* category = kFolders[day % std::size(kFolders)];
        const fs::path dir = root / category / ("2026_" + std::to_string(1 + day / 28 % 12) + "_" + std::to_string(1 + day % 28) + "_" + std::to_string(day));
        fs::create_directories(dir);
        for (int i = 0; i < 10 && made < files; ++i) {
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "2026_%02d_%02d_%02d_%02d_%02d", 1 + day / 28 % 12, 1 + day % 28, i / 6, i % 60, day % 60);
            if (i % 5 == 4) {
                std::ofstream(dir / (std::string("EVT_") + stamp + "_F.avi")) << 'x';
                ++made;
                std::ofstream(dir / "notes.txt") << 'x';
            } else {
                std::ofstream(dir / (std::string("REC_") + stamp + "_F.mp4")) << 'x';
                std::ofstream(dir / (std::string("REC_") + stamp + "_R.mp4")) << 'x';
                made += 2;
            }
        }
    }
    std::printf("card of %d recordings in %s\n", made, root.c_str());
    ::sync();  // let the new tree's write-back finish before anything is timed
    {
        CRecordingAnalyzer warm;
        for (const char* f : kFolders) {
            RecordingMap map;
            warm.ScanFolder(CString((root / f).string()), map);
        }
    }

    std::vector<double> ratios;
    for (int r = 0; r < reps; ++r) {
        FindSeconds(root);  // warm the directory caches for both
        size_t listed = 0;
        const auto t0 = Clock::now();
        CRecordingAnalyzer analyzer;
        for (const char* f : kFolders) {
            RecordingMap map;
            analyzer.ScanFolder(CString((root / f).string()), map);
            listed += map.size();
        }
        const double scan = std::chrono::duration<double>(Clock::now() - t0).count();
        const double find = FindSeconds(root);
        ratios.push_back(scan / find);
        std::printf("rep %d: scan %.1f ms (%zu listed), find %.1f ms, ratio %.2f\n", r + 1, scan * 1000, listed, find * 1000,
                    scan / find);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio scan / find: %.2f (goal <= 1.5)\n", ratios[ratios.size() / 2]);
    if (ownDir) fs::remove_all(root);
    return 0;
}
