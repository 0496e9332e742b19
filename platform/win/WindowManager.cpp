#include "platform/win/WindowManager.h"

#include "platform/win/CWnd.h"
#include "platform/win/Monitor.h"
#include "platform/win/WndWidget.h"
#include "platform/win/Xcb.h"

#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvane::win {
namespace {

// A property's 32-bit values; none when the window or the property is missing.
std::vector<std::uint32_t> Property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // Asked with an error reply: a window that is gone is an answer here, not a fault to log.
    xcb_generic_error_t* error = nullptr;
    const auto reply =
        TakeReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), &error));
    std::free(error);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

}  // namespace

bool WindowSystemMaximizes() {
    xcb_connection_t* c = XcbConnection();
    if (!c) return true;   // Wayland compositors and Qt's own platforms do it
    const xcb_window_t root = XcbRoot(c);
    const xcb_atom_t check = XcbAtom(c, "_NET_SUPPORTING_WM_CHECK");
    // A window manager that ended leaves its root property behind; a running one keeps the
    // window it names, and that window names itself.
    const auto named = Property32(c, root, check, XCB_ATOM_WINDOW);
    if (named.empty() || named.front() == XCB_NONE) return false;
    const auto self = Property32(c, named.front(), check, XCB_ATOM_WINDOW);
    if (self.empty() || self.front() != named.front()) return false;
    const auto supported = Property32(c, root, XcbAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const auto has = [&](const char* name) {
        return std::find(supported.begin(), supported.end(), XcbAtom(c, name)) != supported.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_HORZ") && has("_NET_WM_STATE_MAXIMIZED_VERT");
}

bool WindowSystemIconifies() {
    xcb_connection_t* c = XcbConnection();
    if (!c) return true;
    const auto attributes =
        TakeReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, XcbRoot(c)), nullptr));
    return !attributes || (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

void StartNormalWhenMapped(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c || !window.isWindow() || !window.internalWinId()) return;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    const xcb_atom_t hintsAtom = XCB_ATOM_WM_HINTS;
    // WM_HINTS: flags, input, initial_state, icon pixmap, icon window, icon x, y, icon mask,
    // window group (ICCCM 4.1.2.4).
    constexpr std::uint32_t kStateHint = 1u << 1;
    constexpr std::uint32_t kNormalState = 1;
    constexpr std::uint32_t kIconicState = 3;
    std::vector<std::uint32_t> hints = Property32(c, id, hintsAtom, hintsAtom);
    if (hints.size() < 3 || (hints[0] & kStateHint) == 0 || hints[2] != kIconicState) return;
    hints[2] = kNormalState;
    // On Qt's own connection: the server has the hint before the map request that follows.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, hintsAtom, hintsAtom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
}

ManagerWord ManagerWordOn(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c) return ManagerWord::Unknown;
    if (!window.isWindow() || !window.internalWinId()) return ManagerWord::None;
    // WM_STATE: state, icon window (ICCCM 4.1.3.1).
    constexpr std::uint32_t kNormalState = 1;
    constexpr std::uint32_t kIconicState = 3;
    const xcb_atom_t state = XcbAtom(c, "WM_STATE");
    const auto values = Property32(c, static_cast<xcb_window_t>(window.internalWinId()), state, state);
    if (values.empty()) return ManagerWord::None;
    if (values.front() == kNormalState) return ManagerWord::Normal;
    return values.front() == kIconicState ? ManagerWord::Iconic : ManagerWord::None;
}

bool ServerSaysMaximized(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    if (!c || !window.isWindow() || !window.internalWinId()) return false;
    const auto states =
        Property32(c, static_cast<xcb_window_t>(window.internalWinId()), XcbAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), XcbAtom(c, name)) != states.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_HORZ") && has("_NET_WM_STATE_MAXIMIZED_VERT");
}

}  // namespace corvane::win

using corvane::win::ManagerWord;

namespace {
// What a top-level window keeps across a hide.
constexpr Qt::WindowStates kKeptStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
}  // namespace

void CWnd::Minimize() {
    // Nothing could take the window out of view or give it back: it stays as it is, and is not
    // taken for minimized (its sizes would then go unheeded).
    if (m_widget->isWindow() && !corvane::win::WindowSystemIconifies()) return;
    m_keptState = (m_widget->windowState() & kKeptStates) | Qt::WindowMinimized;
    m_widget->showMinimized();
}

void CWnd::Maximize() {
    if (m_widget->isWindow() && !corvane::win::WindowSystemMaximizes()) {
        if (!m_maximizedHere) m_normalGeometry = m_widget->geometry();
        m_maximizedHere = true;
        RECT window;
        GetWindowRect(&window);
        MONITORINFO info;
        const HMONITOR monitor = MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST);
        if (monitor && GetMonitorInfo(monitor, &info)) {
            const CRect work(info.rcWork);
            // Never below the least size the window takes, as a window manager keeps it. Placed
            // before the state is set: Qt takes a top-level placed later as no longer maximized.
            m_widget->setGeometry(QRect(QPoint(work.left, work.top),
                                        QSize(work.Width(), work.Height()).expandedTo(m_widget->minimumSize())));
            NotifyGeometry();
            if (!m_widget) return;
        }
    }
    // The state goes to the window system in every case: a window manager that starts later
    // finds it.
    m_keptState = Qt::WindowMaximized;
    m_widget->showMaximized();
}

void CWnd::Restore() {
    m_keptState = {};
    m_widget->showNormal();
    if (!m_maximizedHere || !m_widget) return;
    m_maximizedHere = false;
    m_widget->setGeometry(m_normalGeometry);
    NotifyGeometry();
}

bool CWnd::TakeStateChange() {
    if (m_puttingBack) return false;
    const Qt::WindowStates state = m_widget->windowState() & kKeptStates;
    if (state == m_keptState) return true;
    // What the window manager did with the window in view (or the user through it) is taken.
    // Not what Qt reads of a hidden, withdrawn window: the manager takes its word off such a
    // window (ICCCM, EWMH), and a word sent before may be read only then, empty.
    if (!m_widget->isVisible()) return false;
    // Nor minimized where the manager has the window otherwise: Qt keeps a window minimized
    // until it reads that it is not.
    if ((state & Qt::WindowMinimized) && !(m_keptState & Qt::WindowMinimized)) {
        const ManagerWord word = corvane::win::ManagerWordOn(*m_widget);
        if (word == ManagerWord::None || word == ManagerWord::Normal) return false;
    }
    // Nor taken out of maximized while the server still says maximized: a word of the manager
    // taking up the window just shown, which it said otherwise at once.
    if ((m_keptState & Qt::WindowMaximized) && !(state & Qt::WindowMaximized) &&
        corvane::win::ServerSaysMaximized(*m_widget))
        return false;
    m_keptState = state;
    return true;
}

void CWnd::PutBackKeptState() {
    if ((m_widget->windowState() & kKeptStates) == m_keptState) return;
    // A window Qt takes out of minimized is mapped at once: it must not start iconic.
    if (!(m_keptState & Qt::WindowMinimized)) corvane::win::StartNormalWhenMapped(*m_widget);
    m_puttingBack = true;
    m_widget->setWindowState(m_keptState);
    m_puttingBack = false;
}

Qt::WindowStates CWnd::ShowState() const {
    return m_widget->isWindow() ? m_keptState : m_widget->windowState();
}

void CWnd::HeedGiveBackBeforeHide() {
    // Once the window is withdrawn, the manager takes its word off (WM_STATE) and the give-back
    // never reaches the program: the window would be shown again iconified, out of view. While
    // it is still mapped, Qt can be told without mapping it.
    if (!m_widget->isWindow() || !(m_keptState & Qt::WindowMinimized) ||
        corvane::win::ManagerWordOn(*m_widget) != ManagerWord::Normal)
        return;
    m_keptState &= ~Qt::WindowMinimized;
    m_widget->setWindowState(m_keptState);
}
