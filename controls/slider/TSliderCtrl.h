#pragma once
// CTSliderCtrl: the layered pop-up slider (full-screen seek, brightness, playback rate,
// volume) with a value balloon. Being a pop-up, its parent for messages is its owner, the
// top-level window of the window it was created with. A press on the track outside the thumb
// POSTS WM_SLIDER_CHANGE; see SliderCore.h for the rest.
//
// Balloon modes: 0 none, 1 the value as a number, any other the value as a playback rate
// index (CTBalloon::SetSpeed). The balloon shows beside the thumb while the mouse is on the
// thumb or dragging, left of a vertical thumb and above a horizontal one.

#include "controls/layered/TBalloon.h"
#include "controls/slider/SliderCore.h"

class CTSliderCtrl : public CSliderCore {
public:
    CTSliderCtrl();
    ~CTSliderCtrl() override;

    void SetBalloonMode(int mode) { m_balloonMode = mode; }
    // Places and fills the balloon for the last mouse point (after a position change that
    // came without a mouse move) while the pointer is on the slider.
    void UpdateBalloon();

    CTBalloon& Balloon() { return m_balloon; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void Present(CDC* target, CDC* composite, int cx, int cy) override;
    void ReportClickChange(int value) override;
    bool IsChild() const override { return false; }
    void AfterMouseMove(CPoint point) override;
    void AfterMouseLeave() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;

private:
    void PlaceBalloon(CPoint point, bool keepWhileDragging);

    CTBalloon m_balloon;
    int m_balloonMode = 0;
    int m_lastBalloonValue = 0;
    CPoint m_lastPoint;
};
