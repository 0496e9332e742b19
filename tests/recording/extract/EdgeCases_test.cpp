// Extraction rules on hand-made AVI and MP4 files.
#include "Helpers.h"

#include "platform/sys/CString.h"
#include "recording/extract/Extract.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstring>
#include <fstream>

using testutil::TempDir;
using testutil::TraceCollector;
using testutil::TzGuard;

namespace {

// Base time of all cases; the rule table shifts it by whole seconds (kT - 1, kT + 1, kT + 5).
constexpr uint32_t kT = 1797235200u;

// Builds one telemetry block through recgen as a byte vector; a latitude of 0 also zeroes the
// longitude, giving a block with no position.
std::vector<uint8_t> Block(uint32_t time, uint32_t slot, uint8_t flags = 0, float knots = 5, float lat = 3733.5f) {
    recgen::BlockFields f;
    f.time = time;
    // Slot 3 stores (3 * 50) << 16 = 9830400.
    f.subSecond = (slot * 50) << 16;
    f.flags = flags;
    f.gx = 0.5f;
    f.knots = knots;
    f.lat = lat;
    f.lon = lat == 0 ? 0 : 12658.0f;
    const auto b = recgen::MakeTelemetryBlock(f);
    return {b.begin(), b.end()};
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// One tiny video stream and a text stream holding the given chunks.
recgen::AviLayout Layout(const std::vector<std::vector<uint8_t>>& text, bool absolute) {
    recgen::AviLayout L;
    recgen::AviStream v;
    v.width = 16;
    v.height = 16;
    L.streams.push_back(v);
    recgen::AviStream t;
    t.kind = recgen::AviStream::Kind::Text;
    L.streams.push_back(t);
    L.absoluteOffsets = absolute;
    // Each text chunk follows a five-byte chunk on the video stream, so the two streams interleave
    // one to one.
    for (const auto& c : text) {
        L.chunks.push_back({0, {0, 0, 0, 1, 0x65}, true, {}});
        L.chunks.push_back({1, c, true, {}});
    }
    return L;
}

// The write is only EXPECTed, so a failed write still extracts and then fails on the counts;
// ExtractText's result is ignored.
CTextData ExtractWritten(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir / name;
    EXPECT_TRUE(recgen::WriteBytes(path, bytes, nullptr));
    CTextData d;
    ExtractText(CString(path), d);
    return d;
}

// Each case writes its blocks into one AVI with absolute offsets, reusing EVT.avi, and states the
// GPS and G-sensor record counts that must come out.
TEST(AviBlocks, RuleTable) {
    // Pins the time zone to UTC so block times convert the same on every host.
    TzGuard tz("UTC0");
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> blocks;
        size_t gps, gsensor;
    } cases[] = {
        {"same time, slot above 0", {Block(kT, 0), Block(kT, 3)}, 1, 1},
        {"same time, slot 0", {Block(kT, 0), Block(kT, 0)}, 1, 0},
        {"slots 0 3 3 5", {Block(kT, 0), Block(kT, 0), Block(kT, 3), Block(kT, 3), Block(kT, 5)}, 1, 2},
        {"flags 0x10 used", {Block(kT, 0, 0x10), Block(kT, 2, 0x10)}, 1, 1},
        {"flags 0x01 skipped, state kept", {Block(kT + 5, 0, 0x01), Block(kT, 0), Block(kT, 1)}, 1, 1},
        {"older time counts as same second", {Block(kT, 0), Block(kT - 1, 4), Block(kT + 1, 0), Block(kT + 1, 1)}, 2, 2},
        {"unusable time skipped, rest read", {Block(0xFFFFFFF0u, 0), Block(kT, 0), Block(kT, 2)}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CTextData d = ExtractWritten(dir, "EVT.avi", recgen::BuildAvi(Layout(c.blocks, true)));
        EXPECT_EQ(d.GPS().size(), c.gps);
        EXPECT_EQ(d.GSensor().size(), c.gsensor);
    }
}

// Zero speed and zero latitude must still give one GPS record, marked invalid, whose hour under
// UTC is 8.
TEST(AviBlocks, StandingStillWithoutFixIsInvalid) {
    TzGuard tz("UTC0");
    TempDir dir;
    const CTextData d = ExtractWritten(dir, "EVT.avi", recgen::BuildAvi(Layout({Block(kT, 0, 0, 0, 0)}, true)));
    ASSERT_EQ(d.GPS().size(), 1u);
    EXPECT_EQ(d.GPS()[0].valid, 0);
    EXPECT_EQ(d.GPS()[0].hour, 8);
}

// Five text chunks with relative offsets; the 121-byte one is refused with a trace, and the other
// four give four G-sensor records and one GPS record.
TEST(AviText, ChunkForms) {
    TempDir dir;
    // The "9" at byte 92 is ignored here: record 0 keeps z = 3 from the line at the start.
    std::vector<uint8_t> combinedAsLine(112, 0);
    std::memcpy(combinedAsLine.data(), "gsensor,1,2,3", 13);
    std::memcpy(combinedAsLine.data() + 92, "9", 1);  // byte 93 stays 0: a text line
    std::vector<uint8_t> combined(112, 0);
    const std::string rmc = "$GPRMC,083559,A,3733.1234,N,12701.5678,E,10.0,45.5,131226";
    std::memcpy(combined.data(), rmc.data(), rmc.size());
    // This chunk yields both a G-sensor record (x = 12, y = -7 from byte 92) and the GPS record
    // with day 13.
    std::memcpy(combined.data() + 92, "12,-7,130", 9);
    // 118 bytes without a NUL: only the first 112 are the line.
    const std::string longLine = "gsensor,1,2," + std::string(95, '0') + "12345" + "678999";
    ASSERT_EQ(longLine.size(), 118u);
    const std::string tooLong(121, 'x');

    TraceCollector trace;
    const CTextData d = ExtractWritten(dir, "EVT.avi", recgen::BuildAvi(Layout({combinedAsLine, combined, Text(longLine), Text(tooLong), Text("gsensor,4,5,6")}, false)));
    ASSERT_EQ(d.GSensor().size(), 4u);
    EXPECT_EQ(d.GSensor()[0].z, 3);
    EXPECT_EQ(d.GSensor()[1].x, 12);
    EXPECT_EQ(d.GSensor()[1].y, -7);
    EXPECT_EQ(d.GSensor()[2].z, 12345);
    EXPECT_EQ(d.GSensor()[3].x, 4);  // the walk goes on after the oversized chunk
    ASSERT_EQ(d.GPS().size(), 1u);
    EXPECT_EQ(d.GPS()[0].day, 13);
    EXPECT_TRUE(trace.Contains("invalid chunk size = 121"));
}

// Without text chunks the data stays empty, yet the elapsed time and the zero counts are still
// traced.
TEST(AviText, NoTextEntries) {
    TempDir dir;
    TraceCollector trace;
    recgen::AviLayout L = Layout({}, false);
    L.chunks.push_back({0, {0, 0, 0, 1}, true, {}});
    const CTextData d = ExtractWritten(dir, "EVT.avi", recgen::BuildAvi(L));
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(trace.Contains("ExtractText: Elapsed Time:"));
    EXPECT_TRUE(trace.Contains("GSensor=0, GPS=0"));
}

// An INFO list, three JUNK chunks and JUNK after movi must change neither record count of a
// two-second drive.
TEST(AviLayoutTolerance, ExtraTopLevelChunks) {
    TzGuard tz("UTC0");
    TempDir dir;
    const auto drive = recgen::MakeDrive(kT, 2);
    recgen::AviOptions o;
    std::string err;
    recgen::AviLayout plain = recgen::AviLayoutFor(drive, o, &err);
    // An empty stream list marks a failed layout, with the reason in err.
    ASSERT_FALSE(plain.streams.empty()) << err;
    const CTextData base = ExtractWritten(dir, "EVT_a.avi", recgen::BuildAvi(plain));
    ASSERT_EQ(base.GPS().size(), 2u);
    recgen::AviLayout extra = plain;
    extra.infoList = true;
    extra.junkChunks = 3;
    extra.junkAfterMovi = true;
    const CTextData d = ExtractWritten(dir, "EVT_b.avi", recgen::BuildAvi(extra));
    EXPECT_EQ(d.GPS().size(), base.GPS().size());
    EXPECT_EQ(d.GSensor().size(), base.GSensor().size());
}

// The file name itself, not a folder, must start with Rec_, Event_, Park_ or Manual_ and end in
// .avi or .AVI, backslash paths included; lowercase rec_ and .mp4 are not legacy.
TEST(AviNames, LegacyNameRule) {
    struct { const char* path; bool legacy; } cases[] = {
        {"/card/Rec_20201231_235959.avi", true},   {"/card/Event_1.AVI", true},
        {"D:\\evt\\Park_1.avi", true},             {"/card/Manual_x.avi", true},
        {"/card/EVT_20201231_235959.avi", false},  {"/card/rec_1.avi", false},
        {"/card/Rec_1.mp4", false},                {"/Rec_dir/clip.avi", false},
        {"avi", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLegacyAviName(CString(c.path)), c.legacy) << c.path;
}

// The same MP4 bytes under an .AVI name are not detected as MP4, so ExtractText reads them as AVI,
// returns false and leaves the data empty.
TEST(Mp4Detection, AviNameIsNeverMp4) {
    TempDir dir;
    const std::string mp4 = dir / "clip.mp4";
    ASSERT_TRUE(recgen::WriteMp4(mp4, recgen::MakeDrive(kT, 1), {}, nullptr));
    const std::string avi = dir / "clip.AVI";
    std::filesystem::copy_file(mp4, avi);
    EXPECT_TRUE(IsMp4Recording(CString(mp4)));
    EXPECT_FALSE(IsMp4Recording(CString(avi)));
    TraceCollector trace;
    CTextData d;
    EXPECT_FALSE(ExtractText(CString(avi), d));  // read as AVI: not laid out as one
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_FALSE(IsMp4Recording(CString(dir / "missing.mp4")));
}

// Four raw samples at times 300 to 600; only the 40-byte one survives extraction, tagged with its
// time 300.
TEST(Mp4Samples, RebuiltWithTimeTag) {
    TempDir dir;
    recgen::Mp4Options o;
    o.audio = false;
    const std::string text36 = "gsensor,11,22,33" + std::string(20, ' ');
    ASSERT_EQ(text36.size(), 36u);
    std::vector<uint8_t> s40 = recgen::Tx3gSample(text36);
    ASSERT_EQ(s40.size(), 40u);
    std::vector<uint8_t> big = recgen::Tx3gSample("gsensor,1,1,1" + std::string(140, ' '));
    o.rawText = {{300, s40}, {400, {0x41}}, {500, {0x00, 0x05}}, {600, big}};
    const std::string path = dir / "raw.mp4";
    ASSERT_TRUE(recgen::WriteMp4(path, recgen::MakeDrive(kT, 1), o, nullptr));

    std::vector<std::string> samples;
    ReadMP4TextSamples(CString(path), samples);
    std::vector<std::string> kept;
    for (const auto& s : samples)
        if (s != std::string(2, '\0')) kept.push_back(s);  // the muxer's end-of-text samples
    ASSERT_EQ(kept.size(), 4u);
    // The text starts at byte 2 and must be followed by a NUL for this C-string compare; 43 is
    // three more than the 40 written, as 160 is for the 157-byte sample.
    EXPECT_EQ(kept[0].size(), 43u);
    EXPECT_EQ(std::string(kept[0].data() + 2), text36);
    EXPECT_EQ(kept[1], std::string("\x41", 1));      // stored unchanged
    EXPECT_EQ(kept[2], std::string("\x00\x05", 2));  // stored unchanged

    TraceCollector trace;
    CTextData d;
    ExtractTextMp4(CString(path), d);
    ASSERT_EQ(d.GSensor().size(), 1u);  // the 1- and 2-byte and the 157-byte samples are refused
    EXPECT_EQ(d.GSensor()[0].x, 11);
    EXPECT_EQ(d.GSensor()[0].z, 33);
    EXPECT_EQ(d.GSensor()[0].timeTag, 300);
    EXPECT_TRUE(trace.Contains("invalid chunk size = 1"));
    EXPECT_TRUE(trace.Contains("invalid chunk size = 160"));
}

// No text track gives zero samples, yet ExtractText succeeds with empty data, unlike the AVI-named
// copy above.
TEST(Mp4Samples, FileWithoutTextTrack) {
    TempDir dir;
    recgen::Mp4Options o;
    o.text = false;
    const std::string path = dir / "notext.mp4";
    ASSERT_TRUE(recgen::WriteMp4(path, recgen::MakeDrive(kT, 1), o, nullptr));
    std::vector<std::string> samples;
    EXPECT_EQ(ReadMP4TextSamples(CString(path), samples), 0);
    CTextData d;
    EXPECT_TRUE(ExtractText(CString(path), d));
    EXPECT_TRUE(d.IsEmpty());
}

}  // namespace

namespace {

// Needs ffmpeg on the PATH to mux cues at 1.5 s and 65.25 s as mov_text; the tags must come out as
// 1500 and 65250.
TEST(Mp4Samples, TimeTagRescaledFromTheTrackTimeBase) {
    // The ffmpeg program writes timed text in microseconds; the tag is still milliseconds.
    TempDir dir;
    const std::string srt = dir / "t.srt";
    std::ofstream(srt) << "1\n00:00:01,500 --> 00:00:02,000\ngsensor,1,2,3\n\n2\n00:01:05,250 --> 00:01:06,000\ngsensor,4,5,6\n";
    const std::string mp4 = dir / "t.mp4";
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5", "-i", QString::fromStdString(srt),
                       "-t", "67", "-map", "0", "-map", "1", "-c:v", "libx264", "-preset", "ultrafast", "-c:s", "mov_text",
                       "-time_base:s", "1:1000000", QString::fromStdString(mp4)});
    ASSERT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    CTextData d;
    ASSERT_TRUE(ExtractText(CString(mp4), d));
    ASSERT_EQ(d.GSensor().size(), 2u);
    EXPECT_EQ(d.GSensor()[0].timeTag, 1500);
    EXPECT_EQ(d.GSensor()[1].timeTag, 65250);
    // The camera closes every sample with two bytes that the reader drops; ffmpeg writes none,
    // so the last two characters of its lines are lost.
    EXPECT_EQ(d.GSensor()[1].y, 5);
    // "gsensor,4,5,6" reads as "gsensor,4,5", so y stays 5 and z falls to 0.
    EXPECT_EQ(d.GSensor()[1].z, 0);
}

}  // namespace
