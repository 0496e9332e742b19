#pragma once
// Files dropped on a window: a window that called DragAcceptFiles(TRUE) is sent WM_DROPFILES
// with wParam = an HDROP, valid while the message is handled.

#include "platform/sys/CString.h"
#include "platform/win/WinTypes.h"

#include <vector>

constexpr UINT WM_DROPFILES = 0x0233;

struct DropFiles {
    std::vector<CString> files;   // local paths
    POINT point;                  // client coordinates of the drop
};
using HDROP = const DropFiles*;

// index 0xFFFFFFFF: the number of files; otherwise sets *path (when given) to that file and
// returns its length in characters (0 when there is no such file).
UINT DragQueryFile(HDROP drop, UINT index, CString* path);
inline void DragFinish(HDROP) {}
