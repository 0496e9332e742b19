#pragma once
// Painting from a setter: a control that changes what it shows paints at once through its
// window DC instead of waiting for the next WM_PAINT.

#include "platform/win/CDC.h"
#include "platform/win/CWnd.h"

namespace corvane::controls {

// Calls paint(dc) with the window's DC and releases it; nothing without a window handle.
template <class Paint>
void PaintThroughWindowDC(CWnd& wnd, Paint&& paint) {
    if (!wnd.GetSafeHwnd()) return;
    CDC* dc = wnd.GetDC();
    paint(dc);
    wnd.ReleaseDC(dc);
}

// The same through a CClientDC of the window, which flushes the whole surface when it ends.
template <class Paint>
void PaintThroughClientDC(CWnd& wnd, Paint&& paint) {
    if (!wnd.GetSafeHwnd()) return;
    CClientDC dc(&wnd);
    paint(&dc);
}

}  // namespace corvane::controls
