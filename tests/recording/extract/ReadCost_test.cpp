// What a damaged recording costs in reads: a file that is no recording, or one whose second half
// was lost, is given up after a few reads instead of being stepped through a few bytes at a time.
// The reads are counted by the kernel for this thread (/proc/thread-self/io), so the count covers
// everything the extraction reads, FFmpeg's probing included.
#include "Helpers.h"

#include "platform/sys/CString.h"
#include "recording/extract/Extract.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

using testutil::TempDir;
using testutil::TzGuard;

namespace {

constexpr int64_t kReadCostStart = 1797235200;

struct ThreadIo {
    bool known = false;
    uint64_t calls = 0, bytes = 0;
};

// This thread's read calls and bytes so far, read with one call of its own.
ThreadIo ReadThreadIo() {
    ThreadIo io;
    const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return io;
    char text[512] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return io;
    unsigned long long v = 0;
    if (const char* p = std::strstr(text, "syscr:"); p && std::sscanf(p, "syscr: %llu", &v) == 1) io.calls = v;
    if (const char* p = std::strstr(text, "rchar:"); p && std::sscanf(p, "rchar: %llu", &v) == 1) {
        io.bytes = v;
        io.known = io.calls > 0;
    }
    return io;
}

struct Outcome {
    ThreadIo read;
    size_t records = 0;
};

Outcome ExtractCounted(const std::string& path) {
    Outcome o;
    CTextData d;
    const ThreadIo before = ReadThreadIo();
    ExtractText(CString(path), d);
    const ThreadIo after = ReadThreadIo();
    o.read = {before.known && after.known, after.calls - before.calls, after.bytes - before.bytes};
    o.records = d.GPS().size() + d.GSensor().size();
    return o;
}

// n bytes of empty chunks: RIFF "JUNK" chunks of size 0 after an empty header list, or MP4
// "free" boxes of 8 bytes.
std::vector<uint8_t> EmptyChunks(bool avi, size_t n) {
    std::vector<uint8_t> b(n, 0);
    if (avi) std::memcpy(&b[0], "RIFF\0\0\0\0AVI LIST\4\0\0\0hdrl", 24);  // an empty header list
    for (size_t at = avi ? 24 : 0; at + 8 <= n; at += 8) {
        if (avi) {
            std::memcpy(&b[at], "JUNK", 4);
        } else {
            b[at + 3] = 8;
            std::memcpy(&b[at + 4], "free", 4);
        }
    }
    return b;
}

std::vector<uint8_t> ReadCostBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A damaged file in one of the ways a card leaves them, or made of structures that are valid
// but hold nothing, so that a reader has to go through all of it.
enum class Damage { Zeros, ZerosAfterHeaderList, SecondHalfZeros, CutInTheMiddle, EmptyChunks };

struct Case {
    const char* what;
    const char* name;
    Damage damage;
};

TEST(DamagedRecordingReads, GivenUpAfterAFewReads) {
    TzGuard tz{"UTC0"};
    TempDir dir;
    // A minute of recording, so that stepping through any part of it in small reads shows.
    const auto drive = recgen::MakeDrive(kReadCostStart, 60);
    std::string err;
    recgen::AviOptions avi;
    ASSERT_TRUE(recgen::WriteAvi(dir / "EVT_intact.avi", drive, avi, &err)) << err;
    ASSERT_TRUE(recgen::WriteMp4(dir / "REC_intact_F.mp4", drive, {}, &err)) << err;
    const auto aviBytes = ReadCostBytes(dir / "EVT_intact.avi");
    const auto mp4Bytes = ReadCostBytes(dir / "REC_intact_F.mp4");
    const Outcome aviWhole = ExtractCounted(dir / "EVT_intact.avi");
    const Outcome mp4Whole = ExtractCounted(dir / "REC_intact_F.mp4");
    ASSERT_GT(aviWhole.records, 60u);
    ASSERT_GT(mp4Whole.records, 60u);

    constexpr size_t kZeroFile = 8u << 20;
    const Case cases[] = {
        {"zero-filled, named as an MP4 recording", "REC_2026_12_20_10_09_00_F.mp4", Damage::Zeros},
        {"zero-filled, named as an AVI recording", "EVT_2026_12_20_10_09_00.avi", Damage::Zeros},
        {"AVI of which only the header list was written", "EVT_head.avi", Damage::ZerosAfterHeaderList},
        {"AVI whose second half reads as zeros", "EVT_half.avi", Damage::SecondHalfZeros},
        {"MP4 whose second half reads as zeros", "REC_half_F.mp4", Damage::SecondHalfZeros},
        {"AVI cut in the middle", "EVT_cut.avi", Damage::CutInTheMiddle},
        {"MP4 cut in the middle", "REC_cut_F.mp4", Damage::CutInTheMiddle},
        {"empty AVI chunks after the header list", "EVT_empty.avi", Damage::EmptyChunks},
        {"empty MP4 boxes from the start", "REC_empty_F.mp4", Damage::EmptyChunks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool isAvi = std::strstr(c.name, ".avi") != nullptr;
        std::vector<uint8_t> bytes = isAvi ? aviBytes : mp4Bytes;
        switch (c.damage) {
            case Damage::Zeros: bytes.assign(kZeroFile, 0); break;
            case Damage::ZerosAfterHeaderList: {
                const size_t end = 20 + (bytes[16] | bytes[17] << 8 | bytes[18] << 16 | size_t(bytes[19]) << 24);
                ASSERT_LT(end, bytes.size());
                std::fill(bytes.begin() + std::ptrdiff_t(end), bytes.end(), 0);
                break;
            }
            case Damage::SecondHalfZeros: std::fill(bytes.begin() + std::ptrdiff_t(bytes.size() / 2), bytes.end(), 0); break;
            case Damage::CutInTheMiddle: bytes.resize(bytes.size() / 2); break;
            case Damage::EmptyChunks: bytes = EmptyChunks(isAvi, kZeroFile); break;
        }
        const std::string path = dir / c.name;
        ASSERT_TRUE(recgen::WriteBytes(path, bytes, &err)) << err;
        const Outcome o = ExtractCounted(path);
        ASSERT_TRUE(o.read.known) << "no read counts in /proc/thread-self/io";
        // A handful of reads (the first headers and what the probe needs), never one read per
        // few bytes, and never more than one pass over the file; a file that has to be gone
        // through is read in large blocks.
        const uint64_t blocks = c.damage == Damage::EmptyChunks ? bytes.size() / (64u << 10) : 0;
        EXPECT_LE(o.read.calls, 16u + blocks);
        EXPECT_LE(o.read.bytes, bytes.size() + (64u << 10));
        if (c.damage == Damage::Zeros || c.damage == Damage::ZerosAfterHeaderList) {
            EXPECT_LE(o.read.bytes, 128u << 10);  // the first bytes show it holds no recording
            EXPECT_EQ(o.records, 0u);
        }
        EXPECT_LE(o.records, (isAvi ? aviWhole : mp4Whole).records);
    }
}

}  // namespace
