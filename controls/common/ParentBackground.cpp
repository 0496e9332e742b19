/*
 * Copies the part of a parent's drawn picture that lies under a child window into an offscreen
 * buffer the size of the child's client area. The three-argument form finds the source point from
 * the child's window position.
 */
#include "controls/common/ParentBackground.h"

namespace corvane::controls {

CPoint PositionInParent(const CWnd& child) {
    CRect window;
    child.GetWindowRect(&window);
    // Without a parent, the point stays in screen coordinates.
    if (CWnd* parent = child.GetParent()) parent->ScreenToClient(&window);
    return CPoint(window.left, window.top);
}

BOOL CaptureParentBackground(const CWnd& child, CDC* parentDC, COffscreenDC& target) {
    if (!parentDC) return FALSE;
    return CaptureParentBackground(child, parentDC, target, PositionInParent(child));
}

BOOL CaptureParentBackground(const CWnd& child, CDC* parentDC, COffscreenDC& target, POINT from) {
    if (!parentDC) return FALSE;
    CRect client;
    child.GetClientRect(&client);
    if (!target.Create(CDC::ScreenDC(), client.Width(), client.Height())) return FALSE;
    target.GetDC()->BitBlt(0, 0, client.Width(), client.Height(), parentDC, from.x, from.y, SRCCOPY);
    return TRUE;
}

}  // namespace corvane::controls
