#pragma once
// CTDropBriSpd: the playback panel of the main dialog ("BriSpd"). A layered pop-up titled
// "Playback Speed" with the playback-rate slider (seven fixed rates), the current rate on a
// label plate and an "Initialize" button that returns the rate to 1.0. It also owns a
// brightness slider that it creates, places and keeps in step but never shows.
//
// Every slider change reaches the owner as WM_SLIDER_CHANGE (ID_SLIDER_BRIGHTNESS with the
// brightness, ID_SLIDER_SPEED with the rate index), the reset as WM_COMMAND
// ID_BOX_SCRSETTING_INIT; both are sent. The panel hides itself when it loses activation.

#include "controls/layered/TButton.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/slider/TSliderCtrl.h"
#include "platform/win/CWnd.h"

#include <array>
#include <memory>

class CTDropBriSpd : public CWnd, public CDPIWnd {
public:
    static constexpr std::array<float, 7> kRates{0.2f, 0.5f, 0.7f, 1.0f, 2.0f, 3.0f, 4.0f};
    // The slider position of a rate; a rate that is none of the first six gives 6.
    static int RateIndex(float rate);

    CTDropBriSpd();
    ~CTDropBriSpd() override;

    // Brightness 50, rate 1.0, without a notification (a recording was opened).
    void ResetValues();
    // Rebuilds the pictures and texts after a language change.
    void UpdateLayout();

    // State, for the owner and for tests.
    int GetBrightness() const { return m_brightness; }
    float GetRate() const { return m_rate; }
    CTSliderCtrl& BrightnessSlider() { return m_brightnessSlider; }
    CTSliderCtrl& RateSlider() { return m_rateSlider; }
    CTButton& ResetButton() { return m_resetButton; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    void MakeFont();
    void DrawBackground();
    void Compose();
    void SetButtonPictures();
    void Paint(CDC* dc);
    void Repaint();
    void OnSliderChange(WPARAM id, LPARAM value);
    void CreateSlider(CTSliderCtrl& slider, const char* name, int x, int y, int balloonMode, UINT id, float maximum);

    COffscreenDC m_paint;
    std::unique_ptr<CBitmap> m_composite;
    BOOL m_dirty = TRUE;
    COffscreenDC m_panel;
    COffscreenDC m_speedArea;
    COffscreenDC m_labelPlate;
    COffscreenDC m_icon;
    CTSliderCtrl m_brightnessSlider;
    CTSliderCtrl m_rateSlider;
    CTButton m_resetButton;
    std::unique_ptr<CFont> m_font;
    int m_brightness = 50;
    float m_rate = 1.0f;
};
