#include "platform/win/testing/SyntheticInput.h"

#include "tests/support/EventWait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <vector>

namespace corvane::wintest {

namespace {
// Input times of the whole process: a press counts as a double click only when a test asks.
ulong g_time = 1000;

int Rank(const QWidget* w) {
    int r = 0;
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) r += 4;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) r += 1;   // owned pop-ups first
    return r;
}

QWidget* TopWidgetAt(CPoint screen) {
    const QPoint g(screen.x, screen.y);
    std::vector<QWidget*> tops;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && !(w->windowFlags() & Qt::WindowTransparentForInput) &&
            w->geometry().contains(g))
            tops.push_back(w);
    if (tops.empty()) return nullptr;
    std::stable_sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) { return Rank(a) > Rank(b); });
    return tops.front();
}

// Events that the window system hands to a window arrive spontaneous, as Qt's own entry sends them.
void SendSpontaneous(QObject* receiver, QEvent* e) {
    QSpontaneKeyEvent::setSpontaneous(e);
    QApplication::instance()->notify(receiver, e);
}

QString KeyText(int key, Qt::KeyboardModifiers mods) {
    if (key < 0x20 || key > 0x7e || (mods & (Qt::ControlModifier | Qt::AltModifier))) return {};
    const QChar c(key);
    return (mods & Qt::ShiftModifier) ? QString(c) : QString(c).toLower();
}
}  // namespace

SyntheticInput::SyntheticInput() {
    if (QGuiApplication::instance()) MoveTo(m_pos);
}

QWindow* SyntheticInput::WindowAt(CPoint screen) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))   // the X server knows the stacking
        return QGuiApplication::topLevelAt(QPoint(screen.x, screen.y));
    QWidget* top = TopWidgetAt(screen);
    return top ? top->windowHandle() : nullptr;
}

bool SyntheticInput::ShownAt(const CWnd& wnd, CPoint screen) {
    const QWidget* w = wnd.GetQWidget();
    const QWidget* top = w ? w->window() : nullptr;
    QWindow* at = WindowAt(screen);
    return top && at && at == top->windowHandle();
}

bool SyntheticInput::WaitShownAt(const CWnd& wnd, CPoint screen, int timeoutMs) {
    return corvane::testsupport::RunEventsUntil([&] { return ShownAt(wnd, screen); }, timeoutMs);
}

QWindow* SyntheticInput::Target() const {
    if (QWidget* grabber = QWidget::mouseGrabber())
        if (QWidget* top = grabber->window(); top && top->windowHandle()) return top->windowHandle();
    if (m_pressed) return m_pressed;
    return WindowAt(m_pos);
}

void SyntheticInput::Cross() {
    // Crossing events are the window system's; it holds them back while the pointer is grabbed.
    if (m_buttons != Qt::NoButton || QWidget::mouseGrabber()) return;
    QWindow* under = WindowAt(m_pos);
    if (under == m_under) return;
    if (m_under) {
        QEvent leave(QEvent::Leave);
        SendSpontaneous(m_under, &leave);
    }
    m_under = under;
    if (under) {
        const QPointF g(m_pos.x, m_pos.y);
        QEnterEvent enter(under->mapFromGlobal(g), under->mapFromGlobal(g), g);
        SendSpontaneous(under, &enter);
    }
}

void SyntheticInput::Mouse(QEvent::Type type, Qt::MouseButton button) {
    QWindow* target = Target();
    const QPointF g(m_pos.x, m_pos.y);
    qt_handleMouseEvent(target, target ? target->mapFromGlobal(g) : g, g, m_buttons, button, type,
                        QGuiApplication::keyboardModifiers(), static_cast<int>(g_time));
}

void SyntheticInput::MoveTo(CPoint screen) {
    m_pos = screen;   // the platform cursor is left alone: moving it makes enter/leave events of its own
    Cross();
    ++g_time;
    const bool grabbed = QWidget::mouseGrabber() != nullptr;
    Mouse(QEvent::MouseMove, Qt::NoButton);
    // A window that let go of the pointer on this move: the crossings held back come now.
    if (grabbed) Cross();
}

void SyntheticInput::MoveToClient(CWnd* wnd, CPoint client) {
    POINT p = client;
    wnd->ClientToScreen(&p);
    MoveTo(CPoint(p));
}

void SyntheticInput::Button(Qt::MouseButton button, bool down) {
    if (down) {
        g_time += m_secondClick ? 1 : static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 100;
        if (m_buttons == Qt::NoButton && !QWidget::mouseGrabber()) m_pressed = WindowAt(m_pos);
        m_buttons |= button;
        Mouse(QEvent::MouseButtonPress, button);
        return;
    }
    ++g_time;
    m_buttons &= ~Qt::MouseButtons(button);
    Mouse(QEvent::MouseButtonRelease, button);
    if (m_buttons == Qt::NoButton) {
        m_pressed = nullptr;
        Cross();   // the pointer may have been released over another window
    }
}

void SyntheticInput::LeftDown() { Button(Qt::LeftButton, true); }
void SyntheticInput::LeftUp() { Button(Qt::LeftButton, false); }
void SyntheticInput::RightDown() { Button(Qt::RightButton, true); }
void SyntheticInput::RightUp() { Button(Qt::RightButton, false); }

void SyntheticInput::LeftClick(CPoint screen) {
    MoveTo(screen);
    LeftDown();
    LeftUp();
}

void SyntheticInput::LeftDoubleClick(CPoint screen) {
    LeftClick(screen);
    m_secondClick = true;
    LeftDown();   // Qt makes the double click of this press
    m_secondClick = false;
    LeftUp();
}

void SyntheticInput::Wheel(int delta) {
    // The window system gives the wheel to the window under the pointer, or to the grab;
    // Qt picks the widget inside it, as its window-system entry does.
    QWindow* target = Target();
    if (!target) return;
    const QPointF g(m_pos.x, m_pos.y);
    QWheelEvent ev(target->mapFromGlobal(g), g, QPoint(), QPoint(0, delta), m_buttons,
                   QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    ev.setTimestamp(++g_time);
    SendSpontaneous(target, &ev);
}

bool SyntheticInput::Key(int qtKey, Qt::KeyboardModifiers modifiers) {
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus) return false;
    const QString text = KeyText(qtKey, modifiers);
    qt_handleKeyEvent(focus, QEvent::KeyPress, qtKey, modifiers, text);
    if (QWindow* now = QGuiApplication::focusWindow()) qt_handleKeyEvent(now, QEvent::KeyRelease, qtKey, modifiers, text);
    return true;
}

bool SyntheticInput::Key(CWnd* wnd, int qtKey, Qt::KeyboardModifiers modifiers) {
    return Activate(wnd) && Key(qtKey, modifiers);
}

bool SyntheticInput::Activate(CWnd* wnd) {
    // Looked up again on every step, from the window's handle: while events run, the window may
    // go, and Qt may make its top-level's native window anew (as it does for OpenGL).
    const HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    const auto topLevel = [hwnd]() -> QWidget* {
        CWnd* now = CWnd::FromHandle(hwnd);
        QWidget* w = now ? now->GetQWidget() : nullptr;
        return w ? w->window() : nullptr;
    };
    if (QWidget* top = topLevel(); !top || !top->isVisible() || !top->windowHandle()) return false;
    // A window system may refuse the focus to a window it has not mapped yet: ask again while
    // waiting, and at once of a native window made anew.
    QPointer<QWindow> asked;
    int steps = 0;
    bool gone = false;
    const bool ended = corvane::testsupport::RunEventsUntil(
        [&] {
            QWidget* top = topLevel();
            if (!top) return gone = true;
            QWindow* win = top->windowHandle();
            if (!win) return false;
            if (QGuiApplication::focusWindow() == win) return true;
            if (win->isExposed() && (asked != win || ++steps % 50 == 0)) {
                asked = win;
                steps = 0;
                top->activateWindow();
                win->requestActivate();
            }
            return false;
        },
        5000);
    return ended && !gone;
}

}  // namespace corvane::wintest
