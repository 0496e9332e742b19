#pragma once
// CTDropVol: the volume panel that the main dialog shows above its volume button. A layered
// 9-patch pop-up holding one vertical layered slider ("SldVol", 0-100). It keeps the volume,
// places and shows its slider whenever it is shown, turns wheel notches into steps of 1, and
// forwards every change to its owner as WM_SLIDER_CHANGE (ID_SLIDER_VOLUME, volume), sent.
// It hides itself (and so its slider) when it loses activation.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/slider/TSliderCtrl.h"
#include "platform/win/CWnd.h"

#include <memory>

class CTDropVol : public CWnd, public CDPIWnd {
public:
    CTDropVol();
    ~CTDropVol() override;

    // State, for the owner and for tests.
    int GetVolume() const { return m_volume; }
    CTSliderCtrl& Slider() { return m_slider; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    void Render(CDC* dc);

    COffscreenDC m_composite;
    std::unique_ptr<CBitmap> m_cached;
    BOOL m_dirty = TRUE;
    COffscreenDC m_background;
    CTSliderCtrl m_slider;
    int m_volume = 50;
};
