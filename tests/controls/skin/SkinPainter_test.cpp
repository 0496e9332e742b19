/*
 * Checks the skin painter against 9-patch pictures that SkinFixture builds, where each inner
 * column or row carries a colour of its own. Each test saves its picture into the temporary folder
 * that SkinTest sets as the skin picture folder, draws it into an offscreen target, and reads the
 * surface back through Columns or Rows. An expected vector therefore lists, for each target pixel,
 * which inner picture column or row landed there. The tests cover the column and row stretch
 * passes, the content rectangle, transparent marks, empty targets, missing pictures, natural and
 * stretched drawing, three-slice splits, text bitmaps, concurrent drawing and the shared painter
 * pointer.
 */
#include "SkinFixture.h"

#include "controls/skin/SkinPainter.h"
#include "platform/win/testing/TestDialogs.h"

#include <thread>

namespace {

// Inner column index shown at each target column of row y (-1: transparent, -2: other).
std::vector<int> Columns(const COffscreenDC& dc, int y) {
    // Decodes red = 10 + 9 i back to the index i. The full colour must match, so blended or
    // foreign pixels give -2. Example: red 37 gives i = 3, and ColumnColor(3) = (37,100,200,255)
    // matches. The fixture colours are opaque, so premultiplication on the surface leaves them
    // unchanged.
    std::vector<int> out;
    const QImage& img = *dc.GetDC()->GetSurface();
    for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        if (qAlpha(p) == 0) { out.push_back(-1); continue; }
        const int i = (qRed(p) - 10) / 9;
        out.push_back(p == ColumnColor(i) ? i : -2);
    }
    return out;
}

// Same decoding as Columns, using the green channel written by RowColor.
std::vector<int> Rows(const COffscreenDC& dc, int x) {
    std::vector<int> out;
    const QImage& img = *dc.GetDC()->GetSurface();
    for (int y = 0; y < img.height(); ++y) {
        const QRgb p = img.pixel(x, y);
        if (qAlpha(p) == 0) { out.push_back(-1); continue; }
        const int i = (qGreen(p) - 10) / 9;
        out.push_back(p == RowColor(i) ? i : -2);
    }
    return out;
}

// Uses EXPECT rather than ASSERT because it returns a value; a failed Create is reported and the
// test goes on.
COffscreenDC& Target(COffscreenDC& dc, int w, int h) {
    EXPECT_TRUE(dc.Create(CDC::ScreenDC(), w, h));
    return dc;
}

}  // namespace

using PainterTest = SkinTest;

TEST_F(PainterTest, NinePatchColumnPass) {
    struct Case { const char* what; std::vector<int> marks; int width; std::vector<int> expected; };
    // Each expected entry is the inner column drawn at that target column. Example: marks {1,4} on
    // width 10 leave 4 fixed columns and 6 to stretch, 3 per mark. At width 11 the odd extra
    // column goes to the last mark. With no mark the picture is drawn at its size and the frame is
    // not drawn.
    const Case cases[] = {
        {"no mark: unstretched at the left, no frame", {}, 10, {0, 1, 2, 3, 4, 5, -1, -1, -1, -1}},
        {"one mark", {2}, 10, {0, 1, 2, 2, 2, 2, 2, 3, 4, 5}},
        {"one mark, target = inner width: 1:1", {2}, 6, {0, 1, 2, 3, 4, 5}},
        {"two marks, even stretch", {1, 4}, 10, {0, 1, 1, 1, 2, 3, 4, 4, 4, 5}},
        {"two marks, odd stretch keeps the last column", {1, 4}, 11, {0, 1, 1, 1, 2, 3, 4, 4, 4, 4, 5}},
        {"two marks, 1:1", {1, 4}, 6, {0, 1, 2, 3, 4, 5}},
        {"target smaller than the fixed parts", {1, 4}, 3, {0, 2, 3}},
        {"one mark, target of one pixel", {2}, 1, {0}},
    };
    for (const Case& c : cases) {
        NinePatchSpec spec;
        spec.columnMarks = c.marks;
        Save("cols.9.png", MakeNinePatch(spec));
        COffscreenDC target;
        // Height 4 equals the inner height, so rows are not stretched; the top and bottom target
        // rows must match.
        Target(target, c.width, 4);
        EnsureSkinPainter()->DrawNinePatch(target, CString("cols.9.png"), nullptr);
        EXPECT_EQ(Columns(target, 0), c.expected) << c.what;
        EXPECT_EQ(Columns(target, 3), c.expected) << c.what;
    }
}

TEST_F(PainterTest, NinePatchRowPass) {
    struct Case { std::vector<int> marks; int height; std::vector<int> expected; };
    // With marks {0,3} and height 7, the 3 extra rows split as 1 for the first mark and 2 for the
    // last, the same rule as the column pass.
    const Case cases[] = {
        {{}, 6, {0, 1, 2, 3, -1, -1}},
        {{1}, 7, {0, 1, 1, 1, 1, 2, 3}},
        {{0, 3}, 7, {0, 0, 1, 2, 3, 3, 3}},
        {{0, 3}, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        NinePatchSpec spec;
        spec.rowMarks = c.marks;
        spec.colourByRow = true;
        Save("rows.9.png", MakeNinePatch(spec));
        COffscreenDC target;
        // Width 6 equals the inner width, so only the rows stretch.
        Target(target, 6, c.height);
        EnsureSkinPainter()->DrawNinePatch(target, CString("rows.9.png"), nullptr);
        EXPECT_EQ(Rows(target, 0), c.expected);
        EXPECT_EQ(Rows(target, 5), c.expected);
    }
}

TEST_F(PainterTest, NinePatchContentRectangleGrowsByTheStretches) {
    NinePatchSpec spec;
    spec.columnMarks = {2};
    spec.rowMarks = {1};
    spec.contentLeft = 2;
    spec.contentRight = 5;
    spec.contentTop = 1;
    spec.contentBottom = 4;
    Save("content.9.png", MakeNinePatch(spec));
    COffscreenDC target;
    Target(target, 10, 8);
    CRect content;
    EnsureSkinPainter()->DrawNinePatch(target, CString("content.9.png"), &content);
    // width 4 + column stretch 5, height 4 + row stretch 5
    EXPECT_EQ(content, CRect(2, 1, 11, 10));
    // Target height = inner height: no row stretch is recorded, so the height does not grow;
    // column stretches are recorded whatever the width.
    Target(target, 10, 4);
    // The same target is re-created at 10 x 4 and the same content rectangle object is reused for
    // the second draw.
    EnsureSkinPainter()->DrawNinePatch(target, CString("content.9.png"), &content);
    EXPECT_EQ(content, CRect(2, 1, 11, 5));
}

TEST_F(PainterTest, TransparentBlackIsNoMarkButCountsForContent) {
    NinePatchSpec spec;
    QImage img = MakeNinePatch(spec);
    // Black with alpha 0 in the top frame is not taken as a stretch mark, so the columns come out
    // as in the no-mark case. The same colour on the right frame still marks content rows 2..3,
    // giving top 2 and height 2.
    img.setPixel(3, 0, 0x00000000);                 // "mark" with alpha 0
    img.setPixel(img.width() - 1, 2, 0x00000000);   // content black with alpha 0
    img.setPixel(img.width() - 1, 3, 0x00000000);
    Save("alpha.9.png", img);
    COffscreenDC target;
    Target(target, 10, 4);
    CRect content;
    EnsureSkinPainter()->DrawNinePatch(target, CString("alpha.9.png"), &content);
    EXPECT_EQ(Columns(target, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, -1, -1, -1, -1}));
    EXPECT_EQ(content.top, 2);
    EXPECT_EQ(content.Height(), 2);
}

TEST_F(PainterTest, BlackAtTheTopOfTheRightFrameGivesNoHeight) {
    NinePatchSpec spec;
    // The content run starts at picture row 0, the corner, and the resulting rectangle has no
    // height.
    spec.contentTop = 0;
    spec.contentBottom = 3;
    Save("top.9.png", MakeNinePatch(spec));
    COffscreenDC target;
    Target(target, 6, 4);
    CRect content;
    EnsureSkinPainter()->DrawNinePatch(target, CString("top.9.png"), &content);
    EXPECT_EQ(content.top, 0);
    EXPECT_EQ(content.bottom, 0);
}

TEST_F(PainterTest, NinePatchOnAnEmptyTargetDoesNothing) {
    NinePatchSpec spec;
    Save("any.9.png", MakeNinePatch(spec));
    corvane::wintest::TestMessageBoxes boxes;
    COffscreenDC empty;
    // Prefilled so the test can see whether the painter writes it. The target was never created,
    // so neither call may draw, write or show a message, even for a missing picture.
    CRect content(1, 2, 3, 4);
    EnsureSkinPainter()->DrawNinePatch(empty, CString("any.9.png"), &content);
    EnsureSkinPainter()->DrawStretched(empty, CString("missing.png"));
    EXPECT_EQ(content, CRect(1, 2, 3, 4));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PainterTest, MissingPicturesShowTheirMessageAndDrawNothing) {
    corvane::wintest::TestMessageBoxes boxes;
    COffscreenDC target;
    Target(target, 4, 4);
    // The 9,9,9 fill shows afterwards that nothing was drawn.
    target.GetDC()->FillSolidRect(0, 0, 4, 4, RGB(9, 9, 9));
    EnsureSkinPainter()->DrawNinePatch(target, CString("bg_nothing.9.png"), nullptr);
    EnsureSkinPainter()->DrawStretched(target, CString("btn_nothing_normal.png"));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, CString("Error : Fail to load nine patch image [bg_nothing.9.png]\n"));
    EXPECT_EQ(boxes.Shown()[1].text, CString("Error : Fail to load normal image [btn_nothing_normal.png]\n"));
    // The low four bits of the box type hold the button set, which must be a plain OK button.
    EXPECT_EQ(boxes.Shown()[0].type & 0xF, MB_OK);
    EXPECT_EQ(target.GetDC()->GetSurface()->pixel(2, 2), qRgb(9, 9, 9));

    // Sizes, natural drawing and splits stay silent.
    CRect rc(1, 1, 1, 1);
    // On failure the size lookup zeroes the rectangle it was given.
    EXPECT_FALSE(EnsureSkinPainter()->GetImageSize(CString("nothing.png"), &rc));
    EXPECT_EQ(rc, CRect(0, 0, 0, 0));
    EXPECT_FALSE(EnsureSkinPainter()->DrawNatural(CDC::ScreenDC(), target, CString("nothing.png")));
    EXPECT_EQ(target.GetWidth(), 4);
    COffscreenDC a, b, c;
    EnsureSkinPainter()->SplitThreeH(CDC::ScreenDC(), CString("nothing.9.png"), a, b, c);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(PainterTest, StretchedAndNaturalDrawing) {
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(qRgba(255, 0, 0, 128));
    Save("half.png", img);
    CRect rc;
    EXPECT_TRUE(EnsureSkinPainter()->GetImageSize(CString("half.png"), &rc));
    EXPECT_EQ(rc, CRect(0, 0, 4, 2));
    // A null rectangle makes the lookup return false even for an existing picture.
    EXPECT_FALSE(EnsureSkinPainter()->GetImageSize(CString("half.png"), nullptr));
    COffscreenDC natural;
    ASSERT_TRUE(EnsureSkinPainter()->DrawNatural(CDC::ScreenDC(), natural, CString("half.png")));
    EXPECT_EQ(natural.GetWidth(), 4);
    EXPECT_EQ(natural.GetHeight(), 2);
    // Red 255 at alpha 128 is stored premultiplied, about 128.
    const QRgb n = natural.GetDC()->GetSurface()->pixel(1, 1);   // premultiplied on the surface
    EXPECT_NEAR(qAlpha(n), 128, 1);
    EXPECT_NEAR(qRed(n), 128, 1);
    COffscreenDC stretched;
    Target(stretched, 12, 6);
    EnsureSkinPainter()->DrawStretched(stretched, CString("half.png"));
    // Both the far corner and the middle of the 12 x 6 stretch keep the picture's half alpha.
    EXPECT_NEAR(qAlpha(stretched.GetDC()->GetSurface()->pixel(11, 5)), 128, 2);
    EXPECT_NEAR(qAlpha(stretched.GetDC()->GetSurface()->pixel(6, 3)), 128, 2);
}

TEST_F(PainterTest, ThreeSlices) {
    struct Case { int blackAt; int first, middleFrom, last; };   // widths; -1 = no slice
    // blackAt is the picture column of the single top mark, and -1 means no mark. The inner width
    // 8 makes the picture 10 wide. No mark splits the same way as a mark on the first inner
    // column. A mark on the last inner column leaves no last slice.
    const Case cases[] = {{3, 2, 2, 7}, {1, -1, 0, 9}, {8, 7, 7, -1}, {-1, -1, 0, 9}};
    for (const Case& c : cases) {
        NinePatchSpec spec;
        spec.innerWidth = 8;
        spec.innerHeight = 4;
        QImage img = MakeNinePatch(spec);
        if (c.blackAt >= 0) img.setPixel(c.blackAt, 0, kMark);
        Save("thumb.9.png", img);
        COffscreenDC first, middle, last;
        EnsureSkinPainter()->SplitThreeH(CDC::ScreenDC(), CString("thumb.9.png"), first, middle, last);
        EXPECT_EQ(first.IsValid() ? first.GetWidth() : -1, c.first) << c.blackAt;
        ASSERT_TRUE(middle.IsValid());
        EXPECT_EQ(middle.GetWidth(), 1);
        EXPECT_EQ(middle.GetHeight(), 6);   // the picture's full height
        EXPECT_EQ(Columns(middle, 0), (std::vector<int>{c.middleFrom})) << c.blackAt;
        EXPECT_EQ(last.IsValid() ? last.GetWidth() : -1, c.last) << c.blackAt;
        if (first.IsValid()) {
            EXPECT_EQ(Columns(first, 0).front(), 0);
        }
        if (last.IsValid()) {
            // The last slice starts at the inner column right after the middle one.
            EXPECT_EQ(Columns(last, 0).front(), c.middleFrom + 1);
        }
    }
}

TEST_F(PainterTest, VerticalThreeSlices) {
    NinePatchSpec spec;
    spec.innerWidth = 4;
    spec.innerHeight = 8;
    spec.colourByRow = true;
    QImage img = MakeNinePatch(spec);
    // A mark at picture row 4 puts inner row 3 in the middle. The first slice covers inner rows
    // 0..2 at the picture's full width, and the last slice starts at inner row 4.
    img.setPixel(0, 4, kMark);
    Save("vthumb.9.png", img);
    COffscreenDC first, middle, last;
    EnsureSkinPainter()->SplitThreeV(CDC::ScreenDC(), CString("vthumb.9.png"), first, middle, last);
    ASSERT_TRUE(first.IsValid() && middle.IsValid() && last.IsValid());
    EXPECT_EQ(first.GetHeight(), 3);
    EXPECT_EQ(first.GetWidth(), 6);
    EXPECT_EQ(Rows(middle, 0), (std::vector<int>{3}));
    EXPECT_EQ(last.GetHeight(), 6);
    EXPECT_EQ(Rows(last, 0).front(), 4);
}

TEST_F(PainterTest, TextBitmapCarriesCoverageAsPremultipliedAlpha) {
    // Empty text with no font gives no bitmap.
    EXPECT_EQ(CreateTextBitmap(CString(), nullptr, 0), nullptr);
    CFont font;
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfQuality = ANTIALIASED_QUALITY;
    font.CreateFontIndirect(lf);
    const COLORREF color = RGB(200, 100, 50);
    auto bmp = CreateTextBitmap(CString("Hi\nall"), &font, color);
    ASSERT_NE(bmp, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    CRect one(0, 0, 0, 0);
    dc.DrawText(CString("Hi"), &one, DT_CALCRECT);
    EXPECT_EQ(bmp->GetHeight(), 2 * one.Height());   // the line break gives two lines
    int full = 0, partial = 0, clear = 0;
    const QImage& img = bmp->Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int a = qAlpha(p);
            // Each channel must equal the text colour scaled by coverage. Example: alpha 128 gives
            // red (200 × 128) >> 8 = 100.
            ASSERT_EQ(qRed(p), (200 * a) >> 8);
            ASSERT_EQ(qGreen(p), (100 * a) >> 8);
            ASSERT_EQ(qBlue(p), (50 * a) >> 8);
            if (a == 255) ++full; else if (a == 0) ++clear; else ++partial;
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(clear, full);   // mostly background
}

TEST_F(PainterTest, TwoThreadsDrawTheSameResultAtOnce) {
    NinePatchSpec spec;
    spec.columnMarks = {1, 4};
    spec.rowMarks = {2};
    spec.contentLeft = 1; spec.contentRight = 6; spec.contentTop = 1; spec.contentBottom = 4;
    Save("threads.9.png", MakeNinePatch(spec));
    COffscreenDC reference;
    Target(reference, 31, 17);
    CRect refContent;
    CSkinPainter* painter = EnsureSkinPainter();
    painter->DrawNinePatch(reference, CString("threads.9.png"), &refContent);
    const QImage expected = *reference.GetDC()->GetSurface();
    std::atomic<int> mismatches{0};
    // Only the 31-wide results are compared with the reference drawn beforehand. The 44-wide
    // thread draws the same picture at another size concurrently. The counter is atomic because
    // several threads increment it.
    auto work = [&](int width) {
        for (int i = 0; i < 40; ++i) {
            COffscreenDC t;
            t.Create(CDC::ScreenDC(), width, 17);
            CRect content;
            painter->DrawNinePatch(t, CString("threads.9.png"), &content);
            if (width == 31 && (*t.GetDC()->GetSurface() != expected || content != refContent)) ++mismatches;
        }
    };
    // Two 31-wide draws and one 44-wide draw run at once, 40 times each.
    std::thread a(work, 31), b(work, 44);
    work(31);
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(PainterTest, SharedPainterPointerIsSetAndClearedSafely) {
    // Clears the shared pointer. Later tests get a new painter from EnsureSkinPainter.
    DeleteSkinPainter();
    EXPECT_EQ(g_pSkinPainter.load(), nullptr);
    CSkinPainter* p = EnsureSkinPainter();
    EXPECT_EQ(g_pSkinPainter.load(), p);
    // A second call returns the same painter rather than making another.
    EXPECT_EQ(EnsureSkinPainter(), p);
    DeleteSkinPainter();
    EXPECT_EQ(g_pSkinPainter.load(), nullptr);
}
