#pragma once
// Hover effects end on WM_MOUSELEAVE, which a window only gets after asking for it.

#include "platform/win/CWnd.h"

namespace corvane::controls {

// Asks for one WM_MOUSELEAVE when the pointer leaves the window.
inline void TrackMouseLeave(const CWnd& wnd) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = wnd.GetSafeHwnd();
    TrackMouseEvent(&tme);
}

// Takes back a request for WM_MOUSELEAVE.
inline void CancelMouseLeave(const CWnd& wnd) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_CANCEL;
    tme.hwndTrack = wnd.GetSafeHwnd();
    TrackMouseEvent(&tme);
}

}  // namespace corvane::controls
