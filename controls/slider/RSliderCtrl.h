#pragma once
// CRSliderCtrl: the child-window skinned slider (the seek slider; locked with 2 and without a
// thumb, the speed gauge). A press on the track outside the thumb SENDS WM_SLIDER_CHANGE to
// the parent; see SliderCore.h for the rest. Owners create it, set the notify id, then call a
// picture setter, and call SetPos when the value changes from outside.

#include "controls/slider/SliderCore.h"

class CRSliderCtrl : public CSliderCore {
public:
    CRSliderCtrl();
    ~CRSliderCtrl() override;

    // As SetImages, but the bar and track are stretched over the whole control and the
    // parent's picture under the control (from parentDC, may be null) shows behind them.
    void SetImagesWithBackground(const CString& bar, const CString& track, const CString& thumbNormal,
                                 const CString& thumbOver, const CString& thumbPress, CDC* parentDC,
                                 int vTrackWidth, int hTrackHeight);

protected:
    void Present(CDC* target, CDC* composite, int cx, int cy) override;
    void ReportClickChange(int value) override;
    bool IsChild() const override { return true; }
    bool HasBackground() const override { return m_hasBackground != FALSE; }
    void DrawBackground(CDC* composite, int cx, int cy) override;

private:
    COffscreenDC m_background;
    BOOL m_hasBackground = FALSE;
};
