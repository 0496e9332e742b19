#pragma once
// The blend of every skin picture and text bitmap: drawn with its own (premultiplied) alpha.

#include "platform/win/CDC.h"

namespace corvane::controls {

inline BLENDFUNCTION SourceAlphaBlend() {
    BLENDFUNCTION bf;
    bf.BlendOp = AC_SRC_OVER;
    bf.SourceConstantAlpha = 255;
    bf.AlphaFormat = AC_SRC_ALPHA;
    return bf;
}

}  // namespace corvane::controls
