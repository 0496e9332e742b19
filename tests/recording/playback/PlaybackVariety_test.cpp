// Every kind of recording a camera writes opens, shows its first picture and keeps moving at
// the slowest and the fastest rate, before and after a seek, whatever its frame rate and
// however many processors the decoders may use.

#include "PlaybackTestEnv.h"
#include "VarietyRecordings.h"

#include "platform/media/Decoders.h"

#include <gtest/gtest.h>

using namespace corvane::testing;
using corvane::media::DecoderFilter;

namespace {

// One parameter set: the kind of recording, its frame rate, and how many processors the decoders
// are told they may use.
struct Case {
    Streams streams;
    int fps;
    int processors;
};

// GoogleTest calls this to show the parameter in failure output instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << Name(c.streams) << " at " << c.fps << " fps on " << c.processors << " processors";
}

// Builds the test-name suffix, e.g. {VideoAac, 10, 16} gives "Mp4Aac_10fps_16cpus". GoogleTest
// rejects duplicate names, so no two instantiated cases may agree on all three fields.
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(Name(info.param.streams)) + "_" + std::to_string(info.param.fps) + "fps_" +
           std::to_string(info.param.processors) + "cpus";
}

// Each case's processor override is set before the test and set back to 0 afterwards, so it does
// not carry into later tests.
class PlaybackVariety : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { DecoderFilter::OverrideUsableProcessors(GetParam().processors); }
    void TearDown() override { DecoderFilter::OverrideUsableProcessors(0); }
};

// Waits for a picture in the pane later than `after` (stream time, 100-ns units).
::testing::AssertionResult PictureAfter(TestPane& pane, std::int64_t after, const char* what)
{
    // At 1 picture a second and a fifth of the speed the next one is five seconds away.
    if (WaitUntil([&] { return pane.presented > 0 && pane.LastTime() > after; }, 15000))
        return ::testing::AssertionSuccess();
    // Dividing by 10000 turns 100-ns units into milliseconds, e.g. 25,000,000 becomes 2500 ms.
    return ::testing::AssertionFailure() << "no picture after " << after / 10000 << " ms " << what << " (last at "
                                         << pane.LastTime() / 10000 << " ms, " << pane.presented << " shown)";
}

}  // namespace

namespace {

// Opens the case's recording and plays it until both panes that show it have a picture.
void OpenAndPlay(Player& p, const Case& c)
{
    // Recordings are made once per kind, rate and length and then reused, so cases with equal
    // streams and fps share a file.
    const std::string path = Recording(c.streams, c.fps);
    ASSERT_TRUE(p.Open(path)) << path;
    ASSERT_EQ(p.mgr.Play(), corvane::media::S_OK);
    // A bound of -1 lets any picture count, including one at stream time 0.
    ASSERT_TRUE(PictureAfter(p.mainPane, -1, "at the start"));
    // These two kinds feed the sub pane too, so it must also show a picture before the test goes
    // on.
    if (c.streams == Streams::PairAac || c.streams == Streams::AviTwoPcm) {
        ASSERT_TRUE(PictureAfter(p.subPane, -1, "in the sub pane"));
    }
}

}  // namespace

TEST_P(PlaybackVariety, KeepsMovingAtTheSlowestAndTheFastestRate)
{
    Player p;
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(p, GetParam()));
    // Using the last shown time as the bound means the wait passes only when playback moves past
    // it, not while an old picture stays up.
    ASSERT_TRUE(PictureAfter(p.mainPane, p.mainPane.LastTime(), "while playing"));
    // 0.2 is the slowest rate. At 1 fps the next picture is 5 s away, which fits in the 15 s wait.
    p.mgr.SetVideoSpeed(0.2f);
    ASSERT_TRUE(PictureAfter(p.mainPane, p.mainPane.LastTime(), "after the rate became 0.2"));
    p.mgr.SetVideoSpeed(4.0f);
    ASSERT_TRUE(PictureAfter(p.mainPane, p.mainPane.LastTime(), "after the rate became 4.0"));
    EXPECT_EQ(p.mgr.GetState(), STATE_PLAY);
    // The streamed message is evaluated only when the check fails, so front() is reached only when
    // boxes has an entry.
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

TEST_P(PlaybackVariety, KeepsMovingAfterASeekAtTheSlowestRate)
{
    const Case c = GetParam();
    Player p;
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(p, c));
    p.mgr.SetVideoSpeed(0.2f);
    // Middle is duration times 10,000,000 over 2. For a 4 s recording that is 20,000,000, the spot
    // the seek to 50 is expected to land on.
    p.mgr.SetPosition(50);
    const std::int64_t middle = p.mgr.GetDuration() * 10'000'000LL / 2;
    // One frame of slack, because the nearest picture may lie up to a frame before the middle. At
    // 10 fps the bound is 20,000,000 - 1,000,000 = 19,000,000.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= middle - 10'000'000LL / c.fps; }, 15000))
        << "the seek to the middle at 0.2 showed no picture there (last at " << p.mainPane.LastTime() / 10000
        << " ms)";
    ASSERT_TRUE(PictureAfter(p.mainPane, p.mainPane.LastTime(), "after the seek at 0.2"));
    if (c.streams == Streams::PairAac || c.streams == Streams::AviTwoPcm) {
        // The sub pane must also show a picture past the middle, proving it followed the seek.
        ASSERT_TRUE(PictureAfter(p.subPane, middle, "in the sub pane after the seek"));
    }
    p.mgr.SetVideoSpeed(4.0f);
    ASSERT_TRUE(PictureAfter(p.mainPane, p.mainPane.LastTime(), "after the rate became 4.0"));
    EXPECT_EQ(p.mgr.GetState(), STATE_PLAY);
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

// Sixteen cases span 1 to 60 fps and 1 to 64 processors, covering every kind of recording that
// shows one or both panes.
INSTANTIATE_TEST_SUITE_P(FrameRatesStreamsAndProcessors, PlaybackVariety,
                         ::testing::Values(Case{Streams::VideoAac, 1, 16}, Case{Streams::VideoAac, 5, 8},
                                           Case{Streams::VideoAac, 10, 16}, Case{Streams::VideoAac, 15, 64},
                                           Case{Streams::VideoAac, 30, 1}, Case{Streams::VideoAac, 60, 16},
                                           Case{Streams::Video, 1, 64}, Case{Streams::Video, 30, 16},
                                           Case{Streams::AviPcm, 1, 16}, Case{Streams::AviPcm, 10, 16},
                                           Case{Streams::AviPcm, 25, 1}, Case{Streams::AviTwoPcm, 5, 16},
                                           Case{Streams::AviTwoPcm, 30, 64}, Case{Streams::PairAac, 1, 64},
                                           Case{Streams::PairAac, 10, 16}, Case{Streams::PairAac, 60, 2}),
                         CaseName);

namespace {

// The frame threads each running video decoder of the graph was given ("max-threads").
std::vector<int> RunningDecoderThreads(CVideoMgr& mgr)
{
    std::vector<int> threads;
    // The recursive iterator also walks nested bins, so decoders inside sub-bins are found.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(mgr.Graph()->Pipeline()));
    GValue item = G_VALUE_INIT;
    for (bool done = false; !done;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(element);
            // An element without a factory gets an empty name and is skipped.
            const std::string name = factory ? GST_OBJECT_NAME(factory) : "";
            if (name == "avdec_h264" || name == "avdec_h265") {
                int n = -1;
                g_object_get(element, "max-threads", &n, nullptr);
                threads.push_back(n);
            }
            // Resetting releases the element held by item before the next call fills it again.
            g_value_reset(&item);
            break;
        }
        // The bin changed during the walk. The partial list is dropped and the walk restarts, so
        // no decoder is counted twice.
        case GST_ITERATOR_RESYNC:
            threads.clear();
            gst_iterator_resync(it);
            break;
        // Done or error both end the walk.
        default: done = true; break;
        }
    }
    // Frees whatever item still holds once the loop is over.
    g_value_unset(&item);
    gst_iterator_free(it);
    return threads;
}

struct ThreadCase {
    Streams streams;
    int fps;
    int processors;
    int threads;   // what each video decoder runs with
};

void PrintTo(const ThreadCase& c, std::ostream* os)
{
    *os << Name(c.streams) << " at " << c.fps << " fps on " << c.processors << " processors";
}

// Threads is not part of the name, so the instantiated cases must differ in streams, fps or
// processors, which they do.
std::string ThreadCaseName(const ::testing::TestParamInfo<ThreadCase>& info)
{
    return std::string(Name(info.param.streams)) + "_" + std::to_string(info.param.fps) + "fps_" +
           std::to_string(info.param.processors) + "cpus";
}

class DecoderThreads : public ::testing::TestWithParam<ThreadCase> {
protected:
    void SetUp() override { DecoderFilter::OverrideUsableProcessors(GetParam().processors); }
    void TearDown() override { DecoderFilter::OverrideUsableProcessors(0); }
};

}  // namespace

// The running decoders got the threads the processors and the frame rate allow: a quarter of
// a second of pictures at most, the processors shared between the two panes' decoders.
TEST_P(DecoderThreads, RunningDecodersGetThreadsForTheirFrameRate)
{
    const ThreadCase c = GetParam();
    const std::string path = Recording(c.streams, c.fps);
    Player p;
    ASSERT_TRUE(p.Open(path)) << path;
    ASSERT_EQ(p.mgr.Play(), corvane::media::S_OK);
    ASSERT_TRUE(PictureAfter(p.mainPane, -1, "at the start"));
    // Pair kinds run one decoder per pane, so two entries are expected.
    const bool pair = c.streams == Streams::PairAac || c.streams == Streams::AviTwoPcm;
    if (pair) {
        ASSERT_TRUE(PictureAfter(p.subPane, -1, "in the sub pane"));
    }
    // Both decoders must report the same count.
    EXPECT_EQ(RunningDecoderThreads(p.mgr), std::vector<int>(pair ? 2 : 1, c.threads));
}

// The expected values follow a quarter second of frames rounded up, capped by the processors each
// decoder gets. 10 fps gives 3 (2.5 rounded up). At 30 fps on 8 processors, 8 frames are wanted,
// but two decoders sharing 8 processors get 4 each.
INSTANTIATE_TEST_SUITE_P(FrameRatesAndProcessors, DecoderThreads,
                         ::testing::Values(ThreadCase{Streams::VideoAac, 1, 16, 1},
                                           ThreadCase{Streams::VideoAac, 10, 16, 3},
                                           ThreadCase{Streams::VideoAac, 60, 16, 15},
                                           ThreadCase{Streams::VideoAac, 30, 1, 1},
                                           ThreadCase{Streams::AviPcm, 25, 64, 7},
                                           ThreadCase{Streams::PairAac, 10, 16, 3},
                                           ThreadCase{Streams::PairAac, 60, 2, 1},
                                           ThreadCase{Streams::AviTwoPcm, 30, 8, 4}),
                         ThreadCaseName);
