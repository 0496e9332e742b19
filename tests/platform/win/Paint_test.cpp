/*
 * Checks painting through the window layer: the order of WM_ERASEBKGND and WM_PAINT, clipping to
 * the invalid part, drawing with a window DC, layered pop-ups with per-pixel alpha, and a static
 * control that takes its colours from its parent. Painter fills its whole client area with one
 * colour and keeps the rect it was asked to paint. Tests change that colour between paints and
 * read the surface's pixels to tell new paint from old.
 */
#include "WinTestFixture.h"

#include "platform/win/CStatic.h"
#include "platform/win/testing/SpyWnd.h"

#include <QPixmap>
#include <QWidget>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;

namespace {
// Paints its whole client area in one colour, counting paints.
class Painter : public CSpyWnd {
public:
    // The colour of the next paint; changing it marks which pixels a later paint reached.
    COLORREF color = RGB(200, 10, 10);
    CRect lastPaintRect;
protected:
    void OnPaint() override {
        CPaintDC dc(this);
        // The rect the paint was asked for, which is the invalid part: (10,10,20,20) after
        // InvalidateRect.
        lastPaintRect = dc.PaintRect();
        CRect rc;
        GetClientRect(&rc);
        // Fills the whole client area, but only the invalid part reaches the surface: pixel (5,5)
        // keeps the earlier red.
        dc.FillSolidRect(rc, color);
    }
};

QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y); }
}  // namespace

using PaintTest = WinTest;

TEST_F(PaintTest, InvalidatedRegionIsPaintedWithEraseFirstAndClipped) {
    Painter w;
    ASSERT_TRUE(w.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 40, 30, nullptr, 0));
    w.UpdateWindow();
    EXPECT_EQ(w.Sequence({WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(At(w.GetSurfaceImage(), 39, 29), qRgb(200, 10, 10));
    w.Clear();
    w.UpdateWindow();   // nothing pending
    EXPECT_EQ(w.Count(WM_PAINT), 0);

    w.color = RGB(0, 0, 255);
    const RECT part{10, 10, 20, 20};
    // FALSE asks for no erase, so only WM_PAINT follows.
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.Sequence({WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
    EXPECT_EQ(w.lastPaintRect, CRect(10, 10, 20, 20));
    EXPECT_EQ(At(w.GetSurfaceImage(), 15, 15), qRgb(0, 0, 255));
    EXPECT_EQ(At(w.GetSurfaceImage(), 5, 5), qRgb(200, 10, 10));   // outside the invalid part
}

TEST_F(PaintTest, AWindowDcDrawsOnTheSurfaceAtOnce) {
    Painter w;
    ASSERT_TRUE(w.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 40, 30, nullptr, 0));
    w.UpdateWindow();
    CDC* dc = w.GetDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(0, 0, 5, 5, RGB(0, 255, 0));
    // The first release of the DC returns 1; releasing it again returns 0.
    EXPECT_EQ(w.ReleaseDC(dc), 1);
    EXPECT_EQ(w.ReleaseDC(dc), 0);
    EXPECT_EQ(At(w.GetSurfaceImage(), 2, 2), qRgb(0, 255, 0));
}

TEST_F(PaintTest, LayeredPopupShowsPerPixelAlpha) {
    CSpyWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CString(), CString(), WS_POPUP, 300, 200, 20, 10,
                               nullptr, 0));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 20, 10));
    CBitmap* old = mem.SelectObject(&bmp);
    // Premultiplied half alpha: red 128 at alpha 128 shows as red 255 once un-premultiplied.
    bmp.Image().fill(qRgba(128, 0, 0, 128));                          // half-transparent red, premultiplied
    for (int y = 0; y < 10; ++y) bmp.Image().setPixel(19, y, 0);      // a transparent column
    const SIZE size{20, 10};
    // The window takes this point and the size, so it moves from (300,200) to (310,220,330,230).
    const POINT at{310, 220};
    const POINT src{0, 0};
    BLENDFUNCTION blend;
    EXPECT_FALSE(popup.UpdateLayeredWindow(nullptr, &at, &size, &mem, &src, 0, &blend, 2));   // not layered yet
    popup.ModifyStyleEx(0, WS_EX_LAYERED);
    ASSERT_TRUE(popup.UpdateLayeredWindow(nullptr, &at, &size, &mem, &src, 0, &blend, 2));
    mem.SelectObject(old);
    popup.ShowWindow(SW_SHOWNA);
    ProcessEvents();
    CRect rc;
    popup.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(310, 220, 330, 230));
    ASSERT_TRUE(popup.GetQWidget()->testAttribute(Qt::WA_TranslucentBackground));
    const QImage shown = popup.GetQWidget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(20, 10));
    const QColor c = shown.pixelColor(5, 5);
    EXPECT_NEAR(c.alpha(), 128, 2);
    EXPECT_NEAR(c.red(), 255, 3);   // un-premultiplied red
    EXPECT_EQ(shown.pixelColor(19, 5).alpha(), 0);
}

namespace {
class StaticParent : public CSpyWnd {
public:
    CBrush brush{RGB(1, 2, 3)};
protected:
    // The brush is returned for every kind; the text colour is set for static controls only.
    HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT kind) override {
        if (kind == CTLCOLOR_STATIC) dc->SetTextColor(RGB(255, 255, 0));
        return &brush;
    }
};
}  // namespace

TEST_F(PaintTest, StaticAsksItsParentForColours) {
    StaticParent parent;
    ASSERT_TRUE(parent.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 200, 50, nullptr, 0));
    CStatic text;
    ASSERT_TRUE(text.Create(CString("Ver 1.0"), WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(0, 0, 100, 20), &parent, 1165));
    text.UpdateWindow();
    ASSERT_EQ(parent.Count(WM_CTLCOLORSTATIC), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(parent.Only(WM_CTLCOLORSTATIC)[0].lParam), text.GetSafeHwnd());
    const QImage& s = text.GetSurfaceImage();
    // Pixel (0,0) lies left of right-aligned text, so it shows the parent's brush.
    EXPECT_EQ(s.pixel(0, 0), qRgb(1, 2, 3));
    bool yellow = false;
    // With SS_RIGHT the short text lies in the right half, so only x 50 to 99 is searched.
    for (int x = 50; x < 100 && !yellow; ++x)
        for (int y = 0; y < 20 && !yellow; ++y) {
            const QColor c = s.pixelColor(x, y);
            yellow = c.red() > 150 && c.green() > 150 && c.blue() < 60;
        }
    EXPECT_TRUE(yellow) << "right-aligned text in the parent's colour";
}
