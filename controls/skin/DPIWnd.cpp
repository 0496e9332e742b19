/*
 * Scales design numbers through g_DPIScale and hands them to the attached window: creating it when
 * it has no handle yet, moving it when it has one.
 */
#include "controls/skin/DPIWnd.h"

#include "controls/skin/DPIScale.h"

BOOL CDPIWnd::Create(const CString& className, const CString& windowName, DWORD style, RECT& rect, CWnd* parent,
                     UINT id) {
    // The rect is scaled in place before any check, so afterwards it holds device pixels even on
    // failure and must not be scaled again.
    g_DPIScale.ScaleRect(rect);
    if (!m_pWnd) return FALSE;
    if (!m_pWnd->GetSafeHwnd()) return m_pWnd->Create(className, windowName, style, rect, parent, id);
    // An existing window is only moved, and FALSE tells the caller that nothing was created.
    m_pWnd->MoveWindow(rect, TRUE);
    return FALSE;
}

BOOL CDPIWnd::CreateStatic(const CString& text, DWORD style, RECT& rect, CWnd* parent, UINT id) {
    g_DPIScale.ScaleRect(rect);
    // Any attached window that is not a CStatic fails here, after the rect was already scaled.
    auto* stat = dynamic_cast<CStatic*>(m_pWnd);
    if (!stat) return FALSE;
    if (!stat->GetSafeHwnd()) return stat->Create(text, style, rect, parent, id);
    stat->MoveWindow(rect, TRUE);
    return FALSE;
}

BOOL CDPIWnd::CreateEx(DWORD exStyle, const CString& className, const CString& windowName, DWORD style, int x, int y,
                       int cx, int cy, CWnd* parent, UINT id, void* createParam) {
    // Width and height are scaled as lengths here, while Create scales the right and bottom edges.
    x = g_DPIScale.Scale(x);
    y = g_DPIScale.Scale(y);
    cx = g_DPIScale.Scale(cx);
    cy = g_DPIScale.Scale(cy);
    if (!m_pWnd) return FALSE;
    if (!m_pWnd->GetSafeHwnd())
        return m_pWnd->CreateEx(exStyle, className, windowName, style, x, y, cx, cy, parent, id, createParam);
    m_pWnd->MoveWindow(x, y, cx, cy, TRUE);
    return FALSE;
}

void CDPIWnd::MoveWindow(int x, int y, int cx, int cy) {
    if (!m_pWnd) return;
    m_pWnd->MoveWindow(g_DPIScale.Scale(x), g_DPIScale.Scale(y), g_DPIScale.Scale(cx), g_DPIScale.Scale(cy), TRUE);
}

BOOL CDPIWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_pWnd) return FALSE;
    return m_pWnd->SetWindowPos(insertAfter, g_DPIScale.Scale(x), g_DPIScale.Scale(y), g_DPIScale.Scale(cx),
                                g_DPIScale.Scale(cy), flags);
}

BOOL CDPIWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return SetWindowPos(insertAfter ? insertAfter->GetSafeHwnd() : HWND_TOP, x, y, cx, cy, flags);
}

std::unique_ptr<CFont> CDPIWnd::CreateFontIndirect(LOGFONT& lf) {
    lf.lfHeight = g_DPIScale.Scale(lf.lfHeight);
    return ::CreateFontIndirect(lf);
}
