#pragma once
// CSkinPainter: loads skin pictures (PNG, by file name) and draws them into COffscreenDCs:
// stretched, at natural size, as 9-patch pictures (".9.png": the one-pixel frame carries
// stretch marks on the top row and left column, content marks on the right column and
// bottom row, and is never shown), or cut into three slices for scroll-bar thumbs.
//
// The painter keeps no state between calls and may be used from several threads at once;
// each call loads its picture anew. Every copy clips to its source and target. A 9-patch
// target smaller than the picture's fixed parts gets the fixed parts, cut at its edges.
//
// Missing pictures: DrawNinePatch and DrawStretched show a message box naming the picture
// and draw nothing; GetImageSize, DrawNatural and the splits show nothing and give an
// empty rectangle, an untouched target or empty slices.

#include "controls/skin/OffscreenDC.h"
#include "platform/win/Gdi.h"

#include <atomic>
#include <memory>

// Caption of the 9-patch setters of the controls.
struct TEXTSTYLE {
    CString text;
    COLORREF normalColor = 0;
    COLORREF disabledColor = 0;
    COLORREF overColor = 0;
    COLORREF pressColor = 0;
    int fontSize = 0;    // design pixels
    int alignment = 0;   // 0 left, 1 centred
};

class CSkinPainter {
public:
    // {0, 0, width, height}; an empty rectangle and FALSE when the picture cannot be loaded.
    BOOL GetImageSize(const CString& name, RECT* rect) const;
    // The whole picture scaled to the target's full size.
    void DrawStretched(COffscreenDC& target, const CString& name) const;
    // Recreates the target at the picture's size and draws it 1:1. FALSE when not loaded.
    BOOL DrawNatural(CDC* reference, COffscreenDC& target, const CString& name) const;
    // The 9-patch picture at the target's full size; content gets the content rectangle.
    void DrawNinePatch(COffscreenDC& target, const CString& name, RECT* content) const;
    // First, middle (one pixel) and last slice of a thumb picture, split at the first black
    // pixel of the top row (H) or left column (V).
    void SplitThreeH(CDC* reference, const CString& name, COffscreenDC& first, COffscreenDC& middle,
                     COffscreenDC& last) const;
    void SplitThreeV(CDC* reference, const CString& name, COffscreenDC& first, COffscreenDC& middle,
                     COffscreenDC& last) const;

private:
    void SplitThree(CDC* reference, const CString& name, COffscreenDC& first, COffscreenDC& middle,
                    COffscreenDC& last, bool horizontal) const;
};

// The shared painter. It holds no state, so "creating" and "deleting" it only set and clear
// the pointer: a thread that still draws through an old pointer stays safe.
extern std::atomic<CSkinPainter*> g_pSkinPainter;
CSkinPainter* EnsureSkinPainter();   // sets g_pSkinPainter when null and returns it
void DeleteSkinPainter();            // clears g_pSkinPainter; the next user sets it again

// The text as a bitmap with per-pixel alpha (premultiplied), drawn in the font and colour;
// null for an empty text or an empty measured size. A line break gives several lines.
std::unique_ptr<CBitmap> CreateTextBitmap(const CString& text, HFONT font, COLORREF color);
