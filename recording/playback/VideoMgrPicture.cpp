// Picture control of the playback manager: brightness, process amplifier, mirroring,
// zoom and pan, layout after a size change, repainting and the swapped panes.
#include "recording/playback/VideoMgr.h"

#include "common/brand/Trace.h"
#include "recording/playback/PlaybackTrace.h"

using namespace corvane::media;
using namespace corvane::playback;

namespace {

// A percentage of a range's room above or below its default.
float FromPercent(float x, const ProcAmpRange& r)
{
    if (x > 0)
        return r.defaultValue + (r.maxValue - r.defaultValue) * x / 100.0f;
    if (x < 0)
        return r.defaultValue + (r.defaultValue - r.minValue) * x / 100.0f;
    return r.defaultValue;
}

}  // namespace

void CVideoMgr::SetBrightness(int brightness)
{
    // The picture's brightness is the process amplifier's (SetProcAmp); this value is kept
    // for the brightness panel only.
    m_nBrightness = brightness;
}

bool CVideoMgr::IsProcAmpSupported()
{
    if (!m_pMainRenderer)
        return false;
    std::uint32_t flags = 0;
    if (Failed(m_pMainRenderer->GetProcAmpControlFlags(flags)))
        return false;
    return (flags & ProcAmp_Brightness) && (flags & ProcAmp_Contrast);
}

void CVideoMgr::SetProcAmp(float brightness, float contrast)
{
    if (!IsProcAmpSupported())
        return;
    ApplyProcAmp(brightness, contrast, m_pMainRenderer.get());
    ApplyProcAmp(brightness, contrast, m_pSubRenderer.get());
    // A paused picture has already passed the amplifier: bring the same moment through it
    // again, so that the panes show the new values now rather than on resume.
    std::int64_t now = 0;
    if (m_state == STATE_PAUSE && m_pGraph && Succeeded(m_pGraph->GetCurrentPosition(now)))
        m_pGraph->SetPositions(now);
}

CVideoMgr::HRESULT CVideoMgr::ApplyProcAmp(float brightness, float contrast, VideoRenderer* renderer)
{
    if (!renderer)
        return E_NOINTERFACE;
    ProcAmpValues values;
    if (HRESULT hr = renderer->GetProcAmp(values); Failed(hr))
        return hr;
    ProcAmpRange range;
    if (HRESULT hr = renderer->GetProcAmpControlRange(ProcAmp_Contrast, range); Failed(hr))
        return hr;
    values.contrast = FromPercent(contrast, range);
    if (HRESULT hr = renderer->GetProcAmpControlRange(ProcAmp_Brightness, range); Failed(hr))
        return hr;
    values.brightness = FromPercent(brightness, range);
    return renderer->SetProcAmp(ProcAmp_Brightness | ProcAmp_Contrast, values);
}

void CVideoMgr::SetMirror(bool mainMirrored, bool subMirrored)
{
    if (Succeeded(MirrorRenderer(m_pMainRenderer.get(), mainMirrored)))
        MirrorRenderer(m_pSubRenderer.get(), subMirrored);
}

CVideoMgr::HRESULT CVideoMgr::MirrorRenderer(VideoRenderer* renderer, bool mirrored)
{
    if (!renderer)
        return E_NOINTERFACE;
    NormalizedRect r;
    if (HRESULT hr = renderer->GetOutputRect(r); Failed(hr))
        return hr;
    if ((r.left < r.right && mirrored) || (r.left >= r.right && !mirrored))
        std::swap(r.left, r.right);
    if (HRESULT hr = renderer->SetOutputRect(r); Failed(hr))
        return hr;
    if (renderer->ClippingWindow())
        renderer->RepaintVideo();   // a paused picture turns at once
    return S_OK;
}

VideoRenderer* CVideoMgr::RendererInMainPane() const
{
    return m_bReverseMode ? m_pSubRenderer.get() : m_pMainRenderer.get();
}

VideoRect CVideoMgr::ClientRect(IVideoWindow* wnd) const
{
    return wnd ? VideoRect::FromQRect(wnd->VideoClientRect()) : VideoRect{};
}

void CVideoMgr::SetVideoViewSize(float zoom)
{
    TraceF("Corvane----->CVideoMgr::SetVideoViewSize START(%f)", static_cast<double>(zoom));
    const VideoRect client = ClientRect(m_pMainWnd);
    VideoRect r = client;
    r.right = static_cast<int>(static_cast<float>(client.right) * zoom);
    r.bottom = static_cast<int>(static_cast<float>(client.bottom) * zoom);
    if (zoom < 1.0f) {
        const int dx = (client.Width() - r.Width()) / 2;
        const int dy = (client.Height() - r.Height()) / 2;
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    m_rcMain = r;
    if (VideoRenderer* renderer = RendererInMainPane()) {
        renderer->SetVideoPosition(r.ToQRect());
        renderer->RepaintVideo();   // below 1.0 this also clears the uncovered border
        m_fZoom = zoom;
    }
    PostNotify(WM_VIDEO_SIZE_CHANGED);
    Trace("Corvane----->CVideoMgr::SetVideoViewSize END");
}

void CVideoMgr::MoveVideoPosByPercent(int xPercent, int yPercent)
{
    Trace("Corvane----->CVideoMgr::MoveVideoPosByPercent START");
    const VideoRect c = ClientRect(m_pMainWnd);
    const VideoRect& r = m_rcMain;
    const int dx = xPercent * (r.Width() - c.Width() + 15) / 100;
    const int dy = yPercent * (r.Height() - c.Height() + 14) / 100;
    VideoRect dest{r.left + dx, r.top - dy, r.right + dx, r.bottom - dy};
    if (VideoRenderer* renderer = RendererInMainPane()) {
        renderer->SetVideoPosition(dest.ToQRect());
        renderer->RepaintVideo();
    }
    Trace("Corvane----->CVideoMgr::MoveVideoPosByPercent END");
}

void CVideoMgr::MoveVideoPosByPixel(int dx, int dy)
{
    m_rcMain.left -= dx;
    m_rcMain.right -= dx;
    m_rcMain.top -= dy;
    m_rcMain.bottom -= dy;
    if (VideoRenderer* renderer = RendererInMainPane()) {
        renderer->SetVideoPosition(m_rcMain.ToQRect());
        renderer->RepaintVideo();
    }
}

void CVideoMgr::ResetSize(bool keepAspect)
{
    Trace("Corvane-----> CVideoMgr::ResetSize START");
    // Keep aspect holds at every zoom; the zoom only places the main picture.
    m_rcSub = ClientRect(m_pSubWnd);
    m_bKeepAspect = keepAspect;
    const AspectMode mode = keepAspect ? AspectMode::LetterBox : AspectMode::None;
    VideoRenderer* inMain = RendererInMainPane();
    VideoRenderer* inSub = m_bReverseMode ? m_pMainRenderer.get() : m_pSubRenderer.get();
    if (inMain)
        inMain->SetAspectRatioMode(mode);
    if (inSub) {
        inSub->SetAspectRatioMode(mode);
        inSub->SetVideoPosition(m_rcSub.ToQRect());
    }
    if (m_fZoom != 1.0f) {
        SetVideoViewSize(m_fZoom);
    } else {
        m_rcMain = ClientRect(m_pMainWnd);
        if (inMain)
            inMain->SetVideoPosition(m_rcMain.ToQRect());
    }
    // A pane keeps the picture last put on it, laid out as it was then: a paused one would
    // show its old place and shape until the next frame.
    ReDrawVideo();
    Trace("Corvane-----> CVideoMgr::ResetSize END");
}

void CVideoMgr::ReDrawVideo()
{
    Trace("Corvane----->CVideoMgr::ReDrawVideo Start");
    VideoRenderer* inMain = RendererInMainPane();
    VideoRenderer* inSub = m_bReverseMode ? m_pMainRenderer.get() : m_pSubRenderer.get();
    if (inMain && inMain->ClippingWindow())
        inMain->RepaintVideo();
    if (inSub && inSub->ClippingWindow())
        inSub->RepaintVideo();
    Trace("Corvane----->CVideoMgr::ReDrawVideo End");
}

void CVideoMgr::SetReverseMode(bool on)
{
    Trace("Corvane----->CVideoMgr::SetReverseMode START");
    if (m_state == STATE_STOP) {
        m_bReverseMode = on;
        Trace("Corvane----->CVideoMgr::SetReverseMode Return::STATE_STOP");
        return;
    }
    if (m_pMainRenderer)
        m_pMainRenderer->SetVideoClippingWindow(on ? m_pSubWnd : m_pMainWnd);
    if (m_pSubRenderer)
        m_pSubRenderer->SetVideoClippingWindow(on ? m_pMainWnd : m_pSubWnd);
    m_bReverseMode = on;
    ResetSize(m_bKeepAspect);
    Trace("Corvane----->CVideoMgr::SetReverseMode END");
}
