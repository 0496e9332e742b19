// What lies above what on a real X server without a window manager: the full-screen bars over
// the expanded pane, the control box's buttons and slider over the box, pop-ups over the bars,
// and a dialog's own windows over the dialog, also after the lower window was raised again.

#include "XServer.h"

#include "tests/viewer/video/VideoTestSupport.h"

namespace stackingtest {
namespace {

const auto* const g_xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

class StackingTest : public videotest::PaneTest {
protected:
    void ExpandAsTheDialogDoes() { stackingtest::ExpandAsTheDialogDoes(mainPane, dialog); }
    std::vector<const CWnd*> VisibleBoxParts()
    {
        std::vector<const CWnd*> parts;
        CFullScrControlBox& box = mainPane.ControlBox();
        for (UINT id = ID_RANGE_PLAYER_FIRST; id <= ID_RANGE_PLAYER_LAST; ++id)
            if (CTButton* b = box.GetButton(id); b && b->IsWindowVisible())
                parts.push_back(b);
        if (box.SeekSlider().IsWindowVisible())
            parts.push_back(&box.SeekSlider());
        return parts;
    }
    void ExpectFullScreenOrder(const char* after)
    {
        SCOPED_TRACE(after);
        const CWnd& caption = mainPane.Caption();
        const CWnd& box = mainPane.ControlBox();
        std::vector<const CWnd*> all{&mainPane, &caption, &box};
        const std::vector<const CWnd*> parts = VisibleBoxParts();
        ASSERT_GE(parts.size(), 12u);   // seven transport buttons, four small ones, the slider
        all.insert(all.end(), parts.begin(), parts.end());
        ASSERT_TRUE(WaitMapped(all));
        EXPECT_TRUE(Above(caption, mainPane));
        EXPECT_TRUE(Above(box, mainPane));
        for (const CWnd* part : parts)
            EXPECT_TRUE(Above(*part, box));
        // What a window manager goes by: the bars stay with the pane (whose layer may be above
        // every other when it fills the monitor), the parts with the box.
        EXPECT_EQ(TransientFor(XWindow(caption)), XWindow(mainPane));
        EXPECT_EQ(TransientFor(XWindow(box)), XWindow(mainPane));
        for (const CWnd* part : parts)
            EXPECT_EQ(TransientFor(XWindow(*part)), XWindow(box));
    }
};

TEST_F(StackingTest, BarsLieAboveTheExpandedPaneAndTheBoxPartsAboveTheBox)
{
    mainPane.SetWindowText(CString(u"Viewer title"));   // as the pane names itself when created
    ExpandAsTheDialogDoes();
    ASSERT_TRUE(mainPane.IsFullScreen());
    ExpectFullScreenOrder("entering full screen");
    // The expanded pane is a top-level window under the pane's own title.
    EXPECT_EQ(mainPane.GetQWidget()->windowTitle(), QString("Viewer title"));

    mainPane.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ExpectFullScreenOrder("raising the pane again");

    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
    ASSERT_TRUE(WaitMapped({&mainPane.Caption(), &mainPane.ControlBox()}, false));
    mainPane.ShowFullScreenControls(FALSE);
    ExpectFullScreenOrder("showing the bars after the auto-hide");

    // Leaving full screen takes the bars and every part of the box away and brings the dialog
    // back with the pane inside it.
    std::vector<const CWnd*> gone{&mainPane.Caption(), &mainPane.ControlBox()};
    const std::vector<const CWnd*> parts = VisibleBoxParts();
    gone.insert(gone.end(), parts.begin(), parts.end());
    Collapse();   // as the dialog brings the pane back
    EXPECT_TRUE(WaitMapped(gone, false));
    EXPECT_TRUE(WaitMapped({&dialog}));
    EXPECT_FALSE(mainPane.GetQWidget()->isWindow());
    EXPECT_TRUE(mainPane.IsWindowVisible());
}

TEST_F(StackingTest, PopupsOpenAboveTheFullScreenBar)
{
    ExpandAsTheDialogDoes();
    ExpectFullScreenOrder("entering full screen");
    CFullScrControlBox& box = mainPane.ControlBox();
    CTButton* volume = box.GetButton(ID_BTN_VOLUME);
    ASSERT_NE(volume, nullptr);

    // A panel of the main dialog, placed and shown over the bar as the dialog does.
    CWnd panel;
    ASSERT_TRUE(panel.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(0), CString(u"Vol"), WS_POPUP, 0,
                               0, 43, 116, &dialog, 0));
    CRect rc;
    volume->GetWindowRect(&rc);
    panel.SetWindowPos(HWND_TOPMOST, rc.left - 4, rc.bottom - 110, 43, 116, SWP_NOACTIVATE);
    panel.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(WaitMapped({&panel}));
    EXPECT_TRUE(Above(panel, box));
    EXPECT_TRUE(Above(panel, *volume));

    // The pane's context menu, opened over the bar.
    CRect boxRect;
    box.GetWindowRect(&boxRect);
    mainPane.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(boxRect.left + 20, boxRect.top + 10));
    ASSERT_TRUE(WaitMapped({&mainPane.ContextMenu()}));
    EXPECT_TRUE(Above(mainPane.ContextMenu(), box));

    mainPane.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(Above(panel, *volume)) << "after raising the pane";
    EXPECT_TRUE(Above(mainPane.ContextMenu(), box)) << "after raising the pane";
    mainPane.ContextMenu().ShowWindow(SW_HIDE);
    panel.DestroyWindow();
    Collapse();   // as the dialog brings the pane back
}

TEST_F(StackingTest, DialogsStayAboveTheMainDialog)
{
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, AfxRegisterWndClass(0), CString(u"owned dialog"), WS_POPUP | WS_CAPTION | WS_VISIBLE,
                               100, 100, 300, 200, &dialog, 0));
    ASSERT_TRUE(WaitMapped({&dialog, &owned}));
    EXPECT_TRUE(Above(owned, dialog));

    dialog.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(Above(owned, dialog)) << "after raising the dialog";
    dialog.SetForegroundWindow();
    EXPECT_TRUE(Above(owned, dialog)) << "after bringing the dialog to the front";
    dialog.ShowWindow(SW_HIDE);
    ASSERT_TRUE(WaitMapped({&dialog}, false));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitMapped({&dialog, &owned}));
    EXPECT_TRUE(Above(owned, dialog)) << "after showing the dialog again";
    owned.DestroyWindow();
}

}  // namespace
}  // namespace stackingtest
