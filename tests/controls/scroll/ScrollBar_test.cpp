// CRScrollBar / CRScrollBar_Hor: thumb geometry, arrows reporting to the notify window, thumb
// drags reporting percentages only when they change, hover and press pictures.

#include "tests/controls/button/ControlFixture.h"

#include "controls/scroll/RScrollBar.h"
#include "controls/scroll/RScrollBarHor.h"
#include "viewer/ids/ViewerIds.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace ctltest;

namespace {

class ScrollBarTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(notify.CreateEx(0, CString(), CString(u"notify"), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
        notify.Clear();
    }
    void MakeVertical(int height = 222) {
        ASSERT_TRUE(vbar.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(20, 20, 35, 20 + height), &top, 3001));
        vbar.SetNotifyWnd(notify);
    }
    void MakeHorizontal(int width = 300) {
        ASSERT_TRUE(hbar.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(60, 300, 60 + width, 314), &top, 3002));
        hbar.SetNotifyWnd(notify);
    }
    // Hovers the thumb at its middle and presses.
    void GrabThumb(CRScrollBarBase& bar) {
        const CRect t = bar.GetThumbRect();
        input.MoveTo(Screen(bar, t.CenterPoint()));
        ASSERT_EQ(bar.GetThumbState(), 1);
        input.LeftDown();
        ASSERT_EQ(bar.GetThumbState(), 2);
    }
    // Moves the pressed mouse by (dx, dy) from where it is.
    void DragBy(int dx, int dy) {
        const CPoint p = input.Position();
        input.MoveTo(CPoint(p.x + dx, p.y + dy));
    }
    // Moves it by d along the bar, or by d across it.
    void DragAlong(bool horizontal, int d) { DragBy(horizontal ? d : 0, horizontal ? 0 : d); }
    void DragAcross(bool horizontal, int d) { DragBy(horizontal ? 0 : d, horizontal ? d : 0); }
    // The pointer's place along the bar, in the bar's client coordinates.
    int PointerAlong(CRScrollBarBase& bar, bool horizontal) {
        POINT p = input.Position();
        bar.ScreenToClient(&p);
        return horizontal ? p.x : p.y;
    }
    static CRect Thumb(bool horizontal, int start, int length) {
        return horizontal ? CRect(start, 2, start + length, 13) : CRect(2, start, 13, start + length);
    }
    // The percentages sent since the last Clear, in order.
    std::vector<WPARAM> Sent(UINT message) const {
        std::vector<WPARAM> out;
        for (const auto& m : notify.Only(message)) out.push_back(m.wParam);
        return out;
    }

    CSpyWnd notify;
    CRScrollBar vbar;
    CRScrollBar_Hor hbar;
};

}  // namespace

TEST_F(ScrollBarTest, ThumbRectangleFollowsTotalPageAndPosition) {
    MakeVertical();
    MakeHorizontal();
    struct Case {
        bool horizontal;
        int total, page, position;
        CRect thumb;
    };
    const Case cases[] = {
        {false, 400, 200, 0, {2, 13, 13, 111}},
        {false, 400, 200, 100, {2, 111, 13, 209}},
        {false, 400, 200, 50, {2, 62, 13, 160}},
        {false, 10000, 100, 0, {2, 13, 13, 29}},       // 16-pixel minimum
        {false, 10000, 100, 100, {2, 193, 13, 209}},   // kept inside the track
        {true, 10000, 100, 0, {13, 2, 15, 13}},        // no minimum: 2 pixels
        {true, 400, 100, 100, {219, 2, 287, 13}},
        // Out of range values stay on the track: total 0, page beyond the total, position 150.
        {false, 0, 1, 0, {2, 13, 13, 209}},
        {false, 100, 500, 30, {2, 13, 13, 209}},
        {true, 400, 100, 150, {219, 2, 287, 13}},
        {true, 400, 100, -20, {13, 2, 81, 13}},
    };
    for (const Case& c : cases) {
        CRScrollBarBase& bar = c.horizontal ? static_cast<CRScrollBarBase&>(hbar) : vbar;
        bar.SetScrollInfo(c.total, c.page, c.position);
        EXPECT_EQ(bar.GetThumbRect(), c.thumb) << c.horizontal << " " << c.total << " " << c.page << " " << c.position;
    }
}

TEST_F(ScrollBarTest, ArrowsReportToTheNotifyWindow) {
    MakeVertical();
    MakeHorizontal();
    vbar.SetScrollInfo(400, 200, 0);
    hbar.SetScrollInfo(400, 200, 0);
    vbar.UpdateWindow();
    hbar.UpdateWindow();
    struct Case {
        CRButton* arrow;
        UINT message;
    };
    for (const Case c : {Case{&vbar.FirstArrow(), WM_SCROLL_LINEUP}, Case{&vbar.SecondArrow(), WM_SCROLL_LINEDOWN},
                         Case{&hbar.FirstArrow(), WM_SCROLL_LINELEFT}, Case{&hbar.SecondArrow(), WM_SCROLL_LINERIGHT}}) {
        notify.Clear();
        input.LeftClick(Screen(*c.arrow, CPoint(6, 6)));
        ProcessEvents();   // the arrow posts its click to the bar
        ASSERT_EQ(notify.Messages().size(), 1u) << c.message;
        EXPECT_EQ(notify.Messages()[0].message, c.message);
        EXPECT_EQ(notify.Messages()[0].wParam, 0u);
        EXPECT_EQ(notify.Messages()[0].lParam, 0);
        input.MoveTo(CPoint(2000, 2000));
        ProcessEvents();
    }
    EXPECT_EQ(top.Count(WM_COMMAND), 0);   // nothing reaches the bar's parent
    // The arrows sit at the ends of the bar.
    CRect first, second, bar;
    vbar.GetWindowRect(&bar);
    vbar.FirstArrow().GetWindowRect(&first);
    vbar.SecondArrow().GetWindowRect(&second);
    EXPECT_EQ(first.top, bar.top);
    EXPECT_EQ(second.bottom, bar.bottom);
}

TEST_F(ScrollBarTest, PageOfOneDisablesTheArrows) {
    MakeVertical();
    vbar.SetScrollInfo(10, 1, 0);
    vbar.Invalidate();
    vbar.UpdateWindow();
    EXPECT_FALSE(vbar.FirstArrow().IsWindowEnabled());
    EXPECT_FALSE(vbar.SecondArrow().IsWindowEnabled());
    vbar.SetScrollInfo(10, 5, 0);
    vbar.Invalidate();
    vbar.UpdateWindow();
    EXPECT_TRUE(vbar.FirstArrow().IsWindowEnabled());
    EXPECT_TRUE(vbar.SecondArrow().IsWindowEnabled());
}

TEST_F(ScrollBarTest, DragSendsEachNewPercentageOnce) {
    MakeVertical();
    vbar.SetScrollInfo(400, 200, 0);   // thumb 98 long, free length 98
    GrabThumb(vbar);
    DragBy(0, 49);
    auto sent = notify.Only(WM_SCROLL_VPOS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wParam, 50u);
    EXPECT_EQ(vbar.GetThumbRect(), CRect(2, 62, 13, 160));
    notify.Clear();
    DragBy(0, 0);   // same percentage: nothing
    EXPECT_EQ(notify.Count(WM_SCROLL_VPOS), 0);
    DragBy(0, 1);   // 50 / 98 -> 51
    ASSERT_EQ(notify.Count(WM_SCROLL_VPOS), 1);
    EXPECT_EQ(notify.Only(WM_SCROLL_VPOS)[0].wParam, 51u);
    notify.Clear();
    DragBy(0, 500);   // past the end: the thumb goes to the end
    ASSERT_EQ(notify.Count(WM_SCROLL_VPOS), 1);
    EXPECT_EQ(notify.Only(WM_SCROLL_VPOS)[0].wParam, 100u);
    EXPECT_EQ(vbar.GetThumbRect(), CRect(2, 111, 13, 209));
    input.LeftUp();
    EXPECT_EQ(vbar.GetThumbState(), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// Both bars get a thumb that can travel: vertical 222 high, total 400, page 200: 98 long,
// starting at 13..111; horizontal 300 wide, total 400, page 100: 68 long, starting at 13..219.
struct Travel {
    bool horizontal;
    int page, length, last;
    UINT message;
};
constexpr Travel kVerticalTravel{false, 200, 98, 111, WM_SCROLL_VPOS};
constexpr Travel kHorizontalTravel{true, 100, 68, 219, WM_SCROLL_HPOS};

TEST_F(ScrollBarTest, ThumbDraggedPastAnEndStopsAtThatEnd) {
    MakeVertical();
    MakeHorizontal();
    struct Case {
        Travel bar;
        int step;   // pointer move per step along the bar
    };
    // One move far past the end, steps of a quick drag, and a slow drag.
    const Case cases[] = {
        {kVerticalTravel, 600},   {kVerticalTravel, 37},   {kVerticalTravel, 44},   {kVerticalTravel, 3},
        {kHorizontalTravel, 600}, {kHorizontalTravel, 31}, {kHorizontalTravel, 45}, {kHorizontalTravel, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bar.horizontal ? "horizontal" : "vertical") << " step " << c.step);
        CRScrollBarBase& bar = c.bar.horizontal ? static_cast<CRScrollBarBase&>(hbar) : vbar;
        const int L = c.bar.horizontal ? 300 : 222;
        bar.SetScrollInfo(400, c.bar.page, 50);
        input.MoveTo(CPoint(2000, 2000));
        GrabThumb(bar);
        // A short move first, so that the drag starts from a middle percentage.
        DragAlong(c.bar.horizontal, 5);
        notify.Clear();

        while (PointerAlong(bar, c.bar.horizontal) < L + 40) DragAlong(c.bar.horizontal, c.step);
        EXPECT_EQ(bar.GetThumbRect(), Thumb(c.bar.horizontal, c.bar.last, c.bar.length));
        auto sent = Sent(c.bar.message);
        EXPECT_TRUE(std::adjacent_find(sent.begin(), sent.end(), std::greater_equal<>()) == sent.end())
            << "each percentage above the one before";
        EXPECT_EQ(sent.empty() ? -1 : static_cast<int>(sent.back()), 100) << "the last percentage sent (-1: none)";

        notify.Clear();
        while (PointerAlong(bar, c.bar.horizontal) > -40) DragAlong(c.bar.horizontal, -c.step);
        EXPECT_EQ(bar.GetThumbRect(), Thumb(c.bar.horizontal, 13, c.bar.length));
        sent = Sent(c.bar.message);
        EXPECT_TRUE(std::adjacent_find(sent.begin(), sent.end(), std::less_equal<>()) == sent.end())
            << "each percentage below the one before";
        EXPECT_EQ(sent.empty() ? -1 : static_cast<int>(sent.back()), 0) << "the last percentage sent (-1: none)";
        input.LeftUp();
    }
}

TEST_F(ScrollBarTest, ThumbKeepsItsGrabPointUnderThePointerAfterAnOvershoot) {
    MakeVertical();
    MakeHorizontal();
    struct Case {
        Travel bar;
        int nearEnd, nearStart;   // percentages 10 pixels in from the last and from the first start
    };
    for (const Case& c : {Case{kVerticalTravel, 89, 10}, Case{kHorizontalTravel, 95, 4}}) {
        SCOPED_TRACE(c.bar.horizontal ? "horizontal" : "vertical");
        CRScrollBarBase& bar = c.bar.horizontal ? static_cast<CRScrollBarBase&>(hbar) : vbar;
        const bool h = c.bar.horizontal;
        const int travel = c.bar.last - 13;
        bar.SetScrollInfo(400, c.bar.page, 0);
        input.MoveTo(CPoint(2000, 2000));
        GrabThumb(bar);
        DragAlong(h, 5);

        // Past the end by 60, then halfway back: the thumb waits at the end.
        DragAlong(h, travel - 5 + 60);
        DragAlong(h, -30);
        notify.Clear();
        DragAcross(h, 40);   // across the bar changes nothing either
        DragAlong(h, -30);   // back at the grab point's place at the end
        EXPECT_EQ(bar.GetThumbRect(), Thumb(h, c.bar.last, c.bar.length));
        EXPECT_EQ(notify.Count(c.bar.message), 0);
        DragAlong(h, -10);   // from here on the thumb follows again
        EXPECT_EQ(bar.GetThumbRect(), Thumb(h, c.bar.last - 10, c.bar.length));
        EXPECT_EQ(Sent(c.bar.message), std::vector<WPARAM>{static_cast<WPARAM>(c.nearEnd)});

        // The same at the first end.
        DragAlong(h, -(travel - 10) - 60);
        DragAlong(h, 30);
        notify.Clear();
        DragAlong(h, 30);
        EXPECT_EQ(bar.GetThumbRect(), Thumb(h, 13, c.bar.length));
        EXPECT_EQ(notify.Count(c.bar.message), 0);
        DragAlong(h, 10);
        EXPECT_EQ(bar.GetThumbRect(), Thumb(h, 23, c.bar.length));
        EXPECT_EQ(Sent(c.bar.message), std::vector<WPARAM>{static_cast<WPARAM>(c.nearStart)});
        input.LeftUp();
    }
}

// A drag is compared with where the owner is, not with what a bar sent before: the arrows or
// another bar may have moved the view since.
TEST_F(ScrollBarTest, DragToAPercentageSentBeforeIsSentAgainOnceTheViewMoved) {
    MakeVertical();
    vbar.SetScrollInfo(400, 200, 0);
    GrabThumb(vbar);
    DragBy(0, 500);   // to the end
    EXPECT_EQ(Sent(WM_SCROLL_VPOS), std::vector<WPARAM>{100});
    input.LeftUp();

    // The arrows move the view up; the owner sets the bar to where it is now.
    vbar.SetScrollInfo(400, 200, 80);
    notify.Clear();
    GrabThumb(vbar);
    DragBy(0, 500);   // back to the end in one move
    EXPECT_EQ(Sent(WM_SCROLL_VPOS), std::vector<WPARAM>{100});
    EXPECT_EQ(vbar.GetThumbRect(), CRect(2, 111, 13, 209));
    input.LeftUp();

    // Another bar of the same orientation, dragged to a percentage the first one sent.
    CRScrollBar other;
    ASSERT_TRUE(other.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(100, 20, 115, 242), &top, 3003));
    other.SetNotifyWnd(notify);
    other.SetScrollInfo(400, 200, 0);
    notify.Clear();
    input.MoveTo(CPoint(2000, 2000));
    GrabThumb(other);
    DragBy(0, 500);
    EXPECT_EQ(Sent(WM_SCROLL_VPOS), std::vector<WPARAM>{100});
    input.LeftUp();

    // A drag that ends where the owner already is sends nothing.
    other.SetScrollInfo(400, 200, 100);
    notify.Clear();
    input.MoveTo(CPoint(2000, 2000));
    GrabThumb(other);
    DragBy(0, 300);
    DragBy(0, -2);
    EXPECT_EQ(notify.Count(WM_SCROLL_VPOS), 0);
    input.LeftUp();
}

TEST_F(ScrollBarTest, HorizontalDragReportsHorizontalPositions) {
    MakeHorizontal();
    hbar.SetScrollInfo(400, 100, 0);   // thumb 68 long, free length 206
    GrabThumb(hbar);
    DragBy(103, 7);
    ASSERT_EQ(notify.Count(WM_SCROLL_HPOS), 1);
    EXPECT_EQ(notify.Only(WM_SCROLL_HPOS)[0].wParam, 50u);
    EXPECT_EQ(notify.Count(WM_SCROLL_VPOS), 0);
    input.LeftUp();
}

TEST_F(ScrollBarTest, PressOnTheTrackOutsideTheThumbDoesNothing) {
    MakeVertical();
    vbar.SetScrollInfo(400, 200, 0);
    input.MoveTo(Screen(vbar, CPoint(7, 180)));
    input.LeftDown();
    DragBy(0, -40);
    input.LeftUp();
    for (const auto& m : notify.Messages()) ADD_FAILURE() << "message " << m.message;
    EXPECT_EQ(vbar.GetThumbRect(), CRect(2, 13, 13, 111));
}

TEST_F(ScrollBarTest, ThumbFillingTheTrackSendsNothing) {
    MakeHorizontal();
    hbar.SetScrollInfo(50, 50, 0);   // thumb as long as the track: no free length
    GrabThumb(hbar);
    DragBy(5, 0);
    DragBy(-3, 0);
    input.LeftUp();
    EXPECT_EQ(notify.Count(WM_SCROLL_HPOS), 0);
}

TEST_F(ScrollBarTest, ThumbPictureFollowsHoverAndPress) {
    MakeVertical();
    vbar.SetScrollInfo(400, 200, 0);
    vbar.Invalidate();
    vbar.UpdateWindow();
    const CRect t = vbar.GetThumbRect();
    const QRect thumb(t.left, t.top, t.Width(), t.Height());
    const QImage normal = vbar.GetSurfaceImage().copy(thumb);
    input.MoveTo(Screen(vbar, t.CenterPoint()));
    vbar.UpdateWindow();
    const QImage over = vbar.GetSurfaceImage().copy(thumb);
    EXPECT_GT(ImageDifference(normal, over), 2.0);
    input.LeftDown();
    vbar.UpdateWindow();
    const QImage pressed = vbar.GetSurfaceImage().copy(thumb);
    EXPECT_GT(ImageDifference(over, pressed), 2.0);
    input.LeftUp();
    input.MoveTo(Screen(top, CPoint(400, 300)));
    ProcessEvents();   // leave notification
    EXPECT_EQ(vbar.GetThumbState(), 0);
    vbar.UpdateWindow();
    EXPECT_LT(ImageDifference(normal, vbar.GetSurfaceImage().copy(thumb)), 0.5);
}

TEST_F(ScrollBarTest, SecondArrowFollowsTheEndAfterAResize) {
    MakeVertical();
    vbar.SetScrollInfo(400, 200, 0);
    vbar.UpdateWindow();
    vbar.MoveWindow(20, 20, 15, 300);
    vbar.UpdateWindow();
    CRect bar, second;
    vbar.GetWindowRect(&bar);
    vbar.SecondArrow().GetWindowRect(&second);
    EXPECT_EQ(second.bottom, bar.bottom);
    EXPECT_EQ(second.Height(), 13);
    EXPECT_EQ(vbar.GetSurfaceImage().height(), 300);
}

// A bar hidden under a thumb drag (the list it scrolls went away), or whose capture another
// window took, gets no button-up: the drag ends where it is, and a move over the bar later with
// no button scrolls nothing.
TEST_F(ScrollBarTest, ADragEndsWhenTheBarLosesThePointer) {
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "the capture taken");
        CRScrollBar bar;
        ASSERT_TRUE(bar.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(20, 20, 35, 242), &top, 3003));
        bar.SetNotifyWnd(notify);
        bar.SetScrollInfo(400, 200, 0);
        ProcessEvents();
        GrabThumb(bar);
        if (HasFatalFailure()) return;
        DragBy(0, 49);
        ASSERT_EQ(Sent(WM_SCROLL_VPOS), std::vector<WPARAM>{50});
        const CRect thumb = bar.GetThumbRect();
        if (hide) {
            bar.ShowWindow(SW_HIDE);
        } else {
            notify.SetCapture();
        }
        ProcessEvents();
        EXPECT_NE(CWnd::GetCapture(), &bar);
        EXPECT_EQ(bar.GetThumbState(), 0);
        input.LeftUp();   // wherever it lands now
        ReleaseCapture();
        if (hide) bar.ShowWindow(SW_SHOW);
        ProcessEvents();
        notify.Clear();
        DragBy(0, 30);
        DragBy(0, -60);
        ProcessEvents();
        EXPECT_TRUE(notify.Only(WM_SCROLL_VPOS).empty()) << "a move without a button scrolled";
        EXPECT_EQ(bar.GetThumbRect(), thumb);
        input.MoveTo(CPoint(2000, 2000));
        ProcessEvents();
    }
}
