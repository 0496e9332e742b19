#pragma once
// The tests here need window order, which only a real X server has: each run starts its own
// Xvfb (on a display number the server picks itself, so parallel runs do not collide) before
// the application exists, and reads the stacking order back from the server.

#include "platform/win/CWnd.h"
#include "tests/support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace stackingtest {

// Starts Xvfb and points the application at it (QT_QPA_PLATFORM=xcb, DISPLAY).
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    corvane::testsupport::VirtualXServer m_server;
};

// The top-level X window of a window, 0 when it has none.
xcb_window_t XWindow(const CWnd& wnd);
// The root's children, bottom first, after the server has run every request sent so far.
std::vector<xcb_window_t> StackingOrder();
bool IsViewable(xcb_window_t window);
// The window a window manager keeps the window with (WM_TRANSIENT_FOR), 0 when none.
xcb_window_t TransientFor(xcb_window_t window);

// What the main dialog does to expand the video: the pane becomes a pop-up over the monitor,
// the dialog hides.
void ExpandAsTheDialogDoes(CWnd& pane, CWnd& dialog);

// Runs events until every window is viewable on the server (or none is, with shown false).
::testing::AssertionResult WaitMapped(const std::vector<const CWnd*>& windows, bool shown = true);
// upper lies above lower on the screen.
::testing::AssertionResult Above(const CWnd& upper, const CWnd& lower);

}  // namespace stackingtest
