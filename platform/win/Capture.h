#pragma once
// The window that has the mouse capture (internal to the window layer; UI thread).

#include "platform/win/WinTypes.h"

namespace corvane::win {

extern HWND g_capture;

}  // namespace corvane::win
