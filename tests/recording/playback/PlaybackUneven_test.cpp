// Recordings whose streams differ in length: a front and rear pair where one channel stopped
// before the other, an AVI whose second stream ends early, a channel that lost its last frames,
// sound that ends before the pictures. At any place within the longer stream each pane shows its
// own stream's picture of that place, or the last picture of a stream that ended before; the
// time shows the place, and played on the recording ends with the longer video stream.

#include "PlaybackTestEnv.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using namespace corvane::testing;
using corvane::media::S_OK;

namespace {

constexpr std::int64_t kUnevenSecond = 10'000'000;
constexpr int kUnevenFps = 10;
constexpr std::int64_t kUnevenFrame = kUnevenSecond / kUnevenFps;
constexpr int kUnevenWaitMs = 8000;

// One video stream of a case: its length and the frames it lost just before its end (its last
// picture then lasts until the end).
struct UnevenTrack {
    int seconds;
    int dropped = 0;

    std::int64_t LastIndex() const { return std::int64_t{seconds} * kUnevenFps - 1 - dropped; }
    std::int64_t LastPicture() const { return LastIndex() * kUnevenFrame; }
    // Where the picture showing at `at` begins.
    std::int64_t PictureAt(std::int64_t at) const { return std::min(at / kUnevenFrame, LastIndex()) * kUnevenFrame; }
};

struct UnevenCase {
    const char* name;
    bool avi;            // one AVI with two video streams, else an MP4 front and rear pair
    UnevenTrack main;    // the front, or the AVI's first stream
    UnevenTrack sub;     // the rear, or the AVI's second stream
    int sound = 0;       // seconds of sound in the front or the AVI (0: as long as its pictures)

    const UnevenTrack& Shorter() const { return main.LastPicture() < sub.LastPicture() ? main : sub; }
    std::int64_t Longest() const { return std::int64_t{std::max(main.seconds, sub.seconds)} * kUnevenSecond; }
    // Percent of the longer stream's length for a place (rounded up, so it lies at or after it).
    int Percent(std::int64_t at) const { return static_cast<int>((at * 100 + Longest() - 1) / Longest()); }
};

void PrintTo(const UnevenCase& c, std::ostream* os) { *os << c.name; }

// The case's recording, written once per test process; the path to open.
std::string UnevenRecording(const UnevenCase& c)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard lock(mutex);
    auto& path = made[c.name];
    if (!path.empty())
        return path;
    const std::string dir = Fixtures().dir + "/uneven/" + c.name;
    QDir().mkpath(QString::fromStdString(dir));
    const std::int64_t start = 1709600000;
    std::string err;
    bool ok = false;
    if (c.avi) {
        recgen::AviOptions o;
        o.width = 64;
        o.height = 48;
        o.fps = kUnevenFps;
        o.videoStreams = 2;
        o.secondStreamSeconds = c.sub.seconds;
        o.soundSeconds = c.sound;
        path = dir + "/" + recgen::RecordingName("EVT", start, "F", "avi", false);
        ok = recgen::WriteAvi(path, recgen::MakeDrive(start, c.main.seconds), o, &err);
    } else {
        recgen::Mp4Options front;
        front.width = 64;
        front.height = 48;
        front.fps = kUnevenFps;
        front.droppedAtEnd = c.main.dropped;
        front.soundSeconds = c.sound;
        recgen::Mp4Options rear = front;
        rear.audio = false;
        rear.soundSeconds = 0;
        rear.droppedAtEnd = c.sub.dropped;
        path = dir + "/" + recgen::RecordingName("REC", start, "F", "mp4", false);
        const std::string rearPath = dir + "/" + recgen::RecordingName("REC", start, "R", "mp4", false);
        ok = recgen::WriteMp4(path, recgen::MakeDrive(start, c.main.seconds), front, &err) &&
             recgen::WriteMp4(rearPath, recgen::MakeDrive(start, c.sub.seconds), rear, &err);
    }
    if (!ok)
        throw std::runtime_error(std::string("recording ") + c.name + ": " + err);
    return path;
}

// Whether the pane shows the picture that begins at `start`. A picture that begins before the
// place a seek went to carries that place as its time.
bool UnevenShows(const TestPane& pane, std::int64_t start)
{
    constexpr std::int64_t kRounding = 10;   // a picture's time converted between time bases
    return pane.presented > 0 && pane.LastTime() >= start - kRounding &&
           pane.LastTime() < start + kUnevenFrame - kRounding;
}

::testing::AssertionResult UnevenPanesShow(const Player& p, std::int64_t mainStart, std::int64_t subStart)
{
    if (UnevenShows(p.mainPane, mainStart) && UnevenShows(p.subPane, subStart))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the panes show the pictures at " << p.mainPane.LastTime() / 10000
                                         << " ms and " << p.subPane.LastTime() / 10000 << " ms, not at "
                                         << mainStart / 10000 << " ms and " << subStart / 10000 << " ms";
}

bool UnevenSettled(CVideoMgr& mgr)
{
    return gst_element_get_state(mgr.Graph()->Pipeline(), nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC;
}

// Opens the case's recording and plays it until both panes have moved past their first picture.
void UnevenStart(Player& p, const UnevenCase& c)
{
    const std::string path = UnevenRecording(c);
    ASSERT_TRUE(p.Open(path)) << path;
    ASSERT_EQ(p.mgr.GetSourceCount(), c.avi ? 1 : 2);
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() > 0 && p.subPane.LastTime() > 0; }, kUnevenWaitMs))
        << "timed out waiting for both panes to play past their first picture";
}

// The place the manager seeks to for a percent of the graph's duration.
std::int64_t UnevenPlace(CVideoMgr& mgr, int percent)
{
    std::int64_t duration = 0;
    mgr.Graph()->GetDuration(duration);
    return percent * duration / 100;
}

// After a seek while paused to `place`, with the panes' picture counts from before it: each pane
// gets a new picture, its own of the place, the time reads the place and nothing ends.
void UnevenExpectPausedAt(Player& p, const UnevenCase& c, std::int64_t place, int mainShown, int subShown)
{
    const std::int64_t mainStart = c.main.PictureAt(place);
    const std::int64_t subStart = c.sub.PictureAt(place);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return p.mainPane.presented > mainShown && p.subPane.presented > subShown &&
                   UnevenPanesShow(p, mainStart, subStart) && UnevenSettled(p.mgr);
        },
        kUnevenWaitMs))
        << UnevenPanesShow(p, mainStart, subStart).message() << " once the seek settled ("
        << p.mainPane.presented - mainShown << " and " << p.subPane.presented - subShown << " new pictures)";
    QCoreApplication::processEvents();   // a picture still on its way reaches its pane
    EXPECT_TRUE(UnevenPanesShow(p, mainStart, subStart));
    EXPECT_EQ(p.mgr.GetPosition100ns(), place) << "the time does not read the place asked for";
    EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended while paused";
}

// Waits for the end of the recording, `after` something: it ends once, closed, on each stream's
// last picture, with no box.
void UnevenExpectEnd(Player& p, const UnevenCase& c, const char* after)
{
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, kUnevenWaitMs))
        << "timed out waiting for the end of the recording " << after;
    EXPECT_EQ(p.dialog.completes, 1);
    EXPECT_EQ(p.dialog.stateAtComplete, STATE_STOP);
    EXPECT_TRUE(UnevenPanesShow(p, c.main.LastPicture(), c.sub.LastPicture())) << "at the end";
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

class UnevenStreams : public ::testing::TestWithParam<UnevenCase> {};

}  // namespace

// Paused, seeks before and after the shorter stream's end, and past both ends, by the slider,
// by ten seconds forward and again to the same place for a new brightness: each pane shows its
// own picture of the place, the time reads the place, nothing ends; played on from past the
// shorter end, the recording ends once the longer stream has shown its last picture.
TEST_P(UnevenStreams, PausedEachPaneShowsItsPictureOfThePlace)
{
    const UnevenCase c = GetParam();
    const std::int64_t shortEnd = std::int64_t{c.Shorter().seconds} * kUnevenSecond;
    enum class How { Slider, TenSecondsOn, Brightness };
    struct Step {
        How how;
        int percent = 0;
    };
    // Before the shorter end, between both ends, past both, before again, ten seconds on (to
    // just before the end), before again, just past the shorter end and there once more, and
    // near the end, from where it plays on.
    const std::vector<Step> steps{
        {How::Slider, 30},
        {How::Slider, c.Percent((c.Shorter().LastPicture() + c.Longest()) / 2)},
        {How::Slider, 100},
        {How::Slider, 20},
        {How::TenSecondsOn},
        {How::Slider, 20},
        {How::Slider, c.Percent(std::min(c.Shorter().LastPicture() + 3 * kUnevenFrame, (shortEnd + c.Longest()) / 2))},
        {How::Brightness},
        {How::Slider, c.Percent(c.Longest() - 4 * kUnevenFrame)}};
    Player p;
    ASSERT_NO_FATAL_FAILURE(UnevenStart(p, c));
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    std::int64_t place = 0;
    for (const Step& step : steps) {
        const char* how = step.how == How::Slider         ? "the slider to a percent"
                          : step.how == How::TenSecondsOn ? "ten seconds on"
                                                          : "a new brightness";
        SCOPED_TRACE(::testing::Message() << how << " (" << step.percent << ") from " << place / 10000 << " ms");
        const int mainShown = p.mainPane.presented;
        const int subShown = p.subPane.presented;
        switch (step.how) {
        case How::Slider:
            p.mgr.SetPosition(step.percent);
            place = UnevenPlace(p.mgr, step.percent);
            break;
        case How::TenSecondsOn: {
            p.mgr.SeekForwards();
            std::int64_t duration = 0;
            p.mgr.Graph()->GetDuration(duration);
            place += 10 * kUnevenSecond;
            if (place > duration)
                place = duration - kUnevenSecond / 10;   // past the end: a tenth of a second before it
            break;
        }
        case How::Brightness:
            p.mgr.SetProcAmp(0.25f, 1.0f);
            break;
        }
        ASSERT_NO_FATAL_FAILURE(UnevenExpectPausedAt(p, c, place, mainShown, subShown));
    }

    const TestPane& longer = c.main.seconds >= c.sub.seconds ? p.mainPane : p.subPane;
    const std::size_t longerBefore = longer.times.size();
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_NO_FATAL_FAILURE(UnevenExpectEnd(p, c, "once it played on"));
    EXPECT_GT(longer.times.size(), longerBefore + 1) << "the longer stream did not play on";
}

// A drag of the slider seeks at every step, each seek overtaking the last before it settled;
// the panes end on the pictures of the place where the drag stopped, past the shorter end.
TEST_P(UnevenStreams, ADragEndsOnThePicturesOfWhereItStopped)
{
    const UnevenCase c = GetParam();
    const int stop = c.Percent((c.Shorter().LastPicture() + c.Longest()) / 2);
    Player p;
    ASSERT_NO_FATAL_FAILURE(UnevenStart(p, c));
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    for (int percent = 10; percent < 100; percent += 7)
        p.mgr.SetPosition(percent);
    for (int percent = 100; percent >= stop; percent -= 3)
        p.mgr.SetPosition(percent);
    p.mgr.SetPosition(stop);
    const std::int64_t place = UnevenPlace(p.mgr, stop);
    const std::int64_t mainStart = c.main.PictureAt(place);
    const std::int64_t subStart = c.sub.PictureAt(place);
    ASSERT_TRUE(WaitUntil([&] { return UnevenPanesShow(p, mainStart, subStart) && UnevenSettled(p.mgr); },
                          kUnevenWaitMs))
        << UnevenPanesShow(p, mainStart, subStart).message() << " once the drag settled";
    QCoreApplication::processEvents();   // a picture still on its way reaches its pane
    EXPECT_TRUE(UnevenPanesShow(p, mainStart, subStart));
    EXPECT_EQ(p.mgr.GetPosition100ns(), place) << "the time does not read where the drag stopped";
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended while paused";
}

// Playing, a seek past the shorter stream's end: the longer stream goes on from the place asked
// for (not from where the shorter one ended), the shorter stream's pane shows its last picture,
// and the recording ends with the longer stream.
TEST_P(UnevenStreams, PlayingGoesOnFromThePlaceAndEndsWithTheLongerStream)
{
    const UnevenCase c = GetParam();
    const bool mainLonger = c.main.LastPicture() > c.sub.LastPicture();
    const UnevenTrack& longTrack = mainLonger ? c.main : c.sub;
    const std::int64_t shortLast = c.Shorter().LastPicture();
    Player p;
    ASSERT_NO_FATAL_FAILURE(UnevenStart(p, c));
    const TestPane& longer = mainLonger ? p.mainPane : p.subPane;
    const TestPane& shorter = mainLonger ? p.subPane : p.mainPane;
    ASSERT_LT(longer.LastTime(), shortLast) << "it played too far before the seek";

    const int percent = c.Percent((shortLast + c.Longest()) / 2);
    const std::size_t before = longer.times.size();
    p.mgr.SetPosition(percent);
    const std::int64_t place = UnevenPlace(p.mgr, percent);
    const std::int64_t placeStart = longTrack.PictureAt(place);
    ASSERT_GT(placeStart, shortLast);
    ASSERT_TRUE(WaitUntil([&] { return longer.LastTime() >= placeStart; }, kUnevenWaitMs))
        << "timed out waiting for the longer stream to show the place asked for";
    EXPECT_GE(p.mgr.GetPosition100ns(), place) << "the time reads before the place asked for";

    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, kUnevenWaitMs))
        << "timed out waiting for the end of the recording";
    EXPECT_EQ(p.dialog.completes, 1);
    EXPECT_TRUE(UnevenShows(longer, longTrack.LastPicture()))
        << "the longer stream ended on the picture at " << longer.LastTime() / 10000 << " ms";
    EXPECT_TRUE(UnevenShows(shorter, shortLast))
        << "the shorter stream ended on the picture at " << shorter.LastTime() / 10000 << " ms";
    // Playing on from where the shorter stream ended shows the pictures in between first.
    for (std::size_t i = before; i < longer.times.size(); ++i) {
        EXPECT_FALSE(longer.times[i] >= shortLast && longer.times[i] < placeStart)
            << "after the seek the longer stream showed the picture at " << longer.times[i] / 10000 << " ms";
    }
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

// Past the shorter stream's end, the slowest and the fastest rate (each a seek to the place
// where playback stands) keep the longer stream moving and the shorter one on its last picture.
TEST_P(UnevenStreams, RatesPastTheShorterEndKeepBothPanes)
{
    const UnevenCase c = GetParam();
    const bool mainLonger = c.main.LastPicture() > c.sub.LastPicture();
    const std::int64_t shortLast = c.Shorter().LastPicture();
    Player p;
    ASSERT_NO_FATAL_FAILURE(UnevenStart(p, c));
    const UnevenTrack& longTrack = mainLonger ? c.main : c.sub;
    const TestPane& longer = mainLonger ? p.mainPane : p.subPane;
    const TestPane& shorter = mainLonger ? p.subPane : p.mainPane;
    ASSERT_LT(longer.LastTime(), shortLast) << "it played too far before the seek";

    p.mgr.SetVideoSpeed(0.2f);
    const int percent = c.Percent(shortLast + 2 * kUnevenFrame);
    const std::size_t before = longer.times.size();
    p.mgr.SetPosition(percent);
    const std::int64_t placeStart = longTrack.PictureAt(UnevenPlace(p.mgr, percent));
    ASSERT_TRUE(WaitUntil([&] { return UnevenShows(shorter, shortLast) && longer.LastTime() >= placeStart; },
                          kUnevenWaitMs))
        << "at 0.2 the panes show the pictures at " << longer.LastTime() / 10000 << " ms and "
        << shorter.LastTime() / 10000 << " ms";
    for (std::size_t i = before; i < longer.times.size(); ++i) {
        EXPECT_FALSE(longer.times[i] >= shortLast && longer.times[i] < placeStart)
            << "after the seek the longer stream showed the picture at " << longer.times[i] / 10000 << " ms";
    }
    const std::int64_t slow = longer.LastTime();
    ASSERT_TRUE(WaitUntil([&] { return longer.LastTime() > slow; }, kUnevenWaitMs))
        << "the longer stream did not move on at 0.2";
    EXPECT_NEAR(shorter.last.Rate(), 0.2, 1e-6) << "the shorter stream's pane kept a picture from before";

    p.mgr.SetVideoSpeed(4.0f);
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, kUnevenWaitMs))
        << "timed out waiting for the end at 4.0";
    EXPECT_TRUE(UnevenShows(shorter, shortLast))
        << "the shorter stream ended on the picture at " << shorter.LastTime() / 10000 << " ms";
    EXPECT_EQ(longer.last.Rate(), 4.0);
    EXPECT_EQ(shorter.last.Rate(), 4.0) << "the shorter stream's pane kept a picture from before";
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, UnevenStreams,
    ::testing::Values(UnevenCase{"RearShorterByAThird", false, {6}, {4}},
                      UnevenCase{"RearShorterByASecond", false, {5}, {4}},
                      UnevenCase{"FrontShorterByAThird", false, {4}, {6}},
                      UnevenCase{"FrontShorterByASecond", false, {4}, {5}},
                      UnevenCase{"AviSecondStreamShorter", true, {6}, {4}},
                      UnevenCase{"RearLostItsLastFrames", false, {5}, {5, 7}},
                      UnevenCase{"SoundEndsBeforeBothStreams", false, {6}, {4}, 3},
                      UnevenCase{"AviSoundEndsBeforeBothStreams", true, {6}, {4}, 3}),
    [](const ::testing::TestParamInfo<UnevenCase>& info) { return std::string(info.param.name); });

namespace {

class SoundEndsEarly : public ::testing::TestWithParam<UnevenCase> {
protected:
    std::int64_t SoundEnd() const { return std::int64_t{GetParam().sound} * kUnevenSecond; }
};

}  // namespace

// Paused, seeks just before and just after the sound's end, between it and the end, to the very
// end and back: each pane shows its own picture of the place and the time reads it; played on
// from just before the sound's end, the pictures and the time go on past it and the recording
// ends once the longer video stream has shown its last picture.
TEST_P(SoundEndsEarly, PausedAroundTheSoundsEndAndAtTheEndThenPlayedAcrossIt)
{
    const UnevenCase c = GetParam();
    const std::int64_t soundEnd = SoundEnd();
    const std::vector<int> percents{c.Percent(soundEnd - 2 * kUnevenFrame),
                                    c.Percent(soundEnd + kUnevenFrame),
                                    c.Percent((soundEnd + c.Longest()) / 2),
                                    100,
                                    10,
                                    c.Percent(soundEnd - 3 * kUnevenFrame)};
    Player p;
    ASSERT_NO_FATAL_FAILURE(UnevenStart(p, c));
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    for (const int percent : percents) {
        SCOPED_TRACE(::testing::Message() << "the slider to " << percent << " percent");
        const int mainShown = p.mainPane.presented;
        const int subShown = p.subPane.presented;
        p.mgr.SetPosition(percent);
        ASSERT_NO_FATAL_FAILURE(UnevenExpectPausedAt(p, c, UnevenPlace(p.mgr, percent), mainShown, subShown));
    }

    const bool mainLonger = c.main.LastPicture() >= c.sub.LastPicture();
    const TestPane& longer = mainLonger ? p.mainPane : p.subPane;
    ASSERT_EQ(p.mgr.Play(), S_OK);
    const std::int64_t pastSound = soundEnd + 3 * kUnevenFrame;
    ASSERT_TRUE(WaitUntil([&] { return longer.LastTime() >= pastSound || p.dialog.completes > 0; }, kUnevenWaitMs))
        << "timed out waiting for the pictures to pass the sound's end; they stand at " << longer.LastTime() / 10000
        << " ms";
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended with its sound";
    EXPECT_GE(p.mgr.GetPosition100ns(), pastSound) << "the time stayed behind the pictures";
    UnevenExpectEnd(p, c, "once it played on");
}

// Playing, a seek past the sound's end goes on from there with the time, and a seek to the very
// end ends the recording on the last pictures.
TEST_P(SoundEndsEarly, PlayingSeeksPastTheSoundsEndAndToTheEnd)
{
    const UnevenCase c = GetParam();
    const std::int64_t soundEnd = SoundEnd();
    const bool mainLonger = c.main.LastPicture() >= c.sub.LastPicture();
    const UnevenTrack& longTrack = mainLonger ? c.main : c.sub;
    Player p;
    ASSERT_NO_FATAL_FAILURE(UnevenStart(p, c));
    const TestPane& longer = mainLonger ? p.mainPane : p.subPane;
    ASSERT_LT(longer.LastTime(), soundEnd) << "it played too far before the seek";

    const int percent = c.Percent(soundEnd + 3 * kUnevenFrame);
    p.mgr.SetPosition(percent);
    const std::int64_t place = UnevenPlace(p.mgr, percent);
    const std::int64_t nextStart = longTrack.PictureAt(place) + kUnevenFrame;
    ASSERT_TRUE(WaitUntil([&] { return longer.LastTime() >= nextStart || p.dialog.completes > 0; }, kUnevenWaitMs))
        << "timed out waiting for the pictures to go on from the place asked for; they stand at "
        << longer.LastTime() / 10000 << " ms";
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended past its sound's end";
    EXPECT_GT(p.mgr.GetPosition100ns(), place) << "the time does not go on from the place asked for";
    EXPECT_EQ(p.mgr.GetState(), STATE_PLAY);

    p.mgr.SetPosition(100);
    UnevenExpectEnd(p, c, "after a seek to its end");
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SoundEndsEarly,
    ::testing::Values(UnevenCase{"PairSoundEndsEarly", false, {5}, {5}, 3},
                      UnevenCase{"AviSoundEndsEarly", true, {5}, {5}, 3},
                      UnevenCase{"SoundEndsBetweenTheStreams", false, {6}, {4}, 5}),
    [](const ::testing::TestParamInfo<UnevenCase>& info) { return std::string(info.param.name); });
