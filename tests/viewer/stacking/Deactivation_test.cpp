// Drop boxes hide themselves when they lose the activation, which the X server decides: the
// pane's context menu after a choice and after a click elsewhere; a menu stays open while its
// sub-menu takes the activation, and closes with it when the activation leaves them both or an
// item of the sub-menu is chosen.

#include "XServer.h"

#include "controls/dropbox/TDropBox.h"
#include "tests/support/EventWait.h"
#include "tests/viewer/video/VideoTestSupport.h"

#include <functional>

#include <QApplication>

namespace stackingtest {
namespace {

using corvane::testsupport::RunEventsUntil;

constexpr int kDeactivationWaitMs = 15000;

class DeactivationTest : public videotest::PaneTest {
protected:
    // The screen point at the middle of a drop box's item.
    static CPoint ItemPoint(CTDropBox& box, int index)
    {
        POINT at = box.GetItems()[static_cast<size_t>(index)].rect.CenterPoint();
        box.ClientToScreen(&at);
        return CPoint(at);
    }
    static ::testing::AssertionResult WaitActive(CWnd& wnd)
    {
        if (RunEventsUntil([&] { return CWnd::GetActiveWindow() == &wnd; }, kDeactivationWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "waited " << kDeactivationWaitMs << " ms for \""
                                             << wnd.GetWindowText().ToQString().toStdString() << "\" to be active";
    }
    // Opens the pane's context menu with a right click, as the user does.
    void OpenContextMenu()
    {
        CRect pane;
        mainPane.GetWindowRect(&pane);
        input.MoveTo(CPoint(pane.left + 60, pane.top + 60));
        input.RightDown();
        input.RightUp();
        ASSERT_TRUE(WaitMapped({&mainPane.ContextMenu()}));
        ASSERT_TRUE(WaitActive(mainPane.ContextMenu()));
    }
};

TEST_F(DeactivationTest, ContextMenuClosesAfterAChoiceAndAfterAClickElsewhere)
{
    CTDropBox& menu = mainPane.ContextMenu();
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"choosing Full Screen",
         [&] {
             input.LeftClick(ItemPoint(menu, 1));
             ASSERT_TRUE(RunEventsUntil([&] { return dialog.Count(WM_COMMAND) > 0; }, kDeactivationWaitMs));
             EXPECT_EQ(dialog.Commands(), std::vector<UINT>{ID_BOX_CONTEXT_FULLSCR});
             ExpandAsTheDialogDoes(mainPane, dialog);   // what the main dialog does then
         }},
        {"choosing Maximize",
         [&] {
             input.LeftClick(ItemPoint(menu, 2));
             ASSERT_TRUE(RunEventsUntil([&] { return dialog.Count(WM_COMMAND) > 0; }, kDeactivationWaitMs));
             EXPECT_EQ(dialog.Commands(), std::vector<UINT>{ID_BOX_CONTEXT_FULLWIN});
             dialog.ShowWindow(SW_SHOWMAXIMIZED);   // what the main dialog does then
         }},
        {"a click on the dialog",
         [&] {
             CRect sub;
             subPane.GetWindowRect(&sub);
             input.LeftClick(sub.CenterPoint());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.Clear();
        OpenContextMenu();
        c.act();
        EXPECT_TRUE(WaitMapped({&menu}, false));
        EXPECT_FALSE(menu.IsWindowVisible());
        if (mainPane.GetQWidget()->isWindow())
            Collapse();   // as the dialog brings the pane back
        dialog.ShowWindow(SW_RESTORE);
    }
}

TEST_F(DeactivationTest, MenuStaysOpenWhileItsSubMenuTakesTheActivation)
{
    CTDropBox menu, sub;
    ASSERT_TRUE(menu.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CString(), CString(u"Setting"), WS_POPUP, 100, 100,
                              200, 65, &dialog, 0));
    ASSERT_TRUE(sub.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CString(), CString(u"Lang"), WS_POPUP, 0, 0, 150, 44,
                             &menu, 0));
    for (CTDropBox* box : {&menu, &sub})
        box->SetItemImages(CString(u"bg_rightclick.9.png"), CString(u"list_bg_over.9.png"),
                           CString(u"list_bg_press.9.png"));
    sub.AddItem(CString(u"English"), CString(), ID_BOX_LANG_ENGLISH, nullptr);
    sub.AddItem(CString(u"Korean"), CString(), ID_BOX_LANG_KOREAN, nullptr);
    menu.AddItem(CString(u"Camera Settings"), CString(), ID_BOX_SETTING_TOOL, nullptr);
    menu.AddItem(CString(u"Language"), CString(), ID_BOX_SETTING_LANG, &sub);

    const auto openSubMenu = [&] {
        menu.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitActive(menu));
        input.MoveTo(ItemPoint(menu, 1));   // the sub-menu opens beside its item, not active
        ASSERT_TRUE(WaitMapped({&sub}));
    };
    ASSERT_NO_FATAL_FAILURE(openSubMenu());
    // A click in the sub-menu beside its items gives it the activation; the menu stays.
    POINT margin{2, 2};
    sub.ClientToScreen(&margin);
    input.MoveTo(CPoint(margin));
    input.LeftClick(CPoint(margin));
    ASSERT_TRUE(WaitActive(sub));
    EXPECT_TRUE(menu.IsWindowVisible());
    EXPECT_TRUE(WaitMapped({&menu, &sub}));

    // A click on the owner takes the activation from the sub-menu: the activation has left the
    // menu, so the sub-menu and the menu it opened from both close.
    CRect rc;
    dialog.GetWindowRect(&rc);
    input.LeftClick(CPoint(rc.right - 20, rc.bottom - 20));
    EXPECT_TRUE(WaitMapped({&sub, &menu}, false));
    EXPECT_FALSE(menu.IsWindowVisible());

    // A choice in the sub-menu goes to the menu, which passes it on to its owner; both close.
    ASSERT_NO_FATAL_FAILURE(openSubMenu());
    input.MoveTo(ItemPoint(sub, 0));
    input.LeftClick(ItemPoint(sub, 0));
    EXPECT_TRUE(RunEventsUntil([&] { return dialog.Count(WM_COMMAND) > 0; }, kDeactivationWaitMs));
    EXPECT_EQ(dialog.Commands(), std::vector<UINT>{ID_BOX_LANG_ENGLISH});
    EXPECT_TRUE(WaitMapped({&sub, &menu}, false));
    EXPECT_FALSE(menu.IsWindowVisible());
}

}  // namespace
}  // namespace stackingtest
