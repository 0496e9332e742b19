// CTBalloon sizes and texts; CTButton sends its command to the owner, follows the mouse with
// the capture, and shows its tooltip only when it has one.

#include "tests/controls/button/ControlFixture.h"
#include "tests/controls/button/ButtonWalks.h"

#include "controls/layered/TBalloon.h"
#include "controls/layered/TButton.h"
#include "viewer/ids/ViewerIds.h"

#include <QWindow>

using namespace ctltest;

namespace {

class BalloonTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(balloon.CWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CString(), CString(u"Balloon"), WS_POPUP, 0, 0,
                                           1, 1, &top, 0));
    }
    CSize Size() {
        CRect rc;
        balloon.GetClientRect(&rc);
        return rc.Size();
    }
    // Dark (text) pixels in the balloon's picture.
    int DarkPixels() {
        const QImage& img = balloon.GetLayeredImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += qAlpha(p) > 150 && qRed(p) + qGreen(p) + qBlue(p) < 360;
            }
        return n;
    }
    CTBalloon balloon;
};

}  // namespace

TEST_F(BalloonTest, NumberWidthFollowsItsDigits) {
    struct Case {
        int number;
        int width;
    };
    for (const Case c : {Case{5, 26}, Case{42, 33}, Case{123, 40}, Case{-9, 26}, Case{-42, 33}, Case{0, 26}}) {
        balloon.SetNumber(c.number);
        EXPECT_EQ(Size(), CSize(c.width, 27)) << c.number;
        EXPECT_EQ(balloon.GetText(), CString::Formatted(CString(u"%d"), c.number));
    }
    EXPECT_TRUE(balloon.GetExStyle() & WS_EX_LAYERED);
    EXPECT_GT(DarkPixels(), 3);   // the number is drawn in black on the picture
}

TEST_F(BalloonTest, ChangingTheWidthHidesTheBalloon) {
    balloon.SetNumber(5);
    balloon.ShowWindow(SW_SHOWNA);
    balloon.SetNumber(7);   // same width: stays
    EXPECT_TRUE(balloon.IsWindowVisible());
    balloon.SetNumber(77);
    EXPECT_FALSE(balloon.IsWindowVisible());
}

// A window manager that held the window a moment before can report its earlier size after the
// balloon was hidden and resized for a new text, shown or not; the balloon keeps the size of
// what it shows (else the new text is cut off).
TEST_F(BalloonTest, KeepsTheSizeOfItsContentWhenTheWindowSystemReportsAnother) {
    const auto show = [&] {
        balloon.CWnd::SetWindowPos(HWND_TOPMOST, 200, 200, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
        ProcessEvents();
    };
    balloon.SetText(CString(u"Show Map"));
    const CSize shortSize = Size();
    show();
    ASSERT_NE(balloon.GetQWidget()->windowHandle(), nullptr);
    // Through the native window, so that the size comes back as the window system's report; read
    // again each time, since events may replace it.
    const auto reportSize = [&](CSize size) {
        QWindow* window = balloon.GetQWidget()->windowHandle();
        ASSERT_NE(window, nullptr);
        window->resize(size.cx, size.cy);
        ProcessEvents();
    };
    balloon.ShowWindow(SW_HIDE);
    balloon.SetText(CString(u"Show Rear Video"));
    const CSize wanted = Size();
    ASSERT_GT(wanted.cx, shortSize.cx);
    reportSize(shortSize);   // hidden
    EXPECT_EQ(Size(), wanted);
    show();
    EXPECT_EQ(Size(), wanted);
    reportSize(shortSize);   // in view
    EXPECT_EQ(Size(), wanted);
    EXPECT_EQ(balloon.GetLayeredImage().width(), wanted.cx);
    CRect w;
    balloon.GetWindowRect(&w);
    EXPECT_EQ(w.TopLeft(), CPoint(200, 200));   // where its owner put it
}

// Its owner placed it beside itself; a new text while it is in view neither moves it nor hides
// it (the owner then places it again for the new width).
TEST_F(BalloonTest, InViewKeepsItsPlaceWhenItsTextChanges) {
    balloon.SetText(CString(u"Play"));
    balloon.CWnd::SetWindowPos(HWND_TOPMOST, 200, 200, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
    ProcessEvents();
    const int shortWidth = Size().cx;
    balloon.SetText(CString(u"Play the selected recording"));
    ProcessEvents();
    CRect w;
    balloon.GetWindowRect(&w);
    EXPECT_EQ(w.TopLeft(), CPoint(200, 200));
    EXPECT_TRUE(balloon.IsWindowVisible());
    EXPECT_GT(w.Width(), shortWidth + 40);
    EXPECT_EQ(balloon.GetLayeredImage().width(), w.Width());
}

TEST_F(BalloonTest, SpeedTextsByIndex) {
    const char16_t* texts[] = {u"x0.2", u"x0.5", u"x0.7", u"x1.0", u"x2.0", u"x3.0", u"x4.0"};
    for (int i = 0; i < 7; ++i) {
        balloon.SetSpeed(i);
        EXPECT_EQ(balloon.GetText(), CString(texts[i]));
        EXPECT_EQ(Size(), CSize(45, 27));
    }
    const QImage shown = balloon.GetLayeredImage();
    for (int other : {7, -1}) {
        balloon.SetSpeed(other);
        EXPECT_EQ(balloon.GetText(), CString(u"x4.0"));
    }
    EXPECT_LT(ImageDifference(shown, balloon.GetLayeredImage()), 0.01);
}

TEST_F(BalloonTest, TextSetsTheWidthFromTheMeasuredText) {
    balloon.SetText(CString(u"Play"));
    const int shortWidth = Size().cx;
    balloon.SetText(CString(u"Play the selected recording"));
    EXPECT_GT(Size().cx, shortWidth + 40);
    EXPECT_EQ(Size().cy, 27);
    CRect w;
    balloon.GetWindowRect(&w);
    EXPECT_EQ(w.TopLeft(), CPoint(0, 0));
    EXPECT_GT(DarkPixels(), 20);
    balloon.SetText(CString());
    EXPECT_EQ(DarkPixels(), 0);   // only the picture
}

namespace {

class TButtonTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(child.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &top, 9));
        ASSERT_TRUE(button.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP, 0, 0, 86, 86, &child, 0));
        button.SetCommandId(ID_BTN_PLAY);
        button.SetImages(CString(u"btn_play_normal.png"), CString(u"btn_play_over.png"), CString(u"btn_play_press.png"),
                         CString(u"btn_play_dim.png"));
        button.CDPIWnd::SetWindowPos(HWND_TOPMOST, 300, 150, 86, 86, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        ProcessEvents();
        top.Clear();
    }
    double Shows(const char16_t* picture) { return ImageDifference(button.GetLayeredImage(), LibraryPicture(picture)); }
    // Points about the middle: on an X server without a compositor the window is cut to its
    // round picture.
    static HoverProbe Probe(CTButton& b, CPoint away) {
        CRect rc;
        b.GetClientRect(&rc);
        const CPoint middle = rc.CenterPoint();
        return {&b, &b.Balloon(), [&b] { return b.GetState(); }, [&b](const CString& t) { b.SetTooltipText(t); },
                Screen(b, middle), Screen(b, CPoint(middle.x + 4, middle.y + 2)), away};
    }
    CPoint Centre() { return Screen(button, CPoint(43, 43)); }

    CWnd child;
    CTButton button;
};

}  // namespace

TEST_F(TButtonTest, ButtonUpSendsTheCommandToTheOwner) {
    EXPECT_EQ(button.GetParent(), &top);   // a pop-up made with a child: owned by its top window
    input.MoveTo(Centre());
    input.LeftDown();
    EXPECT_EQ(button.GetState(), 2);
    input.LeftUp();
    const auto commands = top.Only(WM_COMMAND);   // sent: there at once
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(ID_BTN_PLAY));
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_EQ(button.GetState(), 1);
    ProcessEvents();
    EXPECT_EQ(top.Count(WM_COMMAND), 1);
}

TEST_F(TButtonTest, LayeredPictureFollowsTheMouseAndTheCapture) {
    EXPECT_LT(Shows(u"btn_play_normal.png"), 1.0);
    input.MoveTo(Centre());
    EXPECT_EQ(button.GetState(), 1);
    EXPECT_EQ(CWnd::GetCapture(), &button);   // held while the pointer is over it
    EXPECT_LT(Shows(u"btn_play_over.png"), 1.0);
    input.LeftDown();
    EXPECT_LT(Shows(u"btn_play_press.png"), 1.0);
    input.MoveTo(Screen(top, CPoint(20, 20)));   // outside: the capture goes, the leave follows
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 0);
    EXPECT_LT(Shows(u"btn_play_normal.png"), 1.0);
    input.LeftUp();
    EXPECT_EQ(top.Count(WM_COMMAND), 0);   // released elsewhere: no click
}

// A press with no move before it (the button appeared under a resting pointer) begins a stay
// too: its press look ends when the pointer leaves.
TEST_F(TButtonTest, PressWithNoMoveBeforeItEndsWhenThePointerLeaves) {
    button.ShowWindow(SW_HIDE);
    input.MoveTo(Centre());
    button.ShowWindow(SW_SHOWNA);
    input.LeftDown();
    ASSERT_EQ(button.GetState(), 2);
    input.MoveTo(Screen(top, CPoint(20, 20)));
    input.LeftUp();
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 0);
    EXPECT_LT(Shows(u"btn_play_normal.png"), 1.0);
    EXPECT_EQ(top.Count(WM_COMMAND), 0);
}

TEST_F(TButtonTest, DisabledAndCheckedStates) {
    button.SetCheckedImage(CString(u"btn_pause_normal.png"));
    button.EnableWindow(FALSE);
    EXPECT_EQ(button.GetState(), 4);
    EXPECT_LT(Shows(u"btn_play_dim.png"), 1.0);
    button.SetCheck(TRUE);   // acts also while disabled
    EXPECT_EQ(button.GetState(), 3);
    EXPECT_LT(Shows(u"btn_pause_normal.png"), 1.0);
    button.EnableWindow(TRUE);
    input.MoveTo(Centre());
    input.LeftDown();
    input.LeftUp();
    EXPECT_EQ(button.GetState(), 2);   // a checked button waits for its owner
    input.MoveTo(Screen(top, CPoint(20, 20)));
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 2);
}

TEST_F(TButtonTest, TooltipOnlyWhenSet) {
    input.MoveTo(Centre());
    EXPECT_FALSE(button.Balloon().GetSafeHwnd() && button.Balloon().IsWindowVisible());
    input.MoveTo(Screen(top, CPoint(20, 20)));
    ProcessEvents();
    button.SetTooltipText(CString(u"Play"));
    input.MoveTo(Centre());
    ASSERT_TRUE(button.Balloon().IsWindowVisible());
    CRect b, t;
    button.GetWindowRect(&b);
    button.Balloon().GetWindowRect(&t);
    EXPECT_EQ(t.TopLeft(), CPoint(b.left + 8, b.bottom + 8));
    input.MoveTo(Screen(top, CPoint(20, 20)));
    EXPECT_FALSE(button.Balloon().IsWindowVisible());
}

TEST_F(TButtonTest, CaptionIsDrawnInTheStateColour) {
    CTButton captioned;
    ASSERT_TRUE(captioned.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP, 0, 0, 120, 27, &child, 0));
    captioned.SetCommandId(ID_BOX_SCRSETTING_INIT);
    TEXTSTYLE style;
    style.text = CString(u"Reset");
    style.normalColor = RGB(255, 0, 0);
    style.overColor = RGB(0, 255, 0);
    style.pressColor = RGB(0, 0, 255);
    style.fontSize = 12;
    style.alignment = 1;
    captioned.SetNinePatchImages(CString(u"btn_menu_nor.png"), CString(u"btn_menu_over.png"), CString(u"btn_menu_press.png"),
                                 &style);
    captioned.CDPIWnd::SetWindowPos(HWND_TOPMOST, 50, 300, 120, 27, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    captioned.SetState(0);
    auto count = [&](int channel) {
        const QImage& img = captioned.GetLayeredImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                n += qAlpha(p) > 100 && c[channel] > c[(channel + 1) % 3] + 80 && c[channel] > c[(channel + 2) % 3] + 80;
            }
        return n;
    };
    EXPECT_GT(count(0), 5);
    captioned.SetState(1);
    EXPECT_GT(count(1), 5);
    EXPECT_EQ(count(0), 0);
}

TEST_F(TButtonTest, TooltipChangesReachTheBalloonInView) {
    button.CDPIWnd::SetWindowPos(HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - 90, 150, 86, 86, SWP_NOACTIVATE | SWP_NOSIZE);
    WalkTooltipChangesInView(input, Probe(button, Screen(top, CPoint(20, 20))));
}

TEST_F(TButtonTest, HidingEndsTheHoverAndTheBalloon) {
    button.SetTooltipText(CString(u"Zoom In"));
    button.ShowWindow(SW_HIDE);
    input.MoveTo(Centre());         // over the hidden button: the move reaches the window under it
    button.ShowWindow(SW_SHOWNA);   // shown under the pointer
    ASSERT_TRUE(SyntheticInput::WaitShownAt(button, Centre())) << "the button is not shown on top";
    input.LeftDown();               // a click with no move over the button before it
    input.LeftUp();
    input.MoveTo(Screen(button, CPoint(45, 45)));
    ProcessEvents();
    ASSERT_EQ(button.GetState(), 1);
    EXPECT_FALSE(button.Balloon().IsWindowVisible());   // the press put it away for this stay

    button.ShowWindow(SW_HIDE);     // as the full-screen box hides its buttons
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 0);
    input.MoveTo(Screen(top, CPoint(20, 20)));   // the pointer goes while it is hidden
    button.ShowWindow(SW_SHOWNA);
    ProcessEvents();
    EXPECT_LT(Shows(u"btn_play_normal.png"), 1.0);   // no hover ring when it comes back

    ExpectHidingEndsANewStay(input, Probe(button, Screen(top, CPoint(20, 20))));
}

// A new tooltip or a move under a resting pointer: the balloon stays beside the button, or goes
// with the hover once the button has left the pointer.
TEST_F(TButtonTest, BalloonGoesWithTheButtonUnderARestingPointer) {
    button.SetTooltipText(CString(u"Play"));
    input.MoveTo(Centre());
    ASSERT_TRUE(button.Balloon().IsWindowVisible());
    const auto besideTheButton = [&] {
        CRect b, t;
        button.GetWindowRect(&b);
        button.Balloon().GetWindowRect(&t);
        return t.TopLeft() == CPoint(b.left + 8, b.bottom + 8);
    };

    button.SetTooltipText(CString(u"Play the next recording"));
    ProcessEvents();
    EXPECT_TRUE(button.Balloon().IsWindowVisible());
    EXPECT_TRUE(besideTheButton());

    button.CDPIWnd::SetWindowPos(HWND_TOPMOST, 290, 140, 86, 86, SWP_NOACTIVATE | SWP_NOSIZE);   // still under it
    ProcessEvents();
    EXPECT_TRUE(button.Balloon().IsWindowVisible());
    EXPECT_TRUE(besideTheButton());

    button.CDPIWnd::SetWindowPos(HWND_TOPMOST, 500, 300, 86, 86, SWP_NOACTIVATE | SWP_NOSIZE);   // away from it
    ProcessEvents();
    EXPECT_FALSE(button.Balloon().IsWindowVisible());
    EXPECT_EQ(button.GetState(), 0);
    input.MoveTo(Screen(top, CPoint(20, 20)));
    ProcessEvents();
}

// The full-screen box's Save opens the file dialog from inside its button-up: the button lets
// the pointer go first, and neither its hover look nor its balloon outlives the dialog.
TEST_F(TButtonTest, NoHoverOrBalloonOutlivesADialogItsClickOpened) {
    CDialogOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, CString(), CString(u"owner"), WS_POPUP | WS_VISIBLE, 100, 560, 700, 200, nullptr, 0));
    CTButton save;
    ASSERT_TRUE(save.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP, 0, 0, 36, 24, &owner, 0));
    save.SetCommandId(ID_BTN_SAVE);
    save.SetImages(CString(u"btn_save_normal.png"), CString(u"btn_save_over.png"), CString(u"btn_save_press.png"));
    save.SetTooltipText(CString(u"Save"));
    save.CDPIWnd::SetWindowPos(HWND_TOPMOST, 620, 600, 36, 24, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ProcessEvents();
    WalkClicksThatOpenDialogs(input, owner, Probe(save, Screen(owner, CPoint(60, 60))));
}

TEST_F(TButtonTest, PressPutsTheBalloonAwayUntilThePointerComesBack) {
    button.SetTooltipText(CString(u"Volume"));
    input.MoveTo(Centre());
    ASSERT_TRUE(button.Balloon().IsWindowVisible());
    input.LeftDown();
    EXPECT_FALSE(button.Balloon().IsWindowVisible());
    input.LeftUp();
    input.MoveTo(Screen(button, CPoint(50, 50)));   // still over the button
    EXPECT_FALSE(button.Balloon().IsWindowVisible());
    input.MoveTo(Screen(top, CPoint(20, 20)));
    ProcessEvents();
    input.MoveTo(Centre());
    EXPECT_TRUE(button.Balloon().IsWindowVisible());
}

// A press dragged off the button and back while held, then released over it or off it.
TEST_F(TButtonTest, NoHoverLookOutlivesAPressDraggedOffAndBack) {
    WalkPressesDraggedOffAndBack(input, Probe(button, Screen(top, CPoint(20, 20))));
}
