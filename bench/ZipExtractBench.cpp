// Extraction speed of the zip reader against `unzip -o -q` on the same ~200 MB archive of mixed
// entries, in the same run. Prints each repetition and the median ratio (ours / unzip).
//
// Usage: bench_zip_extract [repetitions] [work folder]

#include "common/zip/ZipReader.h"

#include "ZipTestWriter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Declared here because posix_spawnp hands this process's environment on to unzip.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Xorshift generator over a 64-bit state; BuildArchive gives it a fixed seed, so every run builds
// the same archive bytes.
struct Rng {
    std::uint64_t s;
    std::uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 11);
    }
};

std::string RandomBytes(std::size_t n, Rng& rng) {
    std::string s(n, '\0');
    // Fills whole 4-byte words only, so a size that is not a multiple of 4 would leave its last
    // bytes zero; every size used here is 4 MiB.
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const std::uint32_t v = rng.Next();
        std::memcpy(&s[i], &v, 4);
    }
    return s;
}

// Log-like text: compresses about as well as the configuration and log files of a card.
std::string Text(std::size_t n, Rng& rng) {
    // Picked by Next() % 20, so the list must hold exactly 20 words.
    static const char* words[] = {"speed", "gps", "lat", "lon", "event", "parking", "front", "rear", "record",
                                  "0x3f", "setting", "value", "=", "1", "12.5", "N", "E", "motion", "ok", "\n"};
    std::string s;
    s.reserve(n + 16);
    while (s.size() < n) {
        s += words[rng.Next() % 20];
        s += ' ';
        // About one word in eight is followed by a number from 0 to 99999.
        if (rng.Next() % 8 == 0) s += std::to_string(rng.Next() % 100000);
    }
    // The last word can run past n; this cuts the text to exactly n bytes.
    s.resize(n);
    return s;
}

// Writes 28 stored and 10 deflated 4 MiB random entries, 50 deflated 2 MiB text entries, and 30
// folders of 100 small configs each: 3118 entries, counted into entries and uncompressed as they
// are added.
std::string BuildArchive(std::uint64_t& uncompressed, std::size_t& entries) {
    Rng rng{0x9E3779B97F4A7C15ull};
    ziptest::Writer w;
    uncompressed = 0;
    entries = 0;
    auto add = [&](ziptest::Entry e) {
        uncompressed += e.data.size();
        ++entries;
        w.Add(e);
    };
    for (int i = 0; i < 28; ++i)
        add({.name = "video/stored_" + std::to_string(i) + ".bin", .data = RandomBytes(4 << 20, rng), .method = 0});
    for (int i = 0; i < 10; ++i)
        add({.name = "video/packed_" + std::to_string(i) + ".bin", .data = RandomBytes(4 << 20, rng), .method = 8});
    for (int i = 0; i < 50; ++i)
        add({.name = "log/large_" + std::to_string(i) + ".txt", .data = Text(2 << 20, rng), .method = 8});
    for (int d = 0; d < 30; ++d) {
        const std::string folder = "setting/group" + std::to_string(d) + "/";
        // A folder entry has no data and a name ending in '/'; its attributes carry the Unix
        // directory mode plus the MS-DOS directory bit 0x10.
        add({.name = folder, .data = "", .method = 0, .externalAttributes = ziptest::UnixAttributes(040755) | 0x10});
        for (int i = 0; i < 100; ++i) {
            // Sizes run from 1024 to 32767 bytes.
            const std::size_t size = 1024 + rng.Next() % (31 * 1024);
            add({.name = folder + "item_" + std::to_string(i) + ".cfg", .data = Text(size, rng), .method = 8});
        }
    }
    return w.Finish();
}

// The timing includes opening the archive and reading its directory, as unzip's does.
double ExtractWithReader(const fs::path& archive, const fs::path& out) {
    const auto start = Clock::now();
    ZipHandle h = OpenZip(CString(archive.string()), nullptr);
    if (!h) {
        std::fprintf(stderr, "OpenZip failed\n");
        std::exit(1);
    }
    const CString root = CString(out.string()) + "/";
    ZipEntry info;
    // The loop uses the index of this -1 query as the number of entries.
    GetZipEntryInfo(h, -1, &info);
    for (int i = 0; i < info.index; ++i) {
        ZipEntry e;
        GetZipEntryInfo(h, i, &e);
        // Each entry, folders included, is written to the output folder joined with its stored
        // name.
        const ZipResult r = UnzipItem(h, i, root + e.name);
        // Any failure ends the run, so a time for a partial extraction is never printed.
        if (r != ZIP_OK) {
            std::fprintf(stderr, "UnzipItem %d failed: 0x%x\n", i, r);
            std::exit(1);
        }
    }
    CloseZipHandle(h);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ExtractWithUnzip(const fs::path& archive, const fs::path& out) {
    const std::string a = archive.string(), o = out.string();
    // -o overwrites without asking and -q keeps unzip quiet; a and o must outlive the spawn
    // because argv points into them.
    std::vector<char*> argv = {const_cast<char*>("unzip"), const_cast<char*>("-o"), const_cast<char*>("-q"),
                               const_cast<char*>(a.c_str()), const_cast<char*>("-d"), const_cast<char*>(o.c_str()),
                               nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    // With no file actions unzip writes to this process's output and error output.
    if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start unzip\n");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Taken after waitpid, so unzip's process start and exit count against it.
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "unzip failed\n");
        std::exit(1);
    }
    return t;
}

// Fresh output folder, and earlier writes flushed, so that neither side pays for the other.
void Prepare(const fs::path& out) {
    // Removing and recreating the folder means every pass creates its files instead of overwriting
    // them.
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
}

// Takes a copy, so sorting leaves the caller's order intact; for {1, 2, 3, 4} it returns (2 + 3) /
// 2 = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or zero argument gives atoi 0, raised to 1 repetition.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path work = argc > 2 ? fs::path(argv[2])
                                   : fs::temp_directory_path() / ("corvane_zip_bench_" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path archive = work / "mixed.zip";
    const fs::path outOurs = work / "ours";
    const fs::path outUnzip = work / "unzip";

    std::uint64_t uncompressed = 0;
    std::size_t entries = 0;
    {
        // Scoped so the archive bytes in memory are freed before the timed passes.
        const std::string data = BuildArchive(uncompressed, entries);
        // The temporary stream closes at the end of this statement, so file_size below sees the
        // whole archive.
        std::ofstream(archive, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    std::printf("archive: %.1f MB, %zu entries, %.1f MB unpacked\n", fs::file_size(archive) / 1e6, entries,
                uncompressed / 1e6);

    // One untimed pass each warms the page cache for the archive.
    Prepare(outOurs);
    // The warm-up times are discarded.
    ExtractWithReader(archive, outOurs);
    Prepare(outUnzip);
    ExtractWithUnzip(archive, outUnzip);

    std::vector<double> ours, theirs, ratios;
    for (int r = 0; r < reps; ++r) {
        double a = 0, b = 0;
        // Alternate the order so that neither side always runs second.
        if (r % 2 == 0) {
            Prepare(outOurs);
            a = ExtractWithReader(archive, outOurs);
            Prepare(outUnzip);
            b = ExtractWithUnzip(archive, outUnzip);
        } else {
            Prepare(outUnzip);
            b = ExtractWithUnzip(archive, outUnzip);
            Prepare(outOurs);
            a = ExtractWithReader(archive, outOurs);
        }
        ours.push_back(a);
        theirs.push_back(b);
        // Ratios are kept per repetition; their median can differ from the ratio of the two
        // medians.
        ratios.push_back(a / b);
        std::printf("rep %d: reader %.3f s, unzip %.3f s, ratio %.3f\n", r + 1, a, b, a / b);
    }
    std::printf("median: reader %.3f s, unzip %.3f s, ratio %.3f (goal <= 1.2)\n", Median(ours), Median(theirs),
                Median(ratios));
    // Only a work folder this run created is removed; a folder given on the command line keeps the
    // archive and both outputs.
    if (argc <= 2) fs::remove_all(work);
    return 0;
}
