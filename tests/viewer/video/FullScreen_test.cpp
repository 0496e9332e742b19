// Full screen: the caption bar and control box appear when the pane is as wide as its monitor,
// hide with the cursor after the auto-hide time, and their buttons and slider reach the main
// dialog through the pane.

#include "VideoTestSupport.h"

#include "tests/support/EventWait.h"

#include <functional>

namespace videotest {
namespace {

// SetUp expands the pane over the whole monitor, so every test starts in full screen, then clears
// the messages that the expansion sent to the dialog. TearDown collapses the pane before the base
// tear-down.
class FullScreenTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        monitor = MonitorRect();
        Expand(monitor);
        dialog.Clear();
    }
    void TearDown() override
    {
        Collapse();
        PaneTest::TearDown();
    }
    // Returns the screen point at the middle of the window rectangle, using integer halving.
    static CPoint Centre(CWnd& wnd)
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        return CPoint(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    }

    // The monitor rectangle captured at SetUp, which the expected layouts are built from.
    CRect monitor;
};

TEST_F(FullScreenTest, BarsShowOverTheMonitorWithTheAutoHideTimer)
{
    ASSERT_TRUE(mainPane.IsFullScreen());
    ASSERT_TRUE(mainPane.Caption().IsWindowVisible());
    ASSERT_TRUE(mainPane.ControlBox().IsWindowVisible());
    EXPECT_TRUE(mainPane.IsAutoHideRunning());

    CRect caption, box;
    mainPane.Caption().GetWindowRect(&caption);
    mainPane.ControlBox().GetWindowRect(&box);
    // The caption spans the full monitor width and is 37 pixels high at the top.
    EXPECT_EQ(caption, CRect(monitor.left, monitor.top, monitor.right, monitor.top + 37));
    EXPECT_EQ(box.Width(), 695);
    EXPECT_EQ(box.Height(), 159);
    // The box is centred horizontally, so on a 1920-wide monitor its left edge is at left + (1920
    // - 695) / 2 = left + 612. Its bottom edge sits 36 pixels above the monitor's bottom.
    EXPECT_EQ(box.left, monitor.left + (monitor.Width() - 695) / 2);
    EXPECT_EQ(box.bottom, monitor.bottom - 36);

    // Mouse messages stay with the pane in full screen.
    mainPane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    mainPane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(dialog.Count(WM_LBUTTONDOWN) + dialog.Count(WM_LBUTTONUP), 0);
}

TEST_F(FullScreenTest, AsWideAsTheMonitorIsFullScreenWhateverTheHeight)
{
    // Full screen depends on width alone: half the monitor's height still counts.
    mainPane.MoveWindow(monitor.left, monitor.top, monitor.Width(), monitor.Height() / 2);
    EXPECT_TRUE(mainPane.IsFullScreen());
    mainPane.MoveWindow(monitor.left, monitor.top, monitor.Width() - 1, monitor.Height());
    // One pixel narrower leaves full screen and stops the auto-hide timer.
    EXPECT_FALSE(mainPane.IsFullScreen());
    EXPECT_FALSE(mainPane.IsAutoHideRunning());
}

TEST_F(FullScreenTest, AutoHideHidesBarsAndCursorUntilTheMouseMoves)
{
    const int before = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);

    // Sending the timer message drives the hide path directly instead of waiting for the real
    // timer.
    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
    EXPECT_FALSE(mainPane.Caption().IsWindowVisible());
    EXPECT_FALSE(mainPane.ControlBox().IsWindowVisible());
    EXPECT_FALSE(mainPane.IsCursorShown());
    EXPECT_FALSE(mainPane.IsAutoHideRunning());
    // The counter is one lower than before, so the pane hid the cursor exactly once.
    EXPECT_EQ(ShowCursor(TRUE) - 1, before - 1);
    ShowCursor(FALSE);
    // Hiding the box tells the main dialog directly (it closes its own pop-ups).
    const auto released = dialog.Only(WM_SLIDER_RELEASE);
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.back().wParam, ID_FULLSCR_BOX_HIDDEN);

    // A timer of another id changes nothing.
    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE + 1);
    EXPECT_FALSE(mainPane.IsCursorShown());

    // A real pointer move over the pane brings back the bars and the cursor and restarts the
    // timer.
    input.MoveTo(CPoint(monitor.left + 300, monitor.top + 300));
    ProcessEvents();
    EXPECT_TRUE(mainPane.Caption().IsWindowVisible());
    EXPECT_TRUE(mainPane.ControlBox().IsWindowVisible());
    EXPECT_TRUE(mainPane.IsCursorShown());
    EXPECT_TRUE(mainPane.IsAutoHideRunning());
    // The counter is back at its starting value, so the show exactly balanced the earlier hide.
    EXPECT_EQ(ShowCursor(TRUE) - 1, before);
    ShowCursor(FALSE);

    // Leaving the pane shows the cursor, stops the timer and leaves the bars as they are.
    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
    // The bars are hidden first, so the check can show that leaving does not bring them back.
    mainPane.SendMessage(WM_MOUSELEAVE);
    EXPECT_TRUE(mainPane.IsCursorShown());
    EXPECT_FALSE(mainPane.IsAutoHideRunning());
    EXPECT_FALSE(mainPane.Caption().IsWindowVisible());
}

TEST_F(FullScreenTest, AutoHideTimerFires)
{
    // The pane's own timer this time, not a WM_TIMER sent by the test.
    ASSERT_TRUE(mainPane.IsAutoHideRunning());
    ASSERT_TRUE(mainPane.ControlBox().IsWindowVisible());
    // RunEventsUntil pumps events until the predicate holds or the timeout passes; 4000 ms beyond
    // the auto-hide time is allowed as slack.
    const bool hidden = corvane::testsupport::RunEventsUntil(
        [&] { return !mainPane.ControlBox().IsWindowVisible(); }, static_cast<int>(CVideoMainWnd::kAutoHideMs) + 4000);
    ASSERT_TRUE(hidden) << "the controls were still shown " << CVideoMainWnd::kAutoHideMs + 4000 << " ms after they showed";
    EXPECT_FALSE(mainPane.Caption().IsWindowVisible());
    EXPECT_FALSE(mainPane.ControlBox().IsWindowVisible());
    EXPECT_FALSE(mainPane.IsCursorShown());
}

// The pointer goes onto a bar without a move over the pane first (it rested where the bar came,
// or went there from another window): the pane never hears it leave, and its timer runs on.
// While the pointer is on a bar, neither bar hides; once it is back over the pane, both do.
TEST_F(FullScreenTest, NoBarHidesWhileThePointerIsOnIt)
{
    // Pairs a trace label with a lambda, so each window is looked up inside the loop after the
    // bars have been shown again.
    struct Place {
        const char* what;
        std::function<CWnd*()> window;
    };
    const Place places[] = {
        {"the caption bar's title", [&]() -> CWnd* { return &mainPane.Caption().Title(); }},
        {"Back to Viewer", [&]() -> CWnd* { return mainPane.Caption().GetButton(ID_BTN_CAP_BACK); }},
        {"the control box", [&]() -> CWnd* { return &mainPane.ControlBox(); }},
        {"the control box's Stop button", [&]() -> CWnd* { return mainPane.ControlBox().GetButton(ID_BTN_STOP); }},
        {"the control box's seek slider", [&]() -> CWnd* { return &mainPane.ControlBox().SeekSlider(); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        // Passing FALSE shows the bars and restarts the timer (see
        // ShowFullScreenControlsTimerOnlyLeavesTheBars), so each place starts with both bars
        // visible.
        mainPane.ShowFullScreenControls(FALSE);
        ProcessEvents();
        CWnd* target = place.window();
        ASSERT_TRUE(target && target->IsWindowVisible());
        // Starting far away means the pointer lands on the target without crossing the pane.
        input.MoveTo(CPoint(5000, 5000));
        input.MoveTo(Centre(*target));
        ProcessEvents();

        // A tick while the pointer is on a bar hides nothing and leaves the timer running.
        mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
        ProcessEvents();
        EXPECT_TRUE(mainPane.Caption().IsWindowVisible());
        EXPECT_TRUE(mainPane.ControlBox().IsWindowVisible());
        EXPECT_TRUE(mainPane.IsCursorShown());
        EXPECT_TRUE(mainPane.IsAutoHideRunning()) << "the bars must hide once the pointer is off them";

        // The horizontal middle, a third of the way down the monitor, lies over the pane between
        // the caption at the top and the box at the bottom.
        input.MoveTo(CPoint(monitor.left + monitor.Width() / 2, monitor.top + monitor.Height() / 3));
        ProcessEvents();
        mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
        EXPECT_FALSE(mainPane.Caption().IsWindowVisible());
        EXPECT_FALSE(mainPane.ControlBox().IsWindowVisible());
    }
    // The pointer is parked away and the bars are shown again, so the fixture's tear-down starts
    // from a known state.
    input.MoveTo(CPoint(5000, 5000));
    mainPane.ShowFullScreenControls(FALSE);
}

TEST_F(FullScreenTest, CaptionButtonsReachTheDialogTranslated)
{
    // The change button starts disabled, so it is enabled before being clicked.
    mainPane.Caption().SetChangeEnabled(TRUE);
    ProcessEvents();
    struct Case {
        UINT button;
        UINT expected;
    };
    // The back button reaches the dialog as ID_BTN_EXPAND and the change button as ID_BTN_CHANGE.
    for (const Case c : {Case{ID_BTN_CAP_BACK, ID_BTN_EXPAND}, Case{ID_BTN_CAP_CHANGE, ID_BTN_CHANGE}}) {
        dialog.Clear();
        CRButton* button = mainPane.Caption().GetButton(c.button);
        ASSERT_NE(button, nullptr);
        input.LeftClick(Centre(*button));
        ProcessEvents();
        ASSERT_EQ(dialog.Commands(), std::vector<UINT>{c.expected}) << c.button;
        // The translated command carries lParam 0, not the button's window.
        EXPECT_EQ(dialog.Only(WM_COMMAND)[0].lParam, 0);
    }
}

TEST_F(FullScreenTest, CaptionMinimisePausesAndHidesEverything)
{
    // Minimise pauses the video once, hides both bars and iconises the pane.
    mainPane.Caption().SendMessage(WM_COMMAND, ID_BTN_CAP_MIN, 0);
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAUSE), 1);
    EXPECT_FALSE(mainPane.Caption().IsWindowVisible());
    EXPECT_FALSE(mainPane.ControlBox().IsWindowVisible());
    EXPECT_TRUE(mainPane.IsIconic());
    // The pane is restored so the fixture's Collapse runs on a normal window.
    mainPane.ShowWindow(SW_RESTORE);
}

TEST_F(FullScreenTest, CaptionCloseClosesTheViewerAndThePane)
{
    mainPane.Caption().SendMessage(WM_COMMAND, ID_BTN_CAP_CLOSE, 0);
    EXPECT_EQ(dialog.Count(WM_CLOSE), 1);   // once: the expanded pane has no parent to close again
    // Closing destroys the pane together with both bars.
    EXPECT_FALSE(mainPane.GetSafeHwnd());
    EXPECT_FALSE(mainPane.Caption().GetSafeHwnd());
    EXPECT_FALSE(mainPane.ControlBox().GetSafeHwnd());
    // Re-create for the fixture's tear-down.
    ASSERT_TRUE(mainPane.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(2, 109, 642, 469), &dialog,
                                IDC_VIDEO_MAIN));
}

TEST_F(FullScreenTest, ControlBoxButtonsAndSliderReachTheDialog)
{
    CFullScrControlBox& box = mainPane.ControlBox();
    CTButton* stop = box.GetButton(ID_BTN_STOP);
    ASSERT_NE(stop, nullptr);
    // The click must land on a shown button.
    ASSERT_TRUE(stop->IsWindowVisible());
    input.LeftClick(Centre(*stop));
    ProcessEvents();
    EXPECT_EQ(dialog.Commands(), std::vector<UINT>{ID_BTN_STOP});

    // Every player id is passed on as sent; other commands are not.
    dialog.Clear();
    // Every id in the player range is forwarded; the ID_BTN_FOLUP + 5 command adds nothing, so the
    // count equals the size of the range.
    for (UINT id = ID_RANGE_PLAYER_FIRST; id <= ID_RANGE_PLAYER_LAST; ++id)
        box.SendMessage(WM_COMMAND, id, 0);
    box.SendMessage(WM_COMMAND, ID_BTN_FOLUP + 5, 0);
    ASSERT_EQ(dialog.Commands().size(), ID_RANGE_PLAYER_LAST - ID_RANGE_PLAYER_FIRST + 1);
    EXPECT_EQ(dialog.Commands().front(), ID_RANGE_PLAYER_FIRST);
    EXPECT_EQ(dialog.Commands().back(), ID_RANGE_PLAYER_LAST);

    // The seek slider's 1204 arrives as 1200 with its value; other sliders are dropped.
    dialog.Clear();
    // The seek change is answered with 0 and forwarded as ID_SLIDER_SEEK carrying value 37; the
    // volume change never reaches the dialog.
    EXPECT_EQ(box.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_FULLSCR_SEEK, 37), 0);
    box.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_VOLUME, 12);
    const auto changes = dialog.Only(WM_SLIDER_CHANGE);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, ID_SLIDER_SEEK);
    EXPECT_EQ(changes[0].lParam, 37);

    // Releases pass with their own id and lParam 0.
    dialog.Clear();
    // The 99 sent here arrives as lParam 0.
    box.SendMessage(WM_SLIDER_RELEASE, ID_SLIDER_FULLSCR_SEEK, 99);
    const auto releases = dialog.Only(WM_SLIDER_RELEASE);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].wParam, ID_SLIDER_FULLSCR_SEEK);
    EXPECT_EQ(releases[0].lParam, 0);
}

TEST_F(FullScreenTest, SeekSliderClickArrivesAsTheMainSeekSlider)
{
    CTSliderCtrl& slider = mainPane.ControlBox().SeekSlider();
    // The slider starts disabled (see ButtonsStartAsTheViewerExpects), so it is enabled before the
    // click.
    slider.EnableWindow(TRUE);
    ASSERT_TRUE(slider.IsWindowVisible());
    CRect rc;
    slider.GetWindowRect(&rc);
    // A click at three quarters of the slider's width must produce a value strictly between 50 and
    // 100.
    input.LeftClick(CPoint(rc.left + rc.Width() * 3 / 4, rc.top + rc.Height() / 2));
    ProcessEvents();

    const auto changes = dialog.Only(WM_SLIDER_CHANGE);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().wParam, ID_SLIDER_SEEK);
    EXPECT_GT(changes.back().lParam, 50);
    EXPECT_LT(changes.back().lParam, 100);
    const auto releases = dialog.Only(WM_SLIDER_RELEASE);
    ASSERT_EQ(releases.size(), 1u);
    // Unlike the change message, the release keeps the full-screen slider's own id.
    EXPECT_EQ(releases[0].wParam, ID_SLIDER_FULLSCR_SEEK);
}

TEST_F(FullScreenTest, ResetZoomInFullScreenResetsTheBox)
{
    CFullScrControlBox& box = mainPane.ControlBox();
    box.SetCurrentTime(125);
    box.SetTotalTime(300);
    box.SeekSlider().SetPos(40.0f);
    // Zooming and then resetting the zoom in full screen clears both times and the slider position
    // as well.
    mainPane.SetZoom(2.0f);
    mainPane.ResetZoom();
    EXPECT_EQ(box.GetCurrentTime(), 0);
    EXPECT_EQ(box.GetTotalTime(), 0);
    EXPECT_FLOAT_EQ(box.SeekSlider().GetPos(), 0.0f);
}

TEST_F(FullScreenTest, ShowFullScreenControlsTimerOnlyLeavesTheBars)
{
    // After the timer has hidden the bars, passing TRUE leaves them hidden but shows the cursor,
    // and the timer stays stopped.
    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
    mainPane.ShowFullScreenControls(TRUE);
    EXPECT_FALSE(mainPane.Caption().IsWindowVisible());
    EXPECT_TRUE(mainPane.IsCursorShown());
    EXPECT_FALSE(mainPane.IsAutoHideRunning());
    // Passing FALSE shows both bars and restarts the timer.
    mainPane.ShowFullScreenControls(FALSE);
    EXPECT_TRUE(mainPane.Caption().IsWindowVisible());
    EXPECT_TRUE(mainPane.ControlBox().IsWindowVisible());
    EXPECT_TRUE(mainPane.IsAutoHideRunning());
    // The box can also be hidden on its own.
    mainPane.HideControlBox();
    EXPECT_FALSE(mainPane.ControlBox().IsWindowVisible());
}

}  // namespace
}  // namespace videotest
