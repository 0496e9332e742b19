// The main pane's context menu and language switching.

#include "VideoTestSupport.h"

namespace videotest {
namespace {

using ContextMenuTest = PaneTest;

TEST_F(ContextMenuTest, RightClickTellsTheDialogThenShowsTheMenuAtThePoint)
{
    CTDropBox& menu = mainPane.ContextMenu();
    ASSERT_FALSE(menu.IsWindowVisible());
    const auto& items = menu.GetItems();
    // The menu holds exactly three items in this fixed order, and the tests below index them by
    // position.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, static_cast<int>(ID_BOX_CONTEXT_PLAY));
    EXPECT_EQ(items[1].id, static_cast<int>(ID_BOX_CONTEXT_FULLSCR));
    EXPECT_EQ(items[2].id, static_cast<int>(ID_BOX_CONTEXT_FULLWIN));
    EXPECT_EQ(items[0].text, CString(u"Play (Pause)"));
    EXPECT_EQ(items[0].shortcut, CString(u"Space"));
    EXPECT_EQ(items[2].shortcut, CString(u"Alt + Enter"));

    // A right-button release at pane client point (40, 50) must notify the dialog once and open
    // the menu.
    mainPane.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 50));
    ASSERT_EQ(dialog.Count(WM_VIDEO_RBUTTONUP), 1);
    EXPECT_TRUE(menu.IsWindowVisible());
    CRect rc;
    menu.GetWindowRect(&rc);
    CPoint expected(40, 50);
    // The menu's top-left is the click point converted to screen coordinates, and the menu is
    // 256x78.
    mainPane.ClientToScreen(&expected);
    EXPECT_EQ(rc, CRect(expected.x, expected.y, expected.x + 256, expected.y + 78));

    // The menu reports to the main dialog directly (its owner), not through the pane.
    dialog.Clear();
    const CRect item = items[1].rect;
    // Item rectangles are relative to the menu window, so the menu's screen origin is added to
    // reach the centre of the second item.
    input.LeftClick(CPoint(rc.left + item.left + item.Width() / 2, rc.top + item.top + item.Height() / 2));
    ProcessEvents();
    EXPECT_EQ(dialog.Commands(), std::vector<UINT>{ID_BOX_CONTEXT_FULLSCR});
    menu.ShowWindow(SW_HIDE);
}

TEST_F(ContextMenuTest, DisabledMenuShowsNothingAndSendsNothing)
{
    // While disabled, the release is swallowed: no WM_VIDEO_RBUTTONUP reaches the dialog and no
    // menu appears.
    mainPane.DisableContextMenu(TRUE);
    mainPane.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 50));
    EXPECT_EQ(dialog.Count(WM_VIDEO_RBUTTONUP), 0);
    EXPECT_FALSE(mainPane.ContextMenu().IsWindowVisible());

    // Re-enabling restores both the notification and the menu.
    mainPane.DisableContextMenu(FALSE);
    mainPane.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(40, 50));
    EXPECT_EQ(dialog.Count(WM_VIDEO_RBUTTONUP), 1);
    EXPECT_TRUE(mainPane.ContextMenu().IsWindowVisible());
    mainPane.ContextMenu().ShowWindow(SW_HIDE);
}

TEST_F(ContextMenuTest, FitAreaButtonReportsToTheDialog)
{
    // Zooming above 1 shows the fit-area button, so it can be clicked 7 pixels inside its top-left
    // corner.
    mainPane.SetZoom(1.5f);
    ProcessEvents();
    CRect rc;
    mainPane.FitAreaButton().GetWindowRect(&rc);
    input.LeftClick(CPoint(rc.left + 7, rc.top + 7));
    ProcessEvents();
    EXPECT_EQ(dialog.Commands(), std::vector<UINT>{ID_BTN_FITAREA});
}

TEST_F(ContextMenuTest, LanguageSwitchReachesMenuAndTooltips)
{
    // The German texts are read while German is loaded, and UpdateLanguage copies them into the
    // pane. English is then reloaded before the checks, which shows that the pane keeps the texts
    // it took at UpdateLanguage time.
    ASSERT_TRUE(LoadLanguage(CString(u"GERMAN")));
    const CString play = GetLangText(CString(u"IDS_STRING_K_030"));
    const CString back = GetLangText(CString(u"IDS_STRING_K_085"));
    const CString save = GetLangText(CString(u"IDS_STRING_K_055"));
    mainPane.UpdateLanguage();
    ASSERT_TRUE(LoadLanguage(CString(u"ENGLISH")));

    // Guards against a test that passes vacuously because both languages happen to share the text.
    ASSERT_NE(play, CString(u"Play (Pause)"));
    EXPECT_EQ(mainPane.ContextMenu().GetItems()[0].text, play);
    EXPECT_EQ(mainPane.Caption().GetButton(ID_BTN_CAP_BACK)->Balloon().GetText(), back);
    EXPECT_EQ(mainPane.ControlBox().GetButton(ID_BTN_SAVE)->Balloon().GetText(), save);
}

}  // namespace
}  // namespace videotest
