#pragma once
// Synthetic mouse and keyboard input in screen coordinates, delivered the way the window system
// delivers it: to a top-level window, through Qt's own window-system entry, so that Qt does the
// rest of the routing as for a real pointer and keyboard (the implicit press grab, the widget
// under the pointer for the wheel, the focus window for keys).
//
// What the window system decides is played here: the top-level window under the pointer (pop-ups
// that stay on top and owned pop-ups are hit before their owners), the pointer grab (a window
// that grabbed the mouse, or the window that got a press, gets every pointer event until the
// release), and enter/leave between top-level windows while no grab is held.

#include "platform/win/CWnd.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace corvane::wintest {

class SyntheticInput {
public:
    // The pointer starts away from every window (Qt forgets where an earlier pointer was).
    SyntheticInput();
    void MoveTo(CPoint screen);
    void MoveToClient(CWnd* wnd, CPoint client);   // helper: a point of wnd's client area
    void LeftDown();
    void LeftUp();
    void LeftClick(CPoint screen);
    void LeftDoubleClick(CPoint screen);
    void RightDown();
    void RightUp();
    void Wheel(int delta);
    // A key press and release to the focus window; false when no window has the focus.
    bool Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The user brings wnd's top-level window forward, then types: false when it got no focus.
    bool Key(CWnd* wnd, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    CPoint Position() const { return m_pos; }

    // Activates wnd's top-level window and waits until it is the focus window.
    static bool Activate(CWnd* wnd);
    // The top-level window that pointer input at a screen point reaches (ignoring grabs).
    static QWindow* WindowAt(CPoint screen);
    // Whether that is wnd's top-level window: on X, the server shows it there, mapped and above
    // the others.
    static bool ShownAt(const CWnd& wnd, CPoint screen);
    // Runs events until it is, up to timeoutMs. Before a click on a window just shown or raised:
    // Qt calls a window visible before the X server (and its window manager) shows it, and input
    // sent meanwhile reaches whatever the server still shows at that point.
    static bool WaitShownAt(const CWnd& wnd, CPoint screen, int timeoutMs = 10000);

private:
    QWindow* Target() const;
    void Cross();
    void Mouse(QEvent::Type type, Qt::MouseButton button);
    void Button(Qt::MouseButton button, bool down);

    CPoint m_pos{-10000, -10000};
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QPointer<QWindow> m_under;       // the window the pointer last entered
    QPointer<QWindow> m_pressed;     // the implicit grab of a held button
    bool m_secondClick = false;      // the next press follows a click closely (a double click)
};

}  // namespace corvane::wintest
