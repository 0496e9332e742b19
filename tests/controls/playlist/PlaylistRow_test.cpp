// One playlist row: its background by marks and mouse state, its text colours (SOS names
// apart), the now-playing marker, the link icons and the empty row.

#include "PlaylistFixture.h"

#include "controls/playlist/PlaylistRow.h"

namespace {

using namespace pltest;

// Uses no dialog or list: only the row pictures and a 320 x 24 target, wider than the 307-pixel
// row, so a pixel past the row shows whether anything drew there.
class PlaylistRowTest : public ctltest::PictureFolderTest {
protected:
    void SetUp() override {
        PictureFolderTest::SetUp();
        SaveRowPictures([this](const char* name, const QImage& img) { Save(name, img); });
        ASSERT_TRUE(target.Create(CDC::ScreenDC(), 320, 24));
        // 307 is the list's 322 pixels less the 15 of its bar.
        row.Init(target.GetDC(), CRect(0, 0, 307, 20));
    }
    // Paints the row on a cleared target and returns what it shows.
    QImage Painted() {
        // RGB(1, 2, 3) marks untouched pixels; they read back as 0x010203.
        target.GetDC()->FillSolidRect(0, 0, 320, 24, RGB(1, 2, 3));
        row.Paint(target.GetDC());
        return *target.GetDC()->GetSurface();
    }
    static PlaylistEntry Entry(const char* name, int channel = 0, int playing = 0, int selected = 0) {
        PlaylistEntry e;
        e.name = CString(name);
        e.sizeText = CString("1.00mb");
        e.channel = channel;
        e.playing = playing;
        e.selected = selected;
        return e;
    }
    COffscreenDC target;
    CPlaylistRow row;
};

// The cases show an order: a selected row is white, or 0x7F7FFF for SOS names; otherwise a playing
// row takes 0xEBA83F or 0x7554FF even when pressed; otherwise a pressed row (mouse 2) is white;
// otherwise 0xCBB7A3 or 0x3F3FFF.
TEST(PlaylistRowColours, FollowMarksMouseStateAndSosNames) {
    struct Case {
        int selected, playing, mouse;
        const char* name;
        COLORREF expected;
    } cases[] = {
        {0, 1, 0, "REC_0001", 0xEBA83F}, {0, 1, 2, "REC_0001", 0xEBA83F}, {0, 1, 0, "SOS_0001", 0x7554FF},
        {0, 0, 0, "REC_0001", 0xCBB7A3}, {0, 0, 0, "SOS_0001", 0x3F3FFF}, {0, 0, 2, "REC_0001", 0xFFFFFF},
        {0, 0, 2, "SOS_0001", 0xFFFFFF}, {1, 0, 0, "REC_0001", 0xFFFFFF}, {1, 0, 2, "SOS_0001", 0x7F7FFF},
        {1, 1, 0, "REC_0001", 0xFFFFFF}, {1, 1, 0, "SOS_0001", 0x7F7FFF},
        // Only a leading, upper-case "SOS_" counts.
        {0, 0, 0, "REC_SOS_0001", 0xCBB7A3}, {0, 0, 0, "sos_0001", 0xCBB7A3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlaylistRow::TextColorFor(c.selected, c.playing, c.mouse, CString(c.name)), c.expected)
            << c.name << " selected " << c.selected << " playing " << c.playing << " mouse " << c.mouse;
}

TEST_F(PlaylistRowTest, BackgroundFollowsParitySelectionAndPress) {
    struct Case {
        int parity, selected, mouse;
        QRgb expected;
    } cases[] = {{1, 0, 0, kOdd}, {0, 0, 0, kEven}, {1, 1, 0, kOver}, {0, 1, 0, kOver}, {1, 0, 2, kPress}, {0, 1, 2, kPress}};
    for (const Case& c : cases) {
        row.SetEntry(Entry("N000", 0, 0, 0));
        row.SetIndex(0);
        row.SetParity(c.parity);
        row.SetSelected(c.selected);
        row.SetMouseState(c.mouse);
        const QImage img = Painted();
        // Name cell and size cell, above the texts.
        EXPECT_EQ(ctltest::Rgb(img, 200, 1), c.expected & 0xFFFFFF) << c.parity << c.selected << c.mouse;
        EXPECT_EQ(ctltest::Rgb(img, 300, 1), c.expected & 0xFFFFFF) << c.parity << c.selected << c.mouse;
        EXPECT_EQ(ctltest::Rgb(img, 310, 1), 0x010203u) << "the row draws nothing past its 307 pixels";
    }
}

TEST_F(PlaylistRowTest, LinkIconsByChannelAndTheNowPlayingMarker) {
    struct Case {
        int channel;
        QRgb link;
    } cases[] = {{0, kOdd}, {1, kFrontLink}, {2, kRearLink}, {3, kFrontLink}, {4, kRearLink}};
    row.SetIndex(4);
    for (const Case& c : cases) {
        row.SetEntry(Entry("N004", c.channel));
        const QImage img = Painted();
        EXPECT_EQ(ctltest::Rgb(img, 13, 1), c.link & 0xFFFFFF) << "channel " << c.channel;
        EXPECT_EQ(ctltest::Rgb(img, 7, 10), kOdd & 0xFFFFFF);
    }
    // Playing adds the marker at (7, 10) and, for this non-SOS name, the unselected playing colour
    // 0xEBA83F.
    row.SetPlaying(1);
    const QImage img = Painted();
    EXPECT_EQ(ctltest::Rgb(img, 7, 10), kNowPlaying & 0xFFFFFF);
    EXPECT_EQ(row.GetTextColor(), 0xEBA83Fu);
}

TEST_F(PlaylistRowTest, TextsAreDrawnInTheirCellsInTheChosenColour) {
    row.SetEntry(Entry("SOS_0001"));
    row.SetIndex(0);
    const QImage img = Painted();
    EXPECT_EQ(row.GetTextColor(), 0x3F3FFFu);
    // COLORREF 0x3F3FFF is red 255, green 63, blue 63: text pixels are red over a blue row.
    auto hasRedText = [&](int x0, int x1) {
        for (int y = 0; y < 20; ++y)
            for (int x = x0; x < x1; ++x) {
                const QRgb p = img.pixel(x, y);
                if (qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80) return true;
            }
        return false;
    };
    // The name cell ends at x 224; the size cell spans the last 83 pixels, 224 to 307.
    EXPECT_TRUE(hasRedText(row.GetNameTextRect().left, 224));
    EXPECT_TRUE(hasRedText(224, 307));   // the size text
    EXPECT_FALSE(hasRedText(0, row.GetNameTextRect().left));
    EXPECT_GE(row.GetSizeTextRect().left, 224);
    EXPECT_LE(row.GetSizeTextRect().right, 224 + 83);
}

TEST_F(PlaylistRowTest, AnEmptyRowShowsOnlyItsBackground) {
    // Index -1 means no entry, so the playing mark, the channel and the name are all ignored and
    // only the even background is drawn.
    PlaylistEntry ghost = Entry("");
    ghost.playing = 1;
    ghost.channel = 1;
    row.SetEntry(ghost);
    row.SetIndex(-1);
    row.SetParity(0);
    const QImage img = Painted();
    for (int x = 0; x < 307; x += 3)
        for (int y = 0; y < 20; y += 2) ASSERT_EQ(ctltest::Rgb(img, x, y), kEven & 0xFFFFFF) << x << "," << y;
}

TEST_F(PlaylistRowTest, HitTestUsesTheRowRectangle) {
    // The rectangle is half-open: x 307 and y 60 lie outside it.
    row.SetRect(CRect(0, 40, 307, 60));
    EXPECT_TRUE(row.HitTest(POINT{0, 40}));
    EXPECT_TRUE(row.HitTest(POINT{306, 59}));
    EXPECT_FALSE(row.HitTest(POINT{307, 50}));
    EXPECT_FALSE(row.HitTest(POINT{10, 60}));
    // The row paints at its rectangle's top-left.
    row.SetRect(CRect(0, 2, 307, 22));
    row.SetEntry(Entry("N000"));
    const QImage img = Painted();
    // With the top at 2, y 1 keeps the fill colour and y 3 already shows the odd background.
    EXPECT_EQ(ctltest::Rgb(img, 200, 1), 0x010203u);
    EXPECT_EQ(ctltest::Rgb(img, 200, 3), kOdd & 0xFFFFFF);
}

}  // namespace
