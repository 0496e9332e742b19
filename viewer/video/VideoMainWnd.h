#pragma once
// CVideoMainWnd: the main video pane. A renderer of the playback manager draws the chosen
// recording into it; without one it shows its idle picture. It is also the hub of what
// belongs to the video in full screen and when zoomed:
// - the full-screen caption bar and control box, shown while its client area is as wide as
//   its monitor and hidden (with the cursor) after five seconds without mouse movement; the
//   next move shows all three again, a press or the wheel the cursor;
// - two zoom scroll bars and a fit-area button along its right and bottom edges while the
//   zoom is above 1.0; they and a left-button drag pan the picture (WM_VIDEO_PAN);
// - a right-click context menu (Play/Pause, Full Screen, Maximize).
//
// Everything it reports goes to the notify window (the main dialog), set with SetNotifyWnd
// before the pane is created:
//   WM_VIDEO_PAINTED (1, 0)        after every paint
//   WM_VIDEO_PAUSE                  left press while zoomed; caption bar minimise
//   WM_VIDEO_PAN (1, block)         the pan position changed; see VideoPan.h for the block
//   WM_VIDEO_RBUTTONUP              right button released, before the menu shows
//   WM_COMMAND id                   control box buttons 1100-1116 (sent); the caption bar's
//                                   ID_BTN_CAP_BACK / ID_BTN_CAP_CHANGE as ID_BTN_EXPAND /
//                                   ID_BTN_CHANGE (posted)
//   WM_CLOSE                        caption bar close button
//   WM_SLIDER_CHANGE (1200, value)  the control box's seek slider (1204) moved
//   WM_SLIDER_RELEASE (w, 0)        any slider release reaching the pane
//   mouse moves and left presses/releases, unchanged, while not zoomed and not in full screen
// The context menu and the fit-area button report to the main dialog directly (their owner).
// The pane's state (open recording, the manager) comes from its parent through
// IVideoPaneHost, which the main dialog implements. The dialog takes each WM_VIDEO_PAN block
// with corvane::video::TakeVideoPan, passes both panes to CVideoMgr::SetVideoWindows, and lets
// the manager go before the panes (its renderers keep pointers to them). UI thread only.

#include "controls/dropbox/TDropBox.h"
#include "controls/layered/TButton.h"
#include "controls/scroll/RScrollBar.h"
#include "controls/scroll/RScrollBarHor.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/media/VideoFrame.h"
#include "platform/win/CWnd.h"
#include "viewer/video/FullScrCaption.h"
#include "viewer/video/FullScrControlBox.h"

class IVideoPaneHost;

class CVideoMainWnd : public CWnd, public CDPIWnd, public corvane::media::IVideoWindow {
public:
    // Plain calls take window (pixel) numbers; the design-number forms stay reachable as
    // CDPIWnd::Create / CDPIWnd::MoveWindow.
    using CWnd::Create;
    using CWnd::MoveWindow;
    using CWnd::SetWindowPos;

    static constexpr UINT kAutoHideMs = 5000;

    CVideoMainWnd();
    ~CVideoMainWnd() override;

    void SetNotifyWnd(HWND notify) { m_hNotify = notify; }
    HWND GetNotifyWnd() const { return m_hNotify; }
    void SetCaptionText(const CString& text);
    BOOL SetZoom(float zoom);
    void ResetZoom();
    BOOL IsFullScreen() const { return m_bFullScreen; }
    void HideFullScreenControls();
    void HideControlBox();
    void ShowFullScreenControls(BOOL timerOnly);
    void LayoutZoomBars();
    void MoveZoomBars();
    void DisableContextMenu(BOOL disable) { m_bContextMenuDisabled = disable; }
    void UpdateLanguage();

    // The pop-ups, which the main dialog also drives directly.
    CFullScrCaption& Caption() { return m_caption; }
    CFullScrControlBox& ControlBox() { return m_controlBox; }
    CRScrollBar& VerticalBar() { return m_vertBar; }
    CRScrollBar_Hor& HorizontalBar() { return m_horzBar; }
    CTButton& FitAreaButton() { return m_fitArea; }
    CTDropBox& ContextMenu() { return m_contextMenu; }

    // State, for the main dialog and tests.
    float GetZoom() const { return m_fZoom; }
    CPoint GetPanPosition() const { return CPoint(m_nPanX, m_nPanY); }
    BOOL IsDragging() const { return m_bDragging; }
    BOOL IsCursorShown() const { return m_bCursorShown; }
    BOOL IsAutoHideRunning() const { return m_nAutoHideTimer != -1; }
    BOOL IsContextMenuDisabled() const { return m_bContextMenuDisabled; }
    // Whether the last paint showed the idle picture (FALSE: a video frame).
    BOOL LastPaintWasIdle() const { return m_bLastPaintIdle; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // IVideoWindow (UI thread)
    QRect VideoClientRect() const override;
    void PresentVideo(const corvane::media::VideoFrame& frame,
                      const corvane::media::VideoPlacement& placement) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CreatePopups();
    const IVideoPaneHost* Host() const;
    LRESULT Notify(UINT message, WPARAM wParam, LPARAM lParam) const;
    void KillAutoHideTimer();
    void RestartAutoHideTimer();
    void ShowCursorIfHidden();
    void HideCursorIfShown();
    void PlaceZoomBars();

    // Panning (VideoMainWndPan.cpp)
    LRESULT OnScrollMessage(UINT message, WPARAM wParam);
    void SetPanPosition(int x, int y);
    void UpdateVerticalBar();
    void UpdateHorizontalBar();
    void DragTo(CPoint point);

    CFullScrControlBox m_controlBox;
    CFullScrCaption m_caption;
    COffscreenDC m_idlePicture;
    COffscreenDC m_titlePicture;
    CRect m_rcClient;
    CRScrollBar m_vertBar;
    CRScrollBar_Hor m_horzBar;
    CTButton m_fitArea;
    CTDropBox m_contextMenu;
    float m_fZoom = 1.0f;
    CPoint m_ptDragStart{0, 0};
    BOOL m_bDragging = FALSE;
    int m_nPanX = 0;   // -100..0
    int m_nPanY = 0;   // 0..100
    HWND m_hNotify = nullptr;
    BOOL m_bTrackingLeave = FALSE;
    BOOL m_bFullScreen = FALSE;
    CPoint m_ptLastMouse{0, 0};
    BOOL m_bCursorShown = TRUE;
    INT_PTR m_nAutoHideTimer = -1;
    BOOL m_bContextMenuDisabled = FALSE;
    HWND m_hParent = nullptr;   // the parent at creation: the host also in the expanded view
    BOOL m_bClosing = FALSE;
    BOOL m_bLastPaintIdle = TRUE;
};
