/*
 * Connects panes to the playback manager's renderers. RendererOf finds which renderer clips to a
 * pane, PaintRenderedVideo redraws that renderer's current frame during WM_PAINT, and PresentOnto
 * puts a newly presented frame on the pane through a client DC. Both drawing paths end in
 * ComposeOnto.
 */
#include "viewer/video/VideoPicture.h"

#include "platform/media/VideoRenderer.h"
#include "recording/playback/VideoMgr.h"
#include "viewer/video/VideoPaneHost.h"

namespace corvane::video {

const media::VideoRenderer* RendererOf(const CVideoMgr* mgr, const media::IVideoWindow* pane)
{
    if (!mgr || !pane)
        return nullptr;
    // A renderer matches when its clipping window is this very pane object. The main renderer is
    // checked first, so it wins if both clip to the same pane.
    for (const media::VideoRenderer* r : {mgr->MainRenderer(), mgr->SubRenderer()})
        if (r && r->ClippingWindow() == pane)
            return r;
    return nullptr;
}

BOOL PaintRenderedVideo(CDC& dc, const IVideoPaneHost* host, const media::IVideoWindow* pane)
{
    if (!host || !host->IsVideoOpened())
        return FALSE;
    const media::VideoRenderer* renderer = RendererOf(host->GetVideoMgr(), pane);
    if (!renderer)
        return FALSE;
    const media::VideoFrame frame = renderer->CurrentFrame();
    if (!frame.IsValid())
        return FALSE;
    ComposeOnto(dc, frame, renderer->Placement());
    return TRUE;
}

void ComposeOnto(CDC& dc, const media::VideoFrame& frame, const media::VideoPlacement& placement)
{
    // A DC without a surface draws nothing.
    if (QImage* surface = dc.GetSurface())
        media::ComposeVideo(*surface, frame, placement);
}

QRect ClientVideoRect(const CWnd& pane)
{
    CRect rc;
    pane.GetClientRect(&rc);
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

BOOL PresentOnto(CWnd& pane, const media::VideoFrame& frame, const media::VideoPlacement& placement)
{
    if (!pane.GetSafeHwnd())
        return FALSE;
    CClientDC dc(&pane);
    ComposeOnto(dc, frame, placement);
    return TRUE;
}

}  // namespace corvane::video
