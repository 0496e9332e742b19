// A seek to the end of a recording, or into its last picture, shows the picture of that place in
// every pane that shows the recording (past the last picture, the last one), paused or playing,
// whatever the frame rate, the sound or the container. The time keeps the place asked for, a
// paused recording stays paused there, and played on it comes to its end.

#include "PlaybackTestEnv.h"
#include "VarietyRecordings.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using namespace corvane::testing;
using corvane::media::S_OK;

namespace {

constexpr std::int64_t kEndSecond = 10'000'000;
constexpr int kPictureWaitMs = 15000;   // one picture of a 1 fps recording on a busy machine

struct EndCase {
    Streams streams;
    int fps;
    int seconds;   // the sound of a 5-second recording runs on past its pictures by over 1 %
    int percent;   // where the seek goes
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << Name(c.streams) << " of " << c.seconds << " s at " << c.fps << " fps to " << c.percent << " %";
}

std::string EndCaseName(const ::testing::TestParamInfo<EndCase>& info)
{
    return std::string(Name(info.param.streams)) + "_" + std::to_string(info.param.seconds) + "s_" +
           std::to_string(info.param.fps) + "fps_" + std::to_string(info.param.percent);
}

// Where the picture showing at `at` begins: the generated recordings hold `fps` pictures a
// second from 0 on; past the last one its own start.
std::int64_t PictureStart(std::int64_t at, const EndCase& c)
{
    const std::int64_t pictures = std::int64_t{c.seconds} * c.fps;
    return std::min(at * c.fps / kEndSecond, pictures - 1) * kEndSecond / c.fps;
}

// Whether the pane's picture is the one that begins at `start`.
bool ShowsPicture(const TestPane& pane, std::int64_t start, int fps)
{
    constexpr std::int64_t kRounding = 10;   // a picture's time converted between time bases
    return pane.presented > 0 && pane.LastTime() >= start - kRounding &&
           pane.LastTime() < start + kEndSecond / fps - kRounding;
}

::testing::AssertionResult WaitForPicture(const TestPane& pane, std::int64_t start, int fps, const char* which)
{
    if (WaitUntil([&] { return ShowsPicture(pane, start, fps); }, kPictureWaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "timed out waiting for the " << which << " pane to show the picture at "
                                         << start / 10000 << " ms; it shows the one at " << pane.LastTime() / 10000
                                         << " ms (" << pane.presented << " shown)";
}

// Plays the case's recording until each pane that shows it has moved past its first picture.
void PlayAWhile(Player& p, const EndCase& c)
{
    const std::string path = Recording(c.streams, c.fps, c.seconds);
    ASSERT_TRUE(p.Open(path)) << path;
    ASSERT_EQ(p.mgr.Play(), S_OK);
    auto moved = [](const TestPane& pane) { return pane.presented > 0 && pane.LastTime() > 0; };
    ASSERT_TRUE(WaitUntil([&] { return moved(p.mainPane) && (!BothPanes(c.streams) || moved(p.subPane)); },
                          kPictureWaitMs))
        << "timed out waiting for the recording to play past its first picture";
}

// Whether the graph has finished going where it was sent (a seek's pictures arrived in the sinks).
bool Settled(CVideoMgr& mgr)
{
    return gst_element_get_state(mgr.Graph()->Pipeline(), nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC;
}

class SeekToTheEnd : public ::testing::TestWithParam<EndCase> {};

}  // namespace

TEST_P(SeekToTheEnd, PausedShowsThatPictureStaysAndThenPlaysToTheEnd)
{
    const EndCase c = GetParam();
    Player p;
    ASSERT_NO_FATAL_FAILURE(PlayAWhile(p, c));
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    std::int64_t duration = 0;
    ASSERT_EQ(p.mgr.Graph()->GetDuration(duration), S_OK);

    p.mgr.SetPosition(c.percent);
    const std::int64_t start = PictureStart(c.percent * duration / 100, c);
    ASSERT_TRUE(WaitForPicture(p.mainPane, start, c.fps, "main"));
    if (BothPanes(c.streams)) {
        ASSERT_TRUE(WaitForPicture(p.subPane, start, c.fps, "sub"));
    }
    ASSERT_TRUE(WaitUntil([&] { return Settled(p.mgr); })) << "timed out waiting for the seek to settle";
    QCoreApplication::processEvents();   // whatever the graph said on the way reaches the dialog
    EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended while paused";
    if (c.percent == 100) {
        EXPECT_EQ(p.mgr.GetPosition(), p.mgr.GetDuration()) << "the time does not show the end";
    }

    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, kPictureWaitMs))
        << "timed out waiting for the end of the recording once it played on";
    EXPECT_EQ(p.dialog.stateAtComplete, STATE_STOP);
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

// A seek while playing goes the same way: the end comes after the last picture showed, not with
// the picture from before the seek still in the panes.
TEST_P(SeekToTheEnd, PlayingShowsTheLastPictureBeforeTheEnd)
{
    const EndCase c = GetParam();
    Player p;
    ASSERT_NO_FATAL_FAILURE(PlayAWhile(p, c));
    p.mgr.SetPosition(c.percent);
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, kPictureWaitMs))
        << "timed out waiting for the end of the recording";
    const std::int64_t last = PictureStart(std::int64_t{c.seconds} * kEndSecond, c);
    EXPECT_TRUE(ShowsPicture(p.mainPane, last, c.fps))
        << "the main pane ended on the picture at " << p.mainPane.LastTime() / 10000 << " ms, the last is at "
        << last / 10000 << " ms";
    if (BothPanes(c.streams)) {
        EXPECT_TRUE(ShowsPicture(p.subPane, last, c.fps))
            << "the sub pane ended on the picture at " << p.subPane.LastTime() / 10000 << " ms, the last is at "
            << last / 10000 << " ms";
    }
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SeekToTheEnd,
    ::testing::Values(EndCase{Streams::PairAac, 10, 4, 100}, EndCase{Streams::PairAac, 60, 5, 99},
                      EndCase{Streams::PairAac, 10, 5, 99}, EndCase{Streams::Pair, 1, 12, 100},
                      EndCase{Streams::Pair, 30, 4, 100}, EndCase{Streams::VideoAac, 30, 4, 100},
                      EndCase{Streams::VideoAac, 5, 5, 99}, EndCase{Streams::Video, 60, 4, 100},
                      EndCase{Streams::AviPcm, 25, 4, 100}, EndCase{Streams::AviPcm, 1, 12, 100},
                      EndCase{Streams::AviTwoPcm, 5, 4, 100}, EndCase{Streams::AviTwoPcm, 30, 4, 100},
                      EndCase{Streams::AviSilent, 10, 4, 100}),
    EndCaseName);
