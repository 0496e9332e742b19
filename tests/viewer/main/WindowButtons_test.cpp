// The window's own buttons. The title bar's maximize button makes the dialog fill the monitor's
// available area and its restore button puts it back where it was, with the controls following;
// also when the maximized view is left for the expanded video and taken up again. The expanded
// video's minimize leaves it whole for the way back into the dialog, and the video expanded again
// after a card taken out brought it back is not minimized. On the real X server group
// this runs without a window manager, where the window layer does that work itself, and under a
// real one: the dialog minimized and given back comes back in view from the expanded video.

#include "platform/win/Monitor.h"
#include "platform/win/Xcb.h"
#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/WindowGeometry.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrCaption.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

using corvane::wintest::SyntheticInput;
using viewertest::Centre;
using viewertest::WaitUntil;
using viewertest::WindowRect;

// Waits until the screen shows the window at the point: a window Qt calls visible may not be on
// the X server's screen yet, or still under the one it replaces there.
::testing::AssertionResult ShownAt(CWnd& wnd, CPoint at) {
    if (SyntheticInput::WaitShownAt(wnd, at)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "timed out waiting for the window to be shown on top at (" << at.x << ","
                                         << at.y << ")";
}

// The pointer moved a little over the middle of a window, once the screen shows it there.
::testing::AssertionResult MoveOver(SyntheticInput& input, CWnd& wnd) {
    const CPoint c = Centre(wnd);
    if (auto shown = ShownAt(wnd, c); !shown) return shown;
    input.MoveTo(c);
    input.MoveTo(CPoint(c.x + 10, c.y + 10));
    return ::testing::AssertionSuccess();
}

// A click on the middle of a window, once the screen shows it there.
::testing::AssertionResult ClickOn(SyntheticInput& input, CWnd& wnd) {
    const CPoint c = Centre(wnd);
    if (auto shown = ShownAt(wnd, c); !shown) return shown;
    input.LeftClick(c);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Placed(CWnd& wnd, const CRect& expected) {
    if (WaitUntil([&] { return WindowRect(wnd) == expected; })) return ::testing::AssertionSuccess();
    const CRect r = WindowRect(wnd);
    return ::testing::AssertionFailure() << "at (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom
                                         << "), not (" << expected.left << "," << expected.top << ")-("
                                         << expected.right << "," << expected.bottom << ")";
}

class WindowButtons : public viewertest::DialogFixture {
protected:
    void MakeCard() {
        viewertest::WriteSetupCfg(card, "QA20(2CH)");
        viewertest::Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4");
    }
};

TEST_F(WindowButtons, MaximizeFillsTheMonitorAndRestoreBringsThePlaceBack) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        dlg.MoveWindow(40, 30, 965, 711);
        const CRect normal(40, 30, 40 + 965, 30 + 711);
        ASSERT_TRUE(Placed(dlg, normal));
        MONITORINFO info;
        ASSERT_TRUE(GetMonitorInfo(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &info));
        const CRect work(info.rcWork);
        if (work.Width() <= 965 || work.Height() <= 711) {
            GTEST_SKIP() << "needs a monitor larger than the dialog (the real X server group has one)";
        }

        SyntheticInput input;
        const auto clickMaximize = [&](int viewMode) {
            if (auto clicked = ClickOn(input, *dlg.Button(ID_BTN_MAX)); !clicked)
                return clicked << " (the maximize button)";
            if (WaitUntil([&] { return dlg.ViewMode() == viewMode; })) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the view mode stayed " << dlg.ViewMode() << ", not " << viewMode;
        };
        ASSERT_TRUE(clickMaximize(1));
        ASSERT_TRUE(Placed(dlg, work)) << "maximized";
        // The title buttons keep to the right edge.
        EXPECT_EQ(WindowRect(*dlg.Button(ID_BTN_CLOSE)).right, work.right - 16);

        // The expanded video and back to the maximized view through the video's menu command.
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        dlg.SendMessage(WM_COMMAND, ID_BOX_CONTEXT_FULLWIN);
        ASSERT_EQ(dlg.ViewMode(), 1);
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsWindowVisible() != FALSE; }));
        EXPECT_TRUE(Placed(dlg, work)) << "maximized again";

        ASSERT_TRUE(clickMaximize(0));
        EXPECT_TRUE(Placed(dlg, normal)) << "restored";
        EXPECT_EQ(WindowRect(*dlg.Button(ID_BTN_CLOSE)).right, normal.right - 16);
    });
}

// Minimized in full screen, the video pane comes back into the dialog as a pane: the full-screen
// bars do not come back over the desktop when the pointer moves on the dialog.
TEST_F(WindowButtons, ExpandedVideoMinimizedComesBackAsAPane) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        CVideoMainWnd& pane = dlg.MainVideo();
        SyntheticInput input;
        ASSERT_TRUE(ClickOn(input, *dlg.Button(ID_BTN_EXPAND))) << "the expand button";
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 2 && pane.IsFullScreen(); }));
        CFullScrCaption& caption = pane.Caption();
        ASSERT_TRUE(WaitUntil([&] { return caption.IsWindowVisible() != FALSE; })) << "the caption bar never showed";
        ASSERT_TRUE(ClickOn(input, *caption.GetButton(ID_BTN_CAP_MIN))) << "the caption bar's minimize button";
        ASSERT_TRUE(WaitUntil([&] { return !caption.IsWindowVisible(); }));

        // The way back, as the user finds it: the pointer brings the caption again.
        ASSERT_TRUE(MoveOver(input, pane)) << "the minimized video";
        ASSERT_TRUE(WaitUntil([&] { return caption.IsWindowVisible() != FALSE; })) << "the caption bar never came back";
        ASSERT_TRUE(ClickOn(input, *caption.GetButton(ID_BTN_CAP_BACK))) << "the caption bar's Back to Viewer button";
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 0 && dlg.IsWindowVisible(); }));

        EXPECT_FALSE(pane.IsFullScreen());
        EXPECT_FALSE(pane.IsIconic());
        ASSERT_TRUE(MoveOver(input, pane)) << "the video back in the dialog";
        corvane::wintest::ProcessEvents();
        EXPECT_FALSE(caption.IsWindowVisible()) << "the full-screen caption is back over the desktop";
        EXPECT_FALSE(pane.ControlBox().IsWindowVisible()) << "the full-screen control bar is back over the desktop";
    });
}

// The expanded video minimized with its caption's button, then the card taken out: the video goes
// back into the dialog. Expanded again once a card is in, it is in view and not taken for
// minimized. Under a real window manager on X, which iconifies the video, or elsewhere.
TEST_F(WindowButtons, VideoExpandedAgainAfterTheCardWentWhileMinimizedIsNotMinimized) {
    constexpr UINT kCardWatcherReport = 0x0219;   // device arrival or removal
    constexpr int kNormalState = 1;               // WM_STATE
    constexpr int kIconicState = 3;
    std::optional<corvane::wintest::RealWindowManager> manager;
    if (corvane::win::XcbConnection()) {
        manager.emplace();
        if (!manager->Started()) GTEST_SKIP() << manager->Error();
    }
    using corvane::wintest::ManagedState;
    using corvane::wintest::Viewable;
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        CVideoMainWnd& pane = dlg.MainVideo();
        const auto paneInView = [&] {
            return !manager || (ManagedState(*pane.GetQWidget()) == kNormalState && Viewable(*pane.GetQWidget()));
        };
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        // Mapped and given the focus, as the manager does with a new window: only then does it
        // take a request to iconify the window.
        ASSERT_TRUE(WaitUntil([&] {
            return dlg.ViewMode() == 2 && pane.IsFullScreen() && paneInView() &&
                   (!manager || pane.GetQWidget()->isActiveWindow());
        })) << "the video never expanded";
        pane.Caption().SendMessage(WM_COMMAND, ID_BTN_CAP_MIN, 0);
        ASSERT_TRUE(WaitUntil([&] {
            return pane.IsIconic() && (!manager || ManagedState(*pane.GetQWidget()) == kIconicState);
        })) << "the expanded video was never minimized";

        fs::remove_all(card);
        dlg.SendMessage(kCardWatcherReport);
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsHintShown() && dlg.ViewMode() != 2; }))
            << "the video never went back into the dialog without the card";
        EXPECT_FALSE(pane.IsFullScreen());
        MakeCard();
        dlg.SendMessage(kCardWatcherReport);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown(); })) << "the card put back was never read";

        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        ASSERT_TRUE(WaitUntil([&] {
            return !manager || ManagedState(*pane.GetQWidget()) == kIconicState || paneInView();
        })) << "the window manager never took the expanded video again";
        EXPECT_TRUE(paneInView()) << "expanded iconified: nothing of the video is in view";
        EXPECT_FALSE(pane.IsIconic()) << "the expanded video in view is taken for minimized";
        // Its sizes are heeded: it lays itself out over the monitor, with its bars.
        EXPECT_TRUE(pane.IsFullScreen());
        EXPECT_TRUE(pane.Caption().IsWindowVisible()) << "the caption bar of the expanded video is not shown";
    });
}

// The user minimizes the dialog with its own button, brings it back from the taskbar, expands the
// video and leaves the expanded video with its caption's button: the dialog comes back in view,
// normal or maximized as it was.
class AfterMinimize : public WindowButtons, public ::testing::WithParamInterface<bool> {};

TEST_P(AfterMinimize, LeavingTheExpandedVideoBringsTheDialogBackInView) {
    const bool maximized = GetParam();
    corvane::wintest::RealWindowManager manager;
    if (!manager.Started()) GTEST_SKIP() << manager.Error();
    MakeCard();
    using corvane::wintest::ManagedState;
    using corvane::wintest::Viewable;
    constexpr int kNormal = 1;   // WM_STATE
    constexpr int kIconic = 3;
    Run([&](CCorvaneDlg& dlg) {
        const auto window = [&]() -> const QWidget& { return *dlg.GetQWidget(); };   // read again after events
        const auto inView = [&] { return ManagedState(window()) == kNormal && Viewable(window()) && !dlg.IsIconic(); };
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && inView() && window().isActiveWindow(); }))
            << "the window manager never showed and activated the dialog";
        SyntheticInput input;
        if (maximized) {
            ASSERT_TRUE(ClickOn(input, *dlg.Button(ID_BTN_MAX))) << "the maximize button";
            ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 1 && dlg.IsZoomed(); })) << "never maximized";
        }
        const CRect before = WindowRect(dlg);

        ASSERT_TRUE(ClickOn(input, *dlg.Button(ID_BTN_MIN))) << "the minimize button";
        ASSERT_TRUE(WaitUntil([&] { return ManagedState(window()) == kIconic && dlg.IsIconic(); }))
            << "the window manager never iconified the dialog";
        corvane::wintest::ActivateAsATaskbarDoes(window());
        ASSERT_TRUE(WaitUntil(inView)) << "the window manager never gave the dialog back";

        CVideoMainWnd& pane = dlg.MainVideo();
        ASSERT_TRUE(ClickOn(input, *dlg.Button(ID_BTN_EXPAND))) << "the expand button of the dialog given back";
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 2 && pane.IsFullScreen() && !Viewable(window()); }))
            << "the video never expanded over the hidden dialog";
        CFullScrCaption& caption = pane.Caption();
        ASSERT_TRUE(MoveOver(input, pane)) << "the expanded video";
        ASSERT_TRUE(WaitUntil([&] { return caption.IsWindowVisible() != FALSE; })) << "the caption bar never showed";
        ASSERT_TRUE(ClickOn(input, *caption.GetButton(ID_BTN_CAP_BACK))) << "the caption bar's Back to Viewer button";
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == (maximized ? 1 : 0); }));
        ASSERT_TRUE(WaitUntil([&] { return ManagedState(window()) == kIconic || inView(); }))
            << "the window manager never took the dialog again";
        EXPECT_EQ(ManagedState(window()), kNormal) << "the dialog came back iconified: nothing of the viewer is in view";
        EXPECT_TRUE(Viewable(window()));
        EXPECT_FALSE(dlg.IsIconic());
        EXPECT_EQ(dlg.IsZoomed() != FALSE, maximized);
        EXPECT_TRUE(Placed(dlg, before));
    });
}

INSTANTIATE_TEST_SUITE_P(States, AfterMinimize, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Maximized" : "Normal");
                         });

}  // namespace
