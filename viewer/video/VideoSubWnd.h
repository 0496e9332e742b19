#pragma once
// CVideoSubWnd: the pane of the companion channel. A renderer of the playback manager draws
// the companion picture into it; without one it shows the rear idle picture, or, while a
// recording with a companion channel plays as a single view, a hint on how to show both.
// It reports every paint to its parent (WM_VIDEO_PAINTED, wParam 0) and passes mouse moves
// and left-button presses and releases on to its parent unchanged.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/media/VideoFrame.h"
#include "platform/win/CWnd.h"

class IVideoPaneHost;

class CVideoSubWnd : public CWnd, public CDPIWnd, public corvane::media::IVideoWindow {
public:
    // Plain calls take window (pixel) numbers; the design-number forms stay reachable as
    // CDPIWnd::Create / CDPIWnd::MoveWindow.
    using CWnd::Create;
    using CWnd::MoveWindow;
    using CWnd::SetWindowPos;

    CVideoSubWnd();
    ~CVideoSubWnd() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // IVideoWindow (UI thread)
    QRect VideoClientRect() const override;
    void PresentVideo(const corvane::media::VideoFrame& frame,
                      const corvane::media::VideoPlacement& placement) override;

    // What the last paint showed, for tests.
    enum class Shown { Nothing, Idle, Hint, Video };
    Shown LastPainted() const { return m_lastShown; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    const IVideoPaneHost* Host() const;
    void PaintHint(CDC& dc, const CRect& client);

    COffscreenDC m_rearIdle;
    COffscreenDC m_hint;
    CRect m_rcClient;
    Shown m_lastShown = Shown::Nothing;
};
