// The volume panel: its slider placed and set when shown, drags and wheel notches forwarded
// to the main dialog as volume values, hiding on deactivation, and the panel's picture.

#include "PanelFixture.h"

#include "controls/panels/TDropVol.h"

namespace {

using corvane::wintest::ProcessEvents;
using paneltest::PanelTest;

class VolumePanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Made with a control of the dialog as parent: the dialog owns it.
        ASSERT_TRUE(panel.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW),
                                            CString("Vol"), WS_POPUP, 599, 214, 43, 116, &control, 0));
        ASSERT_EQ(panel.GetParent(), &dialog);
    }
    void Open() { OpenPanel(panel); }
    CTDropVol panel;
};

TEST_F(VolumePanelTest, OpeningPlacesTheSliderAtFiftyAndReportsNothing) {
    EXPECT_FALSE(panel.Slider().IsWindowVisible());
    Open();
    CTSliderCtrl& slider = panel.Slider();
    ASSERT_TRUE(slider.IsWindowVisible());
    EXPECT_FALSE(slider.IsHorizontal());
    CRect placed;
    slider.GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(CPoint(Screen(panel, 16, 13)), CSize(11, 75)));
    EXPECT_FLOAT_EQ(slider.GetPos(), 50.0f);
    EXPECT_EQ(slider.GetValue(), 50);
    EXPECT_EQ(panel.GetVolume(), 50);
    EXPECT_TRUE(dialog.Only(WM_SLIDER_CHANGE).empty());
    // The panel shows its picture: opaque in the middle.
    ASSERT_FALSE(panel.GetLayeredImage().isNull());
    EXPECT_EQ(qAlpha(panel.GetLayeredImage().pixel(21, 100)), 255);
}

TEST_F(VolumePanelTest, DraggingTheThumbToTheEndsSendsOneHundredAndZero) {
    Open();
    CTSliderCtrl& slider = panel.Slider();
    // The drag as the slider's window gets it (the slider holds the capture meanwhile).
    const CRect thumb = slider.GetThumbRect();
    const int y0 = (thumb.top + thumb.bottom) / 2;
    slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y0));
    for (int y = y0; y >= -20; y -= 3) slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
    ProcessEvents();
    ASSERT_FALSE(Changes(ID_SLIDER_VOLUME).empty());
    EXPECT_EQ(Changes(ID_SLIDER_VOLUME).back(), 100);
    EXPECT_EQ(panel.GetVolume(), 100);
    for (int y = -20; y <= 100; y += 3) slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
    slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 100));
    ProcessEvents();
    EXPECT_EQ(Changes(ID_SLIDER_VOLUME).back(), 0);
    EXPECT_EQ(panel.GetVolume(), 0);
    // Clicking or dragging the slider does not take the activation from the panel.
    EXPECT_EQ(slider.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(panel.GetSafeHwnd()), 0), MA_NOACTIVATE);
}

TEST_F(VolumePanelTest, WheelNotchesStepTheVolumeByOneAndAlwaysReport) {
    Open();
    input.MoveTo(Screen(panel, 35, 100));   // on the panel, beside the slider
    struct Step {
        int delta;
        LPARAM expected;
    } steps[] = {{120, 51}, {120, 52}, {-120, 51}, {240, 51}, {-360, 51}};
    for (const Step& s : steps) {
        dialog.Clear();
        input.Wheel(s.delta);
        ASSERT_EQ(Changes(ID_SLIDER_VOLUME), std::vector<LPARAM>{s.expected}) << s.delta;
        EXPECT_EQ(panel.GetVolume(), s.expected);
    }
    EXPECT_FLOAT_EQ(panel.Slider().GetPos(), 49.0f);

    // At the top the volume stays 100 and is still sent.
    panel.Slider().SetPos(0.0f);
    dialog.Clear();
    input.Wheel(120);
    EXPECT_EQ(Changes(ID_SLIDER_VOLUME), std::vector<LPARAM>{100});
    // While the slider is hidden a notch re-sends the current volume.
    panel.Slider().ShowWindow(SW_HIDE);
    dialog.Clear();
    panel.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-120) & 0xFFFF), 0);
    EXPECT_EQ(Changes(ID_SLIDER_VOLUME), std::vector<LPARAM>{100});
}

TEST_F(VolumePanelTest, WheelAnywhereOverThePanelStepsTheVolume) {
    Open();
    // Over the slider (its own pop-up window on the panel) and beside it.
    const CPoint points[] = {Screen(panel, 21, 50), Screen(panel, 35, 100)};
    LPARAM expected = 50;
    for (const CPoint& at : points) {
        input.MoveTo(at);
        dialog.Clear();
        input.Wheel(120);
        ++expected;
        EXPECT_EQ(Changes(ID_SLIDER_VOLUME), std::vector<LPARAM>{expected}) << at.x << "," << at.y;
    }
    EXPECT_EQ(panel.GetVolume(), 52);
}

TEST_F(VolumePanelTest, LosingActivationHidesItAndReopeningShowsTheLastVolume) {
    Open();
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_VOLUME, 80);
    EXPECT_EQ(Changes(ID_SLIDER_VOLUME), std::vector<LPARAM>{80});
    panel.SendMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(dialog.GetSafeHwnd()));
    EXPECT_FALSE(panel.IsWindowVisible());
    EXPECT_FALSE(panel.Slider().IsWindowVisible());
    Open();
    EXPECT_FLOAT_EQ(panel.Slider().GetPos(), 20.0f);
    EXPECT_EQ(panel.Slider().GetValue(), 80);
}

TEST_F(VolumePanelTest, OtherSliderIdsAreIgnored) {
    panel.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SPEED, 3);
    EXPECT_EQ(panel.GetVolume(), 50);
    EXPECT_TRUE(dialog.Only(WM_SLIDER_CHANGE).empty());
}

}  // namespace
