/*
 * Paints the no-browser notice: a dark fill, then white text chosen by the window's reason,
 * wrapped and centred inside a 10-pixel margin.
 */
#include "viewer/map/AlternativeWebView.h"

#include "common/config/Config.h"

// The window goes away with the object.
CAlternativeWebView::~CAlternativeWebView() { DestroyWindow(); }

CString CAlternativeWebView::NoticeText() const {
    switch (m_reason) {
    case Reason::RuntimeMissing: return GetLangText(CString("IDS_STRING_K_360"));
    case Reason::NoOpenGL: return GetLangText(CString("IDS_STRING_K_362"));
    case Reason::StartFailed: break;
    }
    // StartFailed, and any value not listed, uses the start-failed text.
    return GetLangText(CString("IDS_STRING_K_361"));
}

void CAlternativeWebView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kBackground);
    CRect layout = client;
    layout.DeflateRect(10, 10);
    // When the margin leaves no room, only the fill is painted.
    if (layout.IsRectEmpty()) return;

    // If no font was made, the default font is used and nothing is restored afterwards.
    CFont* old = m_font.IsValid() ? dc.SelectObject(&m_font) : nullptr;
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    const CString text = NoticeText();
    // Centred both ways: measure the wrapped text, then place it in the middle.
    CRect measure = layout;
    dc.DrawText(text, &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    CRect target = layout;
    // Text taller than the area is clamped to it, so it starts at the top and is cut at the
    // bottom.
    const int h = std::min(measure.Height(), layout.Height());
    target.top = layout.top + (layout.Height() - h) / 2;
    target.bottom = target.top + h;
    dc.DrawText(text, &target, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    if (old) dc.SelectObject(old);
}
