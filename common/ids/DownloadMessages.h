#pragma once
// Messages and the result code of the download dialogs; both programs give them the same values.

#include "platform/sys/WinTypes.h"

inline constexpr UINT WM_DOWNLOAD_DONE = 0x0400 + 200;    // the download thread finished (posted)
inline constexpr UINT WM_DOWNLOAD_FAILED = 0x0400 + 201;  // the download thread failed (posted)
inline constexpr UINT WM_DOWNLOAD_CANCEL = 0x0400 + 202;  // cancel request
inline constexpr UINT WM_DOWNLOAD_SHOW = 0x0400 + 203;    // show the dialog (sent)
inline constexpr UINT WM_DOWNLOAD_NOINFO = 0x0400 + 204;  // no connection (viewer only; posted)

inline constexpr int DOWNLOAD_RESULT_FAILED = 7;          // dialog result of a failed download
