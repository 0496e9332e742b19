#pragma once
// One listed recording of the playlist, and the copy of it that a visible row shows.

#include "platform/sys/CString.h"

struct PlaylistEntry {
    int type = 0;          // stored and copied, never read back
    CString name;          // as shown (the recording's key)
    CString path;          // full path of the recording
    CString sizeText;      // "%0.2fmb"
    int channel = 0;       // 0 none, 1 front, 2 rear, 3 side left, 4 side right
    int playing = 0;       // 1 on the playing entry
    int selected = 0;      // 1 on the selected entry
};
