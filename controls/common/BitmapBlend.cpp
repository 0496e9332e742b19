#include "controls/common/BitmapBlend.h"

#include "controls/common/SourceAlpha.h"

#include <algorithm>

namespace corvane::controls {

void BlendBitmap(CDC* dc, int x, int y, CBitmap* bitmap) {
    if (!dc || !bitmap) return;
    CDC src;
    src.CreateCompatibleDC(dc);
    CBitmap* old = src.SelectObject(bitmap);
    dc->AlphaBlend(x, y, bitmap->GetWidth(), bitmap->GetHeight(), &src, 0, 0, bitmap->GetWidth(), bitmap->GetHeight(),
                   SourceAlphaBlend());
    src.SelectObject(old);
}

int CentringOffset(int room) { return std::max(0, room / 2 + (room % 2 != 0 ? 1 : 0)); }

}  // namespace corvane::controls
