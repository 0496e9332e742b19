/*
 * Blends premultiplied bitmaps onto a DC, and computes the offsets that centre pictures and text
 * lines.
 */
#include "controls/common/BitmapBlend.h"

#include "controls/common/SourceAlpha.h"

#include <algorithm>

namespace corvane::controls {

void BlendBitmap(CDC* dc, int x, int y, CBitmap* bitmap) {
    if (!dc || !bitmap) return;
    CDC src;
    src.CreateCompatibleDC(dc);
    // The bitmap goes into a temporary compatible DC, and the old selection is restored
    // afterwards.
    CBitmap* old = src.SelectObject(bitmap);
    dc->AlphaBlend(x, y, bitmap->GetWidth(), bitmap->GetHeight(), &src, 0, 0, bitmap->GetWidth(), bitmap->GetHeight(),
                   SourceAlphaBlend());
    src.SelectObject(old);
}

// E.g. room 5 gives 3, room 4 gives 2 and room -4 gives 0.
int CentringOffset(int room) { return std::max(0, room / 2 + (room % 2 != 0 ? 1 : 0)); }

int TextLineTop(const CBitmap& text, int top, int height) {
    const int lineTop = top + (height - text.GetHeight()) / 2;
    // E.g. top 10, height 20 and a 30-row text give lineTop 5; a line that fits is returned as is.
    if (text.GetHeight() <= height) return lineTop;
    // The rows the letters cover (alpha is their coverage).
    const QImage& img = text.Image();
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        if (std::any_of(line, line + img.width(), [](QRgb p) { return qAlpha(p) != 0; })) {
            if (first < 0) first = y;
            last = y;
        }
    }
    // A bitmap with no covered row keeps the line-box position.
    if (first < 0) return lineTop;
    if (lineTop + first >= top && lineTop + last < top + height) return lineTop;
    // E.g. covered rows 8..25 with lineTop 5 end at row 30, past 29, so the top becomes 10 + (20 -
    // 18) / 2 - 8 = 3 and the letters cover rows 11..28.
    return top + (height - (last - first + 1)) / 2 - first;
}

}  // namespace corvane::controls
