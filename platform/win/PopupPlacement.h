#pragma once
// Where a pop-up (a menu, a panel) opens so that it lies inside the monitor it opens on, as the
// desktop places its own menus.

#include "platform/win/WinTypes.h"

// The top-left corner of a pop-up of the given size. It opens with its top-left corner at open;
// where it would cross the monitor's right edge it ends at flip.x instead (its right edge
// there), where it would cross the bottom it ends at flip.y. For a pop-up at the pointer both
// points are the pointer; for a sub-menu flip.x is the left edge of the menu it opens from; a
// pop-up with no other side to open to passes open + size. Whatever still lies outside is then
// pushed in; a pop-up larger than the monitor keeps its top-left corner on it.
POINT FitPopup(POINT open, POINT flip, SIZE size, const RECT& monitor);

// The same on the monitor the pop-up opens on (the one holding open, or the nearest).
POINT FitPopupOnMonitor(POINT open, POINT flip, SIZE size);

class CWnd;
// The same for a pop-up window at its present size.
POINT FitPopupOnMonitor(POINT open, POINT flip, const CWnd& popup);
