/*
 * Starts a virtual X server for the test run and reads window state straight from it over the
 * application's own xcb connection: stacking order, map state and WM_TRANSIENT_FOR. Each query
 * flushes first, so the server has seen every request sent before it. WaitMapped and Above turn
 * these queries into gtest assertion results that name the windows by their text. With no X11
 * connection, the queries give an empty order, false or 0.
 */
#include "XServer.h"

#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "tests/support/EventWait.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace stackingtest {
namespace {

// A loaded machine may take a while to start a server or map a window.
constexpr int kServerStartMs = 30000;
constexpr int kMapWaitMs = 15000;

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::string Name(const CWnd& wnd)
{
    return wnd.GetWindowText().ToQString().toStdString();
}

}  // namespace

void XvfbEnvironment::SetUp()
{
    std::string error;
    // An empty display name means the server did not start, and error holds the reason.
    const std::string display = m_server.Start("1280x800x24", {}, &error, kServerStartMs);
    ASSERT_FALSE(display.empty()) << error;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void XvfbEnvironment::TearDown()
{
    m_server.Stop();
}

xcb_window_t XWindow(const CWnd& wnd)
{
    QWidget* w = wnd.GetQWidget();
    // Only a top-level widget with a native id has its own X window. A pane inside the dialog
    // gives 0, which the queries treat as not viewable and not found.
    return w && w->isWindow() && w->internalWinId() ? static_cast<xcb_window_t>(w->internalWinId()) : 0;
}

std::vector<xcb_window_t> StackingOrder()
{
    std::vector<xcb_window_t> order;
    xcb_connection_t* c = Connection();
    if (!c)
        return order;
    // Same connection as the application's: the server answers after it ran what came before.
    xcb_flush(c);
    // Only the first screen's root is read, so windows on any other screen are not in the order.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr), &std::free);
    if (!tree)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The server lists the children bottom-most first, so a later index means higher in the stack.
    // Above relies on this.
    order.assign(children, children + xcb_query_tree_children_length(tree.get()));
    return order;
}

bool IsViewable(xcb_window_t window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return false;
    xcb_flush(c);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t TransientFor(xcb_window_t window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return 0;
    xcb_flush(c);
    // Asks for at most one 32-bit item of type WINDOW, from offset 0.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // Fewer than 4 bytes means the property is unset or of another type, so there is no owner to
    // return.
    if (!property || xcb_get_property_value_length(property.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

void ExpandAsTheDialogDoes(CWnd& pane, CWnd& dialog)
{
    // The whole screen is used if no monitor can be found at the origin.
    CRect monitor(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    POINT origin{0, 0};
    MONITORINFO info;
    if (HMONITOR m = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST); m && GetMonitorInfo(m, &info))
        monitor = info.rcMonitor;
    // Switching from child to pop-up and dropping the parent makes the pane a top-level window,
    // which is what gives it an X window of its own.
    pane.ModifyStyle(WS_CHILD, WS_POPUP);
    pane.SetParent(nullptr);
    pane.SetWindowPos(HWND_TOP, monitor.left, monitor.top, monitor.Width(), monitor.Height(), SWP_SHOWWINDOW);
    dialog.ShowWindow(SW_HIDE);
}

::testing::AssertionResult WaitMapped(const std::vector<const CWnd*>& windows, bool shown)
{
    // A window with no X window counts as unmapped, so a wait for shown false passes at once for
    // it.
    const auto done = [&] {
        return std::all_of(windows.begin(), windows.end(),
                           [&](const CWnd* w) { return IsViewable(XWindow(*w)) == shown; });
    };
    if (corvane::testsupport::RunEventsUntil(done, kMapWaitMs))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "waited " << kMapWaitMs << " ms for these to be "
                                                 << (shown ? "mapped:" : "unmapped:");
    // Each window is checked again after the wait, and only those still in the wrong state are
    // named.
    for (const CWnd* w : windows)
        if (IsViewable(XWindow(*w)) != shown)
            failure << " \"" << Name(*w) << "\"";
    return failure;
}

::testing::AssertionResult Above(const CWnd& upper, const CWnd& lower)
{
    const std::vector<xcb_window_t> order = StackingOrder();
    const auto u = std::find(order.begin(), order.end(), XWindow(upper));
    const auto l = std::find(order.begin(), order.end(), XWindow(lower));
    if (u == order.end() || l == order.end())
        return ::testing::AssertionFailure() << "\"" << Name(upper) << "\" or \"" << Name(lower)
                                             << "\" is not a top-level window on the server";
    // A later position in the bottom-first order means upper lies above lower.
    if (u > l)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << Name(lower) << "\" lies above \"" << Name(upper) << "\"";
}

}  // namespace stackingtest
