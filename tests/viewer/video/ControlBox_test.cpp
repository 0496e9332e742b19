// The full-screen control box on its own: time texts, button layout, composition cache.

#include "VideoTestSupport.h"

namespace videotest {
namespace {

// Show and Hide pump events after ShowWindow, so any layout or composition triggered by the
// visibility change has finished before the assertions run.
class ControlBoxTest : public PaneTest {
protected:
    CFullScrControlBox& box() { return mainPane.ControlBox(); }
    BOOL Visible(UINT id) { return box().GetButton(id)->IsWindowVisible(); }
    BOOL Enabled(UINT id) { return box().GetButton(id)->IsWindowEnabled(); }
    void Show()
    {
        box().ShowWindow(SW_SHOWNA);
        ProcessEvents();
    }
    void Hide()
    {
        box().ShowWindow(SW_HIDE);
        ProcessEvents();
    }
};

TEST(ControlBoxTime, HoursMinutesSeconds)
{
    struct Case {
        int seconds;
        const char16_t* text;
    };
    // For example, 3725 = 1*3600 + 2*60 + 5 gives 01:02:05, and 360000 is 100 hours, so the hours
    // field grows past two digits instead of wrapping.
    for (const Case c : {Case{0, u"00:00:00"}, Case{59, u"00:00:59"}, Case{3725, u"01:02:05"},
                         Case{360000, u"100:00:00"}})
        EXPECT_EQ(CFullScrControlBox::FormatTime(c.seconds), CString(c.text)) << c.seconds;
}

TEST_F(ControlBoxTest, ShowingLaysOutFromThePlayingFlag)
{
    // The flag is stored while the box is hidden and is only applied to the buttons when the box
    // is shown.
    box().SetPlaying(TRUE);   // hidden: nothing on screen changes
    EXPECT_FALSE(Visible(ID_BTN_PAUSE));
    EXPECT_FALSE(Visible(ID_BTN_PLAY));
    // Showing lays out the buttons from the stored flag, so pause is visible and play is not.
    Show();
    EXPECT_TRUE(Visible(ID_BTN_PAUSE));
    EXPECT_FALSE(Visible(ID_BTN_PLAY));
    for (UINT id : {ID_BTN_PRE, ID_BTN_SEC, ID_BTN_STOP, ID_BTN_SEC2, ID_BTN_NEXT, ID_BTN_SIZE, ID_BTN_SAVE,
                    ID_BTN_VOLUME, ID_BTN_VIDEO_CONNECT})
        EXPECT_TRUE(Visible(id)) << id;
    EXPECT_TRUE(box().SeekSlider().IsWindowVisible());
    EXPECT_FALSE(Visible(ID_BTN_VIDEO_SETTING));   // never shown in the box

    // Visible: the flag switches play and pause at once.
    box().SetPlaying(FALSE);
    EXPECT_TRUE(Visible(ID_BTN_PLAY));
    EXPECT_FALSE(Visible(ID_BTN_PAUSE));

    // Placed relative to the box.
    CRect boxRc, stop;
    box().GetWindowRect(&boxRc);
    box().GetButton(ID_BTN_STOP)->GetWindowRect(&stop);
    // The stop button is 86x86 at offset (352, 58) from the box's top-left corner.
    EXPECT_EQ(stop, CRect(boxRc.left + 352, boxRc.top + 58, boxRc.left + 352 + 86, boxRc.top + 58 + 86));

    dialog.Clear();
    // The dialog log is cleared first so that only the messages sent by this hide are counted.
    Hide();
    for (UINT id : {ID_BTN_PLAY, ID_BTN_STOP, ID_BTN_VOLUME, ID_BTN_NIGHTVISION_1})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_FALSE(box().SeekSlider().IsWindowVisible());
    const auto released = dialog.Only(WM_SLIDER_RELEASE);
    ASSERT_EQ(released.size(), 1u);
    // Hiding sends exactly one WM_SLIDER_RELEASE, tagged ID_FULLSCR_BOX_HIDDEN rather than a
    // slider id.
    EXPECT_EQ(released[0].wParam, ID_FULLSCR_BOX_HIDDEN);
}

TEST_F(ControlBoxTest, NightVisionShowsTheButtonOfTheMode)
{
    struct Case {
        int mode;
        UINT shown;
        BOOL enabled;
    };
    // Mode -1 shows the first button disabled, 0 shows it enabled, 1 shows the second button and 2
    // shows the off button. Each mode is set while the box is hidden and takes effect at Show.
    for (const Case c : {Case{-1, ID_BTN_NIGHTVISION_1, FALSE}, Case{0, ID_BTN_NIGHTVISION_1, TRUE},
                         Case{1, ID_BTN_NIGHTVISION_2, TRUE}, Case{2, ID_BTN_NIGHTVISION_OFF, TRUE}}) {
        box().SetNightVisionMode(c.mode);
        Show();
        for (UINT id : {ID_BTN_NIGHTVISION_1, ID_BTN_NIGHTVISION_2, ID_BTN_NIGHTVISION_OFF}) {
            // Exactly one of the three night-vision buttons is visible for each mode.
            EXPECT_EQ(Visible(id), id == c.shown ? TRUE : FALSE) << "mode " << c.mode << " id " << id;
            if (id == c.shown) {
                EXPECT_EQ(Enabled(id), c.enabled) << "mode " << c.mode;
            }
        }
        Hide();
    }
}

TEST_F(ControlBoxTest, ButtonsStartAsTheViewerExpects)
{
    EXPECT_FALSE(Enabled(ID_BTN_SIZE));
    EXPECT_FALSE(Enabled(ID_BTN_VIDEO_SETTING));
    EXPECT_FALSE(box().SeekSlider().IsWindowEnabled());
    EXPECT_EQ(box().GetButton(ID_BTN_VIDEO_CONNECT)->GetState(), 3);   // continuous play on
    EXPECT_EQ(box().GetButton(ID_BTN_VOLUME)->GetIcon(), 3);

    box().EnableSizeButton(TRUE);
    box().EnableSettingButton(TRUE);
    // Clearing the connect check takes the button's state from 3 down to 0.
    box().SetConnectCheck(FALSE);
    EXPECT_TRUE(Enabled(ID_BTN_SIZE));
    EXPECT_TRUE(Enabled(ID_BTN_VIDEO_SETTING));
    EXPECT_EQ(box().GetButton(ID_BTN_VIDEO_CONNECT)->GetState(), 0);
}

TEST_F(ControlBoxTest, TimesAreComposedOnceAndShownAtTheNextComposition)
{
    Show();
    // A copy is taken so that later compositions that rewrite the layered image cannot change the
    // saved picture.
    const QImage zero = box().GetLayeredImage().copy();
    ASSERT_FALSE(zero.isNull());
    EXPECT_EQ(zero.size(), QSize(695, 159));
    // Baseline composition count, compared against after each repaint.
    const int composed = box().CompositionCount();

    // Repaints without a change reuse the composed picture.
    box().Invalidate(FALSE);
    box().UpdateWindow();
    EXPECT_EQ(box().CompositionCount(), composed);

    // Visible: the change is composed at the next paint.
    box().SetCurrentTime(3725);
    // While visible, the new time is composed by the next paint.
    box().UpdateWindow();
    const QImage at3725 = box().GetLayeredImage().copy();
    ASSERT_NE(at3725, zero);
    box().SetCurrentTime(0);
    box().UpdateWindow();
    // Returning to 0 yields an identical image, so the picture depends only on the current values
    // and not on earlier ones.
    ASSERT_EQ(box().GetLayeredImage(), zero);
    const int shownAtZero = box().CompositionCount();

    // Hidden: stored, not composed; the next show composes it, though nothing else changed.
    Hide();
    // While hidden, the value is stored and the composition count stays put until the next Show.
    box().SetCurrentTime(3725);
    EXPECT_EQ(box().CompositionCount(), shownAtZero);
    EXPECT_EQ(box().GetCurrentTime(), 3725);
    Show();
    EXPECT_TRUE(box().GetLayeredImage() == at3725) << "the box came back showing the time it had before it hid";

    // Only the time area changes.
    box().SetTotalTime(7200);
    box().UpdateWindow();
    // The total time change forces another composition beyond the baseline.
    EXPECT_GT(box().CompositionCount(), composed);
    const QImage later = box().GetLayeredImage();
    // The 121x20 region at (25, 32) holds the time texts and differs; the 400x90 band at (200, 60)
    // holds the buttons and must be unchanged.
    EXPECT_NE(later.copy(25, 32, 121, 20), zero.copy(25, 32, 121, 20));
    EXPECT_EQ(later.copy(200, 60, 400, 90), zero.copy(200, 60, 400, 90));

    // Resetting zeroes both times and recomposes immediately, without any Show or UpdateWindow
    // call, back to the zero picture.
    box().ResetPosition();
    EXPECT_EQ(box().GetCurrentTime(), 0);
    EXPECT_EQ(box().GetTotalTime(), 0);
    EXPECT_EQ(box().GetLayeredImage(), zero);
}

}  // namespace
}  // namespace videotest
