#pragma once
// Cursors, the cursor's visibility, key state and the screen: the parts of the window
// system that are not tied to one window.

#include "platform/win/WinTypes.h"

class CWnd;

// Standard cursor ids for LoadCursor.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_HAND = 32649;

// A cursor handle: 0 = none.
using HCURSOR = int;
HCURSOR LoadCursor(void* instance, int id);
// Sets the cursor of the window that is handling mouse input now (else the window under the
// pointer or with the capture). Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
// Display counter: the pointer is hidden while it is below 0. Returns the new count.
int ShowCursor(BOOL show);

// Key state: the high bit is set while the key is down (VK_SHIFT, VK_CONTROL, VK_MENU); while
// an input message is handled, the state that came with that input.
short GetKeyState(int virtualKey);

// Whether the pointer is over a shown window or one of its children, as the window system last
// told: also when the window appeared under a resting pointer, which then had no move over it.
BOOL IsPointerOver(const CWnd* wnd);

int GetSystemMetrics(int index);
BOOL GetCursorPos(POINT* point);
