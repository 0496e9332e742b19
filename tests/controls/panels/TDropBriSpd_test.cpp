// The brightness and rate panel: rate table, slider placement (the brightness slider never
// shows), slider changes and wheel notches forwarded to the main dialog, the reset button,
// hiding on deactivation and the rebuilt texts after a language change.

#include "PanelFixture.h"

#include "controls/panels/TDropBriSpd.h"

namespace {

using corvane::wintest::ProcessEvents;
using paneltest::PanelTest;

// Notes the panel's rate at the moment the reset command arrives.
class MainDialog : public corvane::wintest::CSpyWnd {
public:
    // Notes the rate before handing the message to CSpyWnd, so the spy still records the command.
    // The reset button's WM_COMMAND is sent, so the value is the panel's rate at the moment it
    // reports.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && wParam == ID_BOX_SCRSETTING_INIT && panel) rateAtReset = panel->GetRate();
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
    // Stays null until RatePanelTest::SetUp sets it; a reset command before then is recorded but
    // no rate is noted.
    CTDropBriSpd* panel = nullptr;
    // -1 means no reset has arrived; the rate table holds no negative entry.
    float rateAtReset = -1.0f;
};

// Fixture that replaces the shared dialog with a MainDialog as the panel's owner, so slider
// changes and the reset command can be read from `main`.
class RatePanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Only `main`, at the same place and size, stays in view; the fixture's dialog would
        // otherwise lie under the panel too.
        dialog.ShowWindow(SW_HIDE);
        ASSERT_TRUE(main.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 20, 20, 800, 560, nullptr, 0));
        // Set before the panel exists, so a reset command from its first moment is noted.
        main.panel = &panel;
        ASSERT_TRUE(panel.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW),
                                            CString("BriSpd"), WS_POPUP, 458, 200, 151, 150, &main, 0));
        // A WS_POPUP created with &main is owned by it, so the panel's notifications go to `main`
        // and not to the hidden dialog.
        ASSERT_EQ(panel.GetParent(), &main);
    }
    void Open() { OpenPanel(panel); }
    // Same as PanelTest::Changes but reads `main`, which is where this panel reports.
    std::vector<LPARAM> Changes(UINT id) const {
        std::vector<LPARAM> out;
        for (const auto& m : main.Only(WM_SLIDER_CHANGE))
            if (m.wParam == id) out.push_back(m.lParam);
        return out;
    }
    MainDialog main;
    CTDropBriSpd panel;
};

TEST(RateTable, IndexOfEachRate) {
    const float rates[] = {0.2f, 0.5f, 0.7f, 1.0f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(CTDropBriSpd::RateIndex(rates[i]), i);
        EXPECT_FLOAT_EQ(CTDropBriSpd::kRates[static_cast<size_t>(i)], rates[i]);
    }
    // A rate not in the table, between entries or below the first, gives the last index, 6.
    EXPECT_EQ(CTDropBriSpd::RateIndex(1.5f), 6);
    EXPECT_EQ(CTDropBriSpd::RateIndex(0.0f), 6);
}

TEST_F(RatePanelTest, OpeningShowsTheRateSliderAndButtonButNeverTheBrightnessSlider) {
    Open();
    EXPECT_FALSE(panel.BrightnessSlider().IsWindowVisible());
    ASSERT_TRUE(panel.RateSlider().IsWindowVisible());
    ASSERT_TRUE(panel.ResetButton().IsWindowVisible());
    CRect rc;
    panel.RateSlider().GetWindowRect(&rc);
    // Rects are compared in screen coordinates, built from panel client points through Screen.
    EXPECT_EQ(rc, CRect(CPoint(Screen(panel, 58, 96)), CSize(75, 11)));
    panel.BrightnessSlider().GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(CPoint(Screen(panel, 58, 39)), CSize(75, 11)));
    panel.ResetButton().GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(CPoint(Screen(panel, 31, 117)), CSize(90, 21)));
    // Position 3 is kRates[3], the default rate 1.0.
    EXPECT_FLOAT_EQ(panel.RateSlider().GetPos(), 3.0f);
    EXPECT_FLOAT_EQ(panel.BrightnessSlider().GetPos(), 50.0f);
    EXPECT_TRUE(panel.RateSlider().IsHorizontal());
    // Opening alone reports nothing to the dialog.
    EXPECT_TRUE(main.Only(WM_SLIDER_CHANGE).empty());
    // Hiding the panel hides what it showed.
    panel.ShowWindow(SW_HIDE);
    EXPECT_FALSE(panel.RateSlider().IsWindowVisible());
    EXPECT_FALSE(panel.ResetButton().IsWindowVisible());
}

TEST_F(RatePanelTest, AClickOnTheRateTrackSetsTheRateAndTellsTheDialog) {
    Open();
    CTSliderCtrl& slider = panel.RateSlider();
    // Margin 6, travel 63, maximum 6: x = 26 is position 2.
    ASSERT_EQ(slider.GetMargin(), 6);
    // Waits until the slider is the window under that point, else the click could reach a window
    // beneath it.
    ASSERT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(slider, Screen(slider, 26, 5)))
        << "the slider is not shown on top";
    input.LeftClick(Screen(slider, 26, 5));
    ProcessEvents();
    ASSERT_FALSE(Changes(ID_SLIDER_SPEED).empty());
    EXPECT_EQ(Changes(ID_SLIDER_SPEED).front(), 2);
    EXPECT_FLOAT_EQ(panel.GetRate(), 0.7f);
    // A click on the slider does not close the panel.
    EXPECT_TRUE(panel.IsWindowVisible());
}

TEST_F(RatePanelTest, TheRateLabelFollowsTheRate) {
    Open();
    // The area left of the slider, where the rate label is drawn; the slider itself starts at x =
    // 58.
    const QImage atOne = panel.GetLayeredImage().copy(13, 94, 37, 15);
    // Sent to the panel as the slider would, and forwarded to the dialog unchanged.
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SPEED, 2);
    EXPECT_EQ(Changes(ID_SLIDER_SPEED), std::vector<LPARAM>{2});
    // Forces the paint, so the layered picture shows the new rate before it is copied.
    panel.UpdateWindow();
    const QImage atPointSeven = panel.GetLayeredImage().copy(13, 94, 37, 15);
    EXPECT_NE(atOne, atPointSeven);
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SPEED, 3);
    panel.UpdateWindow();
    // Back at position 3 the label is drawn pixel for pixel as before.
    EXPECT_EQ(panel.GetLayeredImage().copy(13, 94, 37, 15), atOne);
}

TEST_F(RatePanelTest, WheelNotchesOverTheRateStepOneEntryAndStopAtTheEnds) {
    Open();
    input.MoveTo(Screen(panel, 20, 130));   // lower part, away from the slider and button
    for (int i = 0; i < 5; ++i) input.Wheel(120);
    // From index 3 the first three notches reach 6; the later ones stop at 6 but are still
    // reported.
    EXPECT_EQ(Changes(ID_SLIDER_SPEED), (std::vector<LPARAM>{4, 5, 6, 6, 6}));
    EXPECT_FLOAT_EQ(panel.GetRate(), 4.0f);
    main.Clear();
    for (int i = 0; i < 8; ++i) input.Wheel(-120);
    // Down from 6 the steps reach 0 after six notches; the last two repeat 0.
    EXPECT_EQ(Changes(ID_SLIDER_SPEED), (std::vector<LPARAM>{5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_FLOAT_EQ(panel.GetRate(), 0.2f);
    // Upper part: the brightness slider is hidden, so the brightness goes out unchanged.
    main.Clear();
    input.MoveTo(Screen(panel, 20, 20));
    input.Wheel(120);
    // The hidden slider keeps 50, and the value is still sent once for the notch.
    EXPECT_EQ(Changes(ID_SLIDER_BRIGHTNESS), std::vector<LPARAM>{50});
    EXPECT_EQ(panel.GetBrightness(), 50);
}

TEST_F(RatePanelTest, WheelOverTheRateSliderStepsTheRate) {
    Open();
    ASSERT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(panel.RateSlider(), Screen(panel, 90, 101)))
        << "the slider is not shown on top";
    // The wheel goes to the slider's pop-up here, not to the panel, and still steps one table
    // entry per notch: 3 to 2, 3, 4.
    input.MoveTo(Screen(panel, 90, 101));   // on the rate slider's own pop-up window
    input.Wheel(-120);
    input.Wheel(120);
    input.Wheel(120);
    EXPECT_EQ(Changes(ID_SLIDER_SPEED), (std::vector<LPARAM>{2, 3, 4}));
    EXPECT_FLOAT_EQ(panel.GetRate(), 2.0f);
}

TEST_F(RatePanelTest, TheSpeedAreaLiesOnThePanelWithoutSeeThroughCorners) {
    Open();
    const QImage shown = panel.GetLayeredImage();
    // The corners of the speed area's picture are transparent: the panel shows through them.
    for (const QPoint corner : {QPoint(6, 60), QPoint(144, 60), QPoint(6, 114), QPoint(144, 114)})
        EXPECT_EQ(qAlpha(shown.pixel(corner)), 255) << corner.x() << "," << corner.y();
}

TEST_F(RatePanelTest, TheResetButtonReportsAfterThePanelShowsOnePointZero) {
    Open();
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SPEED, 6);
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_BRIGHTNESS, 80);
    EXPECT_EQ(Changes(ID_SLIDER_BRIGHTNESS), std::vector<LPARAM>{80});
    main.Clear();
    // A click on the button, as its window gets it.
    CTButton& button = panel.ResetButton();
    // Client point (45, 10) is the middle of the 90 x 21 button.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(45, 10));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 10));
    // The button reports on button-up only, not on the press.
    EXPECT_EQ(main.Count(WM_COMMAND), 0);
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(45, 10));
    ASSERT_EQ(main.Count(WM_COMMAND), 1);
    EXPECT_EQ(main.Only(WM_COMMAND)[0].wParam, ID_BOX_SCRSETTING_INIT);
    EXPECT_EQ(main.Only(WM_COMMAND)[0].lParam, 0);
    // The panel has already returned to 1.0 when the command reaches the dialog.
    EXPECT_FLOAT_EQ(main.rateAtReset, 1.0f);
    EXPECT_EQ(panel.GetBrightness(), 50);
    EXPECT_FLOAT_EQ(panel.RateSlider().GetPos(), 3.0f);
    // The reset itself sends no slider changes.
    EXPECT_TRUE(main.Only(WM_SLIDER_CHANGE).empty());
    // The button does not take the activation from the panel.
    EXPECT_EQ(panel.ResetButton().SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(panel.GetSafeHwnd()), 0),
              MA_NOACTIVATE);
}

TEST_F(RatePanelTest, ResetValuesReturnsToDefaultsSilently) {
    Open();
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SPEED, 0);
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_BRIGHTNESS, 10);
    main.Clear();
    panel.ResetValues();
    EXPECT_EQ(panel.GetBrightness(), 50);
    EXPECT_FLOAT_EQ(panel.GetRate(), 1.0f);
    EXPECT_FLOAT_EQ(panel.RateSlider().GetPos(), 3.0f);
    EXPECT_EQ(main.Count(WM_SLIDER_CHANGE), 0);
    EXPECT_EQ(main.Count(WM_COMMAND), 0);
    // Values survive hiding.
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SPEED, 5);
    // Losing the activation hides the panel and its slider.
    panel.SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(main.GetSafeHwnd()));
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_FALSE(panel.RateSlider().IsWindowVisible());
    Open();
    // The position set before hiding, 5, is what the reopened slider shows.
    EXPECT_FLOAT_EQ(panel.RateSlider().GetPos(), 5.0f);
}

TEST_F(RatePanelTest, UpdateLayoutRedrawsTheTitleInTheNewLanguage) {
    Open();
    // The title area, where IDS_STRING_K_028 is drawn.
    const QImage english = panel.GetLayeredImage().copy(35, 64, 105, 21);
    const QImage englishButton = panel.ResetButton().GetLayeredImage();
    ASSERT_FALSE(englishButton.isNull());
    ASSERT_TRUE(LoadLanguage(CString("GERMAN")));
    // Without a different German text the comparisons below would prove nothing.
    ASSERT_NE(GetLangText(CString("IDS_STRING_K_028")), CString("Playback Speed"));
    ASSERT_NE(GetLangText(CString("IDS_STRING_K_029")), CString("Initialize"));
    panel.UpdateLayout();
    EXPECT_NE(panel.GetLayeredImage().copy(35, 64, 105, 21), english);
    EXPECT_NE(panel.ResetButton().GetLayeredImage(), englishButton);
    ASSERT_TRUE(LoadLanguage(CString("ENGLISH")));
    panel.UpdateLayout();
    // Restoring English redraws the title pixel for pixel as at the start.
    EXPECT_EQ(panel.GetLayeredImage().copy(35, 64, 105, 21), english);
}

}  // namespace
