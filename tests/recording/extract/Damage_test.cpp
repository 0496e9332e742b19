// Damaged recordings: no crash, no hang, never more records than the intact file.
#include "Helpers.h"

#include "platform/sys/CString.h"
#include "recording/extract/Extract.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using testutil::TempDir;
using testutil::TzGuard;

namespace {

constexpr int64_t kDamageStart = 1797235200;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
size_t Find(const std::vector<uint8_t>& b, const char* four, size_t from = 0) {
    for (size_t i = from; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], four, 4) == 0) return i;
    return std::string::npos;
}

struct Counts {
    size_t gps, gsensor;
};
Counts ExtractBytes(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir / name;
    EXPECT_TRUE(recgen::WriteBytes(path, bytes, nullptr));
    CTextData d;
    ExtractText(CString(path), d);
    return {d.GPS().size(), d.GSensor().size()};
}

class AviDamage : public ::testing::Test {
protected:
    void SetUp() override {
        const auto drive = recgen::MakeDrive(kDamageStart, 3);
        recgen::AviOptions blocks;
        blocks.videoStreams = 2;
        ASSERT_TRUE(recgen::WriteAvi(dir / "EVT_b.avi", drive, blocks, nullptr));
        m_blocks = ReadAll(dir / "EVT_b.avi");
        recgen::AviOptions lines;
        lines.telemetry = recgen::AviTelemetry::Lines;
        ASSERT_TRUE(recgen::WriteAvi(dir / "EVT_l.avi", drive, lines, nullptr));
        m_lines = ReadAll(dir / "EVT_l.avi");
        full = ExtractBytes(dir, "EVT_full.avi", m_blocks);
        fullLines = ExtractBytes(dir, "EVT_fulll.avi", m_lines);
        ASSERT_EQ(full.gps, 3u);
        ASSERT_EQ(fullLines.gps, 3u);
    }
    TzGuard tz{"UTC0"};
    TempDir dir;
    std::vector<uint8_t> m_blocks, m_lines;
    Counts full{}, fullLines{};
};

TEST_F(AviDamage, IndexCountBeyondTheFile) {
    auto b = m_blocks;
    const size_t idx = Find(b, "idx1");
    ASSERT_NE(idx, std::string::npos);
    Put32(b, idx + 4, 0xFFFFFFF0u);
    const Counts c = ExtractBytes(dir, "EVT.avi", b);
    EXPECT_EQ(c.gps, full.gps);  // the entries that are there still count
    EXPECT_EQ(c.gsensor, full.gsensor);
}

// A list smaller than its own list type ends the walk wherever it stands, even where a chunk
// that would lead on to the index follows it; a list that holds its type is walked over.
TEST_F(AviDamage, ListSizesBelowFour) {
    enum class Where { HeaderList, DataList, ListBeforeTheData, ListBeforeTheIndex };
    const struct {
        const char* what;
        Where where;
        uint32_t size;
        bool found;
    } cases[] = {
        {"header list of 0", Where::HeaderList, 0, false},
        {"header list of 1", Where::HeaderList, 1, false},
        {"header list of 3", Where::HeaderList, 3, false},
        {"data list of 2", Where::DataList, 2, false},
        {"list of 0 before the data list", Where::ListBeforeTheData, 0, false},
        {"list of 1 before the data list", Where::ListBeforeTheData, 1, false},
        {"list of 3 before the data list", Where::ListBeforeTheData, 3, false},
        {"list of 4 before the data list", Where::ListBeforeTheData, 4, true},
        {"list of 0 before the index", Where::ListBeforeTheIndex, 0, false},
        {"list of 2 before the index", Where::ListBeforeTheIndex, 2, false},
        {"list of 4 before the index", Where::ListBeforeTheIndex, 4, true},
    };
    const size_t junk = Find(m_blocks, "JUNK", 12);
    const size_t movi = Find(m_blocks, "movi");
    ASSERT_LT(junk, movi - 8);
    const uint32_t junkSize = Get32(m_blocks, junk + 4);
    ASSERT_GE(junkSize, 20u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = m_blocks;
        const uint32_t padded = c.size + (c.size & 1);
        switch (c.where) {
            case Where::HeaderList: Put32(b, 16, c.size); break;
            case Where::DataList: Put32(b, movi - 4, c.size); break;
            case Where::ListBeforeTheData:
                // In place of the JUNK chunk: the list, then a JUNK chunk up to the data list.
                std::memcpy(&b[junk], "LIST", 4);
                Put32(b, junk + 4, c.size);
                std::memcpy(&b[junk + 8 + padded], "JUNK", 4);
                Put32(b, junk + 12 + padded, junkSize - 8 - padded);
                break;
            case Where::ListBeforeTheIndex: {
                // Put between the data list and the index (the blocks' offsets count from the
                // start of the file, before both).
                std::vector<uint8_t> list(8 + padded, 0);
                std::memcpy(list.data(), "LIST", 4);
                Put32(list, 4, c.size);
                b.insert(b.begin() + std::ptrdiff_t(Find(b, "idx1")), list.begin(), list.end());
                break;
            }
        }
        const Counts got = ExtractBytes(dir, "EVT.avi", b);
        EXPECT_EQ(got.gps, c.found ? full.gps : 0u);
        EXPECT_EQ(got.gsensor, c.found ? full.gsensor : 0u);
    }
}

TEST_F(AviDamage, OffsetsThatWrapOrPointPastTheEnd) {
    auto b = m_lines;
    const size_t idx = Find(b, "idx1");
    const uint32_t count = Get32(b, idx + 4) / 16;
    size_t changed = 0, lastText = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = idx + 8 + i * 16;
        if (b[e + 2] != 't') continue;
        lastText = e;
        if (changed == 0) Put32(b, e + 8, 0xFFFFFFF8u);                  // wraps in 32 bits
        else if (changed == 1) Put32(b, e + 8, uint32_t(b.size() - 10));  // header cut by the end
        ++changed;
    }
    ASSERT_GT(changed, 3u);
    const Counts c = ExtractBytes(dir, "EVT.avi", b);
    EXPECT_EQ(c.gps + c.gsensor, fullLines.gps + fullLines.gsensor - 2);  // exactly the two broken entries go
    // An entry whose data runs past the end is skipped rather than read from a stale buffer.
    auto d = m_lines;
    Put32(d, lastText + 8, uint32_t(d.size() - (Find(d, "movi") - 0) - 12));
    const Counts e = ExtractBytes(dir, "EVT.avi", d);
    EXPECT_EQ(e.gps + e.gsensor, fullLines.gps + fullLines.gsensor - 1);
}

TEST_F(AviDamage, WrongMagicAndNoIndex) {
    auto b = m_blocks;
    std::memcpy(&b[Find(b, "idx1")], "XXXX", 4);
    EXPECT_EQ(ExtractBytes(dir, "EVT.avi", b).gps, 0u);
    auto c = m_blocks;
    std::memcpy(&c[Find(c, "movi")], "MOVI", 4);
    EXPECT_EQ(ExtractBytes(dir, "EVT.avi", c).gps, 0u);
    auto d = m_blocks;
    std::memcpy(&d[0], "JUNK", 4);  // the walk does not depend on the RIFF id
    EXPECT_EQ(ExtractBytes(dir, "EVT.avi", d).gps, full.gps);
}

TEST_F(AviDamage, TruncatedAnywhere) {
    for (const auto* src : {&m_blocks, &m_lines}) {
        const Counts& whole = src == &m_blocks ? full : fullLines;
        for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(20), size_t(100), src->size() / 3, src->size() / 2,
                           src->size() - 200, src->size() - 17, src->size() - 1}) {
            std::vector<uint8_t> b(src->begin(), src->begin() + std::ptrdiff_t(cut));
            const Counts c = ExtractBytes(dir, "EVT.avi", b);
            EXPECT_LE(c.gps, whole.gps) << cut;
            EXPECT_LE(c.gsensor, whole.gsensor) << cut;
        }
    }
}

TEST_F(AviDamage, RandomBytesAndFlips) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        auto b = round % 2 ? m_blocks : m_lines;
        const Counts& whole = round % 2 ? full : fullLines;
        for (int k = 0; k < 1 + round % 8; ++k) {
            // Aim at the places that steer the walk: headers, the index, the text chunks.
            const size_t at = round % 3 == 0 ? rng() % 400 : (round % 3 == 1 ? Find(b, "idx1") + rng() % 600 : rng() % b.size());
            if (at < b.size()) b[at] = uint8_t(rng());
        }
        const Counts c = ExtractBytes(dir, "EVT.avi", b);
        EXPECT_LE(c.gps, whole.gps + whole.gsensor) << round;
        EXPECT_LE(c.gsensor, whole.gps + whole.gsensor) << round;
    }
    for (size_t n : {size_t(0), size_t(11), size_t(24), size_t(4096)}) {
        std::vector<uint8_t> noise(n);
        for (auto& x : noise) x = uint8_t(rng());
        const Counts c = ExtractBytes(dir, "EVT.avi", noise);
        EXPECT_EQ(c.gps, 0u);
    }
}

TEST(Mp4Damage, TruncatedAndFlipped) {
    TempDir dir;
    ASSERT_TRUE(recgen::WriteMp4(dir / "full.mp4", recgen::MakeDrive(kDamageStart, 3), {}, nullptr));
    const auto bytes = ReadAll(dir / "full.mp4");
    CTextData whole;
    ExtractText(CString(dir / "full.mp4"), whole);
    ASSERT_EQ(whole.GPS().size(), 3u);
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> b = bytes;
        if (round < 12) {
            b.resize(b.size() * size_t(round) / 12);
        } else {
            const size_t moov = Find(b, "moov");
            for (int k = 0; k < 4; ++k) {
                const size_t at = moov != std::string::npos && round % 2 ? moov + rng() % (b.size() - moov) : rng() % b.size();
                b[at] = uint8_t(rng());
            }
        }
        ASSERT_TRUE(recgen::WriteBytes(dir / "cut.mp4", b, nullptr));
        CTextData d;
        ExtractText(CString(dir / "cut.mp4"), d);
        EXPECT_LE(d.GPS().size(), whole.GPS().size() * 2) << round;
    }
}

// The text track's sample table in a generated file: where each sample's size is stored, and
// each sample's offset and chunk.
struct TextTable {
    size_t stsz = 0;                 // the first size entry
    std::vector<uint32_t> sizes, offsets;
    std::vector<size_t> chunkEnd;    // for each sample, the index of the last sample of its chunk
};
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
TextTable ReadTextTable(const std::vector<uint8_t>& b) {
    TextTable t;
    const size_t tx3g = Find(b, "tx3g"), stsc = Find(b, "stsc", tx3g), stsz = Find(b, "stsz", tx3g),
                 stco = Find(b, "stco", tx3g);
    if (tx3g == std::string::npos || stsc == std::string::npos || stsz == std::string::npos || stco == std::string::npos)
        return t;
    const uint32_t samples = Be32(b, stsz + 12), chunks = Be32(b, stco + 8), runs = Be32(b, stsc + 8);
    t.stsz = stsz + 16;
    for (uint32_t i = 0; i < samples; ++i) t.sizes.push_back(Be32(b, t.stsz + i * 4));
    size_t sample = 0;
    for (uint32_t c = 0; c < chunks && sample < samples; ++c) {
        uint32_t perChunk = 0;
        for (uint32_t r = 0; r < runs; ++r)
            if (Be32(b, stsc + 12 + r * 12) <= c + 1) perChunk = Be32(b, stsc + 16 + r * 12);
        uint32_t pos = Be32(b, stco + 12 + c * 4);
        const size_t last = std::min<size_t>(sample + perChunk, samples) - 1;
        for (; sample <= last; ++sample) {
            t.offsets.push_back(pos);
            t.chunkEnd.push_back(last);
            pos += t.sizes[sample];
        }
    }
    return t;
}

// A text sample whose size runs past the end of the file: what the file holds of it is kept
// (and refused by the length rule), every other sample is still read. Samples behind it in
// its own chunk lie where its size puts them, past the end, and only those go with it.
TEST(Mp4Damage, OverLongTextSample) {
    TempDir dir;
    TzGuard tz{"UTC0"};
    ASSERT_TRUE(recgen::WriteMp4(dir / "full.mp4", recgen::MakeDrive(kDamageStart, 5), {}, nullptr));
    const auto bytes = ReadAll(dir / "full.mp4");
    const TextTable table = ReadTextTable(bytes);
    ASSERT_GT(table.sizes.size(), 30u);
    ASSERT_EQ(table.offsets.size(), table.sizes.size());
    // The demuxer reads the samples in table order; the edit list may leave out the last.
    std::vector<std::string> intact;
    ReadMP4TextSamples(CString(dir / "full.mp4"), intact);
    ASSERT_GE(intact.size() + 1, table.sizes.size());
    ASSERT_LE(intact.size(), table.sizes.size());
    CTextData whole;
    ExtractText(CString(dir / "full.mp4"), whole);
    ASSERT_EQ(whole.GPS().size(), 5u);

    const size_t last = intact.size() - 1;
    const size_t secondChunk = table.chunkEnd[0] + 1;
    const size_t secondChunkEnd = table.chunkEnd[secondChunk];
    ASSERT_GT(secondChunkEnd, secondChunk + 2);
    const size_t middle = secondChunk + 2;
    const auto pastTheEnd = [&](size_t i, uint32_t by) { return uint32_t(bytes.size() - table.offsets[i]) + by; };
    struct Case {
        const char* what;
        size_t sample;
        uint32_t size;
    } cases[] = {
        {"end of a chunk, 0xFFFFFF", table.chunkEnd[secondChunk], 0xFFFFFF},
        {"first sample, 0x1FFFFFF0", 0, 0x1FFFFFF0},
        {"last sample, 0xFFFFFF", last, 0xFFFFFF},
        {"last sample, 10 bytes past the end", last, pastTheEnd(last, 10)},
        {"end of a chunk, 1 byte past the end", secondChunkEnd, pastTheEnd(secondChunkEnd, 1)},
        {"middle of a chunk, 0xFFFFFF", middle, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = bytes;
        PutBe32(b, table.stsz + c.sample * 4, c.size);
        ASSERT_TRUE(recgen::WriteBytes(dir / "bad.mp4", b, nullptr));
        std::vector<std::string> got;
        ReadMP4TextSamples(CString(dir / "bad.mp4"), got);

        // The bad sample keeps what the file holds of it; samples behind it in its chunk are lost.
        const size_t lost = std::min(table.chunkEnd[c.sample], last) - c.sample;
        EXPECT_EQ(got.size(), intact.size() - lost);
        if (got.size() != intact.size() - lost) continue;
        for (size_t i = 0, j = 0; i < intact.size(); ++i) {
            if (i > c.sample && i <= table.chunkEnd[c.sample]) continue;
            if (i == c.sample) {
                EXPECT_EQ(got[j].size(), std::min<size_t>(c.size, bytes.size() - table.offsets[i]));
                EXPECT_GT(got[j].size(), 150u);  // refused by the length rule
            } else {
                EXPECT_EQ(got[j], intact[i]) << "sample " << i;
            }
            ++j;
        }

        CTextData d;
        ExtractText(CString(dir / "bad.mp4"), d);
        const size_t records = d.GPS().size() + d.GSensor().size();
        const size_t wholeRecords = whole.GPS().size() + whole.GSensor().size();
        EXPECT_LE(records, wholeRecords);
        EXPECT_GE(records + lost + 1, wholeRecords);
    }
}

// The picture size of the video sample entry is no concern of the telemetry: whatever the
// entry claims, every record of the text track is read.
TEST(Mp4Damage, OddPictureSizeKeepsTheText) {
    TempDir dir;
    TzGuard tz{"UTC0"};
    ASSERT_TRUE(recgen::WriteMp4(dir / "full.mp4", recgen::MakeDrive(kDamageStart, 4), {}, nullptr));
    const auto bytes = ReadAll(dir / "full.mp4");
    CTextData whole;
    ExtractText(CString(dir / "full.mp4"), whole);
    ASSERT_EQ(whole.GPS().size(), 4u);
    ASSERT_FALSE(whole.GSensor().empty());
    const size_t avc1 = Find(bytes, "avc1", Find(bytes, "stsd"));
    ASSERT_NE(avc1, std::string::npos);

    struct Case {
        size_t field;    // offset of the 2-byte big-endian width or height from the entry's type
        uint16_t value;
    } cases[] = {{28, 16384}, {28, 16385}, {28, 65532}, {30, 16385}, {30, 65532}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.field == 28 ? "width " : "height ") << c.value);
        auto b = bytes;
        b[avc1 + c.field] = uint8_t(c.value >> 8);
        b[avc1 + c.field + 1] = uint8_t(c.value);
        ASSERT_TRUE(recgen::WriteBytes(dir / "odd.mp4", b, nullptr));
        CTextData d;
        ExtractText(CString(dir / "odd.mp4"), d);
        ASSERT_EQ(d.GPS().size(), whole.GPS().size());
        ASSERT_EQ(d.GSensor().size(), whole.GSensor().size());
        for (size_t i = 0; i < d.GPS().size(); ++i) {
            EXPECT_EQ(d.GPS()[i].speed, whole.GPS()[i].speed) << i;
            EXPECT_EQ(d.GPS()[i].latitude, whole.GPS()[i].latitude) << i;
            EXPECT_EQ(d.GPS()[i].timeTag, whole.GPS()[i].timeTag) << i;
        }
        for (size_t i = 0; i < d.GSensor().size(); ++i) {
            EXPECT_EQ(d.GSensor()[i].x, whole.GSensor()[i].x) << i;
            EXPECT_EQ(d.GSensor()[i].timeTag, whole.GSensor()[i].timeTag) << i;
        }
    }
}

TEST(Damage, MissingAndOddPaths) {
    TempDir dir;
    CTextData d;
    EXPECT_FALSE(ExtractText(CString(dir / "missing.avi"), d));
    EXPECT_FALSE(ExtractText(CString(dir.Path().string()), d));  // a folder
    EXPECT_FALSE(ExtractText(CString("pipe:0"), d));              // a file name, not a protocol
    EXPECT_TRUE(d.IsEmpty());
}

}  // namespace
