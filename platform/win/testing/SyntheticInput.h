#pragma once
// Synthetic mouse and keyboard input in screen coordinates. Events go to the window that
// holds the capture, else to the window under the pointer (pop-ups that stay on top and
// owned pop-ups are hit before their owners). Crossing between windows sends Qt's leave
// and enter events, so mouse-leave tracking works as with a real pointer.

#include "platform/win/CWnd.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace corvane::wintest {

class SyntheticInput {
public:
    void MoveTo(CPoint screen);
    void MoveToClient(CWnd* wnd, CPoint client);   // helper: a point of wnd's client area
    void LeftDown();
    void LeftUp();
    void LeftClick(CPoint screen);
    void LeftDoubleClick(CPoint screen);
    void RightDown();
    void RightUp();
    void Wheel(int delta);
    void Key(CWnd* wnd, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    CPoint Position() const { return m_pos; }

    // The widget that input at a screen point reaches (ignoring the capture).
    static QWidget* WidgetAt(CPoint screen);

private:
    QWidget* Target() const;
    void Button(QEvent::Type type, Qt::MouseButton button);

    CPoint m_pos{-10000, -10000};
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QPointer<QWidget> m_under;
};

}  // namespace corvane::wintest
