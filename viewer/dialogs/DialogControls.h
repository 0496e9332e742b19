#pragma once
// The plain controls of the viewer's small dialogs (push button, check box, group frame), and
// the helpers the dialogs share: dialog units of "MS Shell Dlg" 8 and centring on the screen.

#include "platform/win/CStatic.h"

// A push button drawn as framed text; a click inside sends WM_COMMAND with its id to its
// parent, as a standard button does.
class CPushButton : public CStatic {
public:
    // Clicks it (keyboard or test), as a mouse click inside would.
    void Click();

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    bool m_pressed = false;
};

// An automatic check box: a click toggles it. Sends nothing to its parent.
class CCheckBox : public CStatic {
public:
    BOOL GetCheck() const { return m_checked; }
    void SetCheck(BOOL checked);
    void Click() { SetCheck(!m_checked); }

protected:
    void OnPaint() override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    BOOL m_checked = FALSE;
};

// A group box: a one-pixel frame with its caption on the top edge.
class CGroupBox : public CStatic {
protected:
    void OnPaint() override;
};

namespace viewerdlg {

// Dialog units of "MS Shell Dlg" 8 in pixels (1.5 x 1.625 a unit).
constexpr int DuX(int du) { return du * 3 / 2; }
constexpr int DuY(int du) { return du * 13 / 8; }
CRect DuRect(int x, int y, int cx, int cy);

// Moves the window so that its centre is the screen's centre; size unchanged.
void CenterOnScreen(CWnd* wnd);

}  // namespace viewerdlg
