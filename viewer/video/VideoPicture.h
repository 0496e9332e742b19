#pragma once
// How a pane shows the picture a renderer of the playback manager draws into it. The renderer
// hands each new frame to the pane (IVideoWindow::PresentVideo), which puts it on its surface
// at once; a later WM_PAINT of the pane draws the renderer's current frame again, so that a
// paused picture survives repaints.

#include "platform/media/VideoFrame.h"
#include "platform/win/CDC.h"
#include "platform/win/CWnd.h"

#include <QRect>

class CVideoMgr;
class IVideoPaneHost;

namespace corvane::media { class VideoRenderer; }

namespace corvane::video {

// The renderer of the manager that draws into pane (null when none does).
const media::VideoRenderer* RendererOf(const CVideoMgr* mgr, const media::IVideoWindow* pane);

// Draws the current frame of the renderer that covers pane into dc, as that renderer lays it
// out. FALSE (nothing drawn) unless the host has a recording open and a renderer of its
// manager has a frame for this pane.
BOOL PaintRenderedVideo(CDC& dc, const IVideoPaneHost* host, const media::IVideoWindow* pane);

// Puts a presented frame on a window's surface through a DC of that window.
void ComposeOnto(CDC& dc, const media::VideoFrame& frame, const media::VideoPlacement& placement);

// What a pane reports as IVideoWindow::VideoClientRect: its client area.
QRect ClientVideoRect(const CWnd& pane);

// IVideoWindow::PresentVideo of a pane: the frame goes on its surface through a client DC.
// FALSE (nothing drawn) while the pane has no window.
BOOL PresentOnto(CWnd& pane, const media::VideoFrame& frame, const media::VideoPlacement& placement);

}  // namespace corvane::video
