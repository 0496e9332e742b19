#include "controls/slider/TSliderCtrl.h"

#include "controls/common/ControlMessages.h"
#include "controls/layered/LayeredPresent.h"

namespace {
constexpr int kFirstBalloonNumber = 50;
}

CTSliderCtrl::CTSliderCtrl() = default;

CTSliderCtrl::~CTSliderCtrl() {
    m_balloon.DestroyWindow();
    DestroyWindow();
}

int CTSliderCtrl::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    m_balloon.CreateFor(this);
    m_balloon.SetNumber(kFirstBalloonNumber);
    // The remembered value is what the balloon shows, so that the first value shown is right.
    m_lastBalloonValue = kFirstBalloonNumber;
    return 0;
}

void CTSliderCtrl::Present(CDC*, CDC* composite, int cx, int cy) {
    corvane::controls::PresentLayered(*this, composite, cx, cy);
}

void CTSliderCtrl::ReportClickChange(int value) {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_SLIDER_CHANGE, static_cast<WPARAM>(m_notifyId), value);
}

void CTSliderCtrl::AfterMouseMove(CPoint point) {
    m_lastPoint = point;
    PlaceBalloon(point, true);
}

void CTSliderCtrl::AfterMouseLeave() {
    if (m_balloon.IsWindowVisible()) m_balloon.ShowWindow(SW_HIDE);
}

void CTSliderCtrl::UpdateBalloon() {
    // Only while the pointer stays on the slider: a balloon shown after it left would have no
    // leave to take it away.
    if (m_hover) PlaceBalloon(m_lastPoint, false);
}

void CTSliderCtrl::PlaceBalloon(CPoint point, bool keepWhileDragging) {
    if (!m_balloon.GetSafeHwnd()) return;
    if (!m_rcThumb.PtInRect(point) && !(keepWhileDragging && m_dragging)) {
        m_balloon.ShowWindow(SW_HIDE);
        return;
    }
    if (m_balloonMode == 0) return;
    const int value = GetValue();
    if (value != m_lastBalloonValue) {
        m_lastBalloonValue = value;
        if (m_balloonMode == 1) m_balloon.SetNumber(value);
        else m_balloon.SetSpeed(value);
    }
    POINT at{m_rcThumb.left, m_rcThumb.top};
    ClientToScreen(&at);
    CRect balloon;
    m_balloon.GetClientRect(&balloon);
    if (m_horizontal) {
        at.x -= balloon.Width() / 3;
        at.y -= balloon.Height();
    } else {
        at.x -= balloon.Width();
        at.y -= balloon.Height() / 3;
    }
    m_balloon.CWnd::SetWindowPos(HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

BOOL CTSliderCtrl::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
    // The wheel stops at a pop-up; the owner (the panel it lies on) turns notches into steps.
    CWnd* owner = GetParent();
    if (!owner) return FALSE;
    return static_cast<BOOL>(owner->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<unsigned>(delta) & 0xFFFF),
                                                MAKELPARAM(screenPoint.x, screenPoint.y)));
}
