// The geometry of a window: moving and sizing (with WM_SIZE and WM_MOVE at once), the
// surface that follows the client size, and client and screen coordinates.
#include "platform/win/CWnd.h"

#include "platform/win/WndWidget.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

// Each of position and size is taken from the arguments only when its flag is set, and from the
// current geometry otherwise; a negative size is clamped to 0. For example, (10, 20, -5, 30) with
// both flags set gives x 10, y 20, width 0, height 30.
void CWnd::ApplyGeometry(int x, int y, int cx, int cy, bool move, bool size) {
    if (!m_widget) return;
    const QRect g = m_widget->geometry();
    const int nx = move ? x : g.x();
    const int ny = move ? y : g.y();
    const int ncx = size ? std::max(0, cx) : g.width();
    const int ncy = size ? std::max(0, cy) : g.height();
    // Qt clamps setGeometry to the minimum size set from WM_GETMINMAXINFO, so the minimum is
    // cleared when the program asks for less.
    if (m_widget->isWindow() && m_widget->minimumSize() != QSize(0, 0) &&
        (ncx < m_widget->minimumWidth() || ncy < m_widget->minimumHeight()))
        m_widget->setMinimumSize(0, 0);   // the minimum applies to the user's sizing only
    m_widget->setGeometry(nx, ny, ncx, ncy);
    // WM_SIZE and WM_MOVE are sent here rather than from Qt's events, so they arrive before this
    // call returns, also while the window is hidden.
    NotifyGeometry();
}

void CWnd::NotifyGeometry() {
    if (!m_widget) return;
    // The WM_SIZE handler may destroy the window, so the handle is kept to check before WM_MOVE is
    // sent.
    const HWND self = m_hWnd;
    HandleQtResize(m_widget->width(), m_widget->height());
    if (!IsWindow(self)) return;
    HandleQtMove();
}

void CWnd::HandleQtResize(int cx, int cy) {
    // m_lastSize starts at (-1, -1), so the first real size differs from it; a repeated size sends
    // nothing.
    if (!m_widget || CSize(cx, cy) == m_lastSize) return;
    m_lastSize = CSize(cx, cy);
    ResizeSurface(cx, cy);
    // The whole client area is marked invalid and to be erased, since a grown surface has
    // transparent new pixels.
    m_invalid = QRegion(0, 0, cx, cy);
    m_eraseNeeded = true;
    m_widget->update();
    const Qt::WindowStates state = ShowState();
    // Minimized wins over maximized; anything else is SIZE_RESTORED.
    const UINT type = (state & Qt::WindowMinimized) ? SIZE_MINIMIZED
                                                     : ((state & Qt::WindowMaximized) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    SendMessage(WM_SIZE, type, MAKELPARAM(cx, cy));
}

void CWnd::HandleQtMove() {
    if (!m_widget) return;
    const QPoint p = m_widget->pos();
    // m_lastPos starts far off the screen, so the first position is reported.
    if (CPoint(p.x(), p.y()) == m_lastPos) return;
    m_lastPos = CPoint(p.x(), p.y());
    SendMessage(WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
}

void CWnd::ResizeSurface(int cx, int cy) {
    // A zero or negative dimension leaves a null surface. Otherwise the old pixels are copied to
    // the top-left corner with Source mode, so their alpha stays unchanged; 100x50 to 120x40 keeps
    // the top 100x40 and leaves the right 20 columns transparent.
    if (cx <= 0 || cy <= 0) { m_surface = QImage(); return; }
    if (m_surface.width() == cx && m_surface.height() == cy) return;
    QImage next(cx, cy, QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    if (!m_surface.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_surface);
    }
    m_surface = std::move(next);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ApplyGeometry(x, y, width, height, true, true);
    if (repaint) Invalidate();
}

// RECT {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50.
void CWnd::MoveWindow(const RECT& r, BOOL repaint) { MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return SetWindowPos(insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_widget) return FALSE;
    WINDOWPOS wp{m_hWnd, insertAfter, x, y, cx, cy, flags};
    const HWND self = m_hWnd;
    // The handler may change any field of wp, so everything below reads wp, not the arguments.
    SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!IsWindow(self) || !m_widget) return FALSE;
    flags = wp.flags;
    // The new place in the z-order comes first: what WM_SIZE shows then lands above it.
    if ((flags & SWP_NOZORDER) == 0) ApplyZOrder(wp.hwndInsertAfter);
    // Geometry is applied unless both SWP_NOMOVE and SWP_NOSIZE are given.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ApplyGeometry(wp.x, wp.y, wp.cx, wp.cy, (flags & SWP_NOMOVE) == 0, (flags & SWP_NOSIZE) == 0);
    if (!IsWindow(self) || !m_widget) return FALSE;
    // Only a top-level widget is activated, and not when SWP_NOACTIVATE or SWP_HIDEWINDOW is set.
    const bool activate = (flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) == 0 && m_widget->isWindow();
    // Read before the show, so that a window SetVisible has just shown and activated is not
    // activated a second time below.
    const bool wasShown = m_widget->isVisible();
    if (flags & SWP_SHOWWINDOW) SetVisible(true, activate);
    else if (flags & SWP_HIDEWINDOW) SetVisible(false, false);
    // A window already in view is activated too, unless SWP_NOACTIVATE says otherwise.
    if (activate && wasShown && IsWindow(self) && m_widget && m_widget->isVisible() &&
        QApplication::activeWindow() != m_widget)
        Activate();
    // Only a size change redraws, and SWP_NOREDRAW suppresses it.
    if (IsWindow(self) && (flags & SWP_NOREDRAW) == 0 && (flags & SWP_NOSIZE) == 0) Invalidate();
    return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const {
    // The client rect's origin is 0,0; without a widget it is empty.
    if (!rect) return;
    *rect = RECT{0, 0, m_widget ? m_widget->width() : 0, m_widget ? m_widget->height() : 0};
}

// m_widget must be non-null; every caller checks it first. A top-level widget's geometry excludes
// its frame, so the sum is the client origin.
QPoint CWnd::ClientOrigin() const {
    // From the widgets' own geometry: a hidden window's native window may not have been
    // moved yet.
    const QWidget* top = m_widget->window();
    return m_widget->mapTo(top, QPoint(0, 0)) + top->geometry().topLeft();
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect) return;
    if (!m_widget) { *rect = RECT{}; return; }
    // Same size as the client area: no frame is counted.
    const QPoint tl = ClientOrigin();
    *rect = RECT{tl.x(), tl.y(), tl.x() + m_widget->width(), tl.y() + m_widget->height()};
}

void CWnd::ClientToScreen(POINT* point) const {
    if (!point || !m_widget) return;
    // Window (3, 4) with client origin (100, 200) gives screen point (103, 204).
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
    // Screen point (103, 204) with client origin (100, 200) gives client point (3, 4).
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
