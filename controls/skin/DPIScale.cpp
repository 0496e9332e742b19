/*
 * Holds the program-wide DPI percent and converts design numbers to and from device pixels with
 * it.
 */
#include "controls/skin/DPIScale.h"

CDPIScale g_DPIScale;

int CDPIScale::SetDPI(int dpi) {
    // For example 144 dpi gives MulDiv(144, 100, 96) = 150 percent.
    const int percent = MulDiv(dpi, 100, 96);
    m_percent.store(percent, std::memory_order_relaxed);
    return percent;
}

void CDPIScale::ScalePoint(POINT& p) const {
    p.x = Scale(p.x);
    p.y = Scale(p.y);
}

void CDPIScale::ScaleRect(RECT& r) const {
    r.left = Scale(r.left);
    r.top = Scale(r.top);
    r.right = Scale(r.right);
    r.bottom = Scale(r.bottom);
}

void CDPIScale::UnscalePoint(POINT& p) const {
    p.x = Unscale(p.x);
    p.y = Unscale(p.y);
}
