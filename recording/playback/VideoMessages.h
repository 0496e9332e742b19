#pragma once
// Messages the playback manager sends to its notify window (wParam 0, lParam 0).

#include "platform/sys/WinTypes.h"

namespace corvane::playback {

inline constexpr UINT WM_GRAPH_NOTIFY = 0x0400 + 6;         // graph events are waiting
inline constexpr UINT WM_VIDEO_COMPLETE = 0x0400 + 7;       // the recording ended (sent)
inline constexpr UINT WM_VIDEO_SIZE_CHANGED = 0x0400 + 14;  // the zoom changed (posted)

}  // namespace corvane::playback
