/*
 * A volume drop-down holding one vertical slider pop-up over a nine-patch background. The slider's
 * position runs from the top, so the volume is 100 minus the position. Slider moves and wheel
 * notches both come back as WM_SLIDER_CHANGE carrying the volume, which updates m_volume and is
 * sent on to the parent. The slider is placed on screen and shown when the panel shows and is
 * hidden with it, and the panel hides itself when it loses activation.
 */
#include "controls/panels/TDropVol.h"

#include "controls/common/ControlMessages.h"
#include "controls/layered/LayeredPopupPaint.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"

#include <algorithm>

namespace {
int S(int v) { return g_DPIScale.Scale(v); }
// Design position and size of the slider inside the panel's client area.
constexpr int kSliderX = 16, kSliderY = 13, kSliderW = 11, kSliderH = 75;
}  // namespace

CTDropVol::CTDropVol() { Attach(this); }

CTDropVol::~CTDropVol() { DestroyWindow(); }

int CTDropVol::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    if (m_background.Create(CDC::ScreenDC(), client.Width(), client.Height()))
        EnsureSkinPainter()->DrawNinePatch(m_background, CString("play_setting_bg.9.png"), nullptr);
    // If the slider can't be created, the panel's creation fails too.
    if (!m_slider.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), CString("SldVol"),
                                    WS_POPUP, kSliderX, kSliderY, kSliderW, kSliderH, this, 0))
        return -1;
    m_slider.SetBalloonMode(1);
    m_slider.SetNotifyId(ID_SLIDER_VOLUME);
    m_slider.SetRangeMax(100.0f);
    m_slider.SetImages(CString("volume_scroll.9.png"), CString("volume_scroll_bg.9.png"), CString("volume_handler_nor.png"),
                       CString("volume_handler_over.png"), CString("volume_handler_press.png"), 3, 75);
    return 0;
}

void CTDropVol::OnShowWindow(BOOL show, UINT) {
    if (!m_slider.GetSafeHwnd()) return;
    if (show) {
        POINT at{S(kSliderX), S(kSliderY)};
        ClientToScreen(&at);
        m_slider.CDPIWnd::MoveWindow(at.x, at.y, kSliderW, kSliderH);
        // For example, a volume of 80 puts the handle at position 20.
        m_slider.SetPos(static_cast<float>(100 - m_volume));
        // The slider never takes the activation from the panel.
        m_slider.ShowWindow(SW_SHOWNA);
    } else {
        m_slider.ShowWindow(SW_HIDE);
    }
}

void CTDropVol::OnActivate(UINT state, CWnd*, BOOL) {
    if (state == WA_INACTIVE) ShowWindow(SW_HIDE);
}

BOOL CTDropVol::OnEraseBkgnd(CDC*) { return TRUE; }

void CTDropVol::OnPaint() {
    CPaintDC dc(this);
    Render(&dc);
}

BOOL CTDropVol::OnMouseWheel(UINT, short delta, CPoint) {
    float p = m_slider.GetPos();
    if (m_slider.IsWindowVisible() && (delta == WHEEL_DELTA || delta == -WHEEL_DELTA)) {
        // Away from the user (+120) raises the volume: the position runs from the top.
        p = delta == WHEEL_DELTA ? std::max(p - 1.0f, 0.0f) : std::min(p + 1.0f, 100.0f);
        m_slider.SetPos(p);
        // Keeps the slider's balloon showing the new value.
        m_slider.UpdateBalloon();
    }
    // Sent to this window, so it takes the same WindowProc path as a slider drag.
    SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_VOLUME, static_cast<LPARAM>(100.0f - p));
    return TRUE;
}

LRESULT CTDropVol::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SLIDER_CHANGE) {
        if (wParam == ID_SLIDER_VOLUME) {
            // lParam already holds the volume, not the slider position.
            m_volume = static_cast<int>(lParam);
            if (CWnd* owner = GetParent()) owner->SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_VOLUME, m_volume);
        }
        // Slider messages with other ids are consumed as well.
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTDropVol::Render(CDC* dc) {
    auto compose = [&](CDC* buffer, const CRect& client) {
        if (m_background.IsValid())
            buffer->BitBlt(0, 0, client.Width(), client.Height(), m_background.GetDC(), 0, 0, SRCCOPY);
    };
    corvane::controls::PaintLayeredPopup(*this, dc, m_composite, m_cached, m_dirty, compose);
}
