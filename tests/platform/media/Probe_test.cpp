/*
 * Checks what the probe reports about recordings: container, stream kinds and codecs, and stream
 * lengths in 100 ns units. It also checks how an MP4 source numbers its pins, how missing
 * GStreamer elements map to Debian packages, and which element chain each codec decodes through.
 * Most tests read the shared fixtures. Tests that need unusual timing first write their own
 * recordings with recgen into the fixtures' folder, using one file name per case so cases never
 * overwrite each other.
 */
#include "MediaFixtures.h"

#include "platform/media/Decoders.h"
#include "platform/media/Gst.h"
#include "platform/media/MediaProbe.h"
#include "platform/media/Sources.h"

#include <gtest/gtest.h>

using namespace corvane::media;
using corvane::testing::Fixtures;

namespace {

// Flattens the stream kinds in the probe's order, so a whole stream layout can be compared in one
// expectation.
std::vector<StreamKind> Kinds(const MediaInfo& info)
{
    std::vector<StreamKind> k;
    for (const auto& s : info.streams)
        k.push_back(s.kind);
    return k;
}

}  // namespace

TEST(MediaProbe, DescribesMp4StreamsAndDuration)
{
    auto info = ProbeMedia(Fixtures().pairFront);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->container, Container::Mp4);
    bool video = false, audio = false, text = false;
    for (const auto& s : info->streams) {
        video |= s.kind == StreamKind::Video && s.codec == Codec::H264;
        audio |= s.kind == StreamKind::Audio && s.codec == Codec::AAC;
        text |= s.kind == StreamKind::Text;
    }
    EXPECT_TRUE(video && audio && text);
    // The pair is 5 s long, so 5e7 in 100 ns units, with 0.2 s allowed either way.
    EXPECT_NEAR(static_cast<double>(info->duration100ns), 5e7, 2e6);
}

TEST(MediaProbe, TellsHevcAndAviStreamOrder)
{
    auto hevc = ProbeMedia(Fixtures().hevcRear);
    ASSERT_TRUE(hevc);
    ASSERT_FALSE(hevc->streams.empty());
    EXPECT_EQ(hevc->streams[0].codec, Codec::HEVC);

    auto avi = ProbeMedia(Fixtures().avi2);
    ASSERT_TRUE(avi);
    EXPECT_EQ(avi->container, Container::Avi);
    const std::vector<StreamKind> expected{StreamKind::Video, StreamKind::Video, StreamKind::Audio, StreamKind::Text};
    EXPECT_EQ(Kinds(*avi), expected);
    // kindIndex counts within one kind, so the second video stream has 1 even though it is the
    // second stream overall.
    EXPECT_EQ(avi->streams[1].kindIndex, 1);   // the second video stream is the demuxer's video_1
    EXPECT_EQ(avi->streams[2].codec, Codec::PCM);
}

// Sound that ends before the pictures has its own length, in an AVI too, whose header gives
// sound no duration that libavformat reads: a seek past its end must not wait for it.
TEST(MediaProbe, SoundThatEndsEarlyHasItsOwnLength)
{
    // Runs the same check for both containers; the trace tells which one failed.
    for (const bool avi : {false, true}) {
        SCOPED_TRACE(avi ? "AVI" : "MP4");
        const std::string path = Fixtures().dir + "/short-sound" + (avi ? ".avi" : ".mp4");
        // The pictures last 4 s while the sound is cut to 2 s below.
        const auto drive = recgen::MakeDrive(1704164645, 4);
        std::string err;
        if (avi) {
            recgen::AviOptions o;
            o.soundSeconds = 2;
            ASSERT_TRUE(recgen::WriteAvi(path, drive, o, &err)) << err;
        } else {
            recgen::Mp4Options o;
            o.soundSeconds = 2;
            ASSERT_TRUE(recgen::WriteMp4(path, drive, o, &err)) << err;
        }
        const auto info = ProbeMedia(path);
        ASSERT_TRUE(info);
        int sounds = 0;
        for (const StreamInfo& s : info->streams) {
            if (s.kind == StreamKind::Audio) {
                ++sounds;
                // The tolerance is 0.1 s, since the AAC sound can only end on a whole frame.
                EXPECT_NEAR(static_cast<double>(s.duration100ns), 2e7, 1e6) << "the sound";   // AAC: whole frames
            } else if (s.kind == StreamKind::Video) {
                EXPECT_NEAR(static_cast<double>(s.duration100ns), 4e7, 1e6) << "the pictures";
            }
        }
        EXPECT_EQ(sounds, 1);
        // The file's length follows the pictures, not the shorter sound.
        EXPECT_NEAR(static_cast<double>(info->duration100ns), 4e7, 1e6);
    }
}

TEST(MediaProbe, RejectsMissingAndNonMediaFiles)
{
    // A missing file gives an empty result rather than an error code.
    EXPECT_FALSE(ProbeMedia(Fixtures().dir + "/nothing-here.mp4"));
    const std::string junk = Fixtures().dir + "/junk.mp4";
    FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("this is not a movie", f);
    std::fclose(f);
    EXPECT_FALSE(ProbeMedia(junk));
}

TEST(Mp4Source, NumbersPinsVideoThenAudioThenText)
{
    auto src = Mp4Source::Create();
    ASSERT_TRUE(src);
    ASSERT_EQ(src->Load(Fixtures().pairFront), S_OK);
    ASSERT_EQ(src->OutputPinCount(), 3);
    EXPECT_EQ(src->OutputPin(0)->Type().kind, StreamKind::Video);
    EXPECT_EQ(src->OutputPin(1)->Type().kind, StreamKind::Audio);
    EXPECT_EQ(src->OutputPin(2)->Type().kind, StreamKind::Text);

    // Without audio, pin 1 is the text track: an audio connection to it must fail.
    auto silent = Mp4Source::Create();
    ASSERT_EQ(silent->Load(Fixtures().noAudio), S_OK);
    ASSERT_EQ(silent->OutputPinCount(), 2);
    EXPECT_EQ(silent->OutputPin(1)->Type().kind, StreamKind::Text);
}

TEST(Mp4Source, LoadFailsForMissingOrForeignFiles)
{
    auto src = Mp4Source::Create();
    // A missing file and a file in another container fail with different codes, and neither
    // failure leaves any pins behind.
    EXPECT_EQ(src->Load(Fixtures().dir + "/absent.mp4"), VFW_E_NOT_FOUND);
    EXPECT_EQ(src->Load(Fixtures().avi1), VFW_E_UNSUPPORTED_STREAM);
    EXPECT_EQ(src->OutputPinCount(), 0);
}

TEST(Plugins, MissingElementsNameTheirDebianPackages)
{
    // These two elements are expected to be installed wherever the tests run. A name asked for
    // twice is reported once.
    EXPECT_TRUE(MissingElements({"queue", "avdec_h264"}).empty());
    const auto missing = MissingElements({"queue", "no_such_element_xyz", "no_such_element_xyz"});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "no_such_element_xyz");

    // Two of the four elements come from the same package, so three packages come back, each named
    // once, in the order of the expected list.
    const auto packages = PackagesForElements({"avdec_h265", "h265parse", "qtdemux", "avdec_aac"});
    const std::vector<std::string> expected{"gstreamer1.0-libav", "gstreamer1.0-plugins-bad",
                                            "gstreamer1.0-plugins-good"};
    EXPECT_EQ(packages, expected);
}

TEST(Decoders, ChainsPerCodec)
{
    struct Case { Codec codec; std::vector<std::string> chain; };
    // PCM needs no decoder, only a queue, and text streams get no chain at all.
    const Case cases[] = {
        {Codec::H264, {"queue", "h264parse", "avdec_h264"}},
        {Codec::HEVC, {"queue", "h265parse", "avdec_h265"}},
        {Codec::AAC, {"queue", "aacparse", "avdec_aac"}},
        {Codec::PCM, {"queue"}},
        {Codec::Text, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecoderFilter::ChainFor(c.codec), c.chain) << CodecName(c.codec);

    // A decoder accepts only the codecs it was created with.
    auto aviVideo = DecoderFilter::Create(DecoderRole::AviVideo, {Codec::H264});
    ASSERT_TRUE(aviVideo);
    EXPECT_TRUE(aviVideo->Accepts(Codec::H264));
    EXPECT_FALSE(aviVideo->Accepts(Codec::HEVC));
    auto mp4Audio = DecoderFilter::Create(DecoderRole::Mp4Audio, {Codec::AAC});
    ASSERT_TRUE(mp4Audio);
    EXPECT_FALSE(mp4Audio->Accepts(Codec::Text));
}

namespace {

// One recording layout whose last picture is checked: container, frame rate and length in seconds,
// plus the optional early endings.
struct LastPictureCase {
    const char* name;
    bool avi;
    int fps;
    int seconds;
    int dropped = 0;         // MP4: frames left out before the end, the last one lasting until it
    int secondSeconds = 0;   // AVI: the second video stream's length when it ends early
};

const LastPictureCase kLastPictureCases[] = {
    {"Mp4At1fps", false, 1, 3},  {"Mp4At10fps", false, 10, 2}, {"Mp4At30fps", false, 30, 2},
    {"Mp4At60fps", false, 60, 2}, {"AviAt1fps", true, 1, 3},    {"AviAt25fps", true, 25, 2},
    // One frame before the end is far from the last picture here: only the index tells it.
    {"Mp4LostFramesBeforeTheEnd", false, 10, 3, 6}, {"Mp4LostAllButTheFirstSecond", false, 30, 3, 60},
    {"AviSecondStreamEndsEarly", true, 10, 3, 0, 2},
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const LastPictureCase& c, std::ostream* os) { *os << c.name; }

class LastPicture : public ::testing::TestWithParam<LastPictureCase> {};

}  // namespace

// Where the last picture begins, not where the stream or the sound ends: a seek beyond it
// finds no picture.
TEST_P(LastPicture, IsTheStartOfTheStreamsLastFrame)
{
    const LastPictureCase& c = GetParam();
    const std::string path = Fixtures().dir + "/last-" + c.name + (c.avi ? ".avi" : ".mp4");
    const auto drive = recgen::MakeDrive(1704164645, c.seconds);
    std::string err;
    if (c.avi) {
        recgen::AviOptions o;
        o.fps = c.fps;
        // AVI cases always carry two video streams, so the loop below expects two.
        o.videoStreams = 2;
        o.secondStreamSeconds = c.secondSeconds;
        ASSERT_TRUE(recgen::WriteAvi(path, drive, o, &err)) << err;
    } else {
        recgen::Mp4Options o;
        o.fps = c.fps;
        o.droppedAtEnd = c.dropped;
        ASSERT_TRUE(recgen::WriteMp4(path, drive, o, &err)) << err;
    }
    const auto info = ProbeMedia(path);
    ASSERT_TRUE(info);
    int videos = 0;
    for (const StreamInfo& s : info->streams) {
        if (s.kind == StreamKind::Video) {
            ++videos;
            // Only the second stream (kindIndex 1) uses the shorter length, and only in the case
            // that sets one.
            const int seconds = s.kindIndex == 1 && c.secondSeconds > 0 ? c.secondSeconds : c.seconds;
            // The last picture starts one frame before the end, less the dropped frames.
            // Mp4At10fps gives (2·10−1)·1e7/10 = 1.9e7, or 1.9 s. Mp4LostFramesBeforeTheEnd gives
            // (3·10−1−6)·1e6 = 2.3e7, or 2.3 s.
            const std::int64_t expected = (std::int64_t{seconds} * c.fps - 1 - c.dropped) * 10'000'000 / c.fps;
            // The tolerance of 10 is one microsecond in 100 ns units.
            EXPECT_NEAR(static_cast<double>(s.lastPicture100ns), static_cast<double>(expected), 10.0)
                << "video stream " << s.kindIndex;
            // The stream still lasts to the end: its last picture fills the frames left out.
            EXPECT_NEAR(static_cast<double>(s.duration100ns), seconds * 1e7, 1e7 / c.fps / 2)
                << "video stream " << s.kindIndex;
        } else {
            // Sound and text streams have no last picture and report −1.
            EXPECT_EQ(s.lastPicture100ns, -1) << KindName(s.kind) << " stream";
        }
    }
    EXPECT_EQ(videos, c.avi ? 2 : 1);
}

// Each instance is named after its case, so a failing case can be found by its name.
INSTANTIATE_TEST_SUITE_P(MediaProbe, LastPicture, ::testing::ValuesIn(kLastPictureCases),
                         [](const ::testing::TestParamInfo<LastPictureCase>& info) { return std::string(info.param.name); });
