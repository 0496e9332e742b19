#pragma once
// CRImageNum: the speed display, a number from 0 to 999 as three digit pictures
// ("num_speed_00.png" .. "num_speed_09.png", leading zeros), three dashes for no value (-1),
// and three disabled dashes while the window is disabled, whatever the value.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"

#include <array>
#include <memory>

class CRImageNum : public CWnd, public CDPIWnd {
public:
    CRImageNum();
    ~CRImageNum() override;

    // The parent's picture under the control; no repaint.
    void SetBackground(CDC* parentDC);
    // -1 to 999 are taken and shown at once; any other value is ignored.
    void SetValue(int value);
    int GetValue() const { return m_value; }
    void Redraw();

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnEnable(BOOL enable) override;
    void OnPaint() override;

private:
    void Paint(CDC* dc);
    void Repaint();

    COffscreenDC m_buffer;
    COffscreenDC m_background;
    std::array<COffscreenDC, 12> m_digits;   // 0-9, 10 disabled dash, 11 dash
    std::unique_ptr<CBitmap> m_composite;
    BOOL m_dirty = TRUE;
    int m_value = -1;
    BOOL m_enabled = TRUE;
};
