#pragma once
// Where a window lies on the screen, for the tests that point at it or measure it.

#include "platform/win/CWnd.h"

namespace viewertest {

inline CRect WindowRect(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r;
}

inline CPoint Centre(CWnd& wnd) { return WindowRect(wnd).CenterPoint(); }

}  // namespace viewertest
