/*
 * Checks how the window layer places windows among parents and owners, converts coordinates,
 * positions, shows and enables windows, and turns a child into a top-level window and back. Each
 * test makes CSpyWnd windows on the stack, drives them with MFC-style calls and reads back both
 * the layer's answers and the QWidget beneath. CSpyWnd records the messages a window gets. Clear
 * empties that record before the step under test, so Count, Only and Sequence see that step alone.
 * All tests share the application made by WinTest, whose TearDown runs what events are left.
 */
#include "WinTestFixture.h"

#include "platform/win/testing/SpyWnd.h"

#include <QWidget>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;

using OwnerTest = WinTest;

// The chain runs control, then panel, then dialog. A pop-up given control as its parent is owned
// by dialog, the top-level window at the end of that chain, and is a top-level window of its own.
TEST_F(OwnerTest, PopupMadeWithAChildAsParentIsOwnedByItsTopLevelWindow) {
    CSpyWnd dialog, panel, control;
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, 0));
    ASSERT_TRUE(panel.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 200), &dialog, 2000));
    ASSERT_TRUE(control.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(5, 5, 50, 50), &panel, 2001));
    EXPECT_EQ(control.GetParent(), &panel);
    EXPECT_EQ(panel.GetParent(), &dialog);
    EXPECT_EQ(control.GetTopLevelParent(), &dialog);

    CSpyWnd menu;
    ASSERT_TRUE(menu.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CString(), CString("File"), WS_POPUP, 0, 100, 80, 60,
                              &control, 0));
    EXPECT_EQ(menu.GetParent(), &dialog);               // the owner, not the child given
    EXPECT_EQ(menu.GetTopLevelParent(), &menu);
    EXPECT_TRUE(menu.GetQWidget()->isWindow());
    EXPECT_EQ(dialog.GetDlgItem(2000), &panel);
    // GetDlgItem looks one level down only: id 2001 belongs to control, a child of panel.
    EXPECT_EQ(dialog.GetDlgItem(2001), nullptr);        // not a direct child

    // What the pop-up reports to its parent reaches the main window directly.
    dialog.Clear();
    // PostMessage only queues the message, so nothing reaches the dialog until ProcessEvents runs.
    menu.GetParent()->PostMessage(WM_COMMAND, 1021, 0);
    ProcessEvents();
    ASSERT_EQ(dialog.Count(WM_COMMAND), 1);
    EXPECT_EQ(dialog.Only(WM_COMMAND)[0].wParam, 1021u);

    // A sub-menu made with the menu as parent reports to that menu.
    CSpyWnd sub;
    // Here the given parent is already a top-level window, so the sub-menu keeps it as its owner.
    ASSERT_TRUE(sub.CreateEx(WS_EX_TOOLWINDOW, CString(), CString("Lang"), WS_POPUP, 0, 0, 50, 50, &menu, 0));
    EXPECT_EQ(sub.GetParent(), &menu);
}

TEST_F(OwnerTest, PopupWithoutParentHasNone) {
    CSpyWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(popup.GetParent(), nullptr);
}

// WS_CHILD with no parent makes Create fail and leaves the object without a window handle.
TEST_F(OwnerTest, ChildWithoutParentWindowIsRefused) {
    CSpyWnd child;
    EXPECT_FALSE(child.Create(CString(), CString(), WS_CHILD, CRect(0, 0, 10, 10), nullptr, 1));
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
}

// Worked numbers: top's client starts at (100,120), so child (10,20,60,50) lies at
// (110,140,160,170) on the screen, and its point (5,5) is at (115,145).
TEST_F(OwnerTest, ChildCoordinatesAreRelativeToTheParentsClientArea) {
    CSpyWnd top, child;
    ASSERT_TRUE(top.CreateEx(0, CString(), CString(), WS_POPUP | WS_VISIBLE, 100, 120, 300, 200, nullptr, 0));
    ASSERT_TRUE(child.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(10, 20, 60, 50), &top, 1));
    CRect rc;
    child.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(110, 140, 160, 170));
    top.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(10, 20, 60, 50));
    POINT p{5, 5};
    child.ClientToScreen(&p);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 145);
}

// SWP_NOSIZE keeps 100x80, so moving to (30,40) gives (30,40,130,120). The second call keeps the
// origin with SWP_NOMOVE and takes 50x60, giving (30,40,80,100).
TEST_F(OwnerTest, SetWindowPosHonoursItsFlagsAndReportsVisibility) {
    CSpyWnd top;
    ASSERT_TRUE(top.CreateEx(0, CString(), CString(), WS_POPUP, 10, 10, 100, 80, nullptr, 0));
    top.Clear();
    top.SetWindowPos(HWND_TOPMOST, 30, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    CRect rc;
    top.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(30, 40, 130, 120));
    EXPECT_TRUE(top.IsWindowVisible());
    EXPECT_TRUE(top.GetExStyle() & WS_EX_TOPMOST);
    ASSERT_EQ(top.Count(WM_SHOWWINDOW), 1);
    EXPECT_EQ(top.Only(WM_SHOWWINDOW)[0].wParam, static_cast<WPARAM>(TRUE));
    top.SetWindowPos(nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    top.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(30, 40, 80, 100));
    EXPECT_FALSE(top.IsWindowVisible());
    EXPECT_EQ(top.Only(WM_SHOWWINDOW).back().wParam, static_cast<WPARAM>(FALSE));
    const int shows = top.Count(WM_SHOWWINDOW);
    top.ShowWindow(SW_HIDE);   // already hidden: no message
    EXPECT_EQ(top.Count(WM_SHOWWINDOW), shows);
}

// Clears SWP_SHOWWINDOW in WM_WINDOWPOSCHANGING before the base class handles the message, so the
// layer has to act on the flags as they stand after the message, not as they were passed in.
class KeepHidden : public CSpyWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
};

// ShowWindow as well as SetWindowPos is held back by the flag cleared in WM_WINDOWPOSCHANGING.
TEST_F(OwnerTest, WindowPosChangingCanKeepAWindowHidden) {
    KeepHidden w;
    ASSERT_TRUE(w.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    w.ShowWindow(SW_SHOW);
    EXPECT_FALSE(w.IsWindowVisible());
    w.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    EXPECT_FALSE(w.IsWindowVisible());
}

// EnableWindow returns whether the window was disabled before the call. WM_ENABLE comes only when
// the state changes: two changes here give two messages.
TEST_F(OwnerTest, EnableWindowReportsChangesOnly) {
    CSpyWnd top;
    ASSERT_TRUE(top.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    top.Clear();
    EXPECT_FALSE(top.EnableWindow(FALSE));   // was enabled
    EXPECT_FALSE(top.IsWindowEnabled());
    EXPECT_TRUE(top.EnableWindow(FALSE));    // was disabled; no second message
    EXPECT_TRUE(top.EnableWindow(TRUE));
    EXPECT_TRUE(top.IsWindowEnabled());
    ASSERT_EQ(top.Count(WM_ENABLE), 2);
    EXPECT_EQ(top.Only(WM_ENABLE)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(top.Only(WM_ENABLE)[1].wParam, static_cast<WPARAM>(TRUE));
}

// Once made a top-level window, the pane is no longer an item of the dialog. Once back as a child,
// MoveWindow takes client coordinates again: dialog at (40,40) plus (2,109) gives (42,149,242,249)
// on the screen.
TEST_F(OwnerTest, AChildCanBecomeATopLevelWindowAndComeBack) {
    CSpyWnd dialog, pane;
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString(), WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, 0));
    ASSERT_TRUE(pane.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(2, 109, 202, 209), &dialog, 2000));
    pane.ModifyStyle(WS_CHILD, WS_POPUP);
    EXPECT_EQ(pane.SetParent(nullptr), &dialog);
    EXPECT_EQ(pane.GetParent(), nullptr);
    EXPECT_TRUE(pane.GetQWidget()->isWindow());
    EXPECT_TRUE(pane.IsWindowVisible());
    EXPECT_EQ(dialog.GetDlgItem(2000), nullptr);
    pane.Clear();
    pane.MoveWindow(0, 0, 800, 600);
    CRect rc;
    pane.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 800, 600));
    EXPECT_EQ(pane.Count(WM_SIZE), 1);

    pane.ModifyStyle(WS_POPUP, WS_CHILD);
    EXPECT_EQ(pane.SetParent(&dialog), nullptr);
    pane.MoveWindow(2, 109, 200, 100);
    EXPECT_EQ(pane.GetParent(), &dialog);
    EXPECT_FALSE(pane.GetQWidget()->isWindow());
    EXPECT_EQ(dialog.GetDlgItem(2000), &pane);
    pane.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(42, 149, 242, 249));
}

// The video pane minimized in full screen and brought back as a child: its sizes are a child's
// again, not a minimized window's (whose sizes its owner would pass over).
TEST_F(OwnerTest, AChildBackFromAMinimizedTopLevelReportsItsSizesAsRestored) {
    CSpyWnd dialog, pane;
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString(), WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, 0));
    ASSERT_TRUE(pane.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(2, 109, 202, 209), &dialog, 2000));
    pane.ModifyStyle(WS_CHILD, WS_POPUP);
    pane.SetParent(nullptr);
    pane.SetWindowPos(HWND_TOP, 0, 0, 640, 480, SWP_SHOWWINDOW);
    pane.ShowWindow(SW_MINIMIZE);
    // Runs the events of the minimize before the pane is made a child again.
    ProcessEvents();

    pane.ModifyStyle(WS_POPUP, WS_CHILD);
    pane.SetParent(&dialog);
    EXPECT_FALSE(pane.IsIconic());
    pane.Clear();
    pane.MoveWindow(2, 109, 200, 100);
    ASSERT_EQ(pane.Count(WM_SIZE), 1);
    EXPECT_EQ(pane.Only(WM_SIZE)[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
}

// Destroying the main window clears AfxGetMainWnd. The last call leaves no main window for the
// tests that follow, also where the check above failed.
TEST_F(OwnerTest, MainWindowIsForgottenWhenItGoes) {
    auto main = std::make_unique<CSpyWnd>();
    ASSERT_TRUE(main->CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    AfxSetMainWnd(main.get());
    EXPECT_EQ(AfxGetMainWnd(), main.get());
    main.reset();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    AfxSetMainWnd(nullptr);
}
