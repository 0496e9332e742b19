#pragma once
// The QWidget behind a CWnd (internal to the window layer): turns Qt events into messages.

#include "platform/win/WinTypes.h"

#include <QWidget>

#include <vector>

class CWnd;

namespace corvane::win {

class WndWidget : public QWidget {
public:
    WndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags);
    ~WndWidget() override;

    CWnd* Wnd() const { return m_wnd; }
    void Detach() { m_wnd = nullptr; }

    // Mouse tracking state (TrackMouseEvent).
    void TrackLeave(bool on);
    void TrackHover(bool on, DWORD timeMs);
    bool PointerInside() const { return m_inside; }
    void CheckLeave();        // posts WM_MOUSELEAVE when tracked, outside and not captured
    // The window is hidden under the pointer: the pointer has left it.
    void PointerGone() {
        m_inside = false;
        m_moved = false;
        CheckLeave();
    }
    CPoint LastPoint() const { return m_lastPoint; }
    QPoint LastScreenPoint() const { return m_lastScreenPoint; }
    // Moving the window to another parent hides it and shows it again at once: Qt reports the
    // pointer resting on it as leaving (and, out of a modal dialog, as taken by the dialog).
    // While held, neither is taken as a leave; once the caller has placed the window,
    // SettlePointer tells whether the pointer is still on it.
    void HoldPointer(bool on) { m_holdPointer = on; }
    void SettlePointer(QPoint screenPointer);

    static WndWidget* MouseTarget();   // the widget handling mouse input now, if any

    // After a top-level was shown without activation: where the platform activates every window
    // it shows (Qt's offscreen platform; X and Windows do not), the activation goes back to the
    // window that had it, and the layer tells no window of the round trip.
    static void DeclineShowActivation(QWidget& shown, QWidget* wasActive);

    // Makes the native window of a top-level before it is mapped. Unlike QWidget::winId(), it
    // does not mark the widget native: a widget marked so makes Qt turn every child of its
    // parent (for a pop-up, its owner) into a native window too, and a native child keeps the
    // surface type it was made with, which an OpenGL-composed window cannot flush.
    void CreateNativeWindow();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // A modal window took the input from this one.
    void InputBlocked();
    // Tells the window manager that its pop-ups in view go with its new X window (xcb only).
    void RenameForPopups();
    // Whether an activation change is one the window layer keeps to itself: a window shown
    // without activation that the platform activated anyway gives it back.
    bool DeclineActivation(WndWidget* active);
    bool MouseActivate(UINT message);
    static void RefuseFocus(QWidget* topWidget, bool refuse);
    void Mouse(UINT message, QMouseEvent* e);
    bool Key(UINT message, QKeyEvent* e);
    // The window system told where the pointer is: in this window or, when outside, in none known.
    void NotePointer(QPoint screen, bool inside);
    // A window that comes under a resting pointer (shown, moved or given another parent there, or
    // uncovered by a window that went, or entered with no move into it) gets a mouse move at the
    // pointer, as from a window system, so that it shows its hover at once: once events have run,
    // the window of ours under the pointer, within the top-level window the pointer was last
    // reported in, gets one unless a mouse message reached it during the pointer's stay.
    static void ScheduleSettle();
    static void SettleRestingPointer();

    CWnd* m_wnd;
    bool m_inside = false;
    bool m_moved = false;        // a mouse message reached the window during the pointer's stay
    bool m_blocked = false;      // a modal window takes its input
    bool m_holdPointer = false;
    bool m_trackLeave = false;
    bool m_trackHover = false;
    CPoint m_lastPoint;
    QPoint m_lastScreenPoint;   // the same point on the screen: it stays while the window moves
};

// The direct child widgets that are windows of ours.
std::vector<WndWidget*> ChildWndWidgets(const QWidget* parent);
// Whether the program runs on an X server (xcb), where window order needs the window layer's care.
bool IsXcbPlatform();
// Whether a top-level window takes the focus: one that refused mouse activation for itself is
// marked as a window that does not (WndWidget::RefuseFocus).
bool TakesFocus(const QWidget* top);
// Asks the window system to activate a top-level window unless it takes no focus (Qt would
// refuse, and say so); every activation of the window layer goes through here. Whether it asked.
bool RequestActivation(QWidget* top);


WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
// The modifiers of the key or mouse message being handled now, if any (for GetKeyState).
bool CurrentInputModifiers(Qt::KeyboardModifiers* mods);
UINT VirtualKeyOf(int qtKey);

}  // namespace corvane::win
