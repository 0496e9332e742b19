// Extraction of generated recordings gives exactly the telemetry the generator wrote.
#include "Helpers.h"

#include "platform/sys/CString.h"
#include "recording/extract/Extract.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <ctime>

using testutil::TempDir;
using testutil::TzGuard;

namespace {

constexpr int64_t kStart = 1797235200;  // 2026-12-14 08:00:00 UTC

recgen::Drive TestDrive(int seconds = 4) { return recgen::MakeDrive(kStart, seconds); }

std::tm Utc(int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return tm;
}

// Compares the six clock fields the extractor stores against gmtime of the generator's UTC value.
// The month is 1-based while tm_mon is 0-based, and the year keeps only two digits: tm_year 126
// gives 26.
void ExpectTime(const CGPSData& g, int64_t utc) {
    const std::tm tm = Utc(utc);
    EXPECT_EQ(g.hour, tm.tm_hour);
    EXPECT_EQ(g.minute, tm.tm_min);
    EXPECT_EQ(g.second, tm.tm_sec);
    EXPECT_EQ(g.day, tm.tm_mday);
    EXPECT_EQ(g.month, tm.tm_mon + 1);
    EXPECT_EQ(g.year, tm.tm_year % 100);
}

// A fix as it reads back from an RMC sentence.
void ExpectTextFix(const CGPSData& g, const recgen::GpsFix& f, int32_t timeTag) {
    ExpectTime(g, f.utc);
    EXPECT_EQ(g.valid, f.valid ? 1 : 0);
    EXPECT_NEAR(g.latitude, f.latNmea, 1e-9);
    EXPECT_NEAR(g.longitude, f.lonNmea, 1e-9);
    // Exact equality holds only if the text path multiplies knots by 1.852 in float and then
    // widens to double. The binary path in BinaryBlocks widens first and multiplies in double, so
    // the two expectations are not interchangeable.
    EXPECT_EQ(g.speed, static_cast<double>(static_cast<float>(f.knots) * 1.852f));
    EXPECT_EQ(g.course, static_cast<double>(static_cast<float>(f.course)));
    EXPECT_EQ(g.timeTag, timeTag);
}

// Runs once with one video stream and once with two. The binary-block AVI must give back every fix
// with latitude and longitude at float precision and course always 0, plus the G-sensor samples
// that share blocks with the fixes.
TEST(AviRoundTrip, BinaryBlocks) {
    // Block times follow the local zone (see BlockTimesFollowTheTimeZone). Pinning UTC makes them
    // match ExpectTime's gmtime fields.
    TzGuard tz("UTC0");
    TempDir dir;
    const auto drive = TestDrive();
    for (int streams : {1, 2}) {
        SCOPED_TRACE(streams);
        recgen::AviOptions o;
        o.videoStreams = streams;
        // Each stream count gets its own file name, so the second write never overwrites the file
        // of the first iteration.
        const std::string path = dir / ("EVT_" + std::to_string(streams) + ".avi");
        std::string err;
        ASSERT_TRUE(recgen::WriteAvi(path, drive, o, &err)) << err;
        CTextData d;
        ASSERT_TRUE(ExtractText(CString(path), d));
        ASSERT_EQ(d.GPS().size(), drive.fixes.size());
        for (size_t i = 0; i < drive.fixes.size(); ++i) {
            const auto& f = drive.fixes[i];
            const CGPSData& g = d.GPS()[i];
            ExpectTime(g, f.utc);
            EXPECT_EQ(g.latitude, static_cast<double>(static_cast<float>(f.latNmea)));
            EXPECT_EQ(g.longitude, static_cast<double>(static_cast<float>(f.lonNmea)));
            EXPECT_EQ(g.speed, static_cast<double>(static_cast<float>(f.knots)) * 1.852);
            EXPECT_EQ(g.valid, f.valid ? 1 : 0);
            EXPECT_EQ(g.course, 0);
        }
        // The first block of each second is the GPS fix; the other nine are G-sensor samples.
        std::vector<recgen::GSample> expect;
        // A sample whose ms falls on a whole second takes the block slot of that second's fix and
        // is not stored. For example, ms 2000 is dropped while ms 2100 is kept.
        for (const auto& g : drive.g)
            if (g.ms % 1000 != 0) expect.push_back(g);
        ASSERT_EQ(d.GSensor().size(), expect.size());
        for (size_t i = 0; i < expect.size(); ++i) {
            // Binary G values are the float sample times 128, truncated toward zero. For example,
            // x = -0.51 gives -65.28, which is stored as -65.
            EXPECT_EQ(d.GSensor()[i].x, static_cast<int>(std::trunc(expect[i].x * 128.0f)));
            EXPECT_EQ(d.GSensor()[i].y, static_cast<int>(std::trunc(expect[i].y * 128.0f)));
            EXPECT_EQ(d.GSensor()[i].z, static_cast<int>(std::trunc(expect[i].z * 128.0f)));
        }
        // Binary blocks carry no car data, so any car entry here would come from misreading a
        // block.
        EXPECT_TRUE(d.Car().empty());
    }
}

TEST(AviRoundTrip, BlockTimesFollowTheTimeZone) {
    // This zone is nine hours east of UTC. The 08:00 UTC start must come back as hour 17, which
    // shows block times are converted to local time rather than left in UTC.
    TzGuard tz("KST-9");
    TempDir dir;
    const auto drive = TestDrive(2);
    const std::string path = dir / "EVT.avi";
    // Empty options and a null error pointer take the generator's defaults: one video stream and
    // binary telemetry.
    ASSERT_TRUE(recgen::WriteAvi(path, drive, {}, nullptr));
    CTextData d;
    ExtractText(CString(path), d);
    ASSERT_EQ(d.GPS().size(), 2u);
    EXPECT_EQ(d.GPS()[0].hour, 17);  // 08:00 UTC
}

// label names the test instance, mode picks the telemetry text layout, and name is the file
// written. The Legacy row uses a Rec_ name because legacy lines are only parsed under a
// legacy-style file name, as LegacyLinesNeedTheLegacyName shows.
struct TextMode {
    const char* label;
    recgen::AviTelemetry mode;
    const char* name;
};

class AviTextRoundTrip : public ::testing::TestWithParam<TextMode> {};

// All three text layouts must give back every fix and every G sample, each with timeTag 0. Only
// the G-sensor scaling differs between layouts.
TEST_P(AviTextRoundTrip, LinesAndCombinedChunks) {
    TzGuard tz("UTC0");
    TempDir dir;
    const auto drive = TestDrive();
    recgen::AviOptions o;
    o.telemetry = GetParam().mode;
    o.videoStreams = 2;
    const std::string path = dir / GetParam().name;
    std::string err;
    ASSERT_TRUE(recgen::WriteAvi(path, drive, o, &err)) << err;
    CTextData d;
    ASSERT_TRUE(ExtractText(CString(path), d));
    ASSERT_EQ(d.GPS().size(), drive.fixes.size());
    for (size_t i = 0; i < drive.fixes.size(); ++i) ExpectTextFix(d.GPS()[i], drive.fixes[i], 0);
    ASSERT_EQ(d.GSensor().size(), drive.g.size());
    for (size_t i = 0; i < drive.g.size(); ++i) {
        const auto& g = drive.g[i];
        const auto& r = d.GSensor()[i];
        // Legacy lines carry an M value that the extractor scales by 10. The other layouts carry
        // GSensorCounts as they are.
        if (o.telemetry == recgen::AviTelemetry::Legacy) {
            EXPECT_EQ(r.x, recgen::LegacyMValue(g.x) * 10);
            EXPECT_EQ(r.y, recgen::LegacyMValue(g.y) * 10);
            EXPECT_EQ(r.z, recgen::LegacyMValue(g.z) * 10);
        } else {
            EXPECT_EQ(r.x, recgen::GSensorCounts(g.x));
            EXPECT_EQ(r.y, recgen::GSensorCounts(g.y));
            EXPECT_EQ(r.z, recgen::GSensorCounts(g.z));
        }
        EXPECT_EQ(r.timeTag, 0);
    }
}

// The name generator returns the label, so results read as
// Modes/AviTextRoundTrip.LinesAndCombinedChunks/Legacy and so on.
INSTANTIATE_TEST_SUITE_P(Modes, AviTextRoundTrip,
                         ::testing::Values(TextMode{"Lines", recgen::AviTelemetry::Lines, "EVT_lines.avi"},
                                           TextMode{"Combined", recgen::AviTelemetry::Combined, "EVT_combined.avi"},
                                           TextMode{"Legacy", recgen::AviTelemetry::Legacy, "Rec_20261214_080000.avi"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The same bytes are stored under an Event_ name and an EVT_ name. Only the Event_ copy is parsed
// as legacy text. Only counts are compared, so the time zone does not matter and no TzGuard is
// set.
TEST(AviRoundTrip, LegacyLinesNeedTheLegacyName) {
    TempDir dir;
    const auto drive = TestDrive(2);
    recgen::AviOptions o;
    o.telemetry = recgen::AviTelemetry::Legacy;
    const std::string legacy = dir / "Event_20201231_235959.avi";
    const std::string current = dir / "EVT_20201231_235959.avi";
    ASSERT_TRUE(recgen::WriteAvi(legacy, drive, o, nullptr));
    // TempDir is fresh, so the target does not exist yet and copy_file cannot fail on an existing
    // file.
    std::filesystem::copy_file(legacy, current);
    CTextData a, b;
    ExtractText(CString(legacy), a);
    ExtractText(CString(current), b);
    EXPECT_EQ(a.GSensor().size(), drive.g.size());
    EXPECT_EQ(a.GPS().size(), drive.fixes.size());
    EXPECT_TRUE(b.IsEmpty());  // "G$GPRMC" and 'M' lines mean nothing in the current format
}

// name serves both as the file stem and as the instance name. gnrmc is passed straight into the
// generator's textOptions.gnrmc.
struct Mp4Case {
    const char* name;
    recgen::VideoCodec codec;
    bool audio;
    bool gnrmc;
};

class Mp4RoundTrip : public ::testing::TestWithParam<Mp4Case> {};

// In the timed-text track, G values are GSensoriRaw doubled and clamped to ±512, so a raw value of
// 300 gives 600, clamped to 512. Each G sample keeps its ms as timeTag, and fix i gets i*1000, so
// the third fix has 2000.
TEST_P(Mp4RoundTrip, TimedTextTrack) {
    TempDir dir;
    const auto drive = TestDrive();
    recgen::Mp4Options o;
    o.codec = GetParam().codec;
    o.audio = GetParam().audio;
    o.textOptions.gnrmc = GetParam().gnrmc;
    const std::string path = dir / (std::string(GetParam().name) + ".mp4");
    std::string err;
    ASSERT_TRUE(recgen::WriteMp4(path, drive, o, &err)) << err;
    // Every codec and audio combination must pass the recording probe before extraction is tried.
    ASSERT_TRUE(IsMp4Recording(CString(path)));
    CTextData d;
    ASSERT_TRUE(ExtractText(CString(path), d));

    ASSERT_EQ(d.GSensor().size(), drive.g.size());
    for (size_t i = 0; i < drive.g.size(); ++i) {
        const auto& g = drive.g[i];
        EXPECT_EQ(d.GSensor()[i].x, std::clamp(recgen::GSensoriRaw(g.x) * 2, -512, 512));
        EXPECT_EQ(d.GSensor()[i].y, std::clamp(recgen::GSensoriRaw(g.y) * 2, -512, 512));
        EXPECT_EQ(d.GSensor()[i].z, std::clamp(recgen::GSensoriRaw(g.z) * 2, -512, 512));
        EXPECT_EQ(d.GSensor()[i].timeTag, g.ms);
    }
    ASSERT_EQ(d.GPS().size(), drive.fixes.size());
    for (size_t i = 0; i < drive.fixes.size(); ++i)
        ExpectTextFix(d.GPS()[i], drive.fixes[i], static_cast<int32_t>(i * 1000));
    ASSERT_EQ(d.Car().size(), drive.fixes.size());  // one in each half-second line
    EXPECT_EQ(d.Car()[1].value2, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Mp4RoundTrip,
                         ::testing::Values(Mp4Case{"H264_AAC", recgen::VideoCodec::H264, true, false},
                                           Mp4Case{"H264_NoAudio", recgen::VideoCodec::H264, false, true},
                                           Mp4Case{"HEVC_AAC", recgen::VideoCodec::HEVC, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the ffmpeg program on the track and returns (start ms, text) of each subtitle.
std::vector<std::pair<int64_t, std::string>> FfmpegSubtitles(const std::string& path) {
    // The ffmpeg program writes the first subtitle stream as SRT to stdout. A failed start, a run
    // over 60 s or a nonzero exit yields an empty list, which the caller treats as failure.
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(path), "-map", "0:s:0", "-f", "srt", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    // CRs are removed before splitting on blank lines, so output with CRLF line endings still
    // splits into one block per cue.
    const QStringList blocks = QString::fromUtf8(p.readAllStandardOutput()).replace("\r", "").split("\n\n", Qt::SkipEmptyParts);
    std::vector<std::pair<int64_t, std::string>> out;
    for (const QString& b : blocks) {
        const QStringList lines = b.split('\n');
        // Each block is an index line, a time line, then text. Blocks with fewer than three lines
        // hold no text and are skipped.
        if (lines.size() < 3) continue;
        const QString t = lines[1].left(12);  // 00:00:01,100
        // Converts the start time to ms. For example, 00:00:01,100 gives ((0*60+0)*60+1)*1000+100
        // = 1100.
        const int64_t ms = ((t.mid(0, 2).toLongLong() * 60 + t.mid(3, 2).toLongLong()) * 60 + t.mid(6, 2).toLongLong()) * 1000 +
                           t.mid(9, 3).toLongLong();
        out.emplace_back(ms, lines.mid(2).join("\n").toStdString());
    }
    return out;
}

// Reads the raw mov_text samples and checks them against ffmpeg's own reading. Each sample holds a
// 2-byte big-endian length, NUL-terminated text, then a 4-byte little-endian start in ms.
TEST(Mp4Text, MatchesWhatFfmpegReads) {
    TempDir dir;
    const std::string path = dir / "REC.mp4";
    ASSERT_TRUE(recgen::WriteMp4(path, TestDrive(3), {}, nullptr));
    const auto expected = FfmpegSubtitles(path);
    ASSERT_FALSE(expected.empty()) << "the ffmpeg program did not read the track";
    std::vector<std::string> all, samples;
    // ReadMP4TextSamples returns how many samples it read. Zero would mean the track was not
    // found.
    ASSERT_GT(ReadMP4TextSamples(CString(path), all), 0);
    // The muxer's empty end-of-text samples are stored as they are; ffmpeg shows no subtitle.
    for (const auto& s : all)
        if (s.size() > 2) samples.push_back(s);
        else EXPECT_EQ(s, std::string(2, '\0'));
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const std::string& s = samples[i];
        // Seven bytes is the least a sample can hold: 2 length bytes, at least the NUL, and 4 time
        // bytes.
        ASSERT_GE(s.size(), 7u);
        // The prefix counts the whole sample, itself included, so a 40-byte sample starts with
        // 0x00 0x28.
        EXPECT_EQ((size_t(uint8_t(s[0])) << 8 | uint8_t(s[1])), s.size());
        const std::string text(s.data() + 2);  // up to the NUL
        EXPECT_EQ(text, expected[i].second);
        // The time field starts after the 2 prefix bytes, the text and its NUL, at offset 3 + text
        // length.
        const auto* t = reinterpret_cast<const uint8_t*>(s.data() + 3 + text.size());
        // The four bytes are assembled little-endian and then read as a signed 32-bit value.
        const int64_t ms = int32_t(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24);
        EXPECT_EQ(ms, expected[i].first);
    }
}

}  // namespace
