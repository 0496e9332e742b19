#include "platform/win/testing/SyntheticInput.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace corvane::wintest {

namespace {
int Rank(const QWidget* w) {
    int r = 0;
    if (w->windowFlags() & Qt::WindowStaysOnTopHint) r += 4;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) r += 1;   // owned pop-ups first
    return r;
}
}  // namespace

QWidget* SyntheticInput::WidgetAt(CPoint screen) {
    const QPoint g(screen.x, screen.y);
    std::vector<QWidget*> tops;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->geometry().contains(g)) tops.push_back(w);
    if (tops.empty()) return nullptr;
    std::stable_sort(tops.begin(), tops.end(), [](QWidget* a, QWidget* b) { return Rank(a) > Rank(b); });
    QWidget* top = tops.front();
    QWidget* child = top->childAt(top->mapFromGlobal(g));
    return child ? child : top;
}

QWidget* SyntheticInput::Target() const {
    if (CWnd* capture = CWnd::GetCapture()) return capture->GetQWidget();
    return WidgetAt(m_pos);
}

void SyntheticInput::MoveTo(CPoint screen) {
    m_pos = screen;   // the platform cursor is left alone: moving it makes enter/leave events of its own
    QWidget* under = WidgetAt(screen);
    if (under != m_under) {
        if (m_under) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(m_under, &leave);
        }
        m_under = under;
        if (under) {
            const QPointF g(screen.x, screen.y);
            QEnterEvent enter(under->mapFromGlobal(g), g, g);
            QApplication::sendEvent(under, &enter);
        }
    }
    if (QWidget* target = Target()) {
        const QPointF g(screen.x, screen.y);
        QMouseEvent ev(QEvent::MouseMove, target->mapFromGlobal(g), g, Qt::NoButton, m_buttons,
                       QApplication::keyboardModifiers());
        QApplication::sendEvent(target, &ev);
    }
}

void SyntheticInput::MoveToClient(CWnd* wnd, CPoint client) {
    POINT p = client;
    wnd->ClientToScreen(&p);
    MoveTo(CPoint(p));
}

void SyntheticInput::Button(QEvent::Type type, Qt::MouseButton button) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) m_buttons |= button;
    else m_buttons &= ~Qt::MouseButtons(button);
    QWidget* target = Target();
    if (!target) return;
    const QPointF g(m_pos.x, m_pos.y);
    QMouseEvent ev(type, target->mapFromGlobal(g), g, button, m_buttons, QApplication::keyboardModifiers());
    QApplication::sendEvent(target, &ev);
}

void SyntheticInput::LeftDown() { Button(QEvent::MouseButtonPress, Qt::LeftButton); }
void SyntheticInput::LeftUp() { Button(QEvent::MouseButtonRelease, Qt::LeftButton); }
void SyntheticInput::RightDown() { Button(QEvent::MouseButtonPress, Qt::RightButton); }
void SyntheticInput::RightUp() { Button(QEvent::MouseButtonRelease, Qt::RightButton); }

void SyntheticInput::LeftClick(CPoint screen) {
    MoveTo(screen);
    LeftDown();
    LeftUp();
}

void SyntheticInput::LeftDoubleClick(CPoint screen) {
    LeftClick(screen);
    Button(QEvent::MouseButtonDblClick, Qt::LeftButton);
    LeftUp();
}

void SyntheticInput::Wheel(int delta) {
    QWidget* target = Target();
    if (!target) return;
    const QPointF g(m_pos.x, m_pos.y);
    QWheelEvent ev(target->mapFromGlobal(g), g, QPoint(), QPoint(0, delta), m_buttons, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
}

void SyntheticInput::Key(CWnd* wnd, int qtKey, Qt::KeyboardModifiers modifiers) {
    QWidget* w = wnd ? wnd->GetQWidget() : nullptr;
    if (!w) return;
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QApplication::sendEvent(w, &release);
}

}  // namespace corvane::wintest
