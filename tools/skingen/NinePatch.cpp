/*
 * Copies the inner picture one pixel in from each edge of a picture two pixels wider and taller.
 * When a layout is given, it then blackens single border pixels: stretch columns on the top row,
 * stretch rows on the left column, and the padded content range on the right column and bottom
 * row. Stretch positions outside the inner picture are skipped.
 */
#include "NinePatch.h"

#include <QPainter>

#include <algorithm>

namespace skingen {

QImage FramePicture(const QImage& inner, const NineLayout* layout) {
    const int iw = inner.width(), ih = inner.height();
    QImage out(iw + 2, ih + 2, QImage::Format_ARGB32);
    out.fill(0x00FFFFFF);
    const QImage straight = inner.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) out.setPixel(x + 1, y + 1, straight.pixel(x, y));
    if (!layout) return out;
    constexpr QRgb kBlack = 0xFF000000;
    for (int c : layout->columns)
        if (c >= 0 && c < iw) out.setPixel(c + 1, 0, kBlack);
    for (int r : layout->rows)
        if (r >= 0 && r < ih) out.setPixel(0, r + 1, kBlack);
    // Content range: at least one pixel, never touching the corners.
    const int top = std::clamp(layout->padTop, 0, ih - 1);
    // Example: with ih 10 and padBottom 20 the value is 9-20 = -11, which is clamped up to top.
    const int bottom = std::clamp(ih - 1 - layout->padBottom, top, ih - 1);
    const int left = std::clamp(layout->padLeft, 0, iw - 1);
    const int right = std::clamp(iw - 1 - layout->padRight, left, iw - 1);
    for (int y = top; y <= bottom; ++y) out.setPixel(iw + 1, y + 1, kBlack);
    for (int x = left; x <= right; ++x) out.setPixel(x + 1, ih + 1, kBlack);
    return out;
}

}  // namespace skingen
