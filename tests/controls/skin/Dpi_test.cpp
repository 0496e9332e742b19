/*
 * Tests the global DPI scaler and the helpers built on it, in three groups: scaling numbers,
 * scaling window geometry, and offscreen bitmaps. SetDPI returns the scale as a percentage, and
 * Scale, ScaleRect and ScalePoint apply it. CDPIWnd scales the numbers passed to its Create,
 * CreateEx, CreateStatic, MoveWindow and SetWindowPos calls before they reach the window it is
 * attached to. The DPI is process-wide state, so every test sets it and TearDown puts it back.
 */
#include "SkinFixture.h"

#include "controls/skin/DPIScale.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"

namespace {
// A window that attaches itself to its CDPIWnd half, so the CDPIWnd calls act on this window. Its
// destructor destroys the window.
class Scaled : public CWnd, public CDPIWnd {
public:
    Scaled() { Attach(this); }
    ~Scaled() override { DestroyWindow(); }
};
}  // namespace

class DpiTest : public SkinTest {
protected:
    // Resets the shared g_DPIScale to 96 (100 percent), so a scale set in one test does not carry
    // over into the next.
    void TearDown() override {
        g_DPIScale.SetDPI(96);
        SkinTest::TearDown();
    }
};

TEST_F(DpiTest, AtHundredPercentEveryScalingIsTheIdentity) {
    EXPECT_EQ(g_DPIScale.SetDPI(96), 100);
    for (int v : {0, 1, -1, 7, -965, 711, 100000}) {
        EXPECT_EQ(g_DPIScale.Scale(v), v);
        EXPECT_EQ(g_DPIScale.Unscale(v), v);
    }
    RECT r{-3, 4, 965, 711};
    g_DPIScale.ScaleRect(r);
    EXPECT_EQ(CRect(r), CRect(-3, 4, 965, 711));
}

TEST_F(DpiTest, OtherDpiScalesEachEdgeWithRounding) {
    EXPECT_EQ(g_DPIScale.SetDPI(120), 125);
    // At 125 percent, 3 gives 3.75 and rounds to 4, and -3 rounds to -4, so negative values are
    // rounded the same way as positive ones.
    EXPECT_EQ(g_DPIScale.Scale(3), 4);      // 3.75
    EXPECT_EQ(g_DPIScale.Scale(-3), -4);
    EXPECT_EQ(g_DPIScale.Unscale(125), 100);
    RECT r{1, 1, 3, 3};                     // edges, not sizes: 1.25 -> 1, 3.75 -> 4
    g_DPIScale.ScaleRect(r);
    EXPECT_EQ(CRect(r), CRect(1, 1, 4, 4));
    POINT p{8, -8};
    g_DPIScale.ScalePoint(p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, -10);
    g_DPIScale.UnscalePoint(p);
    EXPECT_EQ(p.x, 8);
}

TEST_F(DpiTest, CreateOnAnExistingWindowMovesItInstead) {
    g_DPIScale.SetDPI(120);
    Scaled w;
    RECT r{8, 8, 48, 40};
    ASSERT_TRUE(w.CDPIWnd::Create(CString(), CString(), WS_POPUP, r, nullptr, 0));
    EXPECT_EQ(CRect(r), CRect(10, 10, 60, 50));   // the caller's rect holds the scaled values
    RECT again{16, 16, 56, 48};
    // A second Create returns false but still scales the rect and moves the window: 16 becomes 20
    // and 56 becomes 70.
    EXPECT_FALSE(w.CDPIWnd::Create(CString(), CString(), WS_POPUP, again, nullptr, 0));
    CRect now;
    w.GetWindowRect(&now);
    EXPECT_EQ(now, CRect(20, 20, 70, 60));
    w.CDPIWnd::MoveWindow(0, 0, 8, 8);
    w.GetWindowRect(&now);
    EXPECT_EQ(now, CRect(0, 0, 10, 10));
    // This CDPIWnd is never attached to a window, so both calls fail.
    CDPIWnd nothing;
    RECT r2{0, 0, 10, 10};
    EXPECT_FALSE(nothing.Create(CString(), CString(), WS_POPUP, r2, nullptr, 0));
    EXPECT_FALSE(nothing.SetWindowPos(HWND_TOP, 0, 0, 1, 1, 0));
    LOGFONT lf;
    lf.lfHeight = -12;
    // The caller's LOGFONT is scaled in place: -12 at 125 percent gives -15.
    auto font = CDPIWnd::CreateFontIndirect(lf);
    EXPECT_EQ(lf.lfHeight, -15);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetLogFont().lfHeight, -15);
}

TEST_F(DpiTest, OffscreenDcCreateReplacesCreateScaledKeeps) {
    g_DPIScale.SetDPI(96);
    COffscreenDC dc;
    dc.Destroy();   // empty: nothing happens
    EXPECT_FALSE(dc.IsValid());
    EXPECT_FALSE(dc.Create(nullptr, 5, 5));          // the reference DC is required
    EXPECT_FALSE(dc.Create(CDC::ScreenDC(), 0, 5));  // an empty size is no bitmap
    EXPECT_FALSE(dc.IsValid());
    ASSERT_TRUE(dc.CreateScaled(CDC::ScreenDC(), 10, 6));
    dc.GetDC()->FillSolidRect(0, 0, 10, 6, RGB(1, 2, 3));
    // CreateScaled keeps the existing bitmap: the width stays 10 and the filled pixel survives.
    // Create, in contrast, replaces the bitmap with a blank one.
    EXPECT_FALSE(dc.CreateScaled(CDC::ScreenDC(), 20, 20));
    EXPECT_EQ(dc.GetWidth(), 10);
    EXPECT_EQ(dc.GetDC()->GetSurface()->pixel(9, 5), qRgb(1, 2, 3));
    ASSERT_TRUE(dc.Create(CDC::ScreenDC(), 20, 20));
    EXPECT_EQ(dc.GetWidth(), 20);
    EXPECT_EQ(dc.GetDC()->GetSurface()->pixel(9, 5), 0u);   // a fresh bitmap
    dc.Destroy();
    EXPECT_FALSE(dc.IsValid());
    EXPECT_EQ(dc.GetDC(), nullptr);
    EXPECT_EQ(dc.GetWidth(), 0);
}

namespace {
class ScaledStatic : public CStatic, public CDPIWnd {
public:
    ScaledStatic() { Attach(this); }
    ~ScaledStatic() override { DestroyWindow(); }
};
}  // namespace

TEST_F(DpiTest, CreateStaticAndCreateExScaleTheirNumbers) {
    g_DPIScale.SetDPI(192);   // 200 percent
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 400, 300, nullptr, 0));
    ScaledStatic text;
    RECT r{7, 83, 72, 133};
    ASSERT_TRUE(text.CreateStatic(CString("Speed"), WS_CHILD | WS_VISIBLE, r, &parent, 1150));
    EXPECT_EQ(CRect(r), CRect(14, 166, 144, 266));
    EXPECT_EQ(parent.GetDlgItem(1150), &text);
    Scaled popup;
    // CreateEx takes a position and a size, so 43 by 116 becomes 86 by 232 at 200 percent, which
    // gives a right edge of 106 and a bottom of 272.
    ASSERT_TRUE(popup.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString("Vol"), WS_POPUP, 10, 20, 43, 116, &parent, 0));
    CRect rc;
    popup.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(20, 40, 106, 272));
    EXPECT_EQ(popup.GetParent(), &parent);
    EXPECT_FALSE(popup.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString("Vol"), WS_POPUP, 0, 0, 10, 10, &parent, 0));
    popup.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 20, 20));   // moved, not made again
    // With SWP_NOSIZE only the position is scaled: 5,5 becomes 10,10 and the size stays as it was.
    EXPECT_TRUE(popup.CDPIWnd::SetWindowPos(HWND_TOP, 5, 5, 0, 0, SWP_NOSIZE));
    popup.GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(10, 10));
    parent.DestroyWindow();
}
