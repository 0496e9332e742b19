// The full-screen caption bar on its own: title, logo, buttons at the right edge.

#include "VideoTestSupport.h"

#include "viewer/card/CardState.h"

namespace videotest {
namespace {

class CaptionTest : public PaneTest {
protected:
    // Clears the global set by LogoOnlyWithACameraDescription before the pane is torn down, so no
    // later test starts with a camera description present.
    void TearDown() override
    {
        g_pBlackBoxData.reset();
        PaneTest::TearDown();
    }
    CFullScrCaption& caption() { return mainPane.Caption(); }
    // Both rectangles come from GetWindowRect, so both are in screen coordinates and the bar's
    // position cancels out; the result is how far the button's right edge sits inside the bar's
    // right edge.
    int RightGap(UINT id)
    {
        CRect bar, button;
        caption().GetWindowRect(&bar);
        caption().GetButton(id)->GetWindowRect(&button);
        return bar.right - button.right;
    }
};

TEST_F(CaptionTest, ButtonsKeepTheirDistanceToTheRightEdge)
{
    caption().CWnd::MoveWindow(0, 0, 640, 37);
    caption().Refresh();
    // At width 640 the four buttons sit 29 pixels apart from the right edge: 16, 45, 74 and 103.
    EXPECT_EQ(RightGap(ID_BTN_CAP_CLOSE), 16);
    EXPECT_EQ(RightGap(ID_BTN_CAP_MIN), 45);
    EXPECT_EQ(RightGap(ID_BTN_CAP_BACK), 74);
    EXPECT_EQ(RightGap(ID_BTN_CAP_CHANGE), 103);

    // Painted at another width (also without Refresh), they follow the edge.
    caption().CWnd::MoveWindow(0, 0, 1000, 37);
    // Shown without activation and painted synchronously, with no Refresh call, so the gaps below
    // must come from the paint path alone.
    caption().ShowWindow(SW_SHOWNA);
    caption().Invalidate(FALSE);
    caption().UpdateWindow();
    EXPECT_EQ(RightGap(ID_BTN_CAP_CLOSE), 16);
    EXPECT_EQ(RightGap(ID_BTN_CAP_CHANGE), 103);
    caption().CWnd::MoveWindow(0, 0, 800, 37);
    caption().Refresh();
    EXPECT_EQ(RightGap(ID_BTN_CAP_MIN), 45);
    caption().ShowWindow(SW_HIDE);
}

TEST_F(CaptionTest, TitleIsCentredAndClipped)
{
    caption().CWnd::MoveWindow(0, 0, 1000, 37);
    mainPane.SetCaptionText(CString(u"REC_2024_01_02_03_04_05_F.mp4"));
    EXPECT_EQ(caption().Title().GetText(), CString(u"REC_2024_01_02_03_04_05_F.mp4"));
    // At width 1000 the 207-wide title box starts at 500 - 103 = 397, so it spans 397 to 604
    // around the bar's middle.
    EXPECT_EQ(caption().GetTitleX(), 500 - 103);
    CRect title;
    caption().Title().GetWindowRect(&title);
    // Converted to caption client coordinates so the expected rectangle does not depend on where
    // the bar sits on screen.
    caption().ScreenToClient(&title);
    EXPECT_EQ(title, CRect(397, 12, 397 + 207, 12 + 25));

    mainPane.SetCaptionText(CString(u"a much longer title than the two hundred and seven pixels of the box"));
    caption().Title().GetWindowRect(&title);
    // A title too long for the box leaves the box at 207 pixels wide; the text is clipped rather
    // than the box grown.
    EXPECT_EQ(title.Width(), 207);
}

TEST_F(CaptionTest, LogoOnlyWithACameraDescription)
{
    caption().Refresh();
    // The 112x26 region at (10, 6) is the logo area, captured while no BlackBoxData exists.
    const QImage without = caption().GetSurfaceImage().copy(10, 6, 112, 26);
    g_pBlackBoxData = std::make_unique<BlackBoxData>();
    // Not dirty: the cached bar is shown unchanged.
    caption().Invalidate(FALSE);
    caption().UpdateWindow();
    EXPECT_EQ(caption().GetSurfaceImage().copy(10, 6, 112, 26), without);
    // Only Refresh rebuilds the cached bar, and with g_pBlackBoxData now set the logo area must
    // differ.
    caption().Refresh();
    EXPECT_NE(caption().GetSurfaceImage().copy(10, 6, 112, 26), without);
}

TEST_F(CaptionTest, ChangeButtonFollowsTheDialog)
{
    // The change button starts disabled and is enabled only through SetChangeEnabled.
    EXPECT_FALSE(caption().GetButton(ID_BTN_CAP_CHANGE)->IsWindowEnabled());
    caption().SetChangeEnabled(TRUE);
    EXPECT_TRUE(caption().GetButton(ID_BTN_CAP_CHANGE)->IsWindowEnabled());
    EXPECT_EQ(caption().GetButton(ID_BTN_CAP_CHANGE)->Balloon().GetText(), CString(u"Toggle Videos"));
    EXPECT_EQ(caption().GetButton(ID_BTN_CAP_BACK)->Balloon().GetText(), CString(u"Back to Viewer"));
}

}  // namespace
}  // namespace videotest
