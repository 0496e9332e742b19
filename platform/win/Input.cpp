/*
 * Cursor handles encode a Qt cursor shape plus one, so 0 means no cursor. For Qt::ArrowCursor (0)
 * the handle is 1, and ShapeOf(1) maps it back. The chosen cursor and the show counter are kept at
 * file scope. Key state and screen queries read Qt directly.
 */
#include "platform/win/Input.h"

#include "platform/win/CWnd.h"
#include "platform/win/WndWidget.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

namespace {
HCURSOR g_cursor = 0;
int g_showCount = 0;

// Handle 0 and any negative handle show a blank cursor.
Qt::CursorShape ShapeOf(HCURSOR c) { return c > 0 ? static_cast<Qt::CursorShape>(c - 1) : Qt::BlankCursor; }
}  // namespace

HCURSOR LoadCursor(void*, int id) {
    switch (id) {
    case IDC_ARROW: return static_cast<HCURSOR>(Qt::ArrowCursor) + 1;
    case IDC_HAND: return static_cast<HCURSOR>(Qt::PointingHandCursor) + 1;
    case IDC_SIZENWSE: return static_cast<HCURSOR>(Qt::SizeFDiagCursor) + 1;
    // An unknown id gives 0, which SetCursor shows as a blank cursor.
    default: return 0;
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_cursor;
    // Recorded even when no widget is found, so the next call still returns it.
    g_cursor = cursor;
    QWidget* target = corvane::win::WndWidget::MouseTarget();
    if (!target) {
        if (CWnd* capture = CWnd::GetCapture()) target = capture->GetQWidget();
    }
    if (!target && qApp) target = QApplication::widgetAt(QCursor::pos());
    if (target) target->setCursor(ShapeOf(cursor));
    return previous;
}

// Counts like the Windows call: the override cursor is pushed only when the count goes from 0 to
// -1 and popped only when it goes from -1 back to 0, so nested hide/show calls leave a single
// override. Without qApp only the count moves.
int ShowCursor(BOOL show) {
    g_showCount += show ? 1 : -1;
    if (qApp) {
        if (!show && g_showCount == -1) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        else if (show && g_showCount == 0) QGuiApplication::restoreOverrideCursor();
    }
    return g_showCount;
}

short GetKeyState(int virtualKey) {
    if (!qApp) return 0;
    Qt::KeyboardModifiers mods;
    // Outside an input message, the live keyboard state is asked instead.
    if (!corvane::win::CurrentInputModifiers(&mods)) mods = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    if (virtualKey == VK_SHIFT) down = mods & Qt::ShiftModifier;
    else if (virtualKey == VK_CONTROL) down = mods & Qt::ControlModifier;
    else if (virtualKey == VK_MENU) down = mods & Qt::AltModifier;
    return down ? static_cast<short>(0x8000) : 0;
}

int GetSystemMetrics(int index) {
    const QScreen* s = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) return 0;
    if (index == SM_CXSCREEN) return s->geometry().width();
    if (index == SM_CYSCREEN) return s->geometry().height();
    // Any other index, or no screen, gives 0.
    return 0;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    // Global screen coordinates.
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

BOOL IsPointerOver(const CWnd* wnd) {
    const QWidget* w = wnd ? wnd->GetQWidget() : nullptr;
    // A hidden window reports FALSE even if the pointer is over its area.
    return w && w->isVisible() && w->underMouse() ? TRUE : FALSE;
}
