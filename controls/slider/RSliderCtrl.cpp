/*
 * Holds what the child slider does differently. Its setter stretches the pictures over the whole
 * control and captures the parent's picture under it. That background is drawn beneath everything
 * else, the composite is copied opaquely to the window, and a track click is sent to the parent,
 * not posted.
 */
#include "controls/slider/RSliderCtrl.h"

#include "controls/common/ControlMessages.h"
#include "controls/common/ParentBackground.h"
#include "controls/skin/SkinPainter.h"

CRSliderCtrl::CRSliderCtrl() = default;

CRSliderCtrl::~CRSliderCtrl() { DestroyWindow(); }

void CRSliderCtrl::SetImagesWithBackground(const CString& bar, const CString& track, const CString& thumbNormal,
                                           const CString& thumbOver, const CString& thumbPress, CDC* parentDC,
                                           int /*vTrackWidth*/, int hTrackHeight) {
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width(), H = rc.Height();
    m_horizontal = W > H ? TRUE : FALSE;
    // Passing true skips empty names, so a slider given no thumb picture keeps its thumb buffers
    // untouched.
    DrawThumbPictures(thumbNormal, thumbOver, thumbPress, true);
    if (corvane::controls::CaptureParentBackground(*this, parentDC, m_background)) m_hasBackground = TRUE;
    CSkinPainter* painter = EnsureSkinPainter();
    // Unlike SetImages, the whole W x H buffer gets the picture stretched, with no track centring.
    // hTrackHeight only feeds the thumb top in TakeGeometry.
    if (m_bar.Create(CDC::ScreenDC(), W, H)) painter->DrawStretched(m_bar, bar);
    if (m_track.Create(CDC::ScreenDC(), W, H)) painter->DrawStretched(m_track, track);
    TakeGeometry(hTrackHeight);
    m_dirty = TRUE;
    RenderNow();
}

void CRSliderCtrl::DrawBackground(CDC* composite, int cx, int cy) {
    // Stretched to the composite's size, whatever size the captured picture has.
    if (m_hasBackground)
        composite->StretchBlt(0, 0, cx, cy, m_background.GetDC(), 0, 0, m_background.GetWidth(),
                              m_background.GetHeight(), SRCCOPY);
}

void CRSliderCtrl::Present(CDC* target, CDC* composite, int cx, int cy) {
    target->BitBlt(0, 0, cx, cy, composite, 0, 0, SRCCOPY);
}

void CRSliderCtrl::ReportClickChange(int value) {
    // Sent synchronously, so the parent may destroy the slider while handling it. OnLButtonDown
    // therefore checks its window afterwards.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_SLIDER_CHANGE, static_cast<WPARAM>(m_notifyId), value);
}
