#pragma once
// What the child-window button and the layered button share: one picture per state and the
// caption drawn over them.

#include "controls/skin/OffscreenDC.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/Gdi.h"

#include <memory>

namespace corvane::controls {

// States: 0 normal, 1 over, 2 press, 3 checked, 4 disabled.
struct ButtonPictures {
    COffscreenDC normal, over, press, disabled, checked;

    // The picture of a state; an unknown state shows the normal one.
    COffscreenDC& ForState(int state);
    // Normal, over, press and, when named, disabled (else it keeps what it has), each made
    // cx x cy and the picture stretched over it.
    void DrawStretched(int cx, int cy, const CString& normalName, const CString& overName, const CString& pressName,
                       const CString& disabledName);
    // The same with 9-patch pictures; content (may be null) gets the normal one's content.
    void DrawNinePatch(int cx, int cy, const CString& normalName, const CString& overName, const CString& pressName,
                       const CString& disabledName, RECT* content);
};

// The state a button takes when it is enabled or disabled, or -1 to keep its state: enabling
// returns a disabled button to normal; disabling shows state 4 only with a disabled picture.
int ButtonStateOnEnable(int state, BOOL enable, const ButtonPictures& pictures);

// A button's caption: the style it was given, the rectangle it goes in and its font.
struct ButtonCaption {
    BOOL shown = FALSE;
    CString text;
    COLORREF normalColor = 0, disabledColor = 0, overColor = 0, pressColor = 0;
    int fontSize = 0;    // design pixels
    int alignment = 0;   // 1 centred, else left
    CRect rect;
    std::unique_ptr<CFont> font;

    // Shown from now on, with the style's text, colours, size and alignment; the owner makes
    // the font.
    void Take(const TEXTSTYLE& style);
    // In the font, transparent over what is there, in the text colour the DC has: at the top
    // of rect, or centred across it and lowered to the middle for a font of fontSize.
    void Draw(CDC* dc) const;
};

}  // namespace corvane::controls
