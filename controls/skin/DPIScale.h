#pragma once
// The program-wide DPI scale: every design number (96-dpi pixels) goes through it before it
// becomes a window coordinate, a font height or a bitmap size. The percent is 0 until
// SetDPI, which start-up calls once with 96 (100 percent) before any window exists.

#include "platform/win/WinTypes.h"

#include <atomic>

class CDPIScale {
public:
    int SetDPI(int dpi);                       // percent = MulDiv(dpi, 100, 96); returns it
    int GetPercent() const { return m_percent.load(std::memory_order_relaxed); }
    int Scale(int v) const { return MulDiv(v, GetPercent(), 100); }
    void ScalePoint(POINT& p) const;
    void ScaleRect(RECT& r) const;             // each edge, not width and height
    int Unscale(int v) const { return MulDiv(v, 100, GetPercent()); }
    void UnscalePoint(POINT& p) const;

private:
    std::atomic<int> m_percent{0};
};

extern CDPIScale g_DPIScale;
