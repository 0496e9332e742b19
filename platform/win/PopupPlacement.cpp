#include "platform/win/PopupPlacement.h"

#include "platform/win/CWnd.h"
#include "platform/win/Monitor.h"

#include <algorithm>

namespace {

// One axis: the start of a span of the given length between low and high (exclusive). Where
// the other side has no room either, the span ends at high, as near its place as it fits.
int Fit(int open, int flip, int length, int low, int high) {
    int start = open;
    if (start + length > high) start = flip - length >= low ? flip - length : high - length;
    return std::max(std::min(start, high - length), low);
}

}  // namespace

POINT FitPopup(POINT open, POINT flip, SIZE size, const RECT& monitor) {
    return POINT{Fit(open.x, flip.x, size.cx, monitor.left, monitor.right),
                 Fit(open.y, flip.y, size.cy, monitor.top, monitor.bottom)};
}

POINT FitPopupOnMonitor(POINT open, POINT flip, SIZE size) {
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromPoint(open, MONITOR_DEFAULTTONEAREST), &info)) return open;
    return FitPopup(open, flip, size, info.rcMonitor);
}

POINT FitPopupOnMonitor(POINT open, POINT flip, const CWnd& popup) {
    CRect rc;
    popup.GetWindowRect(&rc);
    return FitPopupOnMonitor(open, flip, SIZE{rc.Width(), rc.Height()});
}
