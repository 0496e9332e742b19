// The title bar's menu buttons: a click on one takes no activation from the open menu (it would
// close the menu before the button could), yet the dialog takes the keyboard as before.

#include "controls/dropbox/TDropBox.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "viewer/ids/ViewerIds.h"

#include <QWindow>

#include <gtest/gtest.h>

namespace {

using corvane::wintest::SyntheticInput;
using viewertest::WaitUntil;

using MenuButtons = viewertest::DialogFixture;

TEST_F(MenuButtons, AClickOnAnotherSwapsTheOpenMenuAndTheDialogTakesTheKeyboardAfter) {
    Run([&](CCorvaneDlg& dlg) {
        SyntheticInput input;
        ASSERT_TRUE(WaitUntil([&] { return dlg.GetQWidget()->windowHandle()->isExposed(); }));
        CTDropBox* setting = dlg.Popup(u"Setting");
        CTDropBox* file = dlg.Popup(u"File");
        ASSERT_TRUE(setting && file);
        CRect fileButton;
        dlg.Button(ID_BTN_FILE)->GetWindowRect(&fileButton);
        const CPoint onFile = fileButton.CenterPoint();

        dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == setting; })) << "the Setting menu is not active";
        ASSERT_TRUE(SyntheticInput::WaitShownAt(dlg, onFile)) << "the dialog is not shown on top at its File button";
        input.MoveTo(onFile);
        input.LeftClick(onFile);
        EXPECT_TRUE(WaitUntil([&] { return !setting->IsWindowVisible() && file->IsWindowVisible(); }))
            << "the click did not swap the menus";
        EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == file; })) << "the File menu is not active";

        // Escape closes the menu, and the dialog has the keyboard again.
        EXPECT_TRUE(input.Key(Qt::Key_Escape));
        EXPECT_TRUE(WaitUntil([&] { return !file->IsWindowVisible(); }));
        EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == &dlg; })) << "the dialog is not active";
        dlg.SendMessage(WM_COMMAND, ID_BTN_FILE);
        EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == file; }));
        dlg.SendMessage(WM_COMMAND, ID_BTN_FILE);
        EXPECT_TRUE(WaitUntil([&] { return !file->IsWindowVisible() && CWnd::GetActiveWindow() == &dlg; }));
    });
}

}  // namespace
