// CRButton: clicks post WM_COMMAND to the parent, the mouse changes the state pictures,
// locking, disabling, check state, icons, the parent background, captions and the tooltip.

#include "ControlFixture.h"
#include "ButtonWalks.h"

#include "controls/button/RButton.h"
#include "platform/win/Input.h"
#include "viewer/ids/ViewerIds.h"

#include <QPainter>

#include <functional>

using namespace ctltest;

namespace {

class RButtonTest : public ControlTest {
protected:
    // A 36 x 24 button at (20, 30) of the top window with the "size" pictures (drawn 1:1).
    void MakeButton(bool withDisabled = true) { MakeButtonIn(button, withDisabled); }
    void MakeButtonIn(CRButton& b, bool withDisabled) {
        RECT rc{20, 30, 56, 54};
        ASSERT_TRUE(b.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &top, ID_BTN_SIZE));
        b.SetImages(CString(u"btn_size_normal.png"), CString(u"btn_size_over.png"), CString(u"btn_size_press.png"),
                         nullptr, withDisabled ? CString(u"btn_size_dis.png") : CString());
    }
    double Shows(const char16_t* picture) { return ImageDifference(button.GetSurfaceImage(), LibraryPicture(picture)); }
    static HoverProbe Probe(CRButton& b, CPoint away) {
        return {&b, &b.Balloon(), [&b] { return b.GetState(); }, [&b](const CString& t) { b.SetTooltipText(t); },
                Screen(b, CPoint(10, 10)), Screen(b, CPoint(14, 12)), away};
    }
    CPoint Inside() { return Screen(button, CPoint(10, 10)); }

    CRButton button;
};

}  // namespace

TEST_F(RButtonTest, ClickPostsCommandWithItsIdToTheParent) {
    MakeButton();
    input.LeftClick(Inside());
    EXPECT_EQ(top.Count(WM_COMMAND), 0);   // posted, not sent
    ProcessEvents();
    const auto commands = top.Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(ID_BTN_SIZE));
    EXPECT_EQ(commands[0].lParam, 0);
}

TEST_F(RButtonTest, PicturesFollowTheMouse) {
    MakeButton();
    EXPECT_LT(Shows(u"btn_size_normal.png"), 1.0);
    input.MoveTo(Inside());
    EXPECT_EQ(button.GetState(), 1);
    EXPECT_LT(Shows(u"btn_size_over.png"), 1.0);
    EXPECT_GT(Shows(u"btn_size_normal.png"), 2.0);
    input.LeftDown();
    EXPECT_EQ(button.GetState(), 2);
    EXPECT_LT(Shows(u"btn_size_press.png"), 1.0);
    input.LeftUp();
    EXPECT_EQ(button.GetState(), 1);
    EXPECT_LT(Shows(u"btn_size_over.png"), 1.0);
    input.MoveTo(Screen(top, CPoint(300, 300)));
    ProcessEvents();   // the leave notification is posted
    EXPECT_EQ(button.GetState(), 0);
    EXPECT_LT(Shows(u"btn_size_normal.png"), 1.0);
}

TEST_F(RButtonTest, LockedButtonStillPostsButKeepsItsPicture) {
    MakeButton();
    button.SetLock(TRUE);
    input.MoveTo(Inside());
    input.LeftDown();
    input.LeftUp();
    EXPECT_EQ(button.GetState(), 0);
    EXPECT_LT(Shows(u"btn_size_normal.png"), 1.0);
    ProcessEvents();
    EXPECT_EQ(top.Count(WM_COMMAND), 1);
}

TEST_F(RButtonTest, PressEndingOutsideIsNoClick) {
    MakeButton();
    input.MoveTo(Inside());
    input.LeftDown();
    input.MoveTo(Screen(top, CPoint(300, 300)));
    input.LeftUp();
    // The window system may still hand the release to the pressed window: it is no click.
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    ProcessEvents();
    EXPECT_EQ(top.Count(WM_COMMAND), 0);
}

// A press with no move before it (the button appeared under a resting pointer, or a dialog
// closed over it) begins a stay too: its press or hover look ends when the pointer leaves.
TEST_F(RButtonTest, PressWithNoMoveBeforeItEndsWhenThePointerLeaves) {
    MakeButton();
    const struct {
        const char* what;
        bool releasedOver;
    } cases[] = {{"released away from the button", false}, {"clicked, then left", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button.ShowWindow(SW_HIDE);
        input.MoveTo(Inside());
        button.ShowWindow(SW_SHOW);
        input.LeftDown();
        ASSERT_EQ(button.GetState(), 2);
        if (c.releasedOver) input.LeftUp();
        input.MoveTo(Screen(top, CPoint(300, 300)));
        if (!c.releasedOver) input.LeftUp();
        ProcessEvents();
        EXPECT_EQ(button.GetState(), 0);
        EXPECT_LT(Shows(u"btn_size_normal.png"), 1.0);
    }
}

TEST_F(RButtonTest, DisablingShowsTheDisabledPictureOnlyWhenThereIsOne) {
    struct Case {
        bool withDisabled;
        int stateWhenDisabled;
        const char16_t* picture;
    };
    for (const Case c : {Case{true, 4, u"btn_size_dis.png"}, Case{false, 0, u"btn_size_normal.png"}}) {
        SCOPED_TRACE(c.withDisabled);
        CRButton b;
        MakeButtonIn(b, c.withDisabled);
        b.EnableWindow(FALSE);
        EXPECT_EQ(b.GetState(), c.stateWhenDisabled);
        EXPECT_LT(ImageDifference(b.GetSurfaceImage(), LibraryPicture(c.picture)), 1.0);
        b.SetCheck(TRUE);   // ignored only in the disabled state
        EXPECT_EQ(b.GetState(), c.withDisabled ? 4 : 3);
        b.EnableWindow(TRUE);
        EXPECT_EQ(b.GetState(), c.withDisabled ? 0 : 3);
    }
}

TEST_F(RButtonTest, CheckedButtonKeepsItsCheckAfterAClick) {
    MakeButton();
    button.SetCheckedImage(CString(u"btn_connect_on_normal.png"));
    button.SetCheck(TRUE);
    EXPECT_EQ(button.GetState(), 3);
    EXPECT_LT(Shows(u"btn_connect_on_normal.png"), 1.0);
    input.MoveTo(Inside());
    input.LeftDown();
    EXPECT_EQ(button.GetState(), 2);
    input.LeftUp();
    EXPECT_EQ(button.GetState(), 2);   // the owner checks it again
    input.MoveTo(Screen(top, CPoint(300, 300)));
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 2);   // a checked button does not fall back to normal
    button.SetCheck(FALSE);
    EXPECT_EQ(button.GetState(), 0);
}

TEST_F(RButtonTest, DisabledButtonShowsTheDisabledIcon) {
    MakeButton();
    button.SetIcons(CString(u"ic_volume_mute.png"), CString(u"ic_volume_01.png"), CString(u"ic_volume_02.png"),
                    CString(u"ic_volume_03.png"), CString(u"ic_volume_04.png"), CString(u"ic_volume_05.png"),
                    CString(u"ic_volume_dis.png"), 4, 3);
    EXPECT_EQ(button.GetIcon(), 0);
    auto expected = [](const char16_t* state, const char16_t* icon) {
        QImage img = LibraryPicture(state);
        QPainter p(&img);
        p.drawImage(4, 3, LibraryPicture(icon));
        return img;
    };
    button.SetIcon(3);
    EXPECT_LT(ImageDifference(button.GetSurfaceImage(), expected(u"btn_size_normal.png", u"ic_volume_03.png")), 1.0);
    button.EnableWindow(FALSE);
    EXPECT_LT(ImageDifference(button.GetSurfaceImage(), expected(u"btn_size_dis.png", u"ic_volume_dis.png")), 1.0);
    EXPECT_EQ(button.GetIcon(), 3);
    button.SetIcon(-1);   // no icon chosen: none drawn, also while disabled
    EXPECT_LT(Shows(u"btn_size_dis.png"), 1.0);
}

TEST_F(RButtonTest, ParentPictureShowsThroughTransparentCorners) {
    // Parent picture: each pixel's colour tells its position.
    COffscreenDC parent;
    ASSERT_TRUE(parent.Create(CDC::ScreenDC(), 200, 200));
    QImage* surface = parent.GetDC()->GetSurface();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) surface->setPixel(x, y, qRgb(x, y, 77));
    RECT rc{40, 50, 100, 110};
    ASSERT_TRUE(button.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &top, ID_BTN_PRE));
    button.SetImages(CString(u"btn_pre_normal.png"), CString(u"btn_pre_over.png"), CString(u"btn_pre_press.png"),
                     parent.GetDC());
    const QImage& shown = button.GetSurfaceImage();
    ASSERT_EQ(LibraryPicture(u"btn_pre_normal.png").pixel(0, 0) >> 24, 0u);   // a clear corner
    EXPECT_EQ(shown.pixel(0, 0), qRgb(40, 50, 77));
    EXPECT_EQ(shown.pixel(59, 0), qRgb(99, 50, 77));
    // Mode 1 (scroll-bar arrows) copies from the parent picture's point (1, 0).
    CRButton arrow;
    RECT ra{150, 150, 163, 163};
    ASSERT_TRUE(arrow.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, ra, &top, ID_SCROLL_UP));
    arrow.SetImages(CString(u"btn_pre_normal.png"), CString(u"btn_pre_over.png"), CString(u"btn_pre_press.png"),
                    parent.GetDC(), CString(), 1);
    EXPECT_EQ(arrow.GetSurfaceImage().pixel(0, 0), qRgb(1, 0, 77));
}

TEST_F(RButtonTest, CaptionTakesTheColourOfTheState) {
    RECT rc{20, 30, 180, 60};
    ASSERT_TRUE(button.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &top, ID_BTN_FILE));
    TEXTSTYLE style;
    style.text = CString(u"MMMMMMMM");
    style.normalColor = RGB(255, 0, 0);
    style.overColor = RGB(0, 255, 0);
    style.pressColor = RGB(0, 0, 255);
    style.disabledColor = RGB(255, 255, 0);
    style.fontSize = 13;
    style.alignment = 1;
    button.SetNinePatchImages(CString(u"btn_menu_nor.png"), CString(u"btn_menu_over.png"), CString(u"btn_menu_press.png"),
                              nullptr, &style, CString(u"btn_menu_dis.png"));
    auto count = [&](auto pred) {
        int n = 0;
        const QImage& img = button.GetSurfaceImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += pred(img.pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    auto green = [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60; };
    EXPECT_GT(count(red), 10);
    EXPECT_EQ(count(green), 0);
    input.MoveTo(Screen(button, CPoint(20, 10)));
    EXPECT_GT(count(green), 10);
    EXPECT_EQ(count(red), 0);
}

TEST_F(RButtonTest, TooltipShowsBelowAndStaysOnTheMonitor) {
    MakeButton();
    button.SetTooltipText(CString(u"Zoom"));
    EXPECT_FALSE(button.Balloon().IsWindowVisible());
    input.MoveTo(Inside());
    ASSERT_TRUE(button.Balloon().IsWindowVisible());
    CRect b, t;
    button.GetWindowRect(&b);
    button.Balloon().GetWindowRect(&t);
    EXPECT_EQ(t.TopLeft(), CPoint(b.left + 8, b.bottom + 8));
    EXPECT_EQ(button.Balloon().GetText(), CString(u"Zoom"));
    input.MoveTo(Screen(top, CPoint(300, 300)));
    ProcessEvents();
    EXPECT_FALSE(button.Balloon().IsWindowVisible());

    // Near the monitor's right edge the balloon moves left to stay on it.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    top.MoveWindow(screenWidth - 60, 100, 60, 100);
    button.SetTooltipOffset(0, 0);
    input.MoveTo(Inside());
    button.Balloon().GetWindowRect(&t);
    EXPECT_TRUE(button.Balloon().IsWindowVisible());
    EXPECT_EQ(t.right, screenWidth);
}

// The owner changes the tooltip while its balloon shows (a language switch, a fold button's
// Show/Hide): a longer text at the monitor's right edge stays on the monitor, and a cleared text
// takes the balloon away while the hover goes on.
TEST_F(RButtonTest, TooltipChangesReachTheBalloonInView) {
    top.MoveWindow(GetSystemMetrics(SM_CXSCREEN) - 60, 100, 60, 100);
    MakeButton();
    WalkTooltipChangesInView(input, Probe(button, Screen(top, CPoint(200, 200))));
}

TEST_F(RButtonTest, HidingEndsTheHoverAndTheBalloon) {
    MakeButton();
    button.SetTooltipText(CString(u"Zoom In"));
    button.ShowWindow(SW_HIDE);
    input.MoveTo(Inside());       // over the hidden button: the move reaches its parent
    button.ShowWindow(SW_SHOW);   // shown under the pointer, as play is in place of pause
    input.LeftDown();             // a click with no move over the button before it
    input.LeftUp();
    input.MoveTo(Screen(button, CPoint(12, 12)));
    ProcessEvents();
    ASSERT_EQ(button.GetState(), 1);
    EXPECT_FALSE(button.Balloon().IsWindowVisible());   // the press put it away for this stay

    button.ShowWindow(SW_HIDE);   // hidden under the pointer
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 0);
    button.ShowWindow(SW_SHOW);   // back under the resting pointer: a new stay
    ProcessEvents();
    EXPECT_EQ(button.GetState(), 1);
    button.ShowWindow(SW_HIDE);
    input.MoveTo(Screen(top, CPoint(300, 300)));   // the pointer goes while it is hidden
    button.ShowWindow(SW_SHOW);
    ProcessEvents();
    EXPECT_LT(Shows(u"btn_size_normal.png"), 1.0);   // no hover ring when it comes back

    ExpectHidingEndsANewStay(input, Probe(button, Screen(top, CPoint(300, 300))));
}

// The owner moves the button or changes its tooltip while the pointer rests on it, as the main
// dialog does with its fold buttons when a new recording changes the panel's layout: the
// balloon shows beside the button wherever that is, or goes when the button left the pointer.
TEST_F(RButtonTest, BalloonGoesWithTheButtonUnderARestingPointer) {
    const CString longer(u"Show Rear Video and more");
    const struct {
        const char* what;
        std::function<void(CRButton&)> change;
        bool shown;
        CString text;
    } cases[] = {
        {"a new tooltip text", [&](CRButton& b) { b.SetTooltipText(longer); }, true, longer},
        {"moved, still under the pointer", [](CRButton& b) { b.CWnd::MoveWindow(14, 24, 36, 24); }, true, CString(u"Zoom")},
        {"moved away", [](CRButton& b) { b.CWnd::MoveWindow(20, 300, 36, 24); }, false, CString()},
        {"moved away, then a new text",
         [&](CRButton& b) {
             b.CWnd::MoveWindow(20, 300, 36, 24);
             b.SetTooltipText(longer);
         },
         false, CString()},
        {"a new text, then moved away",
         [&](CRButton& b) {
             b.SetTooltipText(longer);
             b.CWnd::MoveWindow(20, 300, 36, 24);
         },
         false, CString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRButton b;
        ASSERT_NO_FATAL_FAILURE(MakeButtonIn(b, true));
        b.SetTooltipText(CString(u"Zoom"));
        input.MoveTo(Screen(b, CPoint(10, 10)));
        ASSERT_TRUE(b.Balloon().IsWindowVisible());
        CRect before;
        b.Balloon().GetWindowRect(&before);

        c.change(b);
        ProcessEvents();
        EXPECT_EQ(b.Balloon().IsWindowVisible(), c.shown);
        if (c.shown) {
            CRect rc, t;
            b.GetWindowRect(&rc);
            b.Balloon().GetWindowRect(&t);
            EXPECT_EQ(t.TopLeft(), CPoint(rc.left + 8, rc.bottom + 8));
            EXPECT_EQ(b.Balloon().GetText(), c.text);
            if (c.text == longer) {
                EXPECT_GT(t.Width(), before.Width() + 40);   // sized for the new text
            }
            EXPECT_EQ(b.GetState(), 1);
        } else {
            EXPECT_EQ(b.GetState(), 0);   // no hover where the pointer is not
        }
        input.MoveTo(Screen(top, CPoint(600, 350)));
        ProcessEvents();
    }
}

// A press puts the balloon away for the rest of the pointer's stay, as desktop tooltips do: it
// would cover what the click opens (the volume panel below its button). The next stay shows it.
TEST_F(RButtonTest, PressPutsTheBalloonAwayUntilThePointerComesBack) {
    MakeButton();
    button.SetTooltipText(CString(u"Volume"));
    const struct {
        const char* what;
        std::function<void()> press;
    } presses[] = {
        {"left", [&] { input.LeftDown(); input.LeftUp(); }},
        {"right", [&] { input.RightDown(); input.RightUp(); }},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        input.MoveTo(Inside());
        ASSERT_TRUE(button.Balloon().IsWindowVisible());
        p.press();
        EXPECT_FALSE(button.Balloon().IsWindowVisible());
        input.MoveTo(Screen(button, CPoint(20, 12)));   // still over the button
        ProcessEvents();
        EXPECT_FALSE(button.Balloon().IsWindowVisible());
        EXPECT_EQ(button.GetState(), 1);
        input.MoveTo(Screen(top, CPoint(300, 300)));
        ProcessEvents();
        EXPECT_EQ(button.GetState(), 0);
    }
    input.MoveTo(Inside());
    EXPECT_TRUE(button.Balloon().IsWindowVisible());
}

// Clicks on Save open the file dialog, which holds the input: no leave need arrive for the
// hover look and the balloon to go, and none stays once the pointer has gone.
TEST_F(RButtonTest, NoHoverOrBalloonOutlivesADialogItsClickOpened) {
    CDialogOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, CString(), CString(u"owner"), WS_POPUP | WS_VISIBLE, 100, 560, 700, 200, nullptr, 0));
    CRButton save;
    RECT rc{520, 150, 556, 174};
    ASSERT_TRUE(save.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, rc, &owner, ID_BTN_SAVE));
    save.SetImages(CString(u"btn_save_normal.png"), CString(u"btn_save_over.png"), CString(u"btn_save_press.png"),
                   nullptr);
    save.SetTooltipText(CString(u"Save"));
    ProcessEvents();
    WalkClicksThatOpenDialogs(input, owner, Probe(save, Screen(owner, CPoint(60, 60))));
}

// A press dragged off the button and back while held, then released over it or off it.
TEST_F(RButtonTest, NoHoverLookOutlivesAPressDraggedOffAndBack) {
    MakeButton();
    WalkPressesDraggedOffAndBack(input, Probe(button, Screen(top, CPoint(300, 300))));
}
