/*
 * Streams a CRect's corners for GoogleTest failure output.
 */
#include "platform/win/WinTypes.h"

#include <ostream>

void PrintTo(const CRect& rect, std::ostream* os) {
    *os << '(' << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom << ')';
}
