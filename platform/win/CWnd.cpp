/*
 * Maps a Win32-style window API onto Qt widgets. Each CWnd owns a WndWidget and is registered
 * under an HWND, so the free SendMessage looks the window up and calls WindowProc, which unpacks
 * the message in Dispatch and calls an On* handler. The default handlers pass the message back
 * through Default to DefWindowProc. Painting collects an invalid region that PaintPendingImpl
 * turns into WM_ERASEBKGND and WM_PAINT, and ResizeSurface keeps an ARGB image the size of the
 * client area. Almost every method does nothing without m_widget, and any message a method sends
 * may destroy the window, so the code checks IsWindow(self) again after each send.
 */
#include "platform/win/CWnd.h"

#include "platform/win/DropFiles.h"
#include "platform/win/LayeredShape.h"
#include "platform/win/Registry.h"
#include "platform/win/WindowManager.h"
#include "platform/win/WndWidget.h"

#include <QApplication>

#include <atomic>
#include <QPainter>
#include <QTimer>
#include <QWindow>

using corvane::win::ChildWndWidgets;
using corvane::win::IsXcbPlatform;
using corvane::win::LookupWindow;
using corvane::win::WndWidget;

namespace {
// Handle of the one window in the process that holds mouse capture. ReleaseCapture clears it, and
// so do destroying, hiding or disabling the window that holds it.
HWND g_capture = nullptr;
// Kept as a handle rather than a pointer, so AfxGetMainWnd returns null once the window is
// unregistered. Being atomic makes reads and writes from different threads well defined.
std::atomic<HWND> g_mainWnd{nullptr};
}  // namespace

// Ignores every argument and always gives the same class name; CreateWindowImpl never reads the
// class name.
CString AfxRegisterWndClass(UINT, void*, HBRUSH, void*) { return CString("CorvaneWnd"); }

CWnd::CWnd() = default;

// Destroys the window and deletes its widget later. If DestroyWindow already ran, DestroyImpl sees
// a null m_hWnd and does nothing.
CWnd::~CWnd() { DestroyImpl(true); }

// Returns null for a handle that was never registered or has been unregistered.
CWnd* CWnd::FromHandle(HWND hwnd) { return LookupWindow(hwnd); }

// ---- creation ------------------------------------------------------------------------

BOOL CWnd::Create(const CString& className, const CString& windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* createParam) {
    // Without WS_POPUP the window becomes a child, so WS_VISIBLE alone turns into
    // WS_VISIBLE|WS_CHILD and creation then needs a parent that has a widget.
    if ((style & WS_POPUP) == 0) style |= WS_CHILD;
    // Turns the RECT into an origin and a size; {10,20,110,70} gives x=10, y=20, cx=100, cy=50.
    return CreateEx(0, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent, id, createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, const CString& className, const CString& windowName, DWORD style, int x,
                    int y, int cx, int cy, CWnd* parent, UINT id, void* createParam) {
    CREATESTRUCT cs;
    cs.lpCreateParams = createParam;
    cs.parent = parent;
    cs.id = id;
    cs.x = x; cs.y = y; cs.cx = cx; cs.cy = cy;
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.name = windowName;
    cs.className = className;
    return CreateWindowImpl(cs);
}

// Builds the widget, registers the handle, sizes the surface, sends WM_CREATE, then reports the
// first geometry and applies WS_DISABLED and WS_VISIBLE, in that order.
BOOL CWnd::CreateWindowImpl(const CREATESTRUCT& cs) {
    // Fails if the window already exists or if no QApplication is running.
    if (m_hWnd || !qApp) return FALSE;
    // WS_POPUP wins over WS_CHILD, so a style carrying both makes a top-level window.
    const bool child = (cs.style & WS_CHILD) != 0 && (cs.style & WS_POPUP) == 0;
    if (child && (!cs.parent || !cs.parent->m_widget)) return FALSE;

    m_style = cs.style;
    m_exStyle = cs.dwExStyle;
    m_id = cs.id;
    m_text = cs.name;
    WndWidget* widget = nullptr;
    if (child) {
        m_parentHwnd = cs.parent->m_hWnd;
        widget = new WndWidget(this, cs.parent->m_widget, Qt::Widget);
    } else {
        // Owner rule: the owner of a pop-up is the top-level window of the given parent.
        CWnd* owner = cs.parent ? cs.parent->GetTopLevelParent() : nullptr;
        // An owner without a widget is dropped, and the pop-up becomes an unowned top-level.
        if (owner && !owner->m_widget) owner = nullptr;
        m_parentHwnd = owner ? owner->m_hWnd : nullptr;
        // A top-level window has a Qt frame only when the full WS_CAPTION bits are present. Every
        // other top-level is frameless, with a translucent background so unpainted pixels stay
        // transparent.
        Qt::WindowFlags flags = (cs.dwExStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
        const bool framed = (cs.style & WS_CAPTION) == WS_CAPTION;
        if (!framed) flags |= Qt::FramelessWindowHint;
        if (cs.dwExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        widget = new WndWidget(this, owner ? owner->m_widget.data() : nullptr, flags);
        if (!framed) widget->setAttribute(Qt::WA_TranslucentBackground);
        widget->setWindowTitle(cs.name.ToQString());
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    widget->hide();   // shown only by WS_VISIBLE or ShowWindow, as windows are
    m_widget = widget;
    // The handle is registered after m_widget is set, so lookups made by handlers during creation
    // find a complete window.
    m_hWnd = corvane::win::RegisterWindow(this);
    // Negative sizes are clamped to 0, and the whole client area starts invalid and in need of
    // erasing.
    widget->setGeometry(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
    ResizeSurface(std::max(0, cs.cx), std::max(0, cs.cy));
    m_lastSize = CSize(std::max(0, cs.cx), std::max(0, cs.cy));
    m_invalid = QRegion(0, 0, m_lastSize.cx, m_lastSize.cy);
    m_eraseNeeded = true;

    CREATESTRUCT copy = cs;
    const HWND self = m_hWnd;
    // A WM_CREATE answer of -1 aborts creation. The handler may already have destroyed the window
    // itself, which is why IsWindow is checked before DestroyWindow.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
        if (IsWindow(self)) DestroyWindow();
        return FALSE;
    }
    if (!IsWindow(self)) return FALSE;
    // The impossible size and position make NotifyGeometry send WM_SIZE and WM_MOVE once after
    // WM_CREATE, even though the geometry has not changed.
    m_lastSize = CSize(-1, -1);
    m_lastPos = CPoint(-1000000, -1000000);
    NotifyGeometry();
    if (cs.style & WS_DISABLED) m_widget->setEnabled(false);
    // WS_VISIBLE shows the window; a top-level is activated and a child is not.
    if (cs.style & WS_VISIBLE) SetVisible(true, !child);
    // Showing sends messages that may destroy the window, so the result is whether it still
    // exists.
    return IsWindow(self);
}

// Called when the widget is going away by itself, so the widget is not hidden or deleted a second
// time.
void CWnd::WidgetGone() { DestroyImpl(false); }

BOOL CWnd::DestroyWindow() { return DestroyImpl(true); }

BOOL CWnd::DestroyImpl(bool deleteWidget) {
    // m_destroying stops re-entry, for example a WM_DESTROY handler that calls DestroyWindow
    // again.
    if (!m_hWnd || m_destroying) return FALSE;
    m_destroying = true;
    if (g_capture == m_hWnd) ReleaseCapture();
    // WM_DESTROY is sent while the handle is still registered, so the handler can still send and
    // look up messages.
    SendMessage(WM_DESTROY, 0, 0);
    // Children and owned pop-ups go with their window, after it.
    if (m_widget) {
        for (WndWidget* w : ChildWndWidgets(m_widget))
            if (CWnd* wnd = w->Wnd()) wnd->DestroyWindow();
    }
    // Qt timers belong to the widget, so they are killed before the widget is detached.
    for (const auto& [id, qtId] : m_timers)
        if (m_widget) m_widget->killTimer(qtId);
    m_timers.clear();
    // From here on IsWindow returns FALSE for this handle and messages sent to it are dropped.
    corvane::win::UnregisterWindow(m_hWnd);
    m_hWnd = nullptr;
    m_parentHwnd = nullptr;
    if (WndWidget* w = m_widget.data()) {
        w->Detach();
        if (deleteWidget) {
            w->hide();
            w->deleteLater();   // may be inside one of its own event handlers
        }
    }
    m_widget = nullptr;
    // Clearing m_dcs destroys every DC that GetDC handed out and that was never released.
    m_dcs.clear();
    m_surface = QImage();
    m_layered = QImage();
    m_invalid = QRegion();
    m_lastSize = CSize(-1, -1);
    m_destroying = false;
    return TRUE;
}

// ---- messages ------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // After destruction, sends to this window answer 0.
    if (!m_hWnd) return 0;
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// The current message is saved and restored around dispatch, so a handler that sends another
// message still finds its own message in Default() afterwards.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const MSG saved = m_current;
    m_current = MSG{m_hWnd, message, wParam, lParam};
    const LRESULT r = Dispatch(message, wParam, lParam);
    m_current = saved;
    return r;
}

// Gives the message being handled to the default procedure; it is meaningful only inside a handler
// called from WindowProc.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

// Filters nothing by default.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Unpacks each known message into handler arguments; for example a WM_SIZE with lParam
// MAKELPARAM(640,480) calls OnSize(type,640,480). Any other message goes straight to
// DefWindowProc, including WM_SETTEXT, WM_NCLBUTTONDOWN and WM_WINDOWPOSCHANGING.
LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); return 0;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        return 0;
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<std::uintptr_t>(lParam)),
                               HIWORD(static_cast<std::uintptr_t>(lParam)));
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), CPoint(lParam)); return 0;
    case WM_MOUSEWHEEL: return OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), CPoint(lParam));
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    // A TRUE from OnCommand means handled and gives 0; FALSE falls back to the default procedure.
    case WM_COMMAND: return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                               HIWORD(static_cast<std::uintptr_t>(lParam))); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    // The answer is the handler's brush as an LRESULT. The default handler ends in DefWindowProc's
    // 0, which the sender receives as a null brush.
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<CDC*>(wParam),
                                                    FromHandle(reinterpret_cast<HWND>(lParam)), CTLCOLOR_STATIC));
    default: return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // By default, closing destroys the window.
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_MOUSEACTIVATE:
        // A child lets its parent chain decide first, and the first nonzero answer wins; if none
        // gives one, the window activates.
        if ((m_style & WS_CHILD) != 0)
            if (CWnd* p = GetParent())
                if (const LRESULT r = p->SendMessage(message, wParam, lParam)) return r;
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        // A wheel message that no child handles bubbles up through each parent's own default
        // procedure until a top-level answers 0.
        if ((m_style & WS_CHILD) != 0)
            if (CWnd* p = GetParent()) return p->SendMessage(message, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN:
        // The hit-test code in wParam starts a system move for HTCAPTION or a bottom-right resize
        // for HTBOTTOMRIGHT on the enclosing top-level window; other codes do nothing.
        if (m_widget && m_widget->window()->windowHandle()) {
            QWindow* win = m_widget->window()->windowHandle();
            if (wParam == HTCAPTION) win->startSystemMove();
            else if (wParam == HTBOTTOMRIGHT) win->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        }
        return 0;
    case WM_SETTEXT:
        // Here lParam points at a CString, not a character buffer.
        if (lParam) SetWindowText(*reinterpret_cast<const CString*>(lParam));
        return TRUE;
    // Every other message answers 0, so by default OnCreate lets creation go on and OnEraseBkgnd
    // reports that nothing was erased.
    default: return 0;
    }
}

// Default handlers: the message's default processing.
int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

// ---- relations -------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return LookupWindow(m_parentHwnd); }

// Climbs while the window carries WS_CHILD and has a registered parent, so a child whose parent is
// gone returns itself.
CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    while (w && (w->m_style & WS_CHILD) != 0) {
        CWnd* p = w->GetParent();
        if (!p) break;
        w = p;
    }
    return const_cast<CWnd*>(w);
}

// Returns the first WS_CHILD window with the given id found among ChildWndWidgets, or null.
CWnd* CWnd::GetDlgItem(int id) const {
    if (!m_widget) return nullptr;
    for (WndWidget* w : ChildWndWidgets(m_widget)) {
        CWnd* wnd = w->Wnd();
        if (wnd && (wnd->m_style & WS_CHILD) && static_cast<int>(wnd->m_id) == id) return wnd;
    }
    return nullptr;
}

CWnd* CWnd::SetParent(CWnd* newParent) {
    CWnd* previous = GetParent();
    // Refuses to make a window its own parent or to use a parent without a widget; it then changes
    // nothing and returns the current parent.
    if (!m_widget || newParent == this || (newParent && !newParent->m_widget)) return previous;
    // Qt hides a widget whose parent changes, so visibility, position and pointer state are
    // recorded first and restored below.
    const bool visible = !m_widget->isHidden();
    const QPoint pos = m_widget->pos();
    const bool pointerInside = m_widget->PointerInside();
    const QPoint pointer = m_widget->LastScreenPoint();
    m_widget->HoldPointer(true);
    if (newParent) {
        // A top-level becomes a plain child again, without a native window of its own: that
        // window was made for the old top-level's surface (raster or OpenGL) and could not be
        // flushed by the new one's. (Cleared only without a parent widget: Qt makes every
        // child of the parent native on any change of the mark.)
        if (m_widget->isWindow() && !m_widget->parentWidget())
            m_widget->setAttribute(Qt::WA_NativeWindow, false);
        m_widget->setParent(newParent->m_widget, Qt::Widget);
        m_parentHwnd = newParent->m_hWnd;
        // Minimized or maximized belonged to the top-level; a child kept so would report
        // every later size as such.
        m_widget->setWindowState(Qt::WindowNoState);
        m_keptState = {};
        m_maximizedHere = false;
    } else {
        // Unlike creation, a window freed from its parent here is always frameless, whatever its
        // WS_CAPTION bits.
        Qt::WindowFlags flags = (m_exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
        flags |= Qt::FramelessWindowHint;
        if (m_exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        m_widget->setParent(nullptr, flags);
        m_widget->setFocusPolicy(Qt::StrongFocus);
        m_widget->setWindowTitle(m_text.ToQString());
        m_parentHwnd = nullptr;
    }
    // The old position numbers are reused unchanged as coordinates in the new parent, or on the
    // screen.
    m_widget->move(pos);
    if (visible) m_widget->show();
    else m_widget->hide();
    m_widget->HoldPointer(false);
    // Callers place the window right after this; where the pointer rests is known only then.
    if (pointerInside)
        QTimer::singleShot(0, m_widget, [w = m_widget, pointer] {
            if (w) w->SettlePointer(pointer);
        });
    if (visible && !newParent) KeepStackingRules();
    Invalidate();
    NotifyGeometry();
    return previous;
}

// Only changes the stored bits and reports whether any changed; the widget is not shown, hidden or
// enabled to match.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add) {
    const DWORD before = m_style;
    m_style = (m_style & ~remove) | add;
    return before != m_style;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add) {
    const DWORD before = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    // Only a change in WS_EX_TOPMOST on a top-level window reaches Qt.
    if (m_widget && m_widget->isWindow() && ((before ^ m_exStyle) & WS_EX_TOPMOST)) {
        const bool top = (m_exStyle & WS_EX_TOPMOST) != 0;
        // Setting the flag on the QWindow avoids QWidget::setWindowFlag, which in Qt re-parents
        // the widget and hides it.
        if (QWindow* win = m_widget->windowHandle()) win->setFlag(Qt::WindowStaysOnTopHint, top);
        else m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, top);
    }
    if (m_widget && ((before ^ m_exStyle) & WS_EX_LAYERED)) {
        // Clearing WS_EX_LAYERED removes the shape; setting it takes effect at the next
        // UpdateLayeredWindow.
        if ((m_exStyle & WS_EX_LAYERED) == 0) corvane::win::UnshapeWindow(*m_widget);
        m_widget->update();
    }
    return before != m_exStyle;
}

// ---- state ---------------------------------------------------------------------------

void CWnd::SetVisible(bool show, bool activate) {
    if (!m_widget) return;
    // A window waiting to be shown, or being remapped, counts as shown, so showing it again does
    // nothing.
    if (show == (!m_widget->isHidden() || m_showPending || m_remapping)) return;   // every window starts explicitly hidden
    const HWND self = m_hWnd;
    // While WM_SHOWWINDOW is handled, pop-ups this window shows are deferred, as checked below.
    m_aboutToShow = show;
    SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    m_aboutToShow = false;
    if (!IsWindow(self) || !m_widget) return;
    if (show) {
        if (m_widget->isWindow()) {
            MINMAXINFO info{};
            // A handler that sets a positive minimum track size turns it into the Qt minimum size;
            // if both stay 0, no minimum is set.
            SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            if (!m_widget) return;
            if (info.ptMinTrackSize.x > 0 || info.ptMinTrackSize.y > 0)
                m_widget->setMinimumSize(std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y));
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
            // A pop-up that its owner shows while the owner itself is about to appear is mapped
            // right after the owner: an X window manager stacks a pop-up with its owner only
            // when the owner is there as the pop-up is mapped. (Other platforms map at once.)
            if (CWnd* owner = GetParent(); owner && owner->m_aboutToShow && (m_style & WS_CHILD) == 0 &&
                                           IsXcbPlatform()) {
                // The pop-up waits in the owner's list, and IsWindowVisible already reports it as
                // shown through m_showPending.
                m_showPending = true;
                owner->m_pendingPopups.push_back(m_hWnd);
                return;
            }
            ChooseTransientParent();
            PutBackKeptState();
            if (!(m_widget->windowState() & Qt::WindowMinimized)) corvane::win::StartNormalWhenMapped(*m_widget);
        }
        // The window that was active before showing is passed to DeclineShowActivation when the
        // show must not activate.
        const QPointer<QWidget> wasActive = QApplication::activeWindow();
        m_widget->show();
        if (!IsWindow(self) || !m_widget) return;
        if (!activate && m_widget->isWindow() && m_widget->isVisible())
            corvane::win::WndWidget::DeclineShowActivation(*m_widget, wasActive.data());
        if (activate && m_widget->isWindow()) {
            m_widget->raise();
            corvane::win::RequestActivation(m_widget);
        }
        if (m_widget && m_widget->isWindow()) {
            // Pop-ups that it showed while hidden, or kept in view, go with it again.
            if (!m_widget->parentWidget() && IsXcbPlatform()) RestackOwnedPopups(true);
            if (IsWindow(self) && m_widget) ShowPendingPopups();
            if (IsWindow(self) && m_widget) KeepStackingRules();
        }
    } else {
        // Hiding cancels a deferred show and any pending remap.
        m_showPending = false;
        m_remapping = false;
        if (g_capture == m_hWnd) ReleaseCapture();
        // X reports no leave for a window that disappears under the pointer.
        std::vector<QPointer<WndWidget>> under;
        for (QWidget* child : m_widget->findChildren<QWidget*>())
            if (auto* w = dynamic_cast<WndWidget*>(child); w && w->PointerInside() && w->window() == m_widget->window())
                under.emplace_back(w);
        if (m_widget->PointerInside()) under.emplace_back(m_widget.data());
        // Taken before the hide, which changes the active window.
        const bool wasActive = m_widget->isWindow() && QApplication::activeWindow() == m_widget;
        HeedGiveBackBeforeHide();
        if (!IsWindow(self) || !m_widget) return;
        m_widget->hide();
        for (const QPointer<WndWidget>& w : under)
            if (w) w->PointerGone();
        // The activation passes to the nearest owner in view that takes the focus, as it does on
        // hiding the active window elsewhere; X would leave the keyboard with no window of the
        // program.
        if (wasActive && IsWindow(self))
            for (CWnd* owner = GetParent(); owner && owner->m_widget; owner = owner->GetParent())
                if (CWnd* top = owner->GetTopLevelParent(); owner->m_widget->isVisible() && top->m_widget &&
                                                            corvane::win::TakesFocus(top->m_widget)) {
                    top->Activate();
                    break;
                }
        // Pop-ups that stay in view while their main window is hidden go with another window.
        if (IsWindow(self) && m_widget && m_widget->isWindow() && !m_widget->parentWidget() && IsXcbPlatform())
            RestackOwnedPopups();
    }
}

// Returns whether the window was visible before the call.
BOOL CWnd::ShowWindow(int command) {
    if (!m_widget) return FALSE;
    const BOOL was = IsWindowVisible();
    const bool top = m_widget->isWindow();
    // Only a hidden top-level window being shown gets WM_WINDOWPOSCHANGING; a handler that clears
    // SWP_SHOWWINDOW stops the show.
    if (command != SW_HIDE && top && !m_widget->isVisible()) {
        WINDOWPOS wp{m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER};
        SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!m_widget || (wp.flags & SWP_SHOWWINDOW) == 0) return was;
    }
    switch (command) {
    case SW_HIDE: SetVisible(false, false); break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: SetVisible(true, false); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SetVisible(true, false);
        if (m_widget) Minimize();
        break;
    case SW_SHOWMAXIMIZED:
        // Children are never activated by a show; only top-level windows are.
        SetVisible(true, top);
        if (m_widget) Maximize();
        break;
    case SW_RESTORE:
        SetVisible(true, top);
        if (m_widget) Restore();
        break;
    default: SetVisible(true, top); break;
    }
    // The commands that show a window active activate one already shown as well.
    const bool activates = command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                           command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
    if (activates && was && top && m_widget && m_widget->isVisible() && QApplication::activeWindow() != m_widget)
        Activate();
    return was;
}

// A pop-up whose show is deferred counts as visible.
BOOL CWnd::IsWindowVisible() const { return m_widget && (m_widget->isVisible() || m_showPending) ? TRUE : FALSE; }

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    // Returns the earlier disabled state: the first EnableWindow(FALSE) on an enabled window
    // returns FALSE and sends WM_ENABLE, and a second one returns TRUE and sends nothing.
    const BOOL wasDisabled = IsWindowEnabled() ? FALSE : TRUE;
    if ((enable != FALSE) == (wasDisabled == FALSE)) return wasDisabled;
    // A window that is being disabled gives up mouse capture first.
    if (!enable && g_capture == m_hWnd) ReleaseCapture();
    m_widget->setEnabled(enable != FALSE);
    if (enable) m_style &= ~WS_DISABLED; else m_style |= WS_DISABLED;
    SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_widget && !m_widget->testAttribute(Qt::WA_Disabled) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const { return m_widget && (ShowState() & Qt::WindowMinimized) ? TRUE : FALSE; }
BOOL CWnd::IsZoomed() const { return m_widget && (ShowState() & Qt::WindowMaximized) ? TRUE : FALSE; }

BOOL CWnd::SetForegroundWindow() {
    // Acts on the top-level window that contains this one, not on a child.
    CWnd* top = GetTopLevelParent();
    if (!top || !top->m_widget) return FALSE;
    top->m_widget->raise();
    corvane::win::RequestActivation(top->m_widget);
    top->KeepStackingRules();
    return TRUE;
}

CWnd* CWnd::GetActiveWindow() {
    // An active window that is not a WndWidget gives null.
    auto* w = dynamic_cast<WndWidget*>(QApplication::activeWindow());
    return w ? w->Wnd() : nullptr;
}

CWnd* CWnd::SetFocus() {
    // Returns the window that had focus before, or null if that was not a WndWidget.
    CWnd* previous = GetFocus();
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus() {
    auto* w = dynamic_cast<WndWidget*>(QApplication::focusWidget());
    return w ? w->Wnd() : nullptr;
}

void CWnd::SetWindowText(const CString& text) {
    m_text = text;
    // A top-level shows its text as the title; a child repaints so it can draw the text.
    if (m_widget && m_widget->isWindow()) m_widget->setWindowTitle(text.ToQString());
    if (m_widget && !m_widget->isWindow()) Invalidate();
}

CString CWnd::GetWindowText() const { return m_text; }

void CWnd::SetFont(CFont* font, BOOL redraw) {
    // Only the pointer is kept, so the font must outlive its use by this window.
    m_font = font;
    if (redraw) Invalidate();
}

void CWnd::DragAcceptFiles(BOOL accept) {
    if (m_widget) m_widget->setAcceptDrops(accept != FALSE);
}

// ---- geometry --------------------------------------------------------------------------

void CWnd::ApplyGeometry(int x, int y, int cx, int cy, bool move, bool size) {
    if (!m_widget) return;
    const QRect g = m_widget->geometry();
    // Fields not selected by move or size keep the current geometry, and sizes are clamped to 0.
    const int nx = move ? x : g.x();
    const int ny = move ? y : g.y();
    const int ncx = size ? std::max(0, cx) : g.width();
    const int ncy = size ? std::max(0, cy) : g.height();
    // For example, with a 200x150 minimum, a resize to 100x80 clears the minimum instead of being
    // enlarged.
    if (m_widget->isWindow() && m_widget->minimumSize() != QSize(0, 0) &&
        (ncx < m_widget->minimumWidth() || ncy < m_widget->minimumHeight()))
        m_widget->setMinimumSize(0, 0);   // the minimum applies to the user's sizing only
    m_widget->setGeometry(nx, ny, ncx, ncy);
    NotifyGeometry();
}

// WM_SIZE comes before WM_MOVE, and WM_MOVE is skipped if the size handler destroyed the window.
void CWnd::NotifyGeometry() {
    if (!m_widget) return;
    const HWND self = m_hWnd;
    HandleQtResize(m_widget->width(), m_widget->height());
    if (!IsWindow(self)) return;
    HandleQtMove();
}

void CWnd::HandleQtResize(int cx, int cy) {
    // An unchanged size sends nothing; a change resizes the surface, invalidates and erases the
    // whole client area, and sends WM_SIZE.
    if (!m_widget || CSize(cx, cy) == m_lastSize) return;
    m_lastSize = CSize(cx, cy);
    ResizeSurface(cx, cy);
    m_invalid = QRegion(0, 0, cx, cy);
    m_eraseNeeded = true;
    m_widget->update();
    const Qt::WindowStates state = ShowState();
    // A minimized state gives SIZE_MINIMIZED before maximized is checked; for example, a 300x200
    // restored window sends type SIZE_RESTORED with lParam MAKELPARAM(300,200).
    const UINT type = (state & Qt::WindowMinimized) ? SIZE_MINIMIZED
                                                     : ((state & Qt::WindowMaximized) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    SendMessage(WM_SIZE, type, MAKELPARAM(cx, cy));
}

void CWnd::HandleQtMove() {
    if (!m_widget) return;
    const QPoint p = m_widget->pos();
    // WM_MOVE is sent only when the position differs from the last one reported.
    if (CPoint(p.x(), p.y()) == m_lastPos) return;
    m_lastPos = CPoint(p.x(), p.y());
    SendMessage(WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
}

void CWnd::ResizeSurface(int cx, int cy) {
    // A zero or negative side frees the surface; an unchanged size keeps it as it is.
    if (cx <= 0 || cy <= 0) { m_surface = QImage(); return; }
    if (m_surface.width() == cx && m_surface.height() == cy) return;
    QImage next(cx, cy, QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    if (!m_surface.isNull()) {
        QPainter p(&next);
        // Source mode copies the old pixels, alpha included, into the top-left of the new image;
        // the uncovered area stays transparent.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_surface);
    }
    m_surface = std::move(next);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ApplyGeometry(x, y, width, height, true, true);
    if (repaint) Invalidate();
}

void CWnd::MoveWindow(const RECT& r, BOOL repaint) { MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A null insertAfter means HWND_TOP.
    return SetWindowPos(insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_widget) return FALSE;
    WINDOWPOS wp{m_hWnd, insertAfter, x, y, cx, cy, flags};
    const HWND self = m_hWnd;
    // The handler may change any field of wp, including its flags; the changed values are what
    // gets applied.
    SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!IsWindow(self) || !m_widget) return FALSE;
    flags = wp.flags;
    // The new place in the z-order comes first: what WM_SIZE shows then lands above it.
    if ((flags & SWP_NOZORDER) == 0) ApplyZOrder(wp.hwndInsertAfter);
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ApplyGeometry(wp.x, wp.y, wp.cx, wp.cy, (flags & SWP_NOMOVE) == 0, (flags & SWP_NOSIZE) == 0);
    if (!IsWindow(self) || !m_widget) return FALSE;
    // Only a top-level window activates, and only when neither SWP_NOACTIVATE nor SWP_HIDEWINDOW
    // is set.
    const bool activate = (flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) == 0 && m_widget->isWindow();
    const bool wasShown = m_widget->isVisible();
    if (flags & SWP_SHOWWINDOW) SetVisible(true, activate);
    else if (flags & SWP_HIDEWINDOW) SetVisible(false, false);
    // A window already in view is activated too, unless SWP_NOACTIVATE says otherwise.
    if (activate && wasShown && IsWindow(self) && m_widget && m_widget->isVisible() &&
        QApplication::activeWindow() != m_widget)
        Activate();
    // A size change repaints the whole window unless SWP_NOREDRAW is given; a move alone does not.
    if (IsWindow(self) && (flags & SWP_NOREDRAW) == 0 && (flags & SWP_NOSIZE) == 0) Invalidate();
    return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const {
    // The client rect is the widget's size at origin 0,0, since there is no non-client area.
    if (!rect) return;
    *rect = RECT{0, 0, m_widget ? m_widget->width() : 0, m_widget ? m_widget->height() : 0};
}

QPoint CWnd::ClientOrigin() const {
    // From the widgets' own geometry: a hidden window's native window may not have been
    // moved yet.
    const QWidget* top = m_widget->window();
    // Requires m_widget, which every caller checks. For example, a child at (5,7) in a top-level
    // at (100,200) gives (105,207).
    return m_widget->mapTo(top, QPoint(0, 0)) + top->geometry().topLeft();
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect) return;
    // The window rect is the client rect in screen coordinates, with no frame added.
    if (!m_widget) { *rect = RECT{}; return; }
    const QPoint tl = ClientOrigin();
    *rect = RECT{tl.x(), tl.y(), tl.x() + m_widget->width(), tl.y() + m_widget->height()};
}

void CWnd::ClientToScreen(POINT* point) const {
    if (!point || !m_widget) return;
    const QPoint d = ClientOrigin();
    point->x += d.x();
    point->y += d.y();
}

void CWnd::ClientToScreen(RECT* rect) const {
    if (!rect || !m_widget) return;
    const QPoint d = ClientOrigin();
    CRect r(*rect);
    r.OffsetRect(d.x(), d.y());
    *rect = r;
}

void CWnd::ScreenToClient(POINT* point) const {
    if (!point || !m_widget) return;
    const QPoint d = ClientOrigin();
    point->x -= d.x();
    point->y -= d.y();
}

void CWnd::ScreenToClient(RECT* rect) const {
    if (!rect || !m_widget) return;
    const QPoint d = ClientOrigin();
    CRect r(*rect);
    r.OffsetRect(-d.x(), -d.y());
    *rect = r;
}

// ---- painting --------------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    if (!m_widget) return;
    QRect r(0, 0, m_widget->width(), m_widget->height());
    // Clipped to the client area; on a 100x50 window, {-10,-10,20,20} becomes (0,0,20,20). An
    // empty result changes nothing.
    if (rect) r = r.intersected(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    if (r.isEmpty()) return;
    m_invalid += r;
    if (erase) m_eraseNeeded = true;
    m_widget->update(r);
}

// Paints right away, outside a Qt paint event.
void CWnd::UpdateWindow() { PaintPendingImpl(false); }

void CWnd::PaintPending() { PaintPendingImpl(true); }

void CWnd::PaintPendingImpl(bool fromPaintEvent) {
    if (!m_widget || m_invalid.isEmpty()) return;
    const HWND self = m_hWnd;
    // The region is taken and cleared before any message goes out, so invalidations made by the
    // handlers gather for the next pass.
    const QRegion region = m_invalid;
    m_invalid = QRegion();
    if (m_eraseNeeded) {
        m_eraseNeeded = false;
        CClientDC dc(this);
        // The whole erase happens through one client DC before WM_PAINT.
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<CDC*>(&dc)), 0);
        if (!IsWindow(self)) return;
    }
    // m_paintRegion holds the region being painted only while WM_PAINT is handled.
    m_paintRegion = region;
    SendMessage(WM_PAINT, 0, 0);
    if (!IsWindow(self)) return;
    m_paintRegion = QRegion();
    // Outside a paint event, Qt is asked to show the painted bounds, which a paint event would
    // already do.
    if (!fromPaintEvent && m_widget) m_widget->update(region.boundingRect());
}

void CWnd::FlushSurface(const QRect& rect) {
    WndWidget* w = m_widget.data();
    if (!w) return;
    // Off the UI thread, the update is queued to the widget's thread and skipped if the widget is
    // gone by then.
    if (corvane::win::IsUiThread()) {
        w->update(rect);
    } else {
        QPointer<WndWidget> guard(w);
        QMetaObject::invokeMethod(w, [guard, rect] { if (guard) guard->update(rect); }, Qt::QueuedConnection);
    }
}

CDC* CWnd::GetDC() {
    if (!m_widget) return nullptr;
    // The window owns each DC it hands out until ReleaseDC or destruction.
    m_dcs.push_back(std::make_unique<CClientDC>(this));
    return m_dcs.back().get();
}

// Returns 1 and destroys the DC if it came from GetDC, otherwise 0.
int CWnd::ReleaseDC(CDC* dc) {
    for (auto it = m_dcs.begin(); it != m_dcs.end(); ++it) {
        if (it->get() == dc) {
            m_dcs.erase(it);
            return 1;
        }
    }
    return 0;
}

BOOL CWnd::UpdateLayeredWindow(CDC*, const POINT* dstPos, const SIZE* size, CDC* src, const POINT* srcPos, COLORREF,
                               const BLENDFUNCTION* blend, DWORD) {
    // Works only on a WS_EX_LAYERED window with a source DC that has a surface.
    if (!m_widget || (m_exStyle & WS_EX_LAYERED) == 0 || !src || !src->GetSurface()) return FALSE;
    const QImage& from = *src->GetSurface();
    const int cx = size ? size->cx : m_widget->width();
    const int cy = size ? size->cy : m_widget->height();
    if (cx <= 0 || cy <= 0) return FALSE;
    const QPoint s = srcPos ? QPoint(srcPos->x, srcPos->y) : QPoint(0, 0);
    QImage picture(cx, cy, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // For example, srcPos (10,10) with size 50x50 from a 40x40 source copies a 30x30 part to
        // (0,0), and the rest stays transparent.
        const QRect part = QRect(s, QSize(cx, cy)).intersected(from.rect());
        if (!part.isEmpty()) p.drawImage(part.topLeft() - s, from, part);
    }
    m_layered = std::move(picture);
    // Without a BLENDFUNCTION, the alpha is full (255).
    m_layeredAlpha = blend ? blend->SourceConstantAlpha : 255;
    if (m_widget->isWindow()) corvane::win::ShapeLayeredWindow(*m_widget, m_layered);
    // Moves only if a position is given and resizes only if a size is given.
    if (dstPos || size) {
        const QRect g = m_widget->geometry();
        ApplyGeometry(dstPos ? dstPos->x : g.x(), dstPos ? dstPos->y : g.y(), cx, cy, dstPos != nullptr, size != nullptr);
    }
    if (m_widget) m_widget->update();
    return TRUE;
}

// ---- timers and mouse ----------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    if (!m_widget) return 0;
    // Setting an existing id restarts its timer.
    if (auto it = m_timers.find(id); it != m_timers.end()) m_widget->killTimer(it->second);
    // A period of 0 ms becomes 1 ms, and a Qt failure to start the timer returns 0.
    const int qtId = m_widget->startTimer(static_cast<int>(std::max<UINT>(elapseMs, 1)));
    if (qtId == 0) { m_timers.erase(id); return 0; }
    m_timers[id] = qtId;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    const auto it = m_timers.find(id);
    if (it == m_timers.end()) return FALSE;
    if (m_widget) m_widget->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

CWnd* CWnd::SetCapture() {
    CWnd* previous = GetCapture();
    if (!m_widget) return previous;
    // Qt's mouse grab moves from the previous holder to this window, but a hidden window grabs
    // nothing yet.
    if (previous && previous != this && previous->m_widget) previous->m_widget->releaseMouse();
    g_capture = m_hWnd;
    if (m_widget->isVisible()) m_widget->grabMouse();
    // The previous holder gets WM_CAPTURECHANGED with the new holder's handle in lParam.
    if (previous && previous != this) {
        const HWND was = previous->GetSafeHwnd();
        ::SendMessage(was, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
        previous = CWnd::FromHandle(was);   // looked up again: its handler may have destroyed it
    }
    return previous;
}

CWnd* CWnd::GetCapture() { return LookupWindow(g_capture); }

QWidget* CWnd::GetQWidget() const { return m_widget.data(); }

// ---- handle forms ------------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null or unregistered handle answers 0. On the UI thread the call goes straight to
    // WindowProc; otherwise the lambda writes the result by reference and it is returned after
    // RunOnUiThread.
    if (!hwnd) return 0;
    if (corvane::win::IsUiThread()) {
        CWnd* wnd = LookupWindow(hwnd);
        return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
    }
    LRESULT result = 0;
    corvane::win::RunOnUiThread([&] {
        if (CWnd* wnd = LookupWindow(hwnd)) result = wnd->WindowProc(message, wParam, lParam);
    });
    return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returns whether QueueMessage accepted the message.
    return corvane::win::QueueMessage(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd) { return LookupWindow(hwnd) ? TRUE : FALSE; }

BOOL ReleaseCapture() {
    CWnd* wnd = LookupWindow(g_capture);
    // Cleared before WM_CAPTURECHANGED is sent, so the handler already sees no capture; lParam 0
    // means no window took it over.
    g_capture = nullptr;
    if (!wnd) return TRUE;
    if (QWidget* w = wnd->GetQWidget()) {
        w->releaseMouse();
        if (auto* ww = dynamic_cast<WndWidget*>(w)) ww->CheckLeave();
    }
    ::SendMessage(wnd->GetSafeHwnd(), WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    if (!tme) return FALSE;
    CWnd* wnd = LookupWindow(tme->hwndTrack);
    auto* w = wnd ? dynamic_cast<WndWidget*>(wnd->GetQWidget()) : nullptr;
    if (!w) return FALSE;
    // TME_CANCEL stops leave and hover tracking for whichever of those flags are set; otherwise
    // those flags start tracking.
    if (tme->dwFlags & TME_CANCEL) {
        if (tme->dwFlags & TME_LEAVE) w->TrackLeave(false);
        if (tme->dwFlags & TME_HOVER) w->TrackHover(false, 0);
        return TRUE;
    }
    if (tme->dwFlags & TME_LEAVE) w->TrackLeave(true);
    if (tme->dwFlags & TME_HOVER) w->TrackHover(true, tme->dwHoverTime);
    return TRUE;
}

UINT DragQueryFile(HDROP drop, UINT index, CString* path) {
    if (!drop) return 0;
    // 0xFFFFFFFF asks for the number of files. Any other index copies its path when path is
    // non-null and returns its length, or returns 0 when out of range.
    if (index == 0xFFFFFFFF) return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size()) return 0;
    if (path) *path = drop->files[index];
    return static_cast<UINT>(drop->files[index].GetLength());
}

CWnd* AfxGetMainWnd() { return LookupWindow(g_mainWnd.load()); }

// Stores the handle, so the main window is forgotten once it is unregistered.
void AfxSetMainWnd(CWnd* wnd) { g_mainWnd.store(wnd ? wnd->GetSafeHwnd() : nullptr); }
