#pragma once
// Shows a composed buffer as a layered pop-up's picture: the buffer carries premultiplied
// alpha, so curved and semi-transparent pictures blend with whatever lies behind the window.

#include "controls/common/SourceAlpha.h"   // SourceAlphaBlend, for the users of this header
#include "platform/win/CWnd.h"

namespace corvane::controls {

// Adds WS_EX_LAYERED, WS_EX_TOOLWINDOW and WS_EX_TOPMOST and presents cx x cy pixels of
// buffer (from 0, 0) at the window's screen position. FALSE when nothing was shown.
BOOL PresentLayered(CWnd& wnd, CDC* buffer, int cx, int cy);

}  // namespace corvane::controls
