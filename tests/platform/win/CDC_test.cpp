/*
 * Tests CDC drawing on in-memory bitmaps: block copies with clipping and overlap, stretching,
 * alpha blending, line end points, text measuring and alignment, word wrapping across scripts,
 * stock bitmap selection, and text kept inside a low box. MemDC gives each case a DC over its own
 * filled bitmap and selects the previous bitmap back on destruction. Results are read pixel by
 * pixel from the bitmap's image. CreateFace builds a font of height 13 in a named face for the
 * cases that vary the script.
 */
#include "WinTestFixture.h"

#include "platform/win/CDC.h"

namespace {
// A memory DC with its own bitmap filled with one colour.
struct MemDC {
    // The bitmap is filled before it is selected, and the bitmap it replaces is kept so the
    // destructor can select it back.
    MemDC(int w, int h, QRgb fill) {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateBitmap(w, h);
        bmp.Image().fill(fill);
        old = dc.SelectObject(&bmp);
    }
    ~MemDC() { dc.SelectObject(old); }
    QRgb At(int x, int y) const { return bmp.Image().pixel(x, y); }
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
};
// Both colours carry full alpha, because pixels are compared as whole QRgb values, alpha included.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kDcBlue = 0xFF0000FF;
// A text in one face, for cases over scripts.
struct FaceText {
    const char* face;
    const char16_t* text;
};

void CreateFace(CFont& font, const char* face) {
    LOGFONT lf;
    lf.lfHeight = 13;
    lf.lfFaceName = CString(face);
    font.CreateFontIndirect(lf);
}

}  // namespace

using CDCTest = WinTest;

TEST_F(CDCTest, BitBltClipsToSourceAndTarget) {
    struct Case { int x, y, w, h, sx, sy; QRect painted; };
    // Source 4 x 4 red onto an 8 x 8 blue target.
    const Case cases[] = {
        {2, 2, 4, 4, 0, 0, QRect(2, 2, 4, 4)},       // inside
        {6, 6, 4, 4, 0, 0, QRect(6, 6, 2, 2)},       // past the target's edge
        {-2, -2, 4, 4, 0, 0, QRect(0, 0, 2, 2)},     // before the target's origin
        {0, 0, 8, 8, 2, 2, QRect(0, 0, 2, 2)},       // wider than what the source has
        {3, 3, 4, 4, -1, -1, QRect(4, 4, 3, 3)},     // source rectangle starts before the source
        {0, 0, 4, 4, 9, 9, QRect()},                 // entirely outside the source
        {0, 0, 0, 4, 0, 0, QRect()},                 // empty
    };
    // Every target pixel outside painted must stay blue. At 6,6 only 2 x 2 of the 4 x 4 source
    // fits in the 8 x 8 target. With a source origin of -1,-1, the first row and column would come
    // from outside the source, so painting starts at 4,4 and is 3 x 3.
    for (const Case& c : cases) {
        MemDC src(4, 4, kRed), dst(8, 8, kDcBlue);
        // BitBlt is expected to return TRUE even when nothing is copied.
        EXPECT_TRUE(dst.dc.BitBlt(c.x, c.y, c.w, c.h, &src.dc, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dst.At(x, y), c.painted.contains(x, y) ? kRed : kDcBlue)
                    << "case at " << c.x << "," << c.y << " pixel " << x << "," << y;
    }
}

TEST_F(CDCTest, BitBltCopiesAlphaAndHandlesOverlapOnOneSurface) {
    // Pixel x gets red 10x and alpha 10x + 100. The copy shifts columns 0 to 4 into 1 to 5 on the
    // same surface, so each source must be read before it is overwritten: pixel 5 ends with pixel
    // 4's old value, not pixel 0's smeared forward.
    MemDC dc(6, 1, 0);
    for (int x = 0; x < 6; ++x) dc.bmp.Image().setPixel(x, 0, qRgba(x * 10, 0, 0, x * 10 + 100));
    dc.dc.BitBlt(1, 0, 5, 1, &dc.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dc.At(0, 0), qRgba(0, 0, 0, 100));
    for (int x = 1; x < 6; ++x) EXPECT_EQ(dc.At(x, 0), qRgba((x - 1) * 10, 0, 0, (x - 1) * 10 + 100));
}

TEST_F(CDCTest, StretchBltRepeatsOneColumn) {
    // The red column at source x = 1 is stretched over the five target columns 2 to 6; target fill
    // 0 means untouched pixels compare to 0.
    MemDC src(3, 2, kDcBlue), dst(10, 2, 0);
    src.bmp.Image().setPixel(1, 0, kRed);
    src.bmp.Image().setPixel(1, 1, kRed);
    dst.dc.StretchBlt(2, 0, 5, 2, &src.dc, 1, 0, 1, 2, SRCCOPY);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.At(x, 1), (x >= 2 && x < 7) ? kRed : 0u) << x;
}

TEST_F(CDCTest, AlphaBlendIsSourceOverWithPremultipliedSource) {
    // The source counts as premultiplied, so its red of 100 is added unscaled rather than
    // multiplied by 128/255.
    MemDC src(2, 2, qRgba(100, 0, 0, 128)), dst(2, 2, kDcBlue);
    BLENDFUNCTION bf;
    dst.dc.AlphaBlend(0, 0, 2, 2, &src.dc, 0, 0, 2, 2, bf);
    const QColor c = QColor::fromRgba(dst.At(0, 0));
    EXPECT_EQ(c.alpha(), 255);
    EXPECT_NEAR(c.red(), 100, 1);
    EXPECT_NEAR(c.blue(), 127, 2);   // 255 * (1 - 128/255)
    MemDC dst2(2, 2, kDcBlue);
    // A constant alpha of zero makes the source invisible, so the target stays blue.
    bf.SourceConstantAlpha = 0;
    dst2.dc.AlphaBlend(0, 0, 2, 2, &src.dc, 0, 0, 2, 2, bf);
    EXPECT_EQ(dst2.At(1, 1), kDcBlue);
}

TEST_F(CDCTest, LineToLeavesOutTheEndPoint) {
    MemDC dc(10, 10, 0);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    dc.dc.SelectObject(&pen);
    dc.dc.MoveTo(2, 3);
    dc.dc.LineTo(2, 8);
    dc.dc.LineTo(6, 8);
    // Column 2 is inked from row 3 to row 8; row 8 comes from the second segment's start, not the
    // first segment's end.
    for (int y = 0; y < 10; ++y) EXPECT_EQ(qAlpha(dc.At(2, y)), (y >= 3 && y <= 8) ? 255 : 0) << y;
    // The horizontal segment stops at x = 5, one short of its end point at 6.
    EXPECT_EQ(qAlpha(dc.At(5, 8)), 255);
    EXPECT_EQ(qAlpha(dc.At(6, 8)), 0);
}

TEST_F(CDCTest, DrawTextMeasuresLinesAndAligns) {
    MemDC dc(200, 100, 0xFF000000);
    CFont font;
    LOGFONT lf;
    lf.lfHeight = -14;
    lf.lfWeight = FW_NORMAL;
    font.CreateFontIndirect(lf);
    dc.dc.SelectObject(&font);
    CRect one(0, 0, 0, 0), two(0, 0, 0, 0);
    const int h1 = dc.dc.DrawText(CString("Hello"), &one, DT_CALCRECT);
    const int h2 = dc.dc.DrawText(CString("Hello\nWorld!"), &two, DT_CALCRECT);
    EXPECT_GT(one.Width(), 10);
    // Two lines measure exactly twice the height of one.
    EXPECT_EQ(h2, 2 * h1);
    EXPECT_EQ(two.Height(), h2);
    CRect empty(0, 0, 0, 0);
    // Empty text gives height 0 and leaves the width at 0.
    EXPECT_EQ(dc.dc.DrawText(CString(""), &empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty.Width(), 0);
    CRect single(0, 0, 0, 0);
    // With DT_SINGLELINE the newline does not start a second line, so the height is one line's.
    dc.dc.DrawText(CString("Hello\nWorld!"), &single, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(single.Height(), h1);
    CRect amp(0, 0, 0, 0), plain(0, 0, 0, 0);
    // The ampersand marks a prefix and takes no width.
    dc.dc.DrawText(CString("&Open"), &amp, DT_CALCRECT);
    dc.dc.DrawText(CString("Open"), &plain, DT_CALCRECT);
    EXPECT_EQ(amp.Width(), plain.Width());

    // Right-aligned white text in a transparent background: ink only in the right part.
    dc.dc.SetTextColor(RGB(255, 255, 255));
    dc.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 200, 30);
    dc.dc.DrawText(CString("Hi"), &box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    // Finds the leftmost bright pixel; right alignment must put it past x = 150 of the 200-pixel
    // box.
    int minX = 200;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (qRed(dc.At(x, y)) > 128) minX = std::min(minX, x);
    EXPECT_GT(minX, 150);
    EXPECT_LT(minX, 200);
    // Row 60 lies below the 30-row box, so it must stay black.
    EXPECT_EQ(qRed(dc.At(100, 60)), 0);   // nothing below the rectangle
}

// Word breaks follow the script: Japanese and Chinese are written without spaces and break
// between characters; English breaks between words and keeps them whole.
TEST_F(CDCTest, WordBreakWrapsTextsWithoutSpaces) {
    MemDC dc(200, 100, 0xFF000000);
    const FaceText cases[] = {
        {"Noto Sans CJK JP", u"インストールしてから、ビューアーを再起動してください。"},
        {"Noto Sans CJK SC", u"内置浏览器无法启动，因此无法显示地图。"},
        {"Noto Sans", u"Install the package and restart the viewer."},
    };
    for (const auto& c : cases) {
        CFont font;
        CreateFace(font, c.face);
        CFont* old = dc.dc.SelectObject(&font);
        CRect line(0, 0, 0, 0);
        const int one = dc.dc.DrawText(CString(c.text), &line, DT_CALCRECT | DT_SINGLELINE);
        CRect wrapped(0, 0, 120, 0);
        const int height = dc.dc.DrawText(CString(c.text), &wrapped, DT_CALCRECT | DT_WORDBREAK);
        // A single-line width over 240 is more than twice 120, so wrapping at 120 needs at least
        // three lines, which the height check demands.
        EXPECT_GT(line.Width(), 240) << c.face;
        EXPECT_LE(wrapped.Width(), 120) << c.face;
        EXPECT_GE(height, 3 * one) << c.face;
        dc.dc.SelectObject(old);
    }
    // A word longer than the width stays whole on its own line.
    CRect narrow(0, 0, 20, 0);
    CRect whole(0, 0, 0, 0);
    dc.dc.DrawText(CString("Unbreakable"), &whole, DT_CALCRECT);
    dc.dc.DrawText(CString("Unbreakable"), &narrow, DT_CALCRECT | DT_WORDBREAK);
    // The rectangle widens to the word's full width instead of staying 20 wide.
    EXPECT_EQ(narrow.Width(), whole.Width());
}

TEST_F(CDCTest, MemoryDcStartsWithAStockBitmapAndGivesItBack) {
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap a, b;
    ASSERT_TRUE(a.CreateBitmap(3, 3));
    // A bitmap with zero width cannot be created.
    ASSERT_FALSE(b.CreateBitmap(0, 3));
    CBitmap* stock = dc.SelectObject(&a);
    ASSERT_NE(stock, nullptr);
    // A new memory DC holds a 1 x 1 stock bitmap.
    EXPECT_EQ(stock->GetSize(), CSize(1, 1));
    // Selecting the stock bitmap back returns the bitmap it replaces.
    EXPECT_EQ(dc.SelectObject(stock), &a);
    // Selecting null returns null.
    EXPECT_EQ(dc.SelectObject(static_cast<CBitmap*>(nullptr)), nullptr);
}

// A line drawn at the top of a box lower than the line keeps every row of its letters, inside
// the box.
TEST_F(CDCTest, ALineInALowBoxKeepsItsDescendersInsideTheBox) {
    // The rows a white text covers on black, within the box's own rows.
    auto inkRows = [](const MemDC& dc, int height) {
        // -1 marks no ink yet; each row's scan stops at its first bright pixel.
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 300; ++x)
                if (qRed(dc.At(x, y)) >= 128) {
                    if (rows.first < 0) rows.first = y;
                    rows.second = y;
                    break;
                }
        return rows;
    };
    const FaceText cases[] = {
        {"Noto Sans", u"Safety Camera Version"},
        {"Noto Sans Arabic", u"\u0633\u0639\u0629 \u0627\u0644\u0630\u0627\u0643\u0631\u0629"},
        {"Noto Sans Hebrew", u"\u05D2\u05E8\u05E1\u05EA \u05E7\u05D5\u05E9\u05D7\u05D4"},
    };
    for (const auto& c : cases) {
        CFont font;
        CreateFace(font, c.face);
        // Unclipped, in a box tall enough: the letters' own rows.
        MemDC tall(300, 60, 0xFF000000);
        CFont* old = tall.dc.SelectObject(&font);
        tall.dc.SetTextColor(RGB(255, 255, 255));
        tall.dc.SetBkMode(TRANSPARENT);
        CRect high(0, 0, 300, 60);
        tall.dc.DrawText(CString(c.text), &high, 0);
        tall.dc.SelectObject(old);
        const auto whole = inkRows(tall, 60);
        ASSERT_GE(whole.first, 0) << c.face;
        const int letters = whole.second - whole.first + 1;
        // The letters must fit in 15 rows, the low box's height, so no row needs cutting there.
        ASSERT_LE(letters, 15) << c.face;

        // The camera information's 15-pixel label box, below another box's rows.
        MemDC low(300, 40, 0xFF000000);
        old = low.dc.SelectObject(&font);
        low.dc.SetTextColor(RGB(255, 255, 255));
        low.dc.SetBkMode(TRANSPARENT);
        // The box covers rows 10 to 24. Ink must stay within them and keep the row count measured
        // unclipped.
        CRect box(0, 10, 300, 25);
        low.dc.DrawText(CString(c.text), &box, 0);
        low.dc.SelectObject(old);
        const auto shown = inkRows(low, 40);
        EXPECT_GE(shown.first, 10) << c.face;
        EXPECT_LE(shown.second, 24) << c.face;
        EXPECT_EQ(shown.second - shown.first + 1, letters) << c.face << ": rows cut off";
    }
}
