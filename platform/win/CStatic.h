#pragma once
// CStatic: a plain text control. It paints its window text in its window font; before
// painting it sends WM_CTLCOLORSTATIC (wParam = the CDC*, lParam = its handle) to its
// parent, which may set the DC's text colour and background mode and answers a brush to
// fill the background with (CBrush::NullBrush() = transparent), or null for white.
// SS_CENTER / SS_RIGHT align the text; longer texts wrap at word boundaries.

#include "platform/win/CWnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(const CString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

protected:
    void OnPaint() override;
};
