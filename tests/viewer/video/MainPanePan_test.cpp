// Zoom bars and panning of the main pane: scroll-bar notifications and mouse drags become
// WM_VIDEO_PAN messages whose blocks the receiver owns.

#include "VideoTestSupport.h"

namespace videotest {
namespace {

using PanTest = PaneTest;

TEST_F(PanTest, ZoomShowsBarsAndResetsPanWithoutMessage)
{
    // Even unzoomed, one line step moves the pan position by 10.
    mainPane.SendMessage(WM_SCROLL_LINEDOWN);
    ASSERT_EQ(mainPane.GetPanPosition(), CPoint(0, 10));
    dialog.Clear();

    // SetZoom returns true, shows both bars and the fit button, and returns the pan position to
    // the origin without sending WM_VIDEO_PAN.
    EXPECT_TRUE(mainPane.SetZoom(2.0f));
    EXPECT_TRUE(mainPane.VerticalBar().IsWindowVisible());
    EXPECT_TRUE(mainPane.HorizontalBar().IsWindowVisible());
    EXPECT_TRUE(mainPane.FitAreaButton().IsWindowVisible());
    EXPECT_EQ(mainPane.GetPanPosition(), CPoint(0, 0));
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAN), 0);

    // Along the pane's right and bottom edges, in screen coordinates.
    CRect pane, vert, horz, fit;
    mainPane.GetWindowRect(&pane);
    mainPane.VerticalBar().GetWindowRect(&vert);
    mainPane.HorizontalBar().GetWindowRect(&horz);
    mainPane.FitAreaButton().GetWindowRect(&fit);
    // Both bars are 14 pixels thick. The vertical bar reaches one pixel past the pane's right
    // edge, and the fit button fills the 14x14 corner between the bars.
    EXPECT_EQ(vert, CRect(pane.right - 14, pane.top, pane.right + 1, pane.bottom - 14));
    EXPECT_EQ(horz, CRect(pane.left, pane.bottom - 14, pane.right - 14, pane.bottom));
    EXPECT_EQ(fit, CRect(pane.right - 14, pane.bottom - 14, pane.right, pane.bottom));

    // Resetting the zoom to 1 hides both bars and the fit button again.
    mainPane.ResetZoom();
    EXPECT_FLOAT_EQ(mainPane.GetZoom(), 1.0f);
    EXPECT_FALSE(mainPane.VerticalBar().IsWindowVisible());
    EXPECT_FALSE(mainPane.HorizontalBar().IsWindowVisible());
    EXPECT_FALSE(mainPane.FitAreaButton().IsWindowVisible());
}

TEST_F(PanTest, ScrollMessagesMoveThePanPosition)
{
    mainPane.SetZoom(1.5f);
    struct Step {
        UINT message;
        WPARAM wParam;
        CPoint expected;
    };
    // Line steps clamp; thumb positions are taken as they come.
    const Step steps[] = {
        {WM_SCROLL_LINEUP, 0, {0, 0}},        // already at the top: still reported
        {WM_SCROLL_LINEDOWN, 0, {0, 10}},
        {WM_SCROLL_VPOS, 95, {0, 95}},
        {WM_SCROLL_LINEDOWN, 0, {0, 100}},
        {WM_SCROLL_LINEDOWN, 0, {0, 100}},
        {WM_SCROLL_VPOS, 130, {0, 130}},
        {WM_SCROLL_LINELEFT, 0, {0, 130}},
        {WM_SCROLL_LINERIGHT, 0, {-10, 130}},
        {WM_SCROLL_HPOS, 97, {-97, 130}},
        {WM_SCROLL_LINERIGHT, 0, {-100, 130}},
        {WM_SCROLL_LINELEFT, 0, {-90, 130}},
        {WM_SCROLL_HPOS, 0, {0, 130}},
    };
    // Line steps keep y within 0..100 and x within -100..0, in steps of 10. Thumb positions are
    // used as given, so y reaches 130. LINERIGHT lowers x, for example from -97 to -100, where it
    // clamps.
    for (const Step& s : steps) {
        dialog.Clear();
        // Each message returns 1 and sends exactly one pan with wParam 1, even when the position
        // did not change.
        EXPECT_EQ(mainPane.SendMessage(s.message, s.wParam, 0), 1);
        EXPECT_EQ(mainPane.GetPanPosition(), s.expected) << "message " << s.message;
        ASSERT_EQ(dialog.pans.size(), 1u) << "message " << s.message;
        EXPECT_EQ(dialog.pans[0], s.expected);
        EXPECT_EQ(dialog.Only(WM_VIDEO_PAN)[0].wParam, 1u);
    }
}

TEST_F(PanTest, LineStepsMoveTheBarThumbs)
{
    mainPane.SetZoom(2.0f);
    ProcessEvents();
    // The thumb positions are read after events are pumped, so the bars have been laid out.
    const CRect vertTop = mainPane.VerticalBar().GetThumbRect();
    const CRect horzLeft = mainPane.HorizontalBar().GetThumbRect();
    for (int i = 0; i < 5; ++i) {
        mainPane.SendMessage(WM_SCROLL_LINEDOWN);
        mainPane.SendMessage(WM_SCROLL_LINERIGHT);
    }
    // Five line steps must move the vertical thumb down and the horizontal thumb right.
    EXPECT_GT(mainPane.VerticalBar().GetThumbRect().top, vertTop.top);
    EXPECT_GT(mainPane.HorizontalBar().GetThumbRect().left, horzLeft.left);
}

TEST_F(PanTest, DragPansFasterFurtherFromItsStart)
{
    mainPane.SetZoom(2.0f);
    mainPane.SendMessage(WM_SCROLL_HPOS, 9);   // x = -9
    // Sets y to 50, so that clamping at 100 can be reached below.
    mainPane.SendMessage(WM_SCROLL_VPOS, 50);
    dialog.Clear();

    // While zoomed, pressing the button pauses the video once, starts a drag and captures the
    // mouse.
    mainPane.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAUSE), 1);
    EXPECT_TRUE(mainPane.IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), &mainPane);

    // Less than 30 pixels from the start: nothing changes, nothing is sent.
    mainPane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 110));
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAN), 0);

    // 60 pixels right of the start: every move adds 2 until x reaches 0.
    std::vector<int> xs;
    for (int i = 0; i < 7; ++i) {
        // The x alternates between 160 and 161 so that each message is a real move 60 or 61 pixels
        // right of the start. Each move adds 2: -9 becomes -7, -5, -3 and -1, then clamps at 0.
        mainPane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(160 + (i % 2), 100));
        xs.push_back(mainPane.GetPanPosition().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{-7, -5, -3, -1, 0, 0, 0}));
    // Five changes send five pans; the two moves that stay at 0 send nothing.
    ASSERT_EQ(dialog.pans.size(), 5u);   // one per change only
    EXPECT_EQ(dialog.pans.back(), CPoint(0, 50));

    // Upward drags raise y (the vertical direction is reversed), clamped at 100.
    dialog.Clear();
    // A drag 900 pixels upward raises y from 50 to 80, and the next one clamps it at 100.
    mainPane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 100 - 900));
    EXPECT_EQ(mainPane.GetPanPosition(), CPoint(0, 80));
    mainPane.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 100 - 900));
    EXPECT_EQ(mainPane.GetPanPosition(), CPoint(0, 100));

    // Releasing the button ends the drag and releases capture, so later moves send no pans.
    mainPane.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(mainPane.IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    dialog.Clear();
    mainPane.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAN), 0);
}

TEST_F(PanTest, ZoomBarThumbsDraggedPastTheirEndsPanToTheEdges)
{
    mainPane.SetZoom(2.0f);
    ProcessEvents();
    struct Case {
        // The thumb rectangles are in the bar's client coordinates, and the pan points are the
        // expected positions at each end.
        CRScrollBarBase* bar;
        bool horizontal;
        CRect thumbAtEnd, thumbAtStart;
        CPoint panAtEnd, panAtStart;
    };
    // Vertical bar 346 high, total 720, page 346: thumb 153 long. Horizontal bar 626 wide,
    // total 1280, page 625: thumb 292 long.
    const Case cases[] = {
        {&mainPane.VerticalBar(), false, {2, 180, 13, 333}, {2, 13, 13, 166}, {0, 100}, {0, 0}},
        {&mainPane.HorizontalBar(), true, {321, 2, 613, 13}, {13, 2, 305, 13}, {-100, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
        // The thumb's centre is converted to screen coordinates for the synthetic input.
        CPoint grab = c.bar->GetThumbRect().CenterPoint();
        c.bar->ClientToScreen(&grab);
        ASSERT_TRUE(SyntheticInput::WaitShownAt(*c.bar, grab)) << "the zoom bar is not shown";
        const auto dragAlong = [&](int d) {
            const CPoint p = input.Position();
            input.MoveTo(c.horizontal ? CPoint(p.x + d, p.y) : CPoint(p.x, p.y + d));
        };
        input.MoveTo(grab);
        input.LeftDown();
        // The press must have caught the thumb (state 2) before the drag starts.
        ASSERT_EQ(c.bar->GetThumbState(), 2);
        dragAlong(6);   // starts the drag from a middle percentage
        dialog.Clear();

        // At the end, the vertical thumb spans 180..333 (153 long) and the horizontal thumb spans
        // 321..613 (292 long). The horizontal end pans to x = -100, a negative value.
        dragAlong(900);   // one move far past the end
        EXPECT_EQ(c.bar->GetThumbRect(), c.thumbAtEnd);
        ASSERT_FALSE(dialog.pans.empty());
        EXPECT_EQ(dialog.pans.back(), c.panAtEnd);
        EXPECT_EQ(mainPane.GetPanPosition(), c.panAtEnd);

        dialog.Clear();
        // Going 1800 pixels back from the end overshoots the start, so the thumb rests at offset
        // 13 and the pan returns to the origin.
        dragAlong(-1800);   // and far past the start
        EXPECT_EQ(c.bar->GetThumbRect(), c.thumbAtStart);
        ASSERT_FALSE(dialog.pans.empty());
        EXPECT_EQ(dialog.pans.back(), c.panAtStart);
        input.LeftUp();
        // Releasing the button and parking the pointer away keeps this case from affecting the
        // next one.
        input.MoveTo(CPoint(5000, 5000));
        ProcessEvents();
    }
}

TEST_F(PanTest, MouseReachesTheDialogOnlyWhileNotZoomed)
{
    // Unzoomed, each mouse message reaches the dialog once with the same wParam and lParam, and
    // nothing pauses the video.
    const UINT mouse[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    for (UINT m : mouse)
        mainPane.SendMessage(m, MK_LBUTTON, MAKELPARAM(12, 34));
    ASSERT_EQ(dialog.Count(WM_MOUSEMOVE) + dialog.Count(WM_LBUTTONDOWN) + dialog.Count(WM_LBUTTONUP), 3);
    for (UINT m : mouse) {
        const auto got = dialog.Only(m);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].lParam, MAKELPARAM(12, 34));   // pane coordinates, unchanged
        EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    }
    EXPECT_EQ(dialog.Count(WM_VIDEO_PAUSE), 0);

    dialog.Clear();
    // Once zoomed, the same messages stay with the pane.
    mainPane.SetZoom(2.0f);
    for (UINT m : mouse)
        mainPane.SendMessage(m, MK_LBUTTON, MAKELPARAM(12, 34));
    EXPECT_EQ(dialog.Count(WM_MOUSEMOVE) + dialog.Count(WM_LBUTTONDOWN) + dialog.Count(WM_LBUTTONUP), 0);
}

TEST_F(PanTest, SubPaneForwardsMouseAndReportsPaints)
{
    const UINT mouse[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    for (UINT m : mouse)
        subPane.SendMessage(m, 0, MAKELPARAM(5, 6));
    for (UINT m : mouse)
        EXPECT_EQ(dialog.Count(m), 1) << m;

    dialog.Clear();
    // The sub pane paints first, so its report comes first in the log.
    subPane.Invalidate();
    subPane.UpdateWindow();
    mainPane.Invalidate();
    mainPane.UpdateWindow();
    const auto painted = dialog.Only(WM_VIDEO_PAINTED);
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0].wParam, 0u);   // sub pane
    EXPECT_EQ(painted[1].wParam, 1u);   // main pane
}

TEST(VideoPanBlock, ReceiverOwnsTheBlock)
{
    // This test has no fixture, so it sets up the application itself before creating a window.
    corvane::wintest::EnsureApplication();
    DialogStandIn receiver;
    ASSERT_TRUE(receiver.CreateEx(0, CString(), CString(u"r"), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    // A single SendVideoPan delivers one pan carrying the same coordinates.
    corvane::video::SendVideoPan(receiver.GetSafeHwnd(), -40, 70);
    ASSERT_EQ(receiver.pans.size(), 1u);
    EXPECT_EQ(receiver.pans[0], CPoint(-40, 70));
    // No window: nothing is made or sent (a leak would show under the sanitizer).
    EXPECT_EQ(corvane::video::SendVideoPan(nullptr, 1, 2), 0);
    EXPECT_EQ(corvane::video::TakeVideoPan(0), nullptr);
}

}  // namespace
}  // namespace videotest
