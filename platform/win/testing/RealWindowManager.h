#pragma once
// A real window manager (openbox) on the X server the program runs on, for tests of what only a
// manager does: iconify, give a window back, map a window in the state its hints ask for. Ends
// with the object. And what the tests ask the X server about a top-level window.

#include <sys/types.h>

#include <string>

class QWidget;

namespace corvane::wintest {

class RealWindowManager {
public:
    // Starts the manager and waits until it manages the screen; or, where the test's runner
    // started one beside the program (cmake/x-server.sh, CORVANE_TEST_WINDOW_MANAGER), waits for
    // that one and leaves it running. Not started off X or when the program is not installed:
    // Started() then says why.
    RealWindowManager();
    ~RealWindowManager();
    RealWindowManager(const RealWindowManager&) = delete;
    RealWindowManager& operator=(const RealWindowManager&) = delete;

    bool Started() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }

private:
    bool TakesNewWindows();
    void Stop();
    pid_t m_pid = -1;
    std::string m_error;
};

// WM_STATE of a top-level's X window as its manager set it: 0 withdrawn (or none), 1 normal,
// 3 iconic.
int ManagedState(const QWidget& window);
// Whether the X server shows the window: mapped, with every ancestor mapped.
bool Viewable(const QWidget& window);
// The request a taskbar or `xdotool windowactivate` sends to bring a window back (and to the
// front).
void ActivateAsATaskbarDoes(const QWidget& window);
// The request a taskbar or `xdotool windowminimize` sends to the manager to iconify a window.
void MinimizeAsATaskbarDoes(const QWidget& window);

}  // namespace corvane::wintest
