#include "controls/layered/ButtonHover.h"

#include "controls/common/MouseLeave.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"

bool ButtonHover::SetText(CWnd& button, const CString& text, CPoint offset) {
    if (!m_created && button.GetSafeHwnd()) m_created = m_balloon.CreateFor(&button) != FALSE;
    m_balloon.SetText(text);
    m_text = text;
    if (m_text.IsEmpty()) {
        HideBalloon();
        return true;
    }
    return Follow(button, offset);
}

void ButtonHover::PointerOver(CWnd& button, CPoint screen, CPoint offset) {
    m_pointer = screen;
    if (!m_tracking) {
        corvane::controls::TrackMouseLeave(button);
        m_tracking = true;
    }
    if (!m_pressed && !m_text.IsEmpty()) Place(button, offset);
}

void ButtonHover::Pressed(CWnd& button) {
    // A press with no move before it (the pointer rested on the button while a dialog closed)
    // begins a stay as well: its press look must end with the leave.
    if (!m_tracking) {
        corvane::controls::TrackMouseLeave(button);
        m_tracking = true;
    }
    m_pressed = true;
    HideBalloon();
}

void ButtonHover::LeaveArrived() {
    m_tracking = false;
    m_pressed = false;
    HideBalloon();
}

void ButtonHover::End(CWnd& button) {
    if (m_tracking) corvane::controls::CancelMouseLeave(button);
    LeaveArrived();
}

bool ButtonHover::Follow(CWnd& button, CPoint offset) {
    const bool shown = m_created && m_balloon.IsWindowVisible();
    if (!m_tracking && !shown) return true;
    // The pointer rests where it was last seen over the button; the owner may have moved the
    // button away from under it (a layout change with no mouse move).
    CRect rc;
    button.GetWindowRect(&rc);
    if (!button.IsWindowVisible() || !rc.PtInRect(m_pointer)) return false;
    if (shown) Place(button, offset);
    return true;
}

void ButtonHover::HideBalloon() {
    if (m_created && m_balloon.IsWindowVisible()) m_balloon.ShowWindow(SW_HIDE);
}

void ButtonHover::Place(CWnd& button, CPoint offset) {
    if (!m_created) return;
    CRect rc;
    button.GetWindowRect(&rc);
    CRect monitor(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (HMONITOR hm = MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info;
        if (GetMonitorInfo(hm, &info)) monitor = info.rcMonitor;
    }
    CRect balloon;
    m_balloon.GetWindowRect(&balloon);
    int x = rc.left + offset.x + 8;
    const int y = rc.bottom + offset.y + 8;
    // Past the monitor's right edge the balloon moves left by the excess.
    if (x + balloon.Width() > monitor.right) x -= x + balloon.Width() - monitor.right;
    m_balloon.CWnd::SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
}
