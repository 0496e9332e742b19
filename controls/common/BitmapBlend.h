#pragma once
// Text bitmaps (CreateTextBitmap) and other premultiplied bitmaps put onto a control's
// picture, and the centring rule the controls place them by.

#include "platform/win/CDC.h"

namespace corvane::controls {

// The bitmap blended with its own alpha at (x, y), at its own size; nothing when either is null.
void BlendBitmap(CDC* dc, int x, int y, CBitmap* bitmap);

// Half of the free room, rounded up, never negative: the offset that centres a picture
// (an odd pixel goes before it).
int CentringOffset(int room);

// Where a text bitmap's top goes to centre its line on the rows top to top + height - 1.
// A line taller than that room leaves space for marks and descenders most texts lack: when
// this text's own letters would then cross the room's edge, they are centred on it instead.
int TextLineTop(const CBitmap& text, int top, int height);

}  // namespace corvane::controls
