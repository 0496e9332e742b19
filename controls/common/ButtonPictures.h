#pragma once
// What the child-window button and the layered button share: one picture per state and the
// caption drawn over them.

#include "controls/skin/OffscreenDC.h"
#include "platform/win/Gdi.h"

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

// A caption in the font, transparent over what is there: at the top of rect, or centred
// (alignment 1) across it and lowered to the middle for a font of fontSize design pixels.
void DrawButtonCaption(CDC* dc, const CString& caption, CFont* font, const CRect& rect, int alignment, int fontSize);

}  // namespace corvane::controls
