/*
 * Turns a window into a layered, topmost tool window and gives it a composed buffer as its whole
 * picture, placed at its current screen position.
 */
#include "controls/layered/LayeredPresent.h"

namespace corvane::controls {

namespace {
constexpr DWORD kUlwAlpha = 0x00000002;
}

BOOL PresentLayered(CWnd& wnd, CDC* buffer, int cx, int cy) {
    // A missing window or buffer, or an empty size, returns FALSE before any style changes.
    if (!wnd.GetSafeHwnd() || !buffer || cx <= 0 || cy <= 0) return FALSE;
    wnd.ModifyStyleEx(0, WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    CRect window;
    wnd.GetWindowRect(&window);
    const POINT position{window.left, window.top};
    const SIZE size{cx, cy};
    const POINT source{0, 0};
    const BLENDFUNCTION blend = SourceAlphaBlend();
    return wnd.UpdateLayeredWindow(nullptr, &position, &size, buffer, &source, 0, &blend, kUlwAlpha);
}

}  // namespace corvane::controls
