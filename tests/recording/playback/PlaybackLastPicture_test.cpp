// Playing, each pane shows the picture of the place, and past its stream's end that stream's last
// picture, as a paused seek there does: an MP4 that lost its last frames (its last picture lasts
// until the end), an AVI whose second stream ends early, front and rear files of different
// lengths, at several rates; a recording whose frame rate drops near its end shows every
// picture it holds. Paused after a stream's end, its pane keeps that stream's last picture.

#include "PlaybackTestEnv.h"

#include "platform/media/Decoders.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using namespace corvane::testing;
using corvane::media::DecoderFilter;
using corvane::media::S_OK;

namespace {

constexpr std::int64_t kEndingSecond = 10'000'000;
constexpr int kEndingWaitMs = 8000;
// How far playback goes past a stream's last picture before its pane is looked at.
constexpr std::int64_t kEndingMargin = 3 * kEndingSecond / 10;

// One video stream: its length, its frame rate, the frames it lost just before its end (its last
// picture then lasts until the end) and the seconds at its end with fewer pictures a second.
struct EndingTrack {
    int seconds = 0;
    int fps = 10;
    int dropped = 0;
    int slowSeconds = 0;
    int slowFps = 0;

    // Where each of its pictures begins, in order.
    std::vector<std::int64_t> Pictures() const
    {
        std::vector<std::int64_t> starts;
        for (int s = 0; s < seconds; ++s) {
            const int rate = s >= seconds - slowSeconds ? slowFps : fps;
            for (int k = 0; k < rate; ++k)
                starts.push_back(s * kEndingSecond + k * kEndingSecond / rate);
        }
        starts.resize(starts.size() - static_cast<std::size_t>(dropped));
        return starts;
    }
    std::int64_t Last() const { return Pictures().back(); }
    // Where the picture showing at `at` begins.
    std::int64_t PictureAt(std::int64_t at) const
    {
        const auto pictures = Pictures();
        const auto after = std::upper_bound(pictures.begin(), pictures.end(), at);
        return after == pictures.begin() ? pictures.front() : *(after - 1);
    }
    // Where the picture after the one that begins at `start` begins; the end after the last.
    std::int64_t NextAfter(std::int64_t start) const
    {
        const auto pictures = Pictures();
        const auto after = std::upper_bound(pictures.begin(), pictures.end(), start);
        return after == pictures.end() ? std::int64_t{seconds} * kEndingSecond : *after;
    }
};

enum class EndingKind { Mp4, Mp4Pair, Avi };

struct EndingCase {
    const char* name;
    EndingKind kind;
    EndingTrack main;   // the front file, or the AVI's first stream
    EndingTrack sub;    // the rear file, or the AVI's second stream (not used for a single MP4)
    float rate;
    int fromPercent;    // where playing starts, in percent of the recording's length
    bool everyPicture = false;   // every picture it plays must show

    bool BothPanes() const { return kind != EndingKind::Mp4; }
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

// The case's recording, written once per test process; the path to open.
std::string EndingRecording(const EndingCase& c)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> made;
    std::lock_guard lock(mutex);
    auto& path = made[c.name];
    if (!path.empty())
        return path;
    // A folder of its own: the shared fixtures would be written first, for nothing.
    static QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    const std::string dir = folder.path().toStdString() + "/" + c.name;
    QDir().mkpath(QString::fromStdString(dir));
    const std::int64_t start = 1709700000;
    std::string err;
    bool ok = false;
    if (c.kind == EndingKind::Avi) {
        recgen::AviOptions o;
        o.width = 64;
        o.height = 48;
        o.fps = c.main.fps;
        o.videoStreams = 2;
        o.secondStreamSeconds = c.sub.seconds;
        path = dir + "/" + recgen::RecordingName("EVT", start, "F", "avi", false);
        ok = recgen::WriteAvi(path, recgen::MakeDrive(start, c.main.seconds), o, &err);
    } else {
        // The front file carries the sound, as a camera writes it; the demuxer reads no further
        // ahead of playback than the sound's queue lets it.
        auto options = [](const EndingTrack& t, bool audio) {
            recgen::Mp4Options o;
            o.width = 64;
            o.height = 48;
            o.fps = t.fps;
            o.audio = audio;
            o.droppedAtEnd = t.dropped;
            o.slowEndSeconds = t.slowSeconds;
            o.slowEndFps = t.slowFps;
            return o;
        };
        path = dir + "/" + recgen::RecordingName("REC", start, "F", "mp4", false);
        ok = recgen::WriteMp4(path, recgen::MakeDrive(start, c.main.seconds), options(c.main, true), &err);
        if (ok && c.kind == EndingKind::Mp4Pair) {
            const std::string rear = dir + "/" + recgen::RecordingName("REC", start, "R", "mp4", false);
            ok = recgen::WriteMp4(rear, recgen::MakeDrive(start, c.sub.seconds), options(c.sub, false), &err);
        }
    }
    if (!ok)
        throw std::runtime_error(std::string("recording ") + c.name + ": " + err);
    return path;
}

// Whether the pane shows the track's picture that begins at `start`. A picture that begins
// before the place a seek went to carries that place as its time.
bool EndingShows(const TestPane& pane, const EndingTrack& track, std::int64_t start)
{
    constexpr std::int64_t kRounding = 10;   // a picture's time converted between time bases
    return pane.presented > 0 && pane.LastTime() >= start - kRounding &&
           pane.LastTime() < track.NextAfter(start) - kRounding;
}

::testing::AssertionResult EndingPaneShows(const TestPane& pane, const EndingTrack& track, std::int64_t start,
                                           const char* which)
{
    if (EndingShows(pane, track, start))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the " << which << " pane shows the picture at "
                                         << pane.LastTime() / 10000 << " ms, not the one at " << start / 10000
                                         << " ms";
}

bool EndingSettled(CVideoMgr& mgr)
{
    return gst_element_get_state(mgr.Graph()->Pipeline(), nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC;
}

struct EndingPane {
    const TestPane& pane;
    const EndingTrack& track;
    const char* which;
};

std::vector<EndingPane> EndingPanes(const Player& p, const EndingCase& c)
{
    std::vector<EndingPane> panes{{p.mainPane, c.main, "main"}};
    if (c.BothPanes())
        panes.push_back({p.subPane, c.sub, "sub"});
    return panes;
}

// The decoders get the threads they get on a machine of eight processors: each holds back that
// many pictures, whatever the machine the test runs on.
class EightProcessors : public ::testing::Test {
protected:
    void SetUp() override { DecoderFilter::OverrideUsableProcessors(8); }
    void TearDown() override { DecoderFilter::OverrideUsableProcessors(0); }
};

// The pictures of the track that began after the place it played from and up to `until` but
// never showed in the pane (their starts in milliseconds); the pane's pictures from `shownFrom`
// on are the ones it showed since. A busy machine may drop a picture or two as playback starts:
// those of the first quarter second are not counted.
std::vector<std::int64_t> MissingPictures(const TestPane& pane, std::size_t shownFrom, const EndingTrack& track,
                                          std::int64_t from, std::int64_t until)
{
    std::vector<std::int64_t> missing;
    for (std::int64_t start : track.Pictures()) {
        if (start < from + kEndingSecond / 4 || start > until)
            continue;
        const bool seen = std::any_of(pane.times.begin() + static_cast<std::ptrdiff_t>(shownFrom), pane.times.end(),
                                      [&](std::int64_t t) { return t >= start - 10 && t < track.NextAfter(start) - 10; });
        if (!seen)
            missing.push_back(start / 10000);
    }
    return missing;
}

class LastPictures : public EightProcessors, public ::testing::WithParamInterface<EndingCase> {
protected:
    // Opens the case's recording, goes paused to where it plays from, at its rate, and returns
    // that place once each pane shows its picture there.
    void GoToTheStart(Player& p, const EndingCase& c, std::int64_t& from)
    {
        const std::string path = EndingRecording(c);
        ASSERT_TRUE(p.Open(path)) << path;
        ASSERT_EQ(p.mgr.GetSourceCount(), c.kind == EndingKind::Mp4Pair ? 2 : 1);
        ASSERT_EQ(p.mgr.Pause(), S_OK);
        p.mgr.SetVideoSpeed(c.rate);
        p.mgr.SetPosition(c.fromPercent);
        std::int64_t duration = 0;
        ASSERT_EQ(p.mgr.Graph()->GetDuration(duration), S_OK);
        from = c.fromPercent * duration / 100;
        const auto panes = EndingPanes(p, c);
        ASSERT_TRUE(WaitUntil(
            [&] {
                return EndingSettled(p.mgr) && std::all_of(panes.begin(), panes.end(), [&](const EndingPane& e) {
                           return EndingShows(e.pane, e.track, e.track.PictureAt(from));
                       });
            },
            kEndingWaitMs))
            << "timed out waiting for the panes to show the pictures at " << from / 10000 << " ms";
    }
};

class LastPicturesToTheEnd : public LastPictures {};

}  // namespace

// Once playback is a little past a stream's last picture (and not yet at the end), its pane shows
// that picture, as a paused seek there does; where the frame rate drops, every picture up to it
// has shown.
TEST_P(LastPictures, PlayingShowsAStreamsLastPictureOnceItEnds)
{
    const EndingCase c = GetParam();
    Player p;
    std::int64_t from = 0;
    ASSERT_NO_FATAL_FAILURE(GoToTheStart(p, c, from));
    const auto panes = EndingPanes(p, c);
    std::vector<std::size_t> shownBefore;
    for (const EndingPane& e : panes)
        shownBefore.push_back(e.pane.times.size());
    std::int64_t end = 0;
    p.mgr.Graph()->GetDuration(end);
    std::vector<bool> looked(panes.size(), false);
    for (std::size_t i = 0; i < panes.size(); ++i)
        looked[i] = panes[i].track.Last() + kEndingMargin >= end;   // it ends with the recording
    ASSERT_FALSE(std::all_of(looked.begin(), looked.end(), [](bool b) { return b; })) << "no stream ends early";

    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::int64_t at = p.mgr.GetPosition100ns();
            for (std::size_t i = 0; i < panes.size(); ++i) {
                const EndingPane& e = panes[i];
                if (looked[i] || at < e.track.Last() + kEndingMargin)
                    continue;
                looked[i] = true;
                EXPECT_TRUE(EndingPaneShows(e.pane, e.track, e.track.Last(), e.which))
                    << "while playing at " << at / 10000 << " ms";
                if (c.everyPicture) {
                    EXPECT_EQ(MissingPictures(e.pane, shownBefore[i], e.track, from, e.track.Last()),
                              std::vector<std::int64_t>{})
                        << "the starts (ms) of the pictures the " << e.which << " pane never showed";
                }
            }
            return std::all_of(looked.begin(), looked.end(), [](bool b) { return b; }) || p.dialog.completes > 0;
        },
        kEndingWaitMs))
        << "timed out waiting for playback to pass the streams' last pictures";
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended before its streams' last pictures were looked at";
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

// Paused a little after the earliest last picture, the stream that ended keeps its last picture
// and each other pane the picture of the place.
TEST_P(LastPictures, PausedAfterAStreamsEndKeepsItsLastPicture)
{
    const EndingCase c = GetParam();
    Player p;
    std::int64_t from = 0;
    ASSERT_NO_FATAL_FAILURE(GoToTheStart(p, c, from));
    const auto panes = EndingPanes(p, c);
    const std::int64_t earliest = std::min_element(panes.begin(), panes.end(), [](const auto& a, const auto& b) {
                                      return a.track.Last() < b.track.Last();
                                  })->track.Last();
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mgr.GetPosition100ns() >= earliest + kEndingMargin; }, kEndingWaitMs))
        << "timed out waiting for playback to pass " << (earliest + kEndingMargin) / 10000 << " ms";
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return EndingSettled(p.mgr); }, kEndingWaitMs)) << "timed out waiting for the pause";
    QCoreApplication::processEvents();   // a picture still on its way reaches its pane
    const std::int64_t at = p.mgr.GetPosition100ns();
    for (const EndingPane& e : panes) {
        const std::int64_t here = e.track.PictureAt(at);
        if (here == e.track.Last()) {
            EXPECT_TRUE(EndingPaneShows(e.pane, e.track, here, e.which)) << "paused at " << at / 10000 << " ms";
        } else {
            // A sink that pauses stops on the picture due next, which comes as the pause does.
            const std::int64_t before = e.track.PictureAt(here - 1);
            const std::int64_t next = e.track.NextAfter(here);
            EXPECT_TRUE(EndingShows(e.pane, e.track, before) || EndingShows(e.pane, e.track, here) ||
                        EndingShows(e.pane, e.track, next))
                << EndingPaneShows(e.pane, e.track, here, e.which).message() << " paused at " << at / 10000 << " ms";
        }
    }
    EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
    EXPECT_EQ(p.dialog.completes, 0) << "the recording ended while paused";
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

// Played through its end, the recording ends with each pane on its stream's last picture; where
// the frame rate drops, every picture has shown.
TEST_P(LastPicturesToTheEnd, PlayedThroughItsEndEachPaneEndsOnItsLastPicture)
{
    const EndingCase c = GetParam();
    Player p;
    std::int64_t from = 0;
    ASSERT_NO_FATAL_FAILURE(GoToTheStart(p, c, from));
    const auto panes = EndingPanes(p, c);
    std::vector<std::size_t> shownBefore;
    for (const EndingPane& e : panes)
        shownBefore.push_back(e.pane.times.size());

    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, kEndingWaitMs))
        << "timed out waiting for the end of the recording";
    EXPECT_EQ(p.dialog.completes, 1);
    for (std::size_t i = 0; i < panes.size(); ++i) {
        const EndingPane& e = panes[i];
        EXPECT_TRUE(EndingPaneShows(e.pane, e.track, e.track.Last(), e.which)) << "at the end";
        if (c.everyPicture) {
            EXPECT_EQ(MissingPictures(e.pane, shownBefore[i], e.track, from, e.track.Last()), std::vector<std::int64_t>{})
                << "the starts (ms) of the pictures the " << e.which << " pane never showed";
        }
    }
    EXPECT_TRUE(p.host.boxes.empty()) << p.host.boxes.front().ToUtf8();
}

// A stream that ends early gets nothing more from the demuxer until it has read the rest of the
// file, which it does no faster than playback needs: the recordings go on for longer than that
// after the last picture, and play from far enough before it that the demuxer has not read it yet.
INSTANTIATE_TEST_SUITE_P(
    Recordings, LastPictures,
    ::testing::Values(EndingCase{"Mp4LostItsLastFrames", EndingKind::Mp4, {10, 10, 65}, {}, 1.0f, 14},
                      EndingCase{"Mp4LostItsLastFramesAtHalf", EndingKind::Mp4, {10, 10, 65}, {}, 0.5f, 28},
                      EndingCase{"Mp4LostItsLastFramesAtTwice", EndingKind::Mp4, {20, 10, 165}, {}, 2.0f, 5},
                      EndingCase{"Mp4LostItsLastFramesAtFourTimes", EndingKind::Mp4, {30, 10, 245}, {}, 4.0f, 2},
                      EndingCase{"AviSecondStreamEndsEarly", EndingKind::Avi, {10}, {3}, 1.0f, 9},
                      EndingCase{"AviSecondStreamEndsEarlyAtFourTimes", EndingKind::Avi, {30}, {6}, 4.0f, 2},
                      EndingCase{"PairFrontLostItsLastFrames", EndingKind::Mp4Pair, {10, 10, 65}, {10}, 1.0f, 14},
                      EndingCase{"PairRearShorter", EndingKind::Mp4Pair, {10}, {3}, 1.0f, 9},
                      EndingCase{"PairFrontShorterAtTwice", EndingKind::Mp4Pair, {3}, {10}, 2.0f, 9},
                      EndingCase{"FrameRateDropsNearItsEnd", EndingKind::Mp4, {12, 10, 8, 7, 2}, {}, 1.0f, 33, true},
                      EndingCase{"PairFrameRateDropsNearItsEnd", EndingKind::Mp4Pair, {12, 10, 8, 7, 2}, {12}, 1.0f, 33,
                                 true}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Recordings, LastPicturesToTheEnd,
    ::testing::Values(
        EndingCase{"PlayedOutMp4LostItsLastFramesAtFourTimes", EndingKind::Mp4, {10, 10, 65}, {}, 4.0f, 14},
        EndingCase{"PlayedOutAviSecondStreamEndsEarlyAtFourTimes", EndingKind::Avi, {10}, {3}, 4.0f, 9},
        EndingCase{"PlayedOutPairFrontLostItsLastFramesAtFourTimes", EndingKind::Mp4Pair, {10, 10, 65}, {10}, 4.0f, 14},
        EndingCase{"PlayedOutPairRearShorterAtTwice", EndingKind::Mp4Pair, {6}, {3}, 2.0f, 45},
        EndingCase{"PlayedOutFrameRateDropsNearItsEnd", EndingKind::Mp4, {6, 10, 0, 4, 2}, {}, 1.0f, 29, true},
        EndingCase{"PlayedOutFrameRateDropsNearItsEndAtFourTimes", EndingKind::Mp4, {12, 10, 8, 7, 2}, {}, 4.0f, 33,
                   true}),

    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });
