#include "platform/win/testing/RealWindowManager.h"

#include "platform/win/WindowManager.h"
#include "platform/win/Xcb.h"
#include "tests/support/EventWait.h"
#include "tests/support/FindProgram.h"

#include <QDeadlineTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace corvane::wintest {
namespace {

using corvane::testsupport::FindProgram;
using corvane::testsupport::RunEventsUntil;
using corvane::win::TakeReply;
using corvane::win::XcbAtom;
using corvane::win::XcbConnection;
using corvane::win::XcbRoot;

constexpr int kStartMs = 15000;
constexpr int kStopMs = 10000;
constexpr int kProbeMs = 40;

// What makes a client the window manager: it holds SubstructureRedirect on the root, and it
// names its live check window there.
bool Managing() { return corvane::win::WindowSystemIconifies() && corvane::win::WindowSystemMaximizes(); }

xcb_window_t XWindow(const QWidget& window) { return static_cast<xcb_window_t>(window.internalWinId()); }

// The window's WM_STATE as its manager set it; -1 while it has none.
int WmState(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t state = XcbAtom(c, "WM_STATE");
    const auto reply =
        TakeReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, state, 0, 2), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return -1;
    return static_cast<int>(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
}

}  // namespace

RealWindowManager::RealWindowManager() {
    if (!XcbConnection()) {
        m_error = "needs an X server (the xcb platform)";
        return;
    }
    // One that the test's runner started beside the program (cmake/x-server.sh) is taken over
    // and left running: it started while the program loaded.
    if (const char* runner = std::getenv("CORVANE_TEST_WINDOW_MANAGER"); runner && *runner) {
        if (!RunEventsUntil(Managing, kStartMs))
            m_error = "the window manager started beside the test did not take over the screen within 15 s";
        else if (!TakesNewWindows())
            m_error = "the window manager started beside the test never managed a window within 15 s";
        return;
    }
    if (!corvane::win::WindowSystemMaximizes() && corvane::win::WindowSystemIconifies()) {
        m_error = "another client holds the X server's window management";
        return;
    }
    const std::filesystem::path program = FindProgram("openbox");
    if (program.empty()) {
        m_error = "needs the window manager openbox (scripts/install-deps.sh installs it)";
        return;
    }
    // Spawned, not forked: a copy of a test program that holds a browser engine costs more
    // than the manager's whole start.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);   // its own group, ended whole
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string name = "openbox", option = "--sm-disable";
    char* const argv[] = {name.data(), option.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_error = "could not start openbox";
        return;
    }
    m_pid = pid;
    int status = 0;
    const bool managing =
        RunEventsUntil([&] { return Managing() || ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, kStartMs) &&
        Managing();
    if (!managing) {
        m_error = "openbox did not take over the screen within 15 s";
        Stop();
    } else if (!TakesNewWindows()) {
        m_error = "openbox never managed a window within 15 s";
        Stop();
    }
}

// The manager says it manages before it handles the first map requests: a probe window of our
// own, mapped again until the manager takes it, tells when it does.
bool RealWindowManager::TakesNewWindows() {
    xcb_connection_t* c = XcbConnection();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, XcbRoot(c), 0, 0, 16, 16, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    bool taken = false;
    QDeadlineTimer deadline(kStartMs);
    while (!taken && !deadline.hasExpired()) {
        xcb_unmap_window(c, probe);
        xcb_map_window(c, probe);
        xcb_flush(c);
        // A request that came while the manager was still starting may go unanswered: it is
        // asked again soon.
        taken = RunEventsUntil([&] { return WmState(c, probe) >= 0; }, kProbeMs);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return taken;
}

RealWindowManager::~RealWindowManager() { Stop(); }

void RealWindowManager::Stop() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    ::kill(m_pid, SIGTERM);
    int status = 0;
    if (!RunEventsUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) != 0; }, kStopMs)) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    // What it said on the root goes with it, for the tests that follow on this server.
    if (xcb_connection_t* c = XcbConnection()) {
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA"})
            xcb_delete_property(c, XcbRoot(c), XcbAtom(c, name));
        xcb_flush(c);
    }
}

int ManagedState(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c || !window.internalWinId()) return 0;
    return std::max(0, WmState(c, XWindow(window)));
}

bool Viewable(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c || !window.internalWinId()) return false;
    const auto attributes =
        TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, XWindow(window)), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

namespace {
// A request about a top-level window to its window manager, sent to the root window.
void AskTheManager(const QWidget& window, const char* what, std::uint32_t first, std::uint32_t second = 0) {
    xcb_connection_t* c = XcbConnection();
    if (!c || !window.internalWinId()) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = XWindow(window);
    event.type = XcbAtom(c, what);
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    xcb_send_event(c, 0, XcbRoot(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}
}  // namespace

void ActivateAsATaskbarDoes(const QWidget& window) {
    // From a pager or taskbar: the manager does not refuse it.
    AskTheManager(window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
}

void MinimizeAsATaskbarDoes(const QWidget& window) {
    AskTheManager(window, "WM_CHANGE_STATE", 3);   // IconicState (ICCCM)
}

}  // namespace corvane::wintest
