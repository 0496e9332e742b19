#pragma once
// What the child-window button and the layered button share about the pointer's stay over
// them: the leave request that ends the stay, and the tooltip balloon shown below the button
// during it.
//
// A stay begins with the first mouse move over the button and ends with WM_MOUSELEAVE, or
// when the button is hidden or moved away from the pointer. Every stay asks for its leave, in
// whatever state the button is, so that no hover look and no balloon outlives it (a window
// blocked by a modal dialog gets its leave from the window layer). A press puts the balloon
// away for the rest of the stay, as desktop tooltips do. UI thread only.

#include "controls/layered/TBalloon.h"
#include "platform/win/CWnd.h"

class ButtonHover {
public:
    ButtonHover() = default;
    ~ButtonHover() { m_balloon.DestroyWindow(); }
    ButtonHover(const ButtonHover&) = delete;
    ButtonHover& operator=(const ButtonHover&) = delete;

    // Creates the balloon once the button's window exists, gives it the text and keeps it. A
    // balloon in view shows the new text beside the button, or goes when the pointer is no
    // longer there: false then, and the button ends its hover.
    bool SetText(CWnd& button, const CString& text, CPoint offset);
    const CString& Text() const { return m_text; }
    CTBalloon& Balloon() { return m_balloon; }

    // The pointer moved over the button (screen point): the stay asks for its leave, and the
    // balloon shows below the button unless a press put it away. offset moves the balloon.
    void PointerOver(CWnd& button, CPoint screen, CPoint offset);
    // A mouse button went down on the button: the balloon goes for the rest of the stay.
    void Pressed(CWnd& button);
    // WM_MOUSELEAVE arrived: the stay is over.
    void LeaveArrived();
    // The stay ends without a leave (hidden, moved away): the request is taken back.
    void End(CWnd& button);
    // Whether the pointer's stay goes on (its leave is still to come).
    bool Staying() const { return m_tracking; }
    // The button moved with the pointer resting: a balloon in view goes with it while the
    // pointer is still over the button. False when the pointer is no longer over it.
    bool Follow(CWnd& button, CPoint offset);
    void HideBalloon();

private:
    void Place(CWnd& button, CPoint offset);

    CTBalloon m_balloon;
    CString m_text;
    bool m_created = false;
    bool m_tracking = false;
    bool m_pressed = false;   // a press put the balloon away during this stay
    CPoint m_pointer;         // screen point of the last move over the button
};
