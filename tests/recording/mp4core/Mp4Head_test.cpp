// The head check refuses a file only where FFmpeg's own probe cannot take it for the MP4 family:
// crafted first boxes, alone, in front of a real recording or over its first box, are put to
// both, and every file the check refuses must be one FFmpeg refuses too.
#include "recording/mp4core/Mp4Head.h"
#include "tools/recgen/RecGen.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace fs = std::filesystem;
using corvane::recording::kMp4HeadBytes;
using corvane::recording::kMp4ProbeBytes;
using corvane::recording::MayBeMp4;

namespace {

// FFmpeg's answer, by the same rules as our inputs: only the MP4 family, the probe's usual
// reach, and no file name extension to go by.
bool FfmpegTakesAsMp4(const std::string& path) {
    AVFormatContext* ctx = avformat_alloc_context();
    ctx->format_whitelist = av_strdup("mov,mp4,m4a,3gp,3g2,mj2");
    ctx->format_probesize = kMp4ProbeBytes;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0) return false;
    const bool mp4 = std::strncmp(ctx->iformat->name, "mov", 3) == 0;
    avformat_close_input(&ctx);
    return mp4;
}

void PutBe(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

TEST(Mp4Head, RefusesOnlyWhatTheProbeRefuses) {
    av_log_set_level(AV_LOG_QUIET);
    std::string tmpl = (fs::temp_directory_path() / "corvane-mp4head-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    ASSERT_TRUE(recgen::WriteMp4((dir / "whole.mp4").string(), recgen::MakeDrive(1797235200, 1), {}, nullptr));
    std::ifstream in(dir / "whole.mp4", std::ios::binary);
    const std::vector<uint8_t> mp4{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(mp4.size(), 1000u);

    const char* types[] = {"ftyp", "moov", "mdat", "free", "skip", "uuid", "wide", "\x82\x82\x7f\x7d",
                           "\0\0\0\0", "abcd", "FTYP", "ID3\x04"};
    const uint64_t sizes[] = {0, 1, 7, 8, 24, 1000, uint64_t(kMp4ProbeBytes), 0xFFFFFFFF};
    const uint64_t largeSizes[] = {0, 15, 16, uint64_t(kMp4ProbeBytes), uint64_t(1) << 63};
    std::mt19937 rng(5);
    int refused = 0, accepted = 0;
    for (const char* type : types) {
        for (const uint64_t size : sizes) {
            for (int layout = 0; layout < 3; ++layout) {
                std::vector<uint8_t> head(kMp4HeadBytes);
                for (auto& b : head) b = uint8_t(rng());
                PutBe(head, 0, size, 4);
                std::memcpy(&head[4], type, 4);
                if (size == 1) PutBe(head, 8, largeSizes[rng() % std::size(largeSizes)], 8);
                std::vector<uint8_t> file;
                if (layout == 0) {  // in front of a recording
                    file = head;
                    file.insert(file.end(), mp4.begin(), mp4.end());
                } else if (layout == 1) {  // over the recording's first box
                    file = mp4;
                    std::copy(head.begin(), head.end(), file.begin());
                } else {  // alone, then zeros
                    file = head;
                    file.resize(64 << 10, 0);
                }
                const std::string path = (dir / "head").string();  // no extension for the probe to use
                ASSERT_TRUE(recgen::WriteBytes(path, file, nullptr));
                if (MayBeMp4(head.data(), head.size(), file.size())) {
                    ++accepted;
                    continue;
                }
                ++refused;
                EXPECT_FALSE(FfmpegTakesAsMp4(path))
                    << "type " << std::string(type, 4) << ", size " << size << ", layout " << layout;
            }
        }
    }
    // An ID3 tag in front, which the probe looks behind.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    tagged.insert(tagged.end(), mp4.begin(), mp4.end());
    ASSERT_TRUE(recgen::WriteBytes((dir / "tagged").string(), tagged, nullptr));
    ASSERT_TRUE(FfmpegTakesAsMp4((dir / "tagged").string()));
    EXPECT_TRUE(MayBeMp4(tagged.data(), kMp4HeadBytes, tagged.size()));
    // Zeros, noise and text are refused without FFmpeg; a real recording is left to it.
    EXPECT_GT(refused, 20);
    EXPECT_GT(accepted, 20);
    EXPECT_TRUE(MayBeMp4(mp4.data(), kMp4HeadBytes, mp4.size()));
    const std::vector<uint8_t> zeros(kMp4HeadBytes, 0);
    EXPECT_FALSE(MayBeMp4(zeros.data(), zeros.size(), uint64_t(1) << 30));
    const std::string text = "GPRMC,083559,A,3733.1234,N";
    EXPECT_FALSE(MayBeMp4(reinterpret_cast<const uint8_t*>(text.data()), kMp4HeadBytes, uint64_t(1) << 30));
    EXPECT_FALSE(MayBeMp4(zeros.data(), 7, 7));  // too short for a box
    fs::remove_all(dir);
}

}  // namespace
