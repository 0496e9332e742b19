// The zoomed picture of the main pane: a press on it pans it until the press ends, wherever it
// ends (the pane taken away under it, or back at zoom 1.0 because another recording opened),
// and the zoom bars stay with the dialog through the expanded video and back.

#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/PairsCard.h"
#include "viewer/ids/ViewerIds.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

using corvane::wintest::SyntheticInput;
using viewertest::WaitUntil;

bool OnXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

class ZoomedPane : public viewertest::DialogFixture {
protected:
    // Plays the first pair of the card, paused and zoomed ×2.0 unless told otherwise.
    static void OpenZoomed(CCorvaneDlg& dlg, bool pause = true) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        if (pause) dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        ASSERT_TRUE(Zoom(dlg)) << "the picture never zoomed";
    }
    static bool Zoom(CCorvaneDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, SCRSIZE_04);
        CVideoMainWnd& pane = dlg.MainVideo();
        return WaitUntil([&] { return pane.GetZoom() > 1.9f && pane.VerticalBar().IsWindowVisible(); });
    }
    // A point of the pane's picture at that share of its size, in screen coordinates.
    static CPoint OnPicture(CVideoMainWnd& pane, double x, double y) {
        CRect r;
        pane.GetWindowRect(&r);
        return CPoint(r.left + static_cast<int>(r.Width() * x), r.top + static_cast<int>(r.Height() * y));
    }
    // Presses the picture and holds the button: a pan begins.
    static void PressPicture(CVideoMainWnd& pane, SyntheticInput& input) {
        const CPoint from = OnPicture(pane, 0.4, 0.4);
        ASSERT_TRUE(input.WaitShownAt(pane, from)) << "the picture never showed";
        input.MoveTo(from);
        input.LeftDown();
        corvane::wintest::ProcessEvents();
        ASSERT_TRUE(pane.IsDragging()) << "the press did not start a pan";
    }
    // Moves with no button held across the picture, far from where any press began: a pan
    // still going would move the picture.
    static void ExpectMovesDoNotPan(CCorvaneDlg& dlg, SyntheticInput& input) {
        CVideoMainWnd& pane = dlg.MainVideo();
        ASSERT_TRUE(input.WaitShownAt(pane, OnPicture(pane, 0.5, 0.5))) << "the picture never showed";
        const CPoint before = pane.GetPanPosition();
        for (double share : {0.1, 0.9, 0.2, 0.8}) input.MoveTo(OnPicture(pane, share, 1.0 - share));
        corvane::wintest::ProcessEvents();
        EXPECT_FALSE(pane.IsDragging()) << "the pan outlived its press";
        EXPECT_EQ(pane.GetPanPosition(), before) << "a move without a button panned the picture";
    }
};

// The pane taken from under a held pan press into the expanded video or back (Ctrl+Enter): the
// press ends there, though its button-up goes to the window it began in, and a later move pans
// nothing.
struct LostPanRow {
    const char* what;
    bool fromFullScreen;
};

class LostPan : public ZoomedPane, public ::testing::WithParamInterface<LostPanRow> {};

TEST_P(LostPan, ThePanEndsWithThePress) {
    const LostPanRow& row = GetParam();
    ASSERT_TRUE(viewertest::MakePairsCard(card, 1, 40));
    Run([&](CCorvaneDlg& dlg) {
        CVideoMainWnd& pane = dlg.MainVideo();
        OpenZoomed(dlg);
        if (HasFatalFailure()) return;
        if (row.fromFullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            ASSERT_TRUE(WaitUntil([&] { return pane.IsFullScreen() && pane.GetZoom() > 1.9f; }))
                << "the zoomed picture never filled the screen";
        }
        SyntheticInput input;
        PressPicture(pane, input);
        if (HasFatalFailure()) return;
        dlg.SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLSCR);   // Ctrl+Enter
        corvane::wintest::ProcessEvents();
        input.LeftUp();
        corvane::wintest::ProcessEvents();
        ASSERT_TRUE(WaitUntil([&] { return pane.GetZoom() > 1.9f; })) << "the picture is no longer zoomed";
        ExpectMovesDoNotPan(dlg, input);
        if (dlg.ViewMode() == 2) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const LostPanRow kLostPanRows[] = {
    {"EnterFullScreen", false},
    {"LeaveFullScreen", true},
};

INSTANTIATE_TEST_SUITE_P(Toggled, LostPan, ::testing::ValuesIn(kLostPanRows),
                         [](const ::testing::TestParamInfo<LostPanRow>& info) { return std::string(info.param.what); });

// A click on a bar at that share of its width, and the events it brings.
void ClickAlong(SyntheticInput& input, CWnd& bar, double share) {
    CRect r;
    bar.GetWindowRect(&r);
    const CPoint at(r.left + static_cast<int>(r.Width() * share), r.CenterPoint().y);
    ASSERT_TRUE(input.WaitShownAt(bar, at)) << "the bar never showed";
    input.MoveTo(at);
    input.LeftDown();
    corvane::wintest::ProcessEvents();
    input.LeftUp();
    corvane::wintest::ProcessEvents();
}

constexpr int kShortSeconds = 5;

// Another recording opened under a held pan press brings the zoom back to 1.0: the press's
// release still ends the pan and lets the mouse go, and the recording plays to its end.
enum class Opening { Again, NextAtTheEnd };

struct OpenedRow {
    const char* what;
    Opening opening;
};

class OpenedUnderPan : public ZoomedPane, public ::testing::WithParamInterface<OpenedRow> {};

TEST_P(OpenedUnderPan, TheReleaseLetsTheMouseGoAndTheRecordingPlaysOn) {
    const OpenedRow& row = GetParam();
    ASSERT_TRUE(viewertest::MakePairsCard(card, 3, kShortSeconds));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.IsContinuousPlay());
        OpenZoomed(dlg);
        if (HasFatalFailure()) return;
        CVideoMainWnd& pane = dlg.MainVideo();
        CVideoMgr& video = dlg.VideoMgr();
        dlg.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SEEK, 60);   // 3 s of 5
        const CString first = dlg.Playlist().GetPlayingName();
        ASSERT_TRUE(SyntheticInput::Activate(&dlg)) << "the dialog never took the keys";
        SyntheticInput input;
        PressPicture(pane, input);
        if (HasFatalFailure()) return;
        if (row.opening == Opening::Again) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
        } else {
            ASSERT_TRUE(input.Key(Qt::Key_Space)) << "no window has the keys";
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                return video.GetState() == STATE_PLAY && pane.GetZoom() == 1.0f &&
                       (row.opening == Opening::Again || dlg.Playlist().GetPlayingName() != first);
            },
            20000))
            << "no recording opened under the press";
        const CString second = dlg.Playlist().GetPlayingName();
        input.LeftUp();
        corvane::wintest::ProcessEvents();
        EXPECT_FALSE(pane.IsDragging()) << "the pan outlived its press";
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the pane kept the mouse";

        // The dialog's bar takes clicks again: paused, a click there moves the recording.
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        ClickAlong(input, dlg.SeekSlider(), 0.6);
        if (HasFatalFailure()) return;
        EXPECT_EQ(video.GetState(), STATE_PAUSE);
        EXPECT_LE(std::abs(dlg.SeekSlider().GetValue() - 60), 1) << "the seek bar ignored the click";
        std::int64_t place = 0;
        EXPECT_TRUE(WaitUntil([&] {
            place = video.GetPosition100ns();
            return std::abs(place - kShortSeconds * 6'000'000LL) <= 3'000'000;
        })) << "the click did not seek; the position is " << place / 10'000 << " ms";

        // Played on from there, it plays to its end, no sooner, and the one after follows.
        QElapsedTimer played;
        played.start();
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetPlayingName() != second; }, 20000))
            << "the recording never ended";
        const qint64 rest = (kShortSeconds * 10'000'000LL - place) / 10'000;
        EXPECT_GE(played.elapsed(), rest - 300)
            << "the recording ended after " << played.elapsed() << " ms of play, " << rest << " ms before its end";
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

const OpenedRow kOpenedRows[] = {
    {"OpenedAgain", Opening::Again},
    {"NextAtTheEnd", Opening::NextAtTheEnd},
};

INSTANTIATE_TEST_SUITE_P(Opened, OpenedUnderPan, ::testing::ValuesIn(kOpenedRows),
                         [](const ::testing::TestParamInfo<OpenedRow>& info) { return std::string(info.param.what); });

// Into the expanded video and back with the picture zoomed: the zoom bars come back over the
// dialog's pane, and they go with the dialog when the window manager minimizes it.
using ZoomBars = ZoomedPane;

TEST_F(ZoomBars, StayWithTheDialogThroughTheExpandedVideo) {
    if (!OnXServer()) GTEST_SKIP() << "needs a window manager on an X server";
    corvane::wintest::RealWindowManager manager;
    if (!manager.Started()) GTEST_SKIP() << manager.Error();
    ASSERT_TRUE(viewertest::MakePairsCard(card, 1, 40));
    Run([&](CCorvaneDlg& dlg) {
        using corvane::wintest::ManagedState;
        using corvane::wintest::Viewable;
        OpenZoomed(dlg);
        if (HasFatalFailure()) return;
        CVideoMainWnd& pane = dlg.MainVideo();
        QWidget& window = *dlg.GetQWidget();
        CWnd* const bars[] = {&pane.VerticalBar(), &pane.HorizontalBar(), &pane.FitAreaButton()};
        const auto barsInView = [&] {
            SyntheticInput input;
            for (CWnd* bar : bars) {
                CRect r;
                bar->GetWindowRect(&r);
                if (!input.WaitShownAt(*bar, r.CenterPoint())) return false;
            }
            return true;
        };
        ASSERT_TRUE(barsInView()) << "the zoom bars never showed";
        dlg.SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLSCR);   // Ctrl+Enter
        ASSERT_TRUE(WaitUntil([&] { return pane.IsFullScreen() && Viewable(*pane.GetQWidget()); }))
            << "the video never filled the screen";
        dlg.SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLSCR);
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 0 && Viewable(window) && pane.GetZoom() > 1.9f; }))
            << "the zoomed dialog never came back";
        EXPECT_TRUE(barsInView()) << "a zoom bar is not in view over the picture";

        corvane::wintest::MinimizeAsATaskbarDoes(window);
        ASSERT_TRUE(WaitUntil([&] { return ManagedState(window) == 3; })) << "the window manager never iconified the dialog";
        EXPECT_TRUE(WaitUntil([&] {
            return std::none_of(std::begin(bars), std::end(bars), [](CWnd* bar) { return Viewable(*bar->GetQWidget()); });
        })) << "a zoom bar stayed on the desktop";

        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace
