#pragma once
// WM_VIDEO_PAN carries the new pan position in a heap block that belongs to the receiver.
// The sender hands the block over with SendVideoPan; the receiver takes it back into an owner
// with TakeVideoPan, so that it is freed on every path.

#include "platform/win/CWnd.h"

#include <cstdint>
#include <memory>

namespace corvane::video {

struct VideoPanBlock {
    std::int32_t x = 0;   // -100..0
    std::int32_t y = 0;   // 0..100
};

// Sends WM_VIDEO_PAN (wParam 1) with a new block. A window that is not there gets nothing
// and no block is made. Returns what the receiver answered.
LRESULT SendVideoPan(HWND receiver, int x, int y);

// The block of a WM_VIDEO_PAN's lParam, owned by the caller (null for a null lParam).
std::unique_ptr<VideoPanBlock> TakeVideoPan(LPARAM lParam);

}  // namespace corvane::video
