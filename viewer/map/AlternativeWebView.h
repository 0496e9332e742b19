#pragma once
// Shown in the map area when no browser could be made: a notice that the browser runtime is
// needed; a click opens the runtime's download page in the user's browser.

#include "platform/win/CWnd.h"

class CAlternativeWebView : public CWnd {
public:
    CAlternativeWebView() = default;
    ~CAlternativeWebView() override;

    // The text font (made by the map host before the window is created).
    CFont& TextFont() { return m_font; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    CFont m_font;
};
