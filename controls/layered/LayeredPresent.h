#pragma once
// Shows a composed buffer as a layered pop-up's picture: the buffer carries premultiplied
// alpha, so curved and semi-transparent pictures blend with whatever lies behind the window.

#include "platform/win/CWnd.h"

namespace corvane::controls {

// Adds WS_EX_LAYERED, WS_EX_TOOLWINDOW and WS_EX_TOPMOST and presents cx x cy pixels of
// buffer (from 0, 0) at the window's screen position. FALSE when nothing was shown.
BOOL PresentLayered(CWnd& wnd, CDC* buffer, int cx, int cy);

// Blend of every picture drawn with its own alpha.
inline BLENDFUNCTION SourceAlphaBlend() {
    BLENDFUNCTION bf;
    bf.BlendOp = AC_SRC_OVER;
    bf.SourceConstantAlpha = 255;
    bf.AlphaFormat = AC_SRC_ALPHA;
    return bf;
}

}  // namespace corvane::controls
