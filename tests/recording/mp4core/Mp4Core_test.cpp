/*
 * Tests the MP4 probes, the MP4 source core and its port properties, using recordings written by
 * the generator and by the ffmpeg program. SetUpTestSuite fills one temporary directory with
 * H.264, audio-less, HEVC and AVI files, and TearDownTestSuite removes it along with anything
 * tests add. Crafted variants are made by patching bytes of these files and writing them back with
 * WriteBytes. The core tests follow the order the core needs: OpenAndCheck, then Info and
 * Properties, then EnableStream, Run, sample reads, Seek and Stop.
 */
#include "recording/mp4core/Probes.h"
#include "recording/mp4core/VMMP4SourceCore.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace FilterCore;

namespace {

class Mp4CoreTest : public ::testing::Test {
protected:
    // The fixtures are made once for the whole suite. mkdtemp replaces the XXXXXX in the buffer in
    // place, which is why the template is kept in a mutable string.
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "corvane-mp4core-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        const auto drive = recgen::MakeDrive(1797235200, 2);
        recgen::Mp4Options o;
        ASSERT_TRUE(recgen::WriteMp4((dir / "h264.mp4").string(), drive, o, nullptr));
        // The options object is reused: each change builds on the previous one, so hevc.mp4 gets
        // HEVC with audio turned back on.
        o.audio = false;
        ASSERT_TRUE(recgen::WriteMp4((dir / "noaudio.mp4").string(), drive, o, nullptr));
        o.codec = recgen::VideoCodec::HEVC;
        o.audio = true;
        ASSERT_TRUE(recgen::WriteMp4((dir / "hevc.mp4").string(), drive, o, nullptr));
        ASSERT_TRUE(recgen::WriteAvi((dir / "clip.avi").string(), drive, {}, nullptr));
    }
    // Removes the directory with the fixtures and every file the tests wrote into it.
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static CString P(const std::string& name) { return CString((dir / name).string()); }
    // Makes a file with the ffmpeg program; false when it cannot.
    static bool Ffmpeg(const QStringList& args) {
        QProcess p;
        p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static fs::path dir;
};
// The static member is defined here. It is set in SetUpTestSuite before any test reads it.
fs::path Mp4CoreTest::dir;

TEST_F(Mp4CoreTest, ProbeTable) {
    struct Case {
        const char* file;
        bool open, audio, hevc;
    } cases[] = {
        {"h264.mp4", true, true, false},
        {"hevc.mp4", true, true, true},
        {"noaudio.mp4", true, false, false},
        {"clip.avi", false, false, false},
        {"missing.mp4", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // audio starts as the opposite of the expected answer, so a probe that never writes it
        // fails. It is checked only when the file opens.
        bool audio = !c.audio;
        EXPECT_EQ(OpenMP4Recording(P(c.file), &audio), c.open);
        if (c.open) {
            EXPECT_EQ(audio, c.audio);
        }
        // The two HEVC probes must agree on every case, including the AVI and the missing file.
        EXPECT_EQ(IsHEVCRecording(P(c.file)), c.hevc);
        EXPECT_EQ(IsHevcRecordingPath(P(c.file)), c.hevc);
    }
}

// Only the recording's own codecs count. MPEG-4 Part 2 video and a Matroska container are refused.
// An MP4 with H.264, MP3 audio and mov_text subtitles opens but reports no audio.
TEST_F(Mp4CoreTest, OtherCodecsAndContainers) {
    const std::string srt = (dir / "t.srt").string();
    // A one-cue SRT file. The third ffmpeg call muxes it as a mov_text track.
    std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:00,500\ngsensor,1,2,3\n";
    const QString src = "testsrc=size=64x48:rate=5";
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", src, "-t", "1", "-c:v", "mpeg4", QString::fromStdString((dir / "mpeg4.mp4").string())}));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", src, "-t", "1", "-c:v", "libx264", QString::fromStdString((dir / "clip.mkv").string())}));
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", src, "-f", "lavfi", "-i", "sine=r=16000", "-i", QString::fromStdString(srt),
                        "-t", "1", "-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-c:a", "libmp3lame", "-c:s",
                        "mov_text", QString::fromStdString((dir / "mp3.mp4").string())}));
    EXPECT_FALSE(OpenMP4Recording(P("mpeg4.mp4")));
    EXPECT_FALSE(OpenMP4Recording(P("clip.mkv")));
    EXPECT_FALSE(IsHEVCRecording(P("clip.mkv")));
    bool audio = true;
    EXPECT_TRUE(OpenMP4Recording(P("mp3.mp4"), &audio));
    EXPECT_FALSE(audio);
}

// The generator's default recording is 160x96 at 10 fps with about 2 s of video, counted in 100-ns
// units (2e7 ± 2e6), plus AAC at 16 kHz, mono, 16-bit.
TEST_F(Mp4CoreTest, StreamInfoAndPorts) {
    VMMP4SourceCore core;
    EXPECT_EQ(core.GetName(), CString(u"VELMORAND MP4 Source"));
    EXPECT_EQ(core.GetVersion(), CString(u"1.2"));
    ASSERT_TRUE(core.OpenAndCheck(P("h264.mp4")));
    const StreamInfo& i = core.Info();
    EXPECT_TRUE(i.videoPresent);
    EXPECT_EQ(i.videoCode, kVideoCodeH264);
    EXPECT_EQ(i.width, 160);
    EXPECT_EQ(i.height, 96);
    EXPECT_FLOAT_EQ(i.frameRate, 10.0f);
    EXPECT_NEAR(static_cast<double>(i.videoDuration), 2e7, 2e6);
    EXPECT_EQ(i.audioCode, kAudioCodeAac);
    EXPECT_EQ(i.sampleRate, 16000);
    EXPECT_EQ(i.channels, 1);
    EXPECT_EQ(i.bytesPerSample, 2);

    const CoreProperties& props = core.Properties();
    ASSERT_EQ(props.GetOutputPortCount(), 2);
    const CorePortProperties* v = props.GetOutputPort(0);
    EXPECT_EQ(v->Name(), CString(u"Video Out"));
    EXPECT_EQ(v->GetMajorType(), kMediaTypeVideo);
    ASSERT_EQ(v->GetSubtypeCount(), 1);
    EXPECT_EQ(*v->GetSubtype(0), kSubtypeAvc1);
    EXPECT_EQ(v->GetFormatType(), kFormatMpeg2Video);
    const auto& f = v->GetFormat();
    ASSERT_GT(f.size(), 132u);
    // Reads a little-endian 32-bit field of the video format block at the given offset.
    auto u32 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24; };
    EXPECT_EQ(u32(76), 160u);
    EXPECT_EQ(u32(80), 96u);
    EXPECT_EQ(std::string(f.begin() + 88, f.begin() + 92), "AVC1");
    // The block is 132 fixed bytes followed by the sequence header, so the length field must equal
    // size - 132.
    EXPECT_EQ(u32(116), f.size() - 132);     // sequence header length
    EXPECT_EQ(u32(128), 4u);                 // NAL length size
    // The mask 0x1F keeps the NAL unit type bits of the first parameter set's header byte.
    EXPECT_EQ(f[134] & 0x1F, 7);             // first parameter set is an SPS
    // At 10 fps this is 10^7 / 10 = 1,000,000 units of 100 ns per frame.
    EXPECT_EQ(u32(40), 1000000u);            // 100-ns units per frame at 10 fps
    int32_t a = -1, count = -1, size = -1;
    v->GetAllocator(a, count, size);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(count, 1);
    // There is one video buffer, sized for a 3-byte-per-pixel picture: 160 * 96 * 3 = 46080 bytes.
    EXPECT_EQ(size, 160 * 96 * 3);

    const CorePortProperties* au = props.GetOutputPort(1);
    EXPECT_EQ(au->Name(), CString(u"Audio Out"));
    EXPECT_EQ(au->GetFormatType(), kFormatWaveFormatEx);
    EXPECT_EQ(*au->GetSubtype(0), kSubtypePcm);
    ASSERT_EQ(au->GetFormat().size(), 18u);
    au->GetAllocator(a, count, size);
    // There are 20 audio buffers of the byte rate each: 16000 Hz * 1 channel * 2 bytes = 32000.
    EXPECT_EQ(count, 20);
    EXPECT_EQ(size, 32000);
    // Indices past either end give null rather than a port.
    EXPECT_EQ(props.GetOutputPort(2), nullptr);
    EXPECT_EQ(props.GetOutputPort(-1), nullptr);
}

// Sample entries with crafted sizes: the probe takes an absurd picture size from the decoder
// (and refuses the file when the decoder cannot tell either), passes over an audio track whose
// numbers do not fit a wave format, and every size it derives is the real product.
TEST_F(Mp4CoreTest, CraftedSampleEntrySizes) {
    // Reads a whole file into a byte vector.
    auto readAll = [](const fs::path& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    };
    // Stores a 16-bit value big-endian, as MP4 box fields are.
    auto put16 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    // The sample entry of `four` inside the sample description (not the brand list of "ftyp").
    auto entry = [](const std::vector<uint8_t>& b, const char* four) {
        // The search starts at "stsd", so a brand in "ftyp" is never matched. The result is npos
        // when there is no sample description.
        const std::string s(b.begin(), b.end());
        const size_t stsd = s.find("stsd");
        return stsd == std::string::npos ? stsd : s.find(four, stsd);
    };
    // Copies the video into a QuickTime file with 2-channel 48 kHz pcm_s16le audio. Its sample
    // entry type is "sowt".
    ASSERT_TRUE(Ffmpeg({"-i", QString::fromStdString((dir / "noaudio.mp4").string()), "-f", "lavfi", "-i", "sine=r=48000",
                        "-t", "1", "-map", "0:v", "-map", "1", "-c:v", "copy", "-c:a", "pcm_s16le", "-ac", "2", "-f", "mov",
                        QString::fromStdString((dir / "pcm.mov").string())}));
    const auto h264 = readAll(dir / "h264.mp4");
    const auto pcm = readAll(dir / "pcm.mov");
    const size_t avc1 = entry(h264, "avc1"), sowt = entry(pcm, "sowt");
    ASSERT_NE(avc1, std::string::npos);
    ASSERT_NE(sowt, std::string::npos);

    // avcC is searched after avc1, so the match is the decoder record inside this sample entry.
    const size_t avcC = std::string(h264.begin(), h264.end()).find("avcC", avc1);
    ASSERT_NE(avcC, std::string::npos);
    const int64_t realPicture = int64_t(160) * 96 * 3;   // the size the encoder was given

    // Pictures over 16384 in either dimension fall back to the decoder's real 160x96. Without a
    // sequence parameter set, the decoder cannot tell, so that file is refused. Up to 16384x16384
    // the stated size is taken, so the 64-bit product is 16384 * 16384 * 3 = 805306368. PCM 2 x
    // 48000 gives a byte rate of 2 * 2 * 48000 = 192000. The other channel counts leave the file
    // open with no audio port.
    struct Case {
        const char* what;
        bool video;          // patch the picture size of the H.264 file, else the PCM entry
        uint32_t a, b;       // width and height, or channels and sample rate
        bool open, audio;
        int64_t portBytes;   // the video allocator size, or the audio byte rate; -1: no such port
        bool noSequenceSet = false;   // the avcC record loses its sequence parameter set
    } cases[] = {
        {"picture 65535x65532", true, 65535, 65532, true, true, realPicture},
        {"picture 16385 wide", true, 16385, 96, true, true, realPicture},
        {"picture 96 x 16385", true, 96, 16385, true, true, realPicture},
        {"picture 16385 wide without parameter sets", true, 16385, 96, false, false, -1, true},
        {"picture 16384x16384", true, 16384, 16384, true, true, int64_t(16384) * 16384 * 3},
        {"picture 8192x4320", true, 8192, 4320, true, true, int64_t(8192) * 4320 * 3},
        {"pcm 2 x 48000", false, 2, 48000, true, true, 2 * 2 * 48000},
        {"pcm 32767 x 65535", false, 32767, 65535, true, false, -1},
        {"pcm 65535 x 8000", false, 65535, 8000, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so patches never add up across cases.
        auto bytes = c.video ? h264 : pcm;
        if (c.video) {
            // avc1 is the type field, 4 bytes into the box. Width sits 32 bytes into the visual
            // sample entry, so at avc1 + 28, with height right after it.
            put16(bytes, avc1 + 28, c.a);  // width, height
            put16(bytes, avc1 + 30, c.b);
            // avcC + 9 is the sixth payload byte. Its top three bits are reserved and kept, and
            // its low five bits are the sequence parameter set count, which is cleared.
            if (c.noSequenceSet) bytes[avcC + 9] &= 0xE0;   // the count of sequence parameter sets
        } else {
            put16(bytes, sowt + 20, c.a);  // channels
            put16(bytes, sowt + 28, c.b);  // the integer part of the 16.16 sample rate
        }
        const fs::path path = dir / (c.video ? "crafted.mp4" : "crafted.mov");
        ASSERT_TRUE(recgen::WriteBytes(path.string(), bytes, nullptr));
        bool audio = !c.audio;
        EXPECT_EQ(OpenMP4Recording(CString(path.string()), &audio), c.open);
        if (c.open) {
            EXPECT_EQ(audio, c.audio);
        }
        const auto input = corvane::recording::Mp4Input::Open(path);
        ASSERT_TRUE(input);
        EXPECT_TRUE(input->IsRecording());  // the text is read whatever the picture size

        VMMP4SourceCore core;
        // When the core refuses the file, it must leave no port behind.
        if (!core.OpenAndCheck(CString(path.string()))) {
            EXPECT_EQ(core.Properties().GetOutputPortCount(), 0);
            continue;
        }
        const CorePortProperties* port = nullptr;
        // Ports are looked up by name, since the index of a port depends on which streams were
        // kept.
        for (int i = 0; i < core.Properties().GetOutputPortCount(); ++i) {
            const CorePortProperties* p = core.Properties().GetOutputPort(i);
            if (p->Name() == CString(c.video ? u"Video Out" : u"Audio Out")) port = p;
        }
        // A negative portBytes means the port must be absent.
        if (c.portBytes < 0) {
            EXPECT_EQ(port, nullptr);
            continue;
        }
        ASSERT_NE(port, nullptr);
        int32_t reserved = -1, count = -1, size = -1;
        port->GetAllocator(reserved, count, size);
        EXPECT_EQ(size, c.portBytes);
    }
}

// A media header with a 64-bit duration that no count of 100-ns units can hold: the duration
// is clamped, never wrapped into a negative or arbitrary value.
TEST_F(Mp4CoreTest, CraftedDurationIsClamped) {
    // Starts from the audio-less recording. The patched trak is the first one after moov.
    std::ifstream in(dir / "noaudio.mp4", std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string text(b.begin(), b.end());
    const size_t mdat = text.find("mdat"), moov = text.find("moov");
    ASSERT_LT(mdat, moov);  // moov last: growing it moves no sample
    const size_t trak = text.find("trak", moov), mdia = text.find("mdia", trak), mdhd = text.find("mdhd", mdia);
    ASSERT_NE(mdhd, std::string::npos);
    // In a version 0 header, the timescale sits at mdhd + 16, the duration at + 20 and the
    // language at + 24, and the box ends at + 28, 32 bytes from its size field.
    ASSERT_EQ(b[mdhd + 4], 0);  // version 0: 32-bit times
    // The demuxer takes the shortest of the header's, the time table's and the edit list's
    // durations: make the time table as long and drop the edit list (same size, other type).
    const size_t stts = text.find("stts", mdhd), edts = text.find("edts", trak);
    ASSERT_LT(edts, mdia);
    // The entry count sits at stts + 8, so the first entry's sample count is at + 12 and its delta
    // at + 16.
    ASSERT_EQ(text.substr(stts + 8, 4), std::string("\0\0\0\1", 4));  // one entry
    // Renaming edts to free keeps its size, so the box is skipped without moving any byte.
    std::memcpy(&b[edts], "free", 4);
    // 0x7FFFFFFF samples of 0x7FFFFFFF ticks each make a table of about 4.6e18 ticks.
    for (size_t at : {stts + 12, stts + 16})  // 2^31 - 1 samples of 2^31 - 1 ticks each
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = i == 0 ? 0x7F : 0xFF;
    auto be = [](std::vector<uint8_t>& out, uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
    };
    // Version 1: size, type, version and flags, two 64-bit dates, time scale, 64-bit duration,
    // then the language and the reserved field of the old header.
    std::vector<uint8_t> v1;
    // 44 bytes: 8 of header, 4 of version and flags, 16 of dates, 4 of timescale, 8 of duration
    // and 4 of language and reserved.
    be(v1, 44, 4);
    v1.insert(v1.end(), {'m', 'd', 'h', 'd', 1, 0, 0, 0});
    be(v1, 0, 8);
    be(v1, 0, 8);
    // With one tick a second, 2^62 seconds times 10^7 units of 100 ns far exceeds INT64_MAX.
    be(v1, 1, 4);                      // one tick a second
    be(v1, uint64_t(1) << 62, 8);      // about 1.5e11 years
    v1.insert(v1.end(), b.begin() + std::ptrdiff_t(mdhd + 24), b.begin() + std::ptrdiff_t(mdhd + 28));
    // Removes the old 32-byte box, from its size field at mdhd - 4 to its end at mdhd + 28. The
    // 44-byte box goes in its place.
    b.erase(b.begin() + std::ptrdiff_t(mdhd - 4), b.begin() + std::ptrdiff_t(mdhd + 28));
    b.insert(b.begin() + std::ptrdiff_t(mdhd - 4), v1.begin(), v1.end());
    // Each enclosing box grows by 44 - 32 = 12. Their offsets lie before mdhd, so the insertion
    // does not move them, and mdat lies before moov, so no chunk offset changes.
    for (size_t box : {moov, trak, mdia}) {
        const size_t at = box - 4;
        const uint32_t size = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
        b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
        std::vector<uint8_t> grown;
        be(grown, size + 12, 4);
        b.insert(b.begin() + std::ptrdiff_t(at), grown.begin(), grown.end());
    }
    const fs::path path = dir / "long.mp4";
    ASSERT_TRUE(recgen::WriteBytes(path.string(), b, nullptr));
    VMMP4SourceCore core;
    ASSERT_TRUE(core.OpenAndCheck(CString(path.string())));
    // The duration must clamp to INT64_MAX, not wrap around.
    EXPECT_EQ(core.Info().videoDuration, INT64_MAX);
}

// AddOutputPort returns 1 on success and 0 for a duplicate name. The input and output lists are
// kept separate, and RemoveOutputPort returns 0 for an unknown name.
TEST(CoreProperties, PortLists) {
    CoreProperties p;
    EXPECT_EQ(p.Flag(), 1);
    EXPECT_EQ(p.AddOutputPort(std::make_unique<CorePortProperties>(u"Video Out")), 1);
    EXPECT_EQ(p.AddOutputPort(std::make_unique<CorePortProperties>(u"Video Out")), 0);
    EXPECT_EQ(p.AddInputPort(std::make_unique<CorePortProperties>(u"Video Out")), 1);  // lists are separate
    EXPECT_EQ(p.GetOutputPortCount(), 1);
    EXPECT_EQ(p.RemoveOutputPort(u"Audio Out"), 0);
    EXPECT_EQ(p.RemoveOutputPort(u"Video Out"), 1);
    EXPECT_EQ(p.GetOutputPortCount(), 0);
    EXPECT_EQ(p.GetInputPortCount(), 1);

    CorePortProperties port(u"x");
    const Guid subs[] = {kSubtypeAvc1, kSubtypePcm};
    // CopySubtypes copies at most the requested count and returns how many it copied: 1 for a
    // request of 1, and 2 for a request of 5.
    port.SetSubtypes(2, subs);
    Guid out[3];
    EXPECT_EQ(port.CopySubtypes(1, out), 1);
    EXPECT_EQ(out[0], kSubtypeAvc1);
    EXPECT_EQ(port.CopySubtypes(5, out), 2);
    EXPECT_EQ(port.GetSubtype(2), nullptr);
    const uint8_t block[] = {1, 2, 3};
    port.SetFormat(block, 3);
    std::vector<uint8_t> copy;
    EXPECT_TRUE(port.CopyFormat(copy));
    EXPECT_EQ(copy, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(port.CopyFormat(copy));  // only into an empty destination
    port.SetMediaDescription({kMediaTypeAudio, kSubtypePcm, kFormatWaveFormatEx, {}});
    EXPECT_EQ(port.GetFormat().size(), 3u);  // a description without a block keeps the block
    // The description's single subtype replaces the two set earlier.
    EXPECT_EQ(port.GetSubtypeCount(), 1);
}

// Before Run, reads return false at once instead of blocking, and index 99 is refused. 2 s at 10
// fps give 20 frames, 2 of them key frames, with strictly increasing starts. A non-empty audio
// frame is 1024 mono 16-bit samples. 2 s * 16000 / 1024 ≈ 31 frames, hence at least 30.
TEST_F(Mp4CoreTest, ReaderDeliversEverySample) {
    VMMP4SourceCore core;
    ASSERT_TRUE(core.OpenAndCheck(P("h264.mp4")));
    MediaSample s;
    EXPECT_FALSE(core.GetNextVideoSample(s));  // nothing runs: no wait
    ASSERT_TRUE(core.EnableStream(core.Info().videoIndex, true));
    ASSERT_TRUE(core.EnableStream(core.Info().audioIndex, true));
    EXPECT_FALSE(core.EnableStream(99, true));
    ASSERT_TRUE(core.Run());
    int frames = 0, keys = 0;
    int64_t last = -1;
    while (core.GetNextVideoSample(s)) {
        EXPECT_GT(s.start, last);
        last = s.start;
        keys += s.keyFrame;
        EXPECT_FALSE(s.data.empty());
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(keys, 2);
    int audio = 0;
    while (core.GetNextAudioSample(s)) {
        if (!s.data.empty()) {
            EXPECT_EQ(s.data.size(), 1024u * 2);
        }
        ++audio;
    }
    EXPECT_GE(audio, 30);
    core.Stop();
    EXPECT_FALSE(core.Seek(0));  // after stop
}

// Seeking with no enabled stream succeeds and does nothing. After Run, a seek to 10^7 units (1 s)
// reports that value as both current and stop. The next frame is a key frame within 0.1 s of it.
TEST_F(Mp4CoreTest, SeekRestartsTheReader) {
    VMMP4SourceCore core;
    ASSERT_TRUE(core.OpenAndCheck(P("noaudio.mp4")));
    EXPECT_TRUE(core.Seek(5000000));  // no stream enabled: nothing to do
    core.EnableStream(core.Info().videoIndex, true);
    ASSERT_TRUE(core.Run());
    MediaSample s;
    ASSERT_TRUE(core.GetNextVideoSample(s));
    int64_t current = 0, stop = 0;
    ASSERT_TRUE(core.Seek(10000000, &current, &stop));
    EXPECT_EQ(current, 10000000);
    EXPECT_EQ(stop, 10000000);
    ASSERT_TRUE(core.GetNextVideoSample(s));
    EXPECT_TRUE(s.keyFrame);
    EXPECT_NEAR(static_cast<double>(s.start), 1e7, 1e6);
}

}  // namespace

namespace {

TEST(FixtureSet, HoldsTheKindsItNames) {
    // The process id in the directory name keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("corvane-set-" + std::to_string(getpid()));
    recgen::FixtureSet set;
    std::string err;
    ASSERT_TRUE(recgen::WriteFixtureSet(dir.string(), 2, &set, &err)) << err;
    bool audio = false;
    // && short-circuits, so audio is tested only when the file opened. The same variable is reused
    // for the noAudio check.
    EXPECT_TRUE(OpenMP4Recording(CString(set.pairFront), &audio) && audio);
    EXPECT_TRUE(OpenMP4Recording(CString(set.pairRear)));
    EXPECT_TRUE(OpenMP4Recording(CString(set.noAudio), &audio) && !audio);
    EXPECT_TRUE(IsHEVCRecording(CString(set.hevcFront)) && IsHEVCRecording(CString(set.hevcRear)));
    EXPECT_FALSE(IsHEVCRecording(CString(set.single)));
    EXPECT_FALSE(OpenMP4Recording(CString(set.avi1)));
    EXPECT_GT(fs::file_size(set.avi2), fs::file_size(set.avi1));  // the second video stream
    fs::remove_all(dir);
}

}  // namespace
