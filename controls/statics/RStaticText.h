#pragma once
// CRStaticText: one line of text with per-pixel alpha over a copy of the parent's picture,
// optionally on a 9-patch plate. Owners create it with CDPIWnd::Create, then call
// SetTextAndStyle with a TEXTSTYLE before the first SetText.
//
// Mouse presses, releases and moves are first sent to the parent with the same wParam and
// lParam (coordinates stay relative to the text), so a click on a text acts on the surface
// under it.
//
// SetText may be called from any thread: on the UI thread it repaints at once; from another
// thread the text is stored under a lock and the repaint is handed to the UI thread.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/CWnd.h"

#include <memory>
#include <mutex>

class CRStaticText : public CWnd, public CDPIWnd {
public:
    CRStaticText();
    ~CRStaticText() override;

    // plate: 9-patch picture name or empty; font: kept by the owner; parentDC: the parent's
    // picture (the control's part is copied), may be null; style: text, normal colour, font
    // size and alignment (1 centred, else left), may be null.
    void SetTextAndStyle(const CString& plate, HFONT font, CDC* parentDC, const TEXTSTYLE* style);
    void SetText(const CString& text);
    CString GetText() const;
    void Redraw();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Paint(CDC* dc);
    void Repaint();

    COffscreenDC m_buffer;
    std::unique_ptr<CBitmap> m_composite;
    BOOL m_dirty = TRUE;
    CRect m_rcClient;
    CRect m_rcText;
    COffscreenDC m_background;
    HFONT m_font = nullptr;
    CString m_text;
    COLORREF m_textColor = 0;
    int m_fontSize = 0;
    int m_alignment = 0;
    mutable std::mutex m_lock;   // text and dirty flag, shared with other threads
};
