#include "viewer/map/AlternativeWebView.h"

#include "common/config/Config.h"
#include "platform/web/ExternalUrl.h"
#include "platform/win/Input.h"
#include "viewer/map/MapSettings.h"

CAlternativeWebView::~CAlternativeWebView() { DestroyWindow(); }

LRESULT CAlternativeWebView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CAlternativeWebView::OnMouseMove(UINT flags, CPoint point) {
    // The pointer's shape is asked for as it moves over the window.
    SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    CWnd::OnMouseMove(flags, point);
}

void CAlternativeWebView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect layout = client;
    layout.DeflateRect(10, 10);
    if (layout.IsRectEmpty()) return;

    CFont* old = m_font.IsValid() ? dc.SelectObject(&m_font) : nullptr;
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    const CString text = GetLangText(CString("IDS_STRING_K_338"));
    // Centred both ways: measure the wrapped text, then place it in the middle.
    CRect measure = layout;
    dc.DrawText(text, &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    CRect target = layout;
    const int h = std::min(measure.Height(), layout.Height());
    target.top = layout.top + (layout.Height() - h) / 2;
    target.bottom = target.top + h;
    dc.DrawText(text, &target, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    if (old) dc.SelectObject(old);
}

void CAlternativeWebView::OnLButtonDown(UINT flags, CPoint point) {
    corvane::web::OpenExternalUrl(corvane::map::RuntimeDownloadPage());
    CWnd::OnLButtonDown(flags, point);
}
