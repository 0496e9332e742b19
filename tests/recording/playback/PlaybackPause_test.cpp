// Pause straight after Play: every pane stops where the manager says it is paused.
#include "PlaybackTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace corvane::testing;
using namespace corvane::playback;
using corvane::media::S_OK;

namespace {

constexpr std::int64_t kPauseFrame = 1'000'000;   // the fixtures run at ten pictures a second

struct PauseCase {
    const char* name;
    std::string MediaFixtures::*path;   // the fixtures are made on first use, not at start-up
    bool subShows;
};

const PauseCase kCases[] = {{"Mp4Pair", &MediaFixtures::pairFront, true},
                            {"Mp4Single", &MediaFixtures::single, false},
                            {"AviTwoStreams", &MediaFixtures::avi2, true},
                            {"AviSingle", &MediaFixtures::avi1, false}};

struct Snapshot {
    int presented;
    std::int64_t time;
};

Snapshot Take(const TestPane& pane) { return {pane.presented, pane.LastTime()}; }

}  // namespace

class PauseAfterPlay : public ::testing::TestWithParam<PauseCase> {};

// The pictures a sink takes while pausing (one each, plus those already on their way) arrive
// within the settling time; a stream left playing goes on for seconds. Five pictures' time of
// stillness tells the two apart on a busy machine too. The pause races the sinks' threads
// waking for playback, so a round catches a fault about every other time: four rounds.
TEST_P(PauseAfterPlay, NoPaneMovesOnceThePlayerIsPaused)
{
    const PauseCase& c = GetParam();
    for (int round = 0; round < 4; ++round) {
        Player p;
        const std::string& path = Fixtures().*c.path;
        ASSERT_TRUE(p.Open(path)) << path;
        ASSERT_EQ(p.mgr.Play(), S_OK);
        ASSERT_EQ(p.mgr.Pause(), S_OK);
        EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
        ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0 && (!c.subShows || p.subPane.presented > 0); }))
            << "timed out waiting for the paused picture in each pane";
        ProcessEventsFor(300);   // settling
        const Snapshot main = Take(p.mainPane), sub = Take(p.subPane);
        ProcessEventsFor(500);   // the window: five pictures' time
        EXPECT_EQ(p.mainPane.LastTime(), main.time) << "round " << round << ": the main pane played on from "
                                                    << main.time / kPauseFrame << " to " << p.mainPane.LastTime() / kPauseFrame;
        EXPECT_EQ(p.mainPane.presented, main.presented) << "round " << round;
        EXPECT_EQ(p.subPane.LastTime(), sub.time) << "round " << round << ": the sub pane played on from "
                                                  << sub.time / kPauseFrame << " to " << p.subPane.LastTime() / kPauseFrame;
        EXPECT_EQ(p.subPane.presented, sub.presented) << "round " << round;
        if (c.subShows) {
            EXPECT_LE(std::llabs(p.mainPane.LastTime() - p.subPane.LastTime()), 2 * kPauseFrame) << "round " << round;
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(VideoMgr, PauseAfterPlay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });
