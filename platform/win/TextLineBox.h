#pragma once
// The line box text is laid out in: how far above and below the baseline a line of a font
// takes room.

#include <QFont>

namespace corvane::win {

struct LineBox {
    int ascent = 0;   // baseline below the line's top
    int height = 0;
};

// As far as the face's own letters reach (accented capitals, Arabic marks and descenders,
// Hebrew and CJK letters), within the face's declared ascent and descent.
LineBox TextLineBox(const QFont& font);

}  // namespace corvane::win
