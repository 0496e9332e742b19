// CRImageNum shows the right digit pictures; CRStaticText draws, centres and forwards clicks,
// also when its text changes on another thread; CRStatic places itself in design numbers.

#include "tests/controls/button/ControlFixture.h"

#include "controls/statics/RImageNum.h"
#include "controls/statics/RStatic.h"
#include "controls/statics/RStaticText.h"

#include <QPainter>

#include <thread>

using namespace ctltest;

namespace {

class ImageNumTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // The width 102 - 30 = 72 holds exactly three 24-pixel digit places, and the height 73 -
        // 30 = 43 matches one digit picture.
        RECT rc{30, 30, 102, 73};   // three 24 x 43 digits
        ASSERT_TRUE(num.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &top, 1300));
    }
    // The difference between digit place i and a picture.
    double Place(int i, const char16_t* picture) {
        // Place i is the slice starting at x = 24 * i, so place 2 covers columns 48 to 71,
        // compared against the whole 24 x 43 library picture.
        return RegionDifference(num.GetSurfaceImage(), QRect(24 * i, 0, 24, 43), LibraryPicture(picture), QRect(0, 0, 24, 43));
    }
    void ExpectPlaces(const char16_t* a, const char16_t* b, const char16_t* c) {
        EXPECT_LT(Place(0, a), 0.5);
        EXPECT_LT(Place(1, b), 0.5);
        EXPECT_LT(Place(2, c), 0.5);
    }
    CRImageNum num;
};

}  // namespace

TEST_F(ImageNumTest, ShowsThreeDigitsWithLeadingZeros) {
    // A fresh control holds -1, which is drawn as three dashes.
    EXPECT_EQ(num.GetValue(), -1);
    num.SetValue(-1);
    ExpectPlaces(u"num_speed_-.png", u"num_speed_-.png", u"num_speed_-.png");
    num.SetValue(7);
    // Seven is padded to three places with two zero pictures in front.
    ExpectPlaces(u"num_speed_00.png", u"num_speed_00.png", u"num_speed_07.png");
    EXPECT_GT(Place(2, u"num_speed_08.png"), 2.0);   // the digits do differ
    num.SetValue(385);
    ExpectPlaces(u"num_speed_03.png", u"num_speed_08.png", u"num_speed_05.png");
    // -2 is below the dash value and 1000 or more needs more than three places; each is expected
    // to leave both the stored 385 and the picture unchanged.
    for (int ignored : {-2, 1000, 123456}) {
        num.SetValue(ignored);
        EXPECT_EQ(num.GetValue(), 385);
    }
    ExpectPlaces(u"num_speed_03.png", u"num_speed_08.png", u"num_speed_05.png");
}

TEST_F(ImageNumTest, DisabledShowsDisabledDashesAndKeepsTheValue) {
    num.SetValue(42);
    // Disabling changes only what is drawn; the value 42 stays stored.
    num.EnableWindow(FALSE);
    ExpectPlaces(u"num_speed_-_dis.png", u"num_speed_-_dis.png", u"num_speed_-_dis.png");
    EXPECT_EQ(num.GetValue(), 42);
    num.SetValue(90);
    ExpectPlaces(u"num_speed_-_dis.png", u"num_speed_-_dis.png", u"num_speed_-_dis.png");
    num.EnableWindow(TRUE);
    ExpectPlaces(u"num_speed_00.png", u"num_speed_09.png", u"num_speed_00.png");
}

TEST_F(ImageNumTest, DigitsLieOverTheParentPicture) {
    COffscreenDC parent;
    ASSERT_TRUE(parent.Create(CDC::ScreenDC(), 200, 200));
    // The fill is uniform, so whichever part of the parent the control copies, the expected
    // background is the same green.
    parent.GetDC()->FillSolidRect(0, 0, 200, 200, RGB(10, 200, 30));
    num.SetBackground(parent.GetDC());
    num.SetValue(1);
    QImage expected(24, 43, QImage::Format_ARGB32_Premultiplied);
    expected.fill(qRgb(10, 200, 30));
    // The expected place is the digit picture drawn over the green, so its transparent pixels must
    // show the parent colour.
    QPainter(&expected).drawImage(0, 0, LibraryPicture(u"num_speed_01.png"));
    // The value 1 is padded to 0, 0, 1, so the 1 sits in the third place at x = 48.
    EXPECT_LT(RegionDifference(num.GetSurfaceImage(), QRect(48, 0, 24, 43), expected, expected.rect()), 0.5);
}

namespace {

class StaticTextTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        LOGFONT lf;
        // A negative LOGFONT height asks for a character height of 14, not a cell height.
        lf.lfHeight = -14;
        lf.lfFaceName = GetFontFaceName();
        font = CDPIWnd::CreateFontIndirect(lf);
    }
    void Make(CRStaticText& t, CRect rc, const CString& text, int alignment, const CString& plate = CString()) {
        RECT r = rc;
        ASSERT_TRUE(t.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, r, &top, 1400));
        TEXTSTYLE style;
        style.text = text;
        style.normalColor = RGB(255, 40, 40);
        style.fontSize = 14;
        style.alignment = alignment;
        t.SetTextAndStyle(plate, font.get(), nullptr, &style);
    }
    // Columns with red text pixels: first and last, -1 when none.
    static std::pair<int, int> RedColumns(const QImage& img) {
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y) {
                const QRgb p = img.pixel(x, y);
                // The limits accept the text colour RGB(255, 40, 40) and reject pale anti-aliased
                // edge pixels and an empty, clear surface.
                if (qRed(p) > 120 && qGreen(p) < 80) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        return {first, last};
    }
    std::unique_ptr<CFont> font;
};

}  // namespace

TEST_F(StaticTextTest, CentresShortTextsAndStartsLongOnesAtTheLeftEdge) {
    CRStaticText left, centred, longLeft, longCentred;
    Make(left, CRect(10, 10, 310, 40), CString(u"Speed"), 0);
    Make(centred, CRect(10, 50, 310, 80), CString(u"Speed"), 1);
    const auto [l0, l1] = RedColumns(left.GetSurfaceImage());
    const auto [c0, c1] = RedColumns(centred.GetSurfaceImage());
    ASSERT_GE(l0, 0);
    EXPECT_LT(l0, 4);
    // The control is 300 wide, so centred text should have its middle near x = 150, within 4
    // pixels.
    EXPECT_NEAR((c0 + c1) / 2.0, 150.0, 4.0);
    // Equal widths show that centring moves the text without changing how it is drawn.
    EXPECT_EQ(c1 - c0, l1 - l0);
    const CString wide(u"A text far wider than its little rectangle");
    Make(longLeft, CRect(10, 90, 70, 120), wide, 0);
    Make(longCentred, CRect(10, 130, 70, 160), wide, 1);
    // Text wider than the 60-pixel control looks the same left-aligned or centred, which means
    // centring gives way to starting at the left edge.
    EXPECT_LT(ImageDifference(longLeft.GetSurfaceImage(), longCentred.GetSurfaceImage()), 0.01);
    EXPECT_GE(RedColumns(longCentred.GetSurfaceImage()).first, 0);
}

TEST_F(StaticTextTest, SetTextRepaintsAndEmptyTextDrawsNothing) {
    CRStaticText t;
    Make(t, CRect(10, 10, 210, 40), CString(u"00:00:00"), 0);
    const QImage before = t.GetSurfaceImage();
    t.SetText(CString(u"12:34:56"));
    EXPECT_EQ(t.GetText(), CString(u"12:34:56"));
    EXPECT_GT(ImageDifference(before, t.GetSurfaceImage()), 0.05);
    t.SetText(CString());
    // Empty text leaves no red column, so first stays -1.
    EXPECT_EQ(RedColumns(t.GetSurfaceImage()).first, -1);
}

TEST_F(StaticTextTest, PlateGivesTheTextRectangle) {
    CRStaticText t;
    Make(t, CRect(10, 10, 210, 40), CString(u"Title"), 0, CString(u"bg_text.9.png"));
    // The plate is drawn: the control is no longer clear outside the text.
    const QImage& img = t.GetSurfaceImage();
    // Point (100, 15) lies away from the text, so a non-zero alpha there can only come from the
    // plate.
    EXPECT_GT(qAlpha(img.pixel(100, 15)), 0);
    const auto [first, last] = RedColumns(img);
    // The text starts inside the plate's content area, so it does not begin at column 0.
    EXPECT_GT(first, 0);   // inside the plate's content, not at the very edge
    EXPECT_GT(last, first);
}

TEST_F(StaticTextTest, MouseMessagesReachTheParentUnchanged) {
    CRStaticText t;
    Make(t, CRect(40, 60, 240, 90), CString(u"Click"), 0);
    // Clearing the recorded messages keeps creation traffic out of the click sequence.
    top.Clear();
    input.MoveTo(Screen(t, CPoint(12, 7)));
    input.LeftDown();
    input.LeftUp();
    const auto seq = top.Sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(seq, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto down = top.Only(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    // The point (12, 7) arrives as it was in the text control's client coordinates and is not
    // moved into the parent's.
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 12);   // relative to the text control
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 7);
    EXPECT_TRUE(down[0].wParam & MK_LBUTTON);
}

TEST_F(StaticTextTest, TextFromAnotherThreadIsPaintedOnTheUiThread) {
    CRStaticText t;
    Make(t, CRect(10, 10, 210, 40), CString(u"0 / 10"), 0);
    const QImage before = t.GetSurfaceImage();
    // The worker sets the text ten times while the UI thread below keeps redrawing; joining before
    // the test ends keeps the captured control alive.
    std::thread worker([&] {
        for (int i = 1; i <= 10; ++i) t.SetText(CString::Formatted(CString(u"%d / 10"), i));
    });
    // The UI thread keeps painting meanwhile.
    for (int i = 0; i < 20; ++i) {
        t.Redraw();
        ProcessEvents();
    }
    worker.join();
    // One more pass after the join lets a repaint from the last SetText run before the images are
    // compared.
    ProcessEvents();
    EXPECT_EQ(t.GetText(), CString(u"10 / 10"));
    CRStaticText same;
    // A fresh control made with the final text is the reference picture.
    Make(same, CRect(10, 50, 210, 80), CString(u"10 / 10"), 0);
    EXPECT_LT(ImageDifference(t.GetSurfaceImage(), same.GetSurfaceImage()), 0.01);
    EXPECT_GT(ImageDifference(before, t.GetSurfaceImage()), 0.05);
}

TEST_F(StaticTextTest, PlainStaticPlacesItselfInDesignNumbers) {
    CRStatic s;
    RECT rc{5, 6, 105, 26};
    ASSERT_TRUE(s.CreateStatic(CString(u"Version"), WS_CHILD | WS_VISIBLE, rc, &top, 1500));
    CRect w;
    s.GetWindowRect(&w);
    // Converting to the parent's client coordinates makes the result comparable with the rectangle
    // given to CreateStatic.
    top.ScreenToClient(&w);
    EXPECT_EQ(w, CRect(5, 6, 105, 26));
    EXPECT_EQ(s.GetWindowText(), CString(u"Version"));
    RECT again{15, 6, 115, 26};
    // A second CreateStatic on an existing window returns false but moves the window to the new
    // rectangle.
    EXPECT_FALSE(s.CreateStatic(CString(u"Version"), WS_CHILD | WS_VISIBLE, again, &top, 1500));   // moves instead
    s.GetWindowRect(&w);
    top.ScreenToClient(&w);
    EXPECT_EQ(w.left, 15);
}
