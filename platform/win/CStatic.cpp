/*
 * Static text control: it paints its window text word-wrapped in the window's font, using the
 * background that its parent returns for WM_CTLCOLORSTATIC.
 */
#include "platform/win/CStatic.h"

BOOL CStatic::Create(const CString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // WS_CHILD is always added, so the control is always a child of its parent.
    return CWnd::Create(CString("STATIC"), text, style | WS_CHILD, rect, parent, id);
}

void CStatic::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(GetFont());
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    dc.SetBkMode(OPAQUE);
    CBrush* brush = nullptr;
    if (CWnd* parent = GetParent())
        brush = reinterpret_cast<CBrush*>(parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc),
                                                              reinterpret_cast<LPARAM>(GetSafeHwnd())));
    // A null brush from the parent clears the whole surface to transparent instead of filling the
    // client area.
    if (brush && brush->IsNull()) {
        if (QImage* s = dc.GetSurface()) s->fill(Qt::transparent);   // the parent shows through
    } else {
        dc.FillSolidRect(client, brush ? brush->GetColor() : GetSysColor(COLOR_WINDOW));
    }
    UINT format = DT_WORDBREAK;
    // The low two style bits choose the alignment; any other value leaves the text left-aligned.
    if ((GetStyle() & 0x3) == SS_CENTER) format |= DT_CENTER;
    else if ((GetStyle() & 0x3) == SS_RIGHT) format |= DT_RIGHT;
    dc.DrawText(GetWindowText(), &client, format);
}
