#pragma once
// Maximizing and restoring a top-level window is the window manager's work on X. Without one
// (a kiosk session, a bare virtual X server) the request would go unanswered: the window
// layer then fills the monitor's available area itself and puts the window back on restore
// (CWnd::ShowWindow with SW_SHOWMAXIMIZED and SW_RESTORE).

namespace corvane::win {

// Whether the window system maximizes and restores a top-level window when asked. False only
// on an X server where no running window manager says it does: one says so with a live
// _NET_SUPPORTING_WM_CHECK window and both _NET_WM_STATE_MAXIMIZED_HORZ and _VERT in
// _NET_SUPPORTED, the request Qt makes. Asked each time: a window manager may start or end
// while the program runs.
bool WindowSystemMaximizes();

}  // namespace corvane::win
