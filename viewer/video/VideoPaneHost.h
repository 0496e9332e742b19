#pragma once
// What the video panes ask of the window they live in (the main dialog): whether a recording
// is open, whether its companion channel exists and is being left out, and the playback
// manager whose renderers draw into the panes. The main dialog implements it; a pane finds it
// through its parent window (the main pane remembers that window for the expanded view, in
// which it has no parent).

#include "platform/sys/WinTypes.h"

class CVideoMgr;

class IVideoPaneHost {
public:
    virtual ~IVideoPaneHost() = default;
    // TRUE while the playback manager is playing or paused.
    virtual BOOL IsVideoOpened() const = 0;
    // The current recording has a companion channel.
    virtual BOOL IsDualViewAvailable() const = 0;
    // The user plays one channel only.
    virtual BOOL IsSingleView() const = 0;
    // The manager whose renderers draw into the panes (null when there is none).
    virtual const CVideoMgr* GetVideoMgr() const = 0;
};
