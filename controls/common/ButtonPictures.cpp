/*
 * Fills and looks up the per-state pictures of a button, maps enable changes to a state, and
 * stores and draws a button's caption.
 */
#include "controls/common/ButtonPictures.h"

#include "controls/skin/SkinPainter.h"

namespace corvane::controls {

COffscreenDC& ButtonPictures::ForState(int state) {
    switch (state) {
    case 1: return over;
    case 2: return press;
    case 3: return checked;
    case 4: return disabled;
    default: return normal;
    }
}

void ButtonPictures::DrawStretched(int cx, int cy, const CString& normalName, const CString& overName,
                                   const CString& pressName, const CString& disabledName) {
    CSkinPainter* painter = EnsureSkinPainter();
    auto draw = [&](COffscreenDC& dc, const CString& name) {
        // A picture whose offscreen DC cannot be made stays undrawn.
        if (dc.Create(CDC::ScreenDC(), cx, cy)) painter->DrawStretched(dc, name);
    };
    draw(normal, normalName);
    draw(over, overName);
    draw(press, pressName);
    // An empty disabled name keeps any existing disabled picture, so ButtonStateOnEnable can still
    // choose state 4.
    if (!disabledName.IsEmpty()) draw(disabled, disabledName);
}

void ButtonPictures::DrawNinePatch(int cx, int cy, const CString& normalName, const CString& overName,
                                   const CString& pressName, const CString& disabledName, RECT* content) {
    CSkinPainter* painter = EnsureSkinPainter();
    auto draw = [&](COffscreenDC& dc, const CString& name, RECT* into) {
        if (dc.Create(CDC::ScreenDC(), cx, cy)) painter->DrawNinePatch(dc, name, into);
    };
    // Only the normal picture reports its content rectangle.
    draw(normal, normalName, content);
    draw(over, overName, nullptr);
    draw(press, pressName, nullptr);
    if (!disabledName.IsEmpty()) draw(disabled, disabledName, nullptr);
}

int ButtonStateOnEnable(int state, BOOL enable, const ButtonPictures& pictures) {
    // E.g. enabling from 4 gives 0 and enabling from 1 gives -1; disabling gives 4 only when a
    // disabled picture exists.
    if (enable) return state == 4 ? 0 : -1;
    return pictures.disabled.IsValid() ? 4 : -1;
}

void ButtonCaption::Take(const TEXTSTYLE& style) {
    // The font and rect are left as they were.
    shown = TRUE;
    text = style.text;
    normalColor = style.normalColor;
    disabledColor = style.disabledColor;
    overColor = style.overColor;
    pressColor = style.pressColor;
    fontSize = style.fontSize;
    alignment = style.alignment;
}

void ButtonCaption::Draw(CDC* dc) const {
    dc->SetBkMode(TRANSPARENT);
    // The previous font is selected back at the end.
    CFont* oldFont = dc->SelectObject(font.get());
    CRect place = rect;
    if (alignment == 1) {
        // Centre the text's line box. The font size is the letters' height; the line around
        // them is taller, and centring by the size alone would set the text low.
        place.top += (place.Height() - dc->GetTextExtent(text).cy) / 2;
        dc->DrawText(text, &place, DT_CENTER);
    } else {
        // Other alignments draw from the rectangle's top-left with no flags.
        dc->DrawText(text, &place, 0);
    }
    dc->SelectObject(oldFont);
}

}  // namespace corvane::controls
