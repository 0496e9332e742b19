#include "platform/win/WndWidget.h"

#include "platform/win/CWnd.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Registry.h"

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

struct MouseTargetScope {
    explicit MouseTargetScope(WndWidget* w) : previous(g_mouseTarget) { g_mouseTarget = w; }
    ~MouseTargetScope() { g_mouseTarget = previous; }
    QPointer<WndWidget> previous;
};
}  // namespace

WndWidget* WndWidget::MouseTarget() { return g_mouseTarget.data(); }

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
    if (e->type() == QEvent::WindowBlocked) InputBlocked();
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
    // A click can come with no move before it (the window appeared under a resting pointer).
    if (inside) m_inside = true;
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
            if (!inside) CheckLeave();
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
    const int delta = e->angleDelta().y();
    const WPARAM keys = MouseKeyState(e->buttons(), e->modifiers());
    DeliverQueued(m_wnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(keys), static_cast<unsigned>(delta & 0xFFFF)),
                  MAKELPARAM(g.x(), g.y()));
}

void WndWidget::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    m_inside = true;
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
    m_inside = false;
    CheckLeave();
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
        CWnd* other = nullptr;
        if (auto* w = dynamic_cast<WndWidget*>(QApplication::activeWindow()); w && w != this) other = w->Wnd();
        const UINT state = isActiveWindow() ? WA_ACTIVE : WA_INACTIVE;
        m_wnd->SendMessage(WM_ACTIVATE, MAKEWPARAM(state, isMinimized() ? 1u : 0u),
                           reinterpret_cast<LPARAM>(other ? other->GetSafeHwnd() : nullptr));
    } else if (e->type() == QEvent::WindowStateChange) {
        if (!m_wnd->TakeStateChange()) return;
        const UINT type = isMinimized() ? SIZE_MINIMIZED : (isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
        m_wnd->SendMessage(WM_SIZE, type, MAKELPARAM(width(), height()));
    }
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
