// A click or a drag on either seek bar moves the recording and leaves it as it was: a playing
// one plays on from the new place, however short the press (a quick click or a touchpad tap
// gives the press and the release in one go), and a paused one stays paused. A play, pause,
// stop or next command while the bar is held, or typed right after a quick press, has the last
// word, and the bars never show a place before the one chosen.

#include "platform/media/VideoRenderer.h"
#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/PairsCard.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrControlBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using corvane::wintest::SyntheticInput;
using viewertest::WaitUntil;

constexpr int kSeconds = 40;

struct SeekRow {
    const char* what;
    bool fullScreen;   // the control box's seek bar over the expanded video, else the dialog's
};

// A card with pairs of recordings of kSeconds, one after the other.
class SeekCard : public viewertest::DialogFixture {
protected:
    ::testing::AssertionResult MakeCard(int pairs = 1) { return viewertest::MakePairsCard(card, pairs, kSeconds); }
    // Plays the card's recording and, for the full-screen bar, expands the video; then body
    // with the bar to press.
    void RunPlaying(bool fullScreen, const std::function<void(CCorvaneDlg&, CSliderCore&)>& body) {
        ASSERT_TRUE(MakeCard());
        Run([&](CCorvaneDlg& dlg) {
            CSliderCore* bar = nullptr;
            PlayOn(dlg, fullScreen, &bar);
            if (!HasFatalFailure()) body(dlg, *bar);
        });
    }

private:
    static void PlayOn(CCorvaneDlg& dlg, bool fullScreen, CSliderCore** bar) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        *bar = &dlg.SeekSlider();
        if (fullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            CFullScrControlBox& box = dlg.MainVideo().ControlBox();
            ASSERT_TRUE(WaitUntil([&] { return dlg.MainVideo().IsFullScreen() && box.IsWindowVisible(); }))
                << "the control box never showed over the expanded video";
            *bar = &box.SeekSlider();
        }
    }
};

class SeekBars : public SeekCard, public ::testing::WithParamInterface<SeekRow> {};

// A point of the slider at that share of its width, in screen coordinates.
CPoint Along(CWnd& slider, double share) {
    CRect r;
    slider.GetWindowRect(&r);
    return CPoint(r.left + static_cast<int>(r.Width() * share), r.CenterPoint().y);
}

TEST_P(SeekBars, AClickOrADragKeepsThePlayingStateAndMoves) {
    RunPlaying(GetParam().fullScreen, [&](CCorvaneDlg& dlg, CSliderCore& bar) {
        CWnd* slider = &bar;
        SyntheticInput input;
        struct Step {
            const char* what;
            bool playing;
            double from, to;   // a click when the two are equal
        };
        const Step steps[] = {
            {"click while playing", true, 0.7, 0.7},
            {"drag while playing", true, 0.3, 0.4},
            {"click while paused", false, 0.8, 0.8},
            {"drag while paused", false, 0.5, 0.6},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            if (!step.playing && dlg.VideoMgr().GetState() == STATE_PLAY) dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            ASSERT_EQ(dlg.VideoMgr().GetState(), step.playing ? STATE_PLAY : STATE_PAUSE);
            // The control box hides when the pointer rests; any move over the video brings it back.
            if (GetParam().fullScreen) dlg.MainVideo().ShowFullScreenControls(FALSE);
            const CPoint from = Along(*slider, step.from);
            const CPoint to = Along(*slider, step.to);
            ASSERT_TRUE(input.WaitShownAt(*slider, from)) << "the seek bar never showed";
            // Press, any move and release in one go, with no event handled between them.
            input.MoveTo(from);
            input.LeftDown();
            if (to.x != from.x) input.MoveTo(to);
            input.LeftUp();
            corvane::wintest::ProcessEvents();
            const int wanted = static_cast<int>(kSeconds * step.to);
            EXPECT_TRUE(WaitUntil([&] { return std::abs(dlg.VideoMgr().GetPosition() - wanted) <= kSeconds / 10; }))
                << "the position is " << dlg.VideoMgr().GetPosition() << " s, wanted about " << wanted;
            EXPECT_EQ(dlg.VideoMgr().GetState(), step.playing ? STATE_PLAY : STATE_PAUSE);
            if (!GetParam().fullScreen) {
                EXPECT_EQ(dlg.Button(ID_BTN_PLAY)->IsWindowVisible() != FALSE, !step.playing)
                    << "the Play button shows as if " << (step.playing ? "paused" : "playing");
            }
        }
        if (GetParam().fullScreen) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const SeekRow kSeekRows[] = {
    {"DialogBar", false},
    {"FullScreenBar", true},
};

INSTANTIATE_TEST_SUITE_P(Bars, SeekBars, ::testing::ValuesIn(kSeekRows),
                         [](const ::testing::TestParamInfo<SeekRow>& info) { return std::string(info.param.what); });

struct EndRow {
    const char* what;
    bool fullScreen;
    bool drag;   // pressed inside and dragged past the right end, else a click on its last pixels
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.what; }

class SeekBarEnd : public SeekCard, public ::testing::WithParamInterface<EndRow> {};

constexpr std::int64_t kLastPicture = (kSeconds * 10 - 1) * 1'000'000LL;   // ten pictures a second
constexpr std::int64_t kEnd = kSeconds * 10'000'000LL;

std::int64_t FrameShownAt(const corvane::media::VideoRenderer* renderer) {
    return renderer ? renderer->CurrentFrame().StreamTime() : -1;
}

// Paused and sent to the end, both panes of the pair show the recording's last picture and the
// time reads the end; played on from there, the recording ends.
TEST_P(SeekBarEnd, PausedAtTheEndShowsTheLastPictureInBothPanes) {
    ASSERT_TRUE(MakeCard());
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        if (dlg.IsContinuousPlay()) dlg.SendMessage(WM_COMMAND, ID_BTN_VIDEO_CONNECT);   // the end stops
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        CVideoMgr& mgr = dlg.VideoMgr();
        ASSERT_TRUE(WaitUntil([&] { return FrameShownAt(mgr.MainRenderer()) > 0 && FrameShownAt(mgr.SubRenderer()) > 0; }))
            << "timed out waiting for both panes to play past their first picture";
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        ASSERT_EQ(mgr.GetState(), STATE_PAUSE);
        CWnd* slider = &dlg.SeekSlider();
        if (GetParam().fullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            CFullScrControlBox& box = dlg.MainVideo().ControlBox();
            dlg.MainVideo().ShowFullScreenControls(FALSE);
            ASSERT_TRUE(WaitUntil([&] { return dlg.MainVideo().IsFullScreen() && box.IsWindowVisible(); }))
                << "the control box never showed over the expanded video";
            slider = &box.SeekSlider();
        }
        CRect bar;
        slider->GetWindowRect(&bar);
        const CPoint from = GetParam().drag ? Along(*slider, 0.9) : CPoint(bar.right - 3, bar.CenterPoint().y);
        SyntheticInput input;
        ASSERT_TRUE(input.WaitShownAt(*slider, from)) << "the seek bar never showed";
        input.MoveTo(from);
        input.LeftDown();
        if (GetParam().drag) input.MoveTo(CPoint(bar.right + 40, bar.CenterPoint().y));
        input.LeftUp();
        EXPECT_TRUE(WaitUntil([&] {
            return FrameShownAt(mgr.MainRenderer()) >= kLastPicture && FrameShownAt(mgr.SubRenderer()) >= kLastPicture;
        })) << "timed out waiting for the last picture (at " << kLastPicture / 10000 << " ms); the panes show the ones at "
            << FrameShownAt(mgr.MainRenderer()) / 10000 << " and " << FrameShownAt(mgr.SubRenderer()) / 10000 << " ms";
        EXPECT_LT(FrameShownAt(mgr.MainRenderer()), kEnd);
        EXPECT_LT(FrameShownAt(mgr.SubRenderer()), kEnd);
        EXPECT_EQ(mgr.GetState(), STATE_PAUSE);
        EXPECT_EQ(dlg.Text(ID_STATIC_CUR_TIME)->GetWindowText(), dlg.Text(ID_STATIC_TOTAL_TIME)->GetWindowText() + u" /")
            << "the time does not read the end";

        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_TRUE(WaitUntil([&] { return mgr.GetState() == STATE_STOP; }))
            << "timed out waiting for the recording to end once played on";
        if (GetParam().fullScreen && dlg.MainVideo().IsFullScreen()) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const EndRow kEndRows[] = {
    {"DialogBarClick", false, false},
    {"DialogBarDrag", false, true},
    {"FullScreenBarClick", true, false},
    {"FullScreenBarDrag", true, true},
};

INSTANTIATE_TEST_SUITE_P(Bars, SeekBarEnd, ::testing::ValuesIn(kEndRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.what); });

// What comes while the bar is held, or right after a quick press on it.
enum class Act { Space, Play, Pause, Stop, Next };
enum class Press {
    Held,         // pressed, the acts, then released
    QuickClick,   // press, release and the acts in one go, nothing handled between them
    QuickDrag,    // pressed (handled), then a move, the release and the acts in one go
};
enum class Ends { PlayingAtPlace, PausedAtPlace, Stopped, PlayingOnwards };

struct OrderRow {
    const char* what;
    bool fullScreen;
    Press press;
    std::vector<Act> acts;
    Ends ends;
};

class SeekOrders : public SeekCard, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(SeekOrders, TheLastCommandDecidesAndTheSeekStays) {
    const OrderRow& row = GetParam();
    RunPlaying(row.fullScreen, [&](CCorvaneDlg& dlg, CSliderCore& held) {
        CSliderCore* const bar = &held;
        CVideoMgr& video = dlg.VideoMgr();
        // Keys go to the window the user looks at: the dialog, or the expanded pane.
        ASSERT_TRUE(SyntheticInput::Activate(row.fullScreen ? static_cast<CWnd*>(&dlg.MainVideo()) : &dlg))
            << "the window never took the keys";
        if (row.fullScreen) dlg.MainVideo().ShowFullScreenControls(FALSE);
        SyntheticInput input;
        const double chosen = 0.5;
        const CPoint from = Along(*bar, row.press == Press::QuickDrag ? 0.4 : chosen);
        ASSERT_TRUE(input.WaitShownAt(*bar, from)) << "the seek bar never showed";
        std::int64_t before = 0;   // the position of a recording opened while the bar is held
        const auto act = [&](Act a) {
            switch (a) {
                case Act::Space: ASSERT_TRUE(input.Key(Qt::Key_Space)) << "no window has the keys"; break;
                case Act::Play: dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY); break;
                case Act::Pause: dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE); break;
                case Act::Stop: dlg.SendMessage(WM_COMMAND, ID_BTN_STOP); break;
                case Act::Next:
                    dlg.SendMessage(WM_COMMAND, ID_BTN_NEXT);
                    // Far enough into it that opening it again would show.
                    ASSERT_TRUE(WaitUntil(
                        [&] { return video.GetState() == STATE_PLAY && video.GetPosition100ns() >= 3'000'000; }, 20000))
                        << "the next recording never played on; state " << video.GetState();
                    before = video.GetPosition100ns();
                    break;
            }
        };
        input.MoveTo(from);
        input.LeftDown();
        if (row.press == Press::QuickClick) {
            input.LeftUp();
            for (Act a : row.acts) act(a);
        } else if (row.press == Press::QuickDrag) {
            corvane::wintest::ProcessEvents();
            input.MoveTo(Along(*bar, chosen));
            input.LeftUp();
            for (Act a : row.acts) act(a);
        } else {
            corvane::wintest::ProcessEvents();
            for (Act a : row.acts) {
                act(a);
                if (HasFatalFailure()) break;
                corvane::wintest::ProcessEvents();
            }
            input.LeftUp();
        }
        if (HasFatalFailure()) {
            input.LeftUp();
            return;
        }
        corvane::wintest::ProcessEvents();   // the release, posted behind the press's changes
        ASSERT_FALSE(bar->IsDragging());

        const int wanted = static_cast<int>(kSeconds * chosen);
        const bool playing = row.ends == Ends::PlayingAtPlace || row.ends == Ends::PlayingOnwards;
        switch (row.ends) {
            case Ends::Stopped: EXPECT_EQ(video.GetState(), STATE_STOP); break;
            case Ends::PlayingOnwards:
                EXPECT_EQ(video.GetState(), STATE_PLAY);
                EXPECT_GE(video.GetPosition100ns(), before)
                    << "the recording opened while the bar was held opened again";
                break;
            case Ends::PlayingAtPlace:
            case Ends::PausedAtPlace:
                EXPECT_EQ(video.GetState(), playing ? STATE_PLAY : STATE_PAUSE);
                EXPECT_TRUE(WaitUntil([&] { return std::abs(video.GetPosition() - wanted) <= kSeconds / 10; }))
                    << "the position is " << video.GetPosition() << " s, wanted about " << wanted;
                break;
        }
        if (!row.fullScreen) {
            EXPECT_EQ(dlg.Button(ID_BTN_PLAY)->IsWindowVisible() != FALSE, !playing)
                << "the Play button shows as if " << (playing ? "paused" : "playing");
        }
        if (dlg.ViewMode() == 2) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const OrderRow kOrderRows[] = {
    {"HoldSpace", false, Press::Held, {Act::Space}, Ends::PlayingAtPlace},
    {"HoldSpaceSpace", false, Press::Held, {Act::Space, Act::Space}, Ends::PausedAtPlace},
    {"HoldPause", false, Press::Held, {Act::Pause}, Ends::PausedAtPlace},
    {"HoldPlay", false, Press::Held, {Act::Play}, Ends::PlayingAtPlace},
    {"HoldStop", false, Press::Held, {Act::Stop}, Ends::Stopped},
    {"HoldNext", false, Press::Held, {Act::Next}, Ends::PlayingOnwards},
    {"ClickSpace", false, Press::QuickClick, {Act::Space}, Ends::PausedAtPlace},
    {"DragSpace", false, Press::QuickDrag, {Act::Space}, Ends::PausedAtPlace},
    {"FullScreenHoldSpace", true, Press::Held, {Act::Space}, Ends::PlayingAtPlace},
    {"FullScreenHoldPause", true, Press::Held, {Act::Pause}, Ends::PausedAtPlace},
    {"FullScreenHoldStop", true, Press::Held, {Act::Stop}, Ends::Stopped},
    {"FullScreenDragSpace", true, Press::QuickDrag, {Act::Space}, Ends::PausedAtPlace},
};

INSTANTIATE_TEST_SUITE_P(Orders, SeekOrders, ::testing::ValuesIn(kOrderRows),
                         [](const ::testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.what); });

// The point of a bar that reports that value.
CPoint AtValue(CSliderCore& bar, int value) {
    CRect r;
    bar.GetWindowRect(&r);
    const int travel = r.Width() - 2 * bar.GetMargin();
    return CPoint(r.left + bar.GetMargin() - 1 + static_cast<int>(std::lround(value * travel / 100.0)),
                  r.CenterPoint().y);
}

struct ThumbRow {
    const char* what;
    bool fullScreen;
    bool playing;
};

class SeekThumbs : public SeekCard, public ::testing::WithParamInterface<ThumbRow> {};

// The chosen place lies late in its second (52 % of 40 s is 20.8 s): the second it lands in,
// drawn as a place, would lie before it.
TEST_P(SeekThumbs, BothBarsShowTheChosenPlaceUntilPlaybackPassesIt) {
    const ThumbRow& row = GetParam();
    constexpr int kChosen = 52;
    RunPlaying(row.fullScreen, [&](CCorvaneDlg& dlg, CSliderCore& pressed) {
        CSliderCore* const bar = &pressed;
        CVideoMgr& video = dlg.VideoMgr();
        CSliderCore* const bars[] = {&dlg.SeekSlider(), &dlg.MainVideo().ControlBox().SeekSlider()};
        // A second in, shown by the tick: the start of playback has settled.
        ASSERT_TRUE(WaitUntil([&] { return video.GetPosition() >= 1 && bars[0]->GetValue() > 0; }, 20000))
            << "the recording never played on";
        if (!row.playing) dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        if (row.fullScreen) dlg.MainVideo().ShowFullScreenControls(FALSE);
        SyntheticInput input;
        const CPoint at = AtValue(*bar, kChosen);
        ASSERT_TRUE(input.WaitShownAt(*bar, at)) << "the seek bar never showed";
        input.MoveTo(at);
        input.LeftDown();
        input.LeftUp();
        corvane::wintest::ProcessEvents();
        ASSERT_EQ(bar->GetValue(), kChosen);
        ASSERT_EQ(video.GetState(), row.playing ? STATE_PLAY : STATE_PAUSE);
        const auto lowest = [&] { return std::min(bars[0]->GetValue(), bars[1]->GetValue()); };
        if (row.playing) {
            dlg.OnPlayTimer();   // a tick straight after the seek
            EXPECT_GE(lowest(), kChosen) << "a bar shows a place before the chosen one";
            int least = lowest();
            // Both bars move on once playback passes the next whole second (21 s is 52.5 %).
            EXPECT_TRUE(WaitUntil(
                [&] {
                    least = std::min(least, lowest());
                    return lowest() > kChosen;
                },
                20000))
                << "the bars never moved on from the chosen place; position " << video.GetPosition();
            EXPECT_GE(least, kChosen) << "a bar went back before the chosen place while playing on";
            if (row.fullScreen) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        } else {
            EXPECT_EQ(lowest(), kChosen) << "a bar shows a place before the chosen one";
            // Into or out of the expanded video: the bar shown there has the same place.
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            EXPECT_EQ(lowest(), kChosen) << "the other view's bar shows another place";
            EXPECT_EQ(video.GetState(), STATE_PAUSE);
            if (!row.fullScreen) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        }
    });
}

const ThumbRow kThumbRows[] = {
    {"DialogBarPlaying", false, true},
    {"FullScreenBarPlaying", true, true},
    {"DialogBarPaused", false, false},
    {"FullScreenBarPaused", true, false},
};

INSTANTIATE_TEST_SUITE_P(Places, SeekThumbs, ::testing::ValuesIn(kThumbRows),
                         [](const ::testing::TestParamInfo<ThumbRow>& info) { return std::string(info.param.what); });


// A seek bar that goes away under a held press (the expanded video left, the window minimized
// through the window manager) ends the press there: the recording plays on from the place the
// drag reached, as after a release, and a move over a bar with no button seeks nothing.
enum class Away { LeaveFullScreen, Minimize };

struct LostPressRow {
    const char* what;
    bool fullScreen;
    Away away;
};

class LostPress : public SeekCard, public ::testing::WithParamInterface<LostPressRow> {};

TEST_P(LostPress, ThePressEndsAndPlaybackGoesOnFromItsPlace) {
    const LostPressRow& row = GetParam();
    std::unique_ptr<corvane::wintest::RealWindowManager> manager;
    if (row.away == Away::Minimize) {
        manager = std::make_unique<corvane::wintest::RealWindowManager>();
        if (!manager->Started()) GTEST_SKIP() << manager->Error();
    }
    RunPlaying(row.fullScreen, [&](CCorvaneDlg& dlg, CSliderCore& held) {
        CSliderCore* const bar = &held;
        CVideoMgr& video = dlg.VideoMgr();
        // The window the bar lies in or over, read again after events.
        const auto window = [&]() -> QWidget& {
            return *(row.fullScreen ? dlg.MainVideo().GetQWidget() : dlg.GetQWidget());
        };
        if (row.fullScreen) dlg.MainVideo().ShowFullScreenControls(FALSE);
        SyntheticInput input;
        const CPoint from = Along(*bar, 0.3);
        ASSERT_TRUE(input.WaitShownAt(*bar, from)) << "the seek bar never showed";
        input.MoveTo(from);
        input.LeftDown();
        corvane::wintest::ProcessEvents();
        input.MoveTo(Along(*bar, 0.5));
        corvane::wintest::ProcessEvents();
        ASSERT_TRUE(bar->IsDragging());
        ASSERT_EQ(video.GetState(), STATE_PAUSE) << "the press did not pause playback";
        if (row.away == Away::LeaveFullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);   // Ctrl+Enter
        } else {
            corvane::wintest::MinimizeAsATaskbarDoes(window());
            ASSERT_TRUE(WaitUntil([&] { return corvane::wintest::ManagedState(window()) == 3; }))
                << "the window manager never iconified the window";
        }
        ASSERT_TRUE(WaitUntil([&] { return !bar->IsDragging(); })) << "the bar is still held after it went away";
        input.LeftUp();   // wherever it lands now
        corvane::wintest::ProcessEvents();
        const int wanted = kSeconds / 2;
        EXPECT_TRUE(WaitUntil([&] { return video.GetState() == STATE_PLAY; }))
            << "playback did not go on as after a release; state " << video.GetState();
        EXPECT_LE(std::abs(video.GetPosition() - wanted), kSeconds / 10)
            << "the position is " << video.GetPosition() << " s, wanted about " << wanted;

        // Back to the bar: the dialog given back, or the expanded video again.
        if (row.away == Away::Minimize) {
            corvane::wintest::ActivateAsATaskbarDoes(window());
            ASSERT_TRUE(WaitUntil([&] { return corvane::wintest::ManagedState(window()) == 1 &&
                                               corvane::wintest::Viewable(window()); }))
                << "the window manager never gave the window back";
        } else {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            ASSERT_TRUE(WaitUntil([&] { return dlg.MainVideo().IsFullScreen(); })) << "never expanded again";
            dlg.MainVideo().ShowFullScreenControls(FALSE);
        }
        CSliderCore* const shown = row.fullScreen ? static_cast<CSliderCore*>(&dlg.MainVideo().ControlBox().SeekSlider())
                                                   : &dlg.SeekSlider();
        const CPoint over = Along(*shown, 0.9);
        ASSERT_TRUE(input.WaitShownAt(*shown, over)) << "the seek bar never showed again";
        const std::int64_t before = video.GetPosition100ns();
        input.MoveTo(Along(*shown, 0.8));
        input.MoveTo(over);
        corvane::wintest::ProcessEvents();
        EXPECT_FALSE(shown->IsDragging());
        EXPECT_EQ(video.GetState(), STATE_PLAY);
        EXPECT_LT(video.GetPosition(), static_cast<int>(kSeconds * 0.7)) << "a move without a button seeked";
        EXPECT_GE(video.GetPosition100ns(), before) << "a move without a button seeked";
        if (dlg.ViewMode() == 2) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const LostPressRow kLostPressRows[] = {
    {"FullScreenBarLeavingFullScreen", true, Away::LeaveFullScreen},
    {"DialogBarMinimized", false, Away::Minimize},
    {"FullScreenBarMinimized", true, Away::Minimize},
};

INSTANTIATE_TEST_SUITE_P(Away, LostPress, ::testing::ValuesIn(kLostPressRows),
                         [](const ::testing::TestParamInfo<LostPressRow>& info) { return std::string(info.param.what); });

using NextAfterSeek = SeekCard;

// A drag past the end of a playing recording plays the list on: the next recording starts at
// its start on the bars and in the time, not at the place the drag reached in the one before.
TEST_F(NextAfterSeek, TheNextRecordingStartsAtItsStart) {
    ASSERT_TRUE(MakeCard(2));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        ASSERT_TRUE(dlg.IsContinuousPlay());
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        CVideoMgr& video = dlg.VideoMgr();
        ASSERT_EQ(video.GetState(), STATE_PLAY);
        const CString first = dlg.Playlist().GetPlayingName();
        CSliderCore* const bars[] = {&dlg.SeekSlider(), &dlg.MainVideo().ControlBox().SeekSlider()};
        SyntheticInput input;
        ASSERT_TRUE(input.WaitShownAt(*bars[0], Along(*bars[0], 0.5))) << "the seek bar never showed";
        input.MoveTo(Along(*bars[0], 0.5));
        input.LeftDown();
        corvane::wintest::ProcessEvents();
        CRect r;
        bars[0]->GetWindowRect(&r);
        input.MoveTo(CPoint(r.right + 400, r.CenterPoint().y));
        corvane::wintest::ProcessEvents();
        input.LeftUp();
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetPlayingName() != first && video.GetState() == STATE_PLAY; },
                              20000))
            << "the next recording never played";
        // From its opening until it is a second and a half in, nothing shows a place near the end.
        int worstBar = 0, worstTime = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                worstBar = std::max({worstBar, bars[0]->GetValue(), bars[1]->GetValue()});
                worstTime = std::max(worstTime, video.GetPosition());
                return video.GetPosition100ns() >= 15'000'000;
            },
            20000))
            << "the next recording never played on";
        EXPECT_LE(worstTime, 2) << "the time showed the end of the recording";
        EXPECT_LE(worstBar, 100 * 2 / kSeconds + 1) << "a bar showed the end of the recording";
        EXPECT_EQ(dlg.Text(ID_STATIC_CUR_TIME)->GetWindowText().Left(7), CString(u"00:00:0"));
    });
}

// Opened while the bars show a place late in the recording before, a recording has both bars
// at its start as soon as it opens, before any tick of playback could move them.
TEST_F(NextAfterSeek, TheBarsAreAtTheStartAsTheRecordingOpens) {
    ASSERT_TRUE(MakeCard(2));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        CVideoMgr& video = dlg.VideoMgr();
        ASSERT_EQ(video.GetState(), STATE_PLAY);
        CSliderCore* const bars[] = {&dlg.SeekSlider(), &dlg.MainVideo().ControlBox().SeekSlider()};
        const struct {
            const char* what;
            UINT command;
        } openings[] = {{"the next recording", ID_BTN_NEXT}, {"the same one anew", ID_BTN_PLAY_FORCE}};
        for (const auto& opening : openings) {
            SCOPED_TRACE(opening.what);
            dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            dlg.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SEEK, 90);
            ASSERT_EQ(bars[0]->GetValue(), 90);
            ASSERT_EQ(bars[1]->GetValue(), 90);
            const CString before = dlg.Playlist().GetPlayingName();
            // Looked at in the same turn of the event loop: no tick runs in between.
            dlg.SendMessage(WM_COMMAND, opening.command);
            ASSERT_EQ(video.GetState(), STATE_PLAY);
            ASSERT_EQ(dlg.Playlist().GetPlayingName() != before, opening.command == ID_BTN_NEXT);
            EXPECT_EQ(bars[0]->GetValue(), 0) << "the dialog's bar shows the place the recording before reached";
            EXPECT_EQ(bars[1]->GetValue(), 0) << "the full-screen bar shows the place the recording before reached";
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace
