#include "platform/win/WndWidget.h"

#include "platform/win/CWnd.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Registry.h"
#include "platform/win/Xcb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace corvane::win {
namespace {
QPointer<WndWidget> g_mouseTarget;
HWND g_pointerIn = nullptr;   // the window the pointer was last reported in, if one of ours
QPoint g_pointerAt;           // and where, on the screen
bool g_settlePending = false;

struct MouseTargetScope {
    explicit MouseTargetScope(WndWidget* w) : previous(g_mouseTarget) { g_mouseTarget = w; }
    ~MouseTargetScope() { g_mouseTarget = previous; }
    QPointer<WndWidget> previous;
};
}  // namespace

WndWidget* WndWidget::MouseTarget() { return g_mouseTarget.data(); }

namespace {
HWND HandleOf(const WndWidget* w) { return w && w->Wnd() ? w->Wnd()->GetSafeHwnd() : nullptr; }

// The widget of a window, looked up again from its handle.
WndWidget* WidgetOf(HWND h) {
    const CWnd* wnd = CWnd::FromHandle(h);
    return wnd ? dynamic_cast<WndWidget*>(wnd->GetQWidget()) : nullptr;
}

// The nearest window of ours around a child widget, within its top-level window.
WndWidget* EnclosingWnd(const QWidget& w) {
    for (QWidget* p = w.parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (auto* wnd = dynamic_cast<WndWidget*>(p)) return wnd;
    return nullptr;
}
}  // namespace

void WndWidget::CreateNativeWindow() {
    if (isWindow()) create();
}

// WndWidget has no meta-object of its own, so findChildren<WndWidget*> would hand back every
// child widget (a web view's among them).
std::vector<WndWidget*> ChildWndWidgets(const QWidget* parent) {
    std::vector<WndWidget*> children;
    for (QObject* o : parent->children())
        if (auto* w = dynamic_cast<WndWidget*>(o)) children.push_back(w);
    return children;
}

bool IsXcbPlatform() {
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    return xcb;
}

bool TakesFocus(const QWidget* top) {
    const QWindow* win = top ? top->windowHandle() : nullptr;
    return !win || !win->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool RequestActivation(QWidget* top) {
    if (!top || !TakesFocus(top)) return false;
    top->activateWindow();
    return true;
}

namespace {
int g_inputDepth = 0;
Qt::KeyboardModifiers g_inputModifiers;

// Remembers the modifiers of the input message being delivered.
struct InputScope {
    explicit InputScope(Qt::KeyboardModifiers mods) : saved(g_inputModifiers) {
        g_inputModifiers = mods;
        ++g_inputDepth;
    }
    ~InputScope() {
        --g_inputDepth;
        g_inputModifiers = saved;
    }
    Qt::KeyboardModifiers saved;
};
}  // namespace

bool CurrentInputModifiers(Qt::KeyboardModifiers* mods) {
    if (g_inputDepth == 0) return false;
    *mods = g_inputModifiers;
    return true;
}

WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM w = 0;
    if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
    if (buttons & Qt::RightButton) w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
    if (mods & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

UINT VirtualKeyOf(int key) {
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_F1: return VK_F1;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<UINT>(key);
    return 0;
}

WndWidget::WndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_wnd(wnd) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

WndWidget::~WndWidget() {
    if (g_mouseTarget == this) g_mouseTarget = nullptr;
    if (m_wnd) {
        CWnd* wnd = m_wnd;
        m_wnd = nullptr;
        wnd->WidgetGone();
    }
}

void WndWidget::TrackLeave(bool on) {
    m_trackLeave = on;
    if (on) CheckLeave();
}

void WndWidget::TrackHover(bool on, DWORD timeMs) {
    m_trackHover = on;
    if (!on || !m_wnd) return;
    const HWND h = m_wnd->GetSafeHwnd();
    QTimer::singleShot(timeMs == HOVER_DEFAULT ? 400 : static_cast<int>(timeMs), this, [this, h] {
        if (!m_trackHover || !m_inside || !IsWindow(h)) return;
        m_trackHover = false;
        ::PostMessage(h, WM_MOUSEHOVER, MouseKeyState(QApplication::mouseButtons(), QApplication::keyboardModifiers()),
                      MAKELPARAM(m_lastPoint.x, m_lastPoint.y));
    });
}

void WndWidget::CheckLeave() {
    if (!m_trackLeave || m_inside || !m_wnd) return;
    if (CWnd::GetCapture() == m_wnd) return;   // leave comes once the capture is released
    m_trackLeave = false;
    m_trackHover = false;
    ::PostMessage(m_wnd->GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
}

bool WndWidget::event(QEvent* e) {
    const bool handled = QWidget::event(e);   // hands a blocked window's news to its child widgets
    switch (e->type()) {
    case QEvent::WindowBlocked:
        m_blocked = true;
        InputBlocked();
        break;
    case QEvent::WindowUnblocked:
        m_blocked = false;
        ScheduleSettle();
        break;
    case QEvent::Hide:
        // Hidden, with its window or alone, or taken out of view by the window system
        // (minimized, unmapped: a spontaneous hide): the pointer can no longer reach it, and a
        // press it held by capture gets no button-up.
        if (m_wnd && CWnd::GetCapture() == m_wnd) ReleaseCapture();
        ScheduleSettle();
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
        ScheduleSettle();
        break;
    case QEvent::WinIdChange:
        if (isWindow() && IsXcbPlatform())
            QTimer::singleShot(0, this, [w = QPointer<WndWidget>(this)] {
                if (w) w->RenameForPopups();
            });
        break;
    default:
        break;
    }
    return handled;
}

void WndWidget::InputBlocked() {
    // From now on the modal window gets the pointer. The window system may report no leave for
    // this window (the dialog opened elsewhere, or Qt did not know the window under the
    // pointer), and Qt drops every crossing of a blocked window: the pointer's stay ends here.
    if (m_wnd && CWnd::GetCapture() == m_wnd) ReleaseCapture();
    // A window moved out of a modal dialog is blocked by it until the dialog goes; where the
    // pointer rests is settled once the move is over.
    if (m_inside && !m_holdPointer) PointerGone();
}

void WndWidget::paintEvent(QPaintEvent* e) {
    if (!m_wnd) return;
    m_wnd->PaintPending();
    if (!m_wnd) return;
    QPainter p(this);
    p.setClipRegion(e->region());
    if (m_wnd->GetExStyle() & WS_EX_LAYERED) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        if (!m_wnd->m_layered.isNull()) {
            p.setOpacity(m_wnd->m_layeredAlpha / 255.0);
            p.drawImage(0, 0, m_wnd->m_layered);
        }
        return;
    }
    if (isWindow()) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.drawImage(0, 0, m_wnd->m_surface);
}

void WndWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_wnd) m_wnd->HandleQtResize(width(), height());
}

void WndWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (m_wnd) m_wnd->HandleQtMove();
}

bool WndWidget::MouseActivate(UINT message) {
    CWnd* top = m_wnd ? m_wnd->GetTopLevelParent() : nullptr;
    if (!top || !top->GetQWidget() || top->GetQWidget()->isActiveWindow()) return true;
    const HWND self = m_wnd->GetSafeHwnd();
    const HWND topHandle = top->GetSafeHwnd();
    const LRESULT r = m_wnd->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topHandle),
                                         MAKELPARAM(HTCLIENT, static_cast<int>(message)));
    if (!IsWindow(self)) return false;
    // Looked up again: the handler may have run events (a modal loop) that took the window away.
    top = CWnd::FromHandle(topHandle);
    QWidget* topWidget = top ? top->GetQWidget() : nullptr;
    if (!topWidget) return false;
    // A child's refusal holds for this click; only a window that refuses for itself takes no focus
    // from now on. (Marked for a child's sake, the window around it could not be activated again.)
    const bool refuse = r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT;
    if (!refuse || m_wnd == top) RefuseFocus(topWidget, refuse);
    if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) RequestActivation(topWidget);
    return r != MA_ACTIVATEANDEAT && r != MA_NOACTIVATEANDEAT;
}

void WndWidget::RefuseFocus(QWidget* topWidget, bool refuse) {
    // The window system activates a clicked window by itself; a window that answers
    // MA_NOACTIVATE is marked so that it does not take the focus.
    if (QWindow* win = topWidget->windowHandle(); win && win->flags().testFlag(Qt::WindowDoesNotAcceptFocus) != refuse)
        win->setFlag(Qt::WindowDoesNotAcceptFocus, refuse);
}

void WndWidget::Mouse(UINT message, QMouseEvent* e) {
    if (!m_wnd) return;
    e->accept();
    MouseTargetScope scope(this);
    const QPoint pt = e->position().toPoint();
    m_lastPoint = CPoint(pt.x(), pt.y());
    m_lastScreenPoint = e->globalPosition().toPoint();
    const bool inside = rect().contains(pt);
    NotePointer(m_lastScreenPoint, inside);
    // A click can come with no move before it (the window appeared under a resting pointer).
    if (inside) {
        m_inside = true;
        m_moved = true;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (!MouseActivate(message)) return;
        if (!m_wnd) return;
    }
    const HWND self = m_wnd->GetSafeHwnd();
    InputScope input(e->modifiers());
    DeliverQueued(m_wnd, message, MouseKeyState(e->buttons(), e->modifiers()), MAKELPARAM(pt.x(), pt.y()));
    if (!IsWindow(self) || !m_wnd) return;
    if (message == WM_MOUSEMOVE) {
        if (inside != m_inside) {
            m_inside = inside;
            if (!inside) {
                m_moved = false;
                CheckLeave();
            }
        }
    }
}

void WndWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Mouse(WM_LBUTTONDOWN, e);
    else if (e->button() == Qt::RightButton) Mouse(WM_RBUTTONDOWN, e);
}

void WndWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Mouse(WM_LBUTTONUP, e);
    else if (e->button() == Qt::RightButton) Mouse(WM_RBUTTONUP, e);
}

void WndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Mouse(WM_LBUTTONDBLCLK, e);
    else if (e->button() == Qt::RightButton) Mouse(WM_RBUTTONDBLCLK, e);
}

void WndWidget::mouseMoveEvent(QMouseEvent* e) { Mouse(WM_MOUSEMOVE, e); }

void WndWidget::wheelEvent(QWheelEvent* e) {
    if (!m_wnd) return;
    e->accept();
    MouseTargetScope scope(this);
    const QPoint g = e->globalPosition().toPoint();
    NotePointer(g, rect().contains(e->position().toPoint()));
    const int delta = e->angleDelta().y();
    const WPARAM keys = MouseKeyState(e->buttons(), e->modifiers());
    DeliverQueued(m_wnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(keys), static_cast<unsigned>(delta & 0xFFFF)),
                  MAKELPARAM(g.x(), g.y()));
}

void WndWidget::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    m_inside = true;
    // No move may follow: the window came under the resting pointer.
    NotePointer(e->globalPosition().toPoint(), true);
    ScheduleSettle();
    // Ask an owned pop-up before the click whether a click may activate it (see MouseActivate).
    CWnd* top = m_wnd ? m_wnd->GetTopLevelParent() : nullptr;
    if (!top || top->GetQWidget() != this || !parentWidget() || isActiveWindow()) return;
    const LRESULT r = m_wnd->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->GetSafeHwnd()),
                                         MAKELPARAM(HTCLIENT, static_cast<int>(WM_LBUTTONDOWN)));
    if (m_wnd) RefuseFocus(this, r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT);
}

void WndWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_holdPointer) return;
    // Out of a child, the pointer is in the window around it; out of a top-level window, in none
    // of ours that is known.
    const WndWidget* in = WidgetOf(g_pointerIn);
    if (in == this || (isWindow() && in && in->window() == this))
        g_pointerIn = isWindow() ? nullptr : HandleOf(EnclosingWnd(*this));
    m_inside = false;
    m_moved = false;
    CheckLeave();
}

void WndWidget::NotePointer(QPoint screen, bool inside) {
    g_pointerAt = screen;
    g_pointerIn = inside ? HandleOf(this) : nullptr;
}

void WndWidget::ScheduleSettle() {
    if (g_settlePending || !g_pointerIn) return;
    g_settlePending = true;
    QTimer::singleShot(0, qApp, [] { SettleRestingPointer(); });
}

namespace {
bool Owns(const QWidget* owner, const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == owner) return true;
    return false;
}

bool IsTopmost(const WndWidget* w) { return w->Wnd() && (w->Wnd()->GetExStyle() & WS_EX_TOPMOST) != 0; }

// Whether another window of ours lies over top at a screen point, by the stacking rules the layer
// keeps: owned pop-ups above their owner, topmost windows above the others.
bool CoveredAt(const WndWidget& top, QPoint at) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = dynamic_cast<WndWidget*>(w);
        if (!other || other == &top || !other->isVisible() || !other->frameGeometry().contains(at) ||
            other->windowFlags().testFlag(Qt::WindowTransparentForInput))
            continue;
        if (Owns(&top, other)) return true;
        if (!Owns(other, &top) && IsTopmost(other) && !IsTopmost(&top)) return true;
    }
    return false;
}
}  // namespace

void WndWidget::SettleRestingPointer() {
    g_settlePending = false;
    const WndWidget* in = WidgetOf(g_pointerIn);
    auto* top = in ? dynamic_cast<WndWidget*>(in->window()) : nullptr;
    if (!top || !top->isVisible() || top->m_blocked) return;
    // A held button or a capture keeps the pointer's messages where they go.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QWidget::mouseGrabber() || CWnd::GetCapture()) return;
    const QPoint at = g_pointerAt;
    const QPoint local = top->mapFromGlobal(at);
    if (!top->rect().contains(local) || CoveredAt(*top, at)) return;
    QWidget* deepest = top->childAt(local);
    auto* target = deepest ? dynamic_cast<WndWidget*>(deepest) : top;
    if (!target || target->m_moved || !target->isEnabled()) return;
    QWindow* win = top->windowHandle();
    if (!win) return;
    // Through the window, as the window system's moves come: Qt picks the widget and records the
    // crossing, so that the pointer's later leave reaches it.
    const QPointF global(at);
    const QPointF p = win->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, p, p, global, Qt::NoButton, Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(win, &move);
}

void WndWidget::SettlePointer(QPoint screenPointer) {
    if (!m_inside) return;   // a leave came since
    if (isVisible() && rect().contains(mapFromGlobal(screenPointer))) return;
    PointerGone();
}

bool WndWidget::Key(UINT message, QKeyEvent* e) {
    if (!m_wnd) return false;
    const UINT vk = VirtualKeyOf(e->key());
    if (vk == 0) return false;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    const UINT msg = alt ? (message == WM_KEYDOWN ? WM_SYSKEYDOWN : WM_SYSKEYUP) : message;
    InputScope input(e->modifiers());
    DeliverQueued(m_wnd, msg, vk, 1);
    return true;
}

void WndWidget::keyPressEvent(QKeyEvent* e) {
    if (!Key(WM_KEYDOWN, e)) QWidget::keyPressEvent(e);
}

void WndWidget::keyReleaseEvent(QKeyEvent* e) {
    if (!Key(WM_KEYUP, e)) QWidget::keyReleaseEvent(e);
}

void WndWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (!m_wnd || !isWindow()) return;
    if (e->type() == QEvent::ActivationChange) {
        auto* activeWidget = dynamic_cast<WndWidget*>(QApplication::activeWindow());
        if (DeclineActivation(activeWidget)) return;
        CWnd* other = nullptr;
        if (activeWidget && activeWidget != this) other = activeWidget->Wnd();
        const UINT state = isActiveWindow() ? WA_ACTIVE : WA_INACTIVE;
        m_wnd->SendMessage(WM_ACTIVATE, MAKEWPARAM(state, isMinimized() ? 1u : 0u),
                           reinterpret_cast<LPARAM>(other ? other->GetSafeHwnd() : nullptr));
    } else if (e->type() == QEvent::WindowStateChange) {
        if (!m_wnd->TakeStateChange()) return;
        const UINT type = isMinimized() ? SIZE_MINIMIZED : (isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
        m_wnd->SendMessage(WM_SIZE, type, MAKELPARAM(width(), height()));
    }
}

namespace {
// A show without activation whose activation is being handed back: the window shown, and the
// window that gets the activation back.
HWND g_declined = nullptr;
HWND g_handedBackTo = nullptr;
int g_roundTrips = 0;   // shows of it whose round trip is still to come
}  // namespace

void WndWidget::DeclineShowActivation(QWidget& shown, QWidget* wasActive) {
    auto* widget = dynamic_cast<WndWidget*>(&shown);
    auto* back = dynamic_cast<WndWidget*>(wasActive);
    if (IsXcbPlatform() || !widget || !widget->m_wnd || !back || back == widget || !back->m_wnd ||
        shown.windowType() == Qt::ToolTip || !TakesFocus(back))
        return;
    const HWND declined = widget->m_wnd->GetSafeHwnd(), handedBackTo = back->m_wnd->GetSafeHwnd();
    g_roundTrips = declined == g_declined && handedBackTo == g_handedBackTo ? g_roundTrips + 1 : 1;
    g_declined = declined;
    g_handedBackTo = handedBackTo;
    // Asked now, so that it comes right behind the activation the show queued, and before any
    // asked later (a click elsewhere).
    back->activateWindow();
}

bool WndWidget::DeclineActivation(WndWidget* active) {
    const HWND now = active && active->m_wnd ? active->m_wnd->GetSafeHwnd() : nullptr;
    if (!now || (now != g_declined && now != g_handedBackTo)) {
        g_declined = g_handedBackTo = nullptr;
        g_roundTrips = 0;
        return false;
    }
    // The shown window's own loss of the activation ends a round trip.
    if (now == g_handedBackTo && m_wnd->GetSafeHwnd() == g_declined && --g_roundTrips <= 0) {
        g_declined = g_handedBackTo = nullptr;
        g_roundTrips = 0;
    }
    return true;
}

void WndWidget::RenameForPopups() {
    // Made anew in view (a browser view in it turned it to OpenGL), it has another X window:
    // the pop-ups in view that go with it still name the old one to the window manager, which
    // would keep them neither above it nor minimized with it. Told once the new one is mapped,
    // and raised above it again.
    xcb_connection_t* c = XcbConnection();
    const auto self = static_cast<xcb_window_t>(internalWinId());
    if (!c || !self || !isVisible()) return;
    for (WndWidget* popup : ChildWndWidgets(this)) {
        const QWindow* win = popup->windowHandle();
        if (!popup->isWindow() || !popup->isVisible() || !win || win->transientParent() != windowHandle()) continue;
        const auto id = static_cast<xcb_window_t>(popup->internalWinId());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &self);
    }
    xcb_flush(c);
    if (m_wnd) m_wnd->KeepStackingRules();
}

void WndWidget::closeEvent(QCloseEvent* e) {
    // The window system asks to close: the window decides (WM_CLOSE); Qt must not hide it.
    e->ignore();
    if (m_wnd) ::PostMessage(m_wnd->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void WndWidget::timerEvent(QTimerEvent* e) {
    if (!m_wnd) return;
    for (const auto& [id, qtId] : m_wnd->m_timers) {
        if (qtId == e->timerId()) {
            DeliverQueued(m_wnd, WM_TIMER, id, 0);
            return;
        }
    }
}

namespace {
std::vector<CString> LocalFiles(const QMimeData* data) {
    std::vector<CString> files;
    if (!data) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile());
    return files;
}
}  // namespace

void WndWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (!LocalFiles(e->mimeData()).empty()) e->acceptProposedAction();
}

void WndWidget::dropEvent(QDropEvent* e) {
    if (!m_wnd) return;
    DropFiles drop;
    drop.files = LocalFiles(e->mimeData());
    if (drop.files.empty()) return;
    const QPoint pt = e->position().toPoint();
    drop.point = POINT{pt.x(), pt.y()};
    e->acceptProposedAction();
    m_wnd->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(static_cast<HDROP>(&drop)), 0);
}

}  // namespace corvane::win
