#pragma once
// Maximizing, restoring and minimizing a top-level window is the window manager's work on X.
// Without one (a kiosk session, a bare virtual X server) the request would go unanswered while
// Qt took the window for maximized or minimized. CWnd::ShowWindow then fills the monitor's
// available area itself and puts the window back on SW_RESTORE; a window that nothing could
// iconify or give back stays as it is on SW_MINIMIZE.
// A top-level window keeps its state across a hide: minimized or maximized as the program asked,
// or as the window manager made it while in view. A manager takes its word off a withdrawn window,
// and what Qt reads then (late) is not taken; Qt's state is put back before the window is shown.

class QWidget;

namespace corvane::win {

// Whether the window system maximizes and restores a top-level window when asked. False only
// on an X server where no running window manager says it does: one says so with a live
// _NET_SUPPORTING_WM_CHECK window and both _NET_WM_STATE_MAXIMIZED_HORZ and _VERT in
// _NET_SUPPORTED, the request Qt makes. Asked each time: a window manager may start or end
// while the program runs.
bool WindowSystemMaximizes();

// Whether a minimized top-level window goes out of view and can be brought back. False only on
// an X server where no window manager runs: no client has selected SubstructureRedirect on the
// root window, which is what makes a client the window manager.
bool WindowSystemIconifies();

// Qt writes "start iconic" into a top-level's WM_HINTS when it minimizes the window, and leaves
// it there when the window manager gives the window back: the next time the window is hidden
// and shown, the manager would map it iconified and nothing of it would be seen. Puts the hint
// back to "start normal" before such a window is shown again. Nothing off X, or for a window
// that has no X window yet (Qt writes its first hints from the window's state).
void StartNormalWhenMapped(const QWidget& window);

// What the window manager says of a top-level window it holds (ICCCM WM_STATE), which Qt may
// hear of late: a give-back may reach Qt only once the window is hidden, and then never, the
// manager having taken its word off the withdrawn window. Unknown off X, where the platform's
// report is the window system's word; None where no manager holds the window.
enum class ManagerWord { Unknown, None, Normal, Iconic };
ManagerWord ManagerWordOn(const QWidget& window);

// Whether the window's _NET_WM_STATE on the X server says it is maximized now (both directions).
// A manager taking up a window it maps may write the property without the state for a moment
// and at once again with it; Qt reads the property as it handles each notification and may
// report the first. False off X or for a window that has no X window.
bool ServerSaysMaximized(const QWidget& window);

}  // namespace corvane::win
