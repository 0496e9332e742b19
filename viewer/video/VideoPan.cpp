/*
 * Hands a new pan position to a window as a heap block in WM_VIDEO_PAN's lParam, and turns such an
 * lParam back into an owning pointer on the receiving side.
 */
#include "viewer/video/VideoPan.h"

#include "viewer/ids/ViewerIds.h"

namespace corvane::video {

LRESULT SendVideoPan(HWND receiver, int x, int y)
{
    if (!::IsWindow(receiver))
        return 0;
    auto block = std::make_unique<VideoPanBlock>();
    block->x = x;
    block->y = y;
    return ::SendMessage(receiver, WM_VIDEO_PAN, 1, reinterpret_cast<LPARAM>(block.release()));
}

std::unique_ptr<VideoPanBlock> TakeVideoPan(LPARAM lParam)
{
    return std::unique_ptr<VideoPanBlock>(reinterpret_cast<VideoPanBlock*>(lParam));
}

}  // namespace corvane::video
