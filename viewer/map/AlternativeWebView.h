#pragma once
// Shown in the map area when no browser could be made: a notice that says why. On Linux the
// browser is Qt WebEngine, installed as a package; there is nothing to download from here, so
// a click does nothing.

#include "platform/win/CWnd.h"

class CAlternativeWebView : public CWnd {
public:
    // The notice fills its whole area with the dark of the panes around it: nothing of the
    // dialog's picture under it (a title bar of another layout) shows through.
    static constexpr COLORREF kBackground = RGB(16, 18, 21);

    enum class Reason {
        RuntimeMissing,   // the Qt WebEngine package is not installed
        StartFailed,      // it is installed but the browser could not be made
        NoOpenGL,         // the display offers no OpenGL, which the browser's window needs
    };

    CAlternativeWebView() = default;
    ~CAlternativeWebView() override;

    // The text font (made by the map host before the window is created).
    CFont& TextFont() { return m_font; }

    void SetReason(Reason reason) { m_reason = reason; }
    Reason GetReason() const { return m_reason; }
    // The notice in the current language.
    CString NoticeText() const;

protected:
    void OnPaint() override;

private:
    CFont m_font;
    Reason m_reason = Reason::StartFailed;
};
