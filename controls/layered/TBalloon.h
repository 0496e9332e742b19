#pragma once
// CTBalloon: the small layered tooltip window of buttons and sliders. It shows a text, a
// number or a playback rate in black on the picture "bg_info.9.png". Its owner creates it
// (CreateEx, WS_POPUP, 1 x 1, window name "Balloon"), places it and shows it; the balloon
// never shows itself. Changing the width through SetNumber/SetSpeed hides it until the
// owner shows it again. UI thread only.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"

#include <memory>

class CTBalloon : public CWnd, public CDPIWnd {
public:
    CTBalloon();
    ~CTBalloon() override;

    // Creates the balloon as owner's pop-up: topmost tool window "Balloon", 1 x 1 at (0, 0).
    BOOL CreateFor(CWnd* owner);

    // Any text: the window is resized to fit it (25 + text width) x 27, at screen (0, 0) while
    // hidden; a balloon in view keeps its place for its owner to place it again.
    void SetText(const CString& text);
    // A number: 26 wide for one digit, 33 for two, 40 for more; 27 high.
    void SetNumber(int number);
    // A playback rate by index 0-6 ("x0.2" ... "x4.0"); another index keeps the text. 45 x 27.
    void SetSpeed(int rateIndex);
    void Redraw();

    CString GetText() const { return m_text; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;

private:
    void Paint(CDC* dc);
    void Repaint();
    void MakeFont(const CString& sizeKey, BYTE clipPrecision);
    // Resizes (hidden, topmost, not moved) when the client width differs.
    void FitWidth(int designWidth);

    COffscreenDC m_buffer;
    std::unique_ptr<CBitmap> m_composite;
    BOOL m_dirty = TRUE;
    COffscreenDC m_picture;
    CRect m_rcClient;
    CRect m_rcContent;
    CString m_text;
    std::unique_ptr<CFont> m_font;
    CSize m_size;   // the size its content asks for; none before the first text
};
