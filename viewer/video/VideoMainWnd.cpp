/*
 * Implements the main video pane. On creation it renders its idle and title pictures from skin
 * images and builds six pop-ups with the pane as their owner: the caption bar, the control box,
 * two zoom bars, the fit-area button and the context menu. Each paint draws the renderer's current
 * frame when the host has one, otherwise the idle picture, and then reports WM_VIDEO_PAINTED.
 * OnSize decides full-screen mode. From there, one auto-hide timer, the mouse handlers and the
 * cursor helpers show or hide the caption, the control box and the cursor. Commands and pop-up
 * messages are relayed to the notify window, which SetNotifyWnd must set before creation.
 */
#include "viewer/video/VideoMainWnd.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "platform/win/PopupPlacement.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/VideoPaneHost.h"
#include "viewer/video/VideoPicture.h"

#include <algorithm>

namespace {

// Looks up the current language's text for a string key. Every user-visible label here goes
// through it, so UpdateLanguage can apply the same keys again.
CString Text(const char* key)
{
    return GetLangText(CString(key));
}

}  // namespace

CVideoMainWnd::CVideoMainWnd()
{
    Attach(this);
}

// The pane's window is destroyed in the destructor body, so it goes before the member pop-ups are
// destroyed.
CVideoMainWnd::~CVideoMainWnd()
{
    DestroyWindow();
}

// ---- creation and closing ---------------------------------------------------------------

int CVideoMainWnd::OnCreate(CREATESTRUCT* cs)
{
    // A failed base creation returns -1, which makes window creation fail. In that case no
    // pictures or pop-ups are made.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    {
        // The block ends the client DC before the pop-ups are created. Both pictures are made
        // once, at the creation size, and OnPaint later stretches them to whatever size the pane
        // has.
        CClientDC dc(this);
        CSkinPainter* painter = EnsureSkinPainter();
        GetClientRect(&m_rcClient);
        // A picture whose Create fails stays invalid, and OnPaint then skips drawing it.
        if (m_idlePicture.Create(&dc, m_rcClient.Width(), m_rcClient.Height()))
            painter->DrawStretched(m_idlePicture, CString("view_front.png"));
        // The title picture keeps a fixed 243 x 44 source size; OnPaint scales only its
        // destination rectangle.
        if (m_titlePicture.Create(&dc, 243, 44))
            painter->DrawStretched(m_titlePicture, CString("view_front_title.png"));
    }
    CreatePopups();
    SetWindowText(g_brandConfig.strWindowTitle);
    CWnd* parent = GetParent();
    // The parent is recorded now because Host falls back on this handle whenever GetParent later
    // returns none.
    m_hParent = parent ? parent->GetSafeHwnd() : nullptr;
    return 0;
}

void CVideoMainWnd::CreatePopups()
{
    // All six pop-ups share one class registered with CS_HREDRAW | CS_VREDRAW, so each one
    // repaints wholly when it is resized.
    const CString cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    const CRect rc = m_rcClient;
    const int w = rc.Width();
    const int h = rc.Height();

    // The caption starts at the screen's top-left, as wide as the pane and 37 scaled pixels high.
    // std::max keeps it at least 1 pixel wide for an empty client area. OnSize moves it onto the
    // monitor in full screen.
    m_caption.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, CString("ScrCaption"), WS_POPUP, 0, 0, std::max(w, 1),
                       g_DPIScale.Scale(37), this, 0);
    m_caption.SetNotifyWnd(GetSafeHwnd());

    // The control box is created with design numbers through CDPIWnd. It is centred horizontally
    // and flush with the pane's bottom edge: for a 1920 x 1080 client it starts at x (1920 - 695)
    // / 2 = 612, y 1080 - 159 = 921.
    m_controlBox.CDPIWnd::CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, CString("ScrControl"), WS_POPUP,
                                   (w - 695) / 2, h - 159, 695, 159, this, 0);
    // Pop-ups given a notify window report to this pane, which relays what matters to its own
    // notify window.
    m_controlBox.SetNotifyWnd(GetSafeHwnd());

    // The bars cover the pane's last 14-pixel column and row, and each stops 14 pixels short of
    // the corner, where the 14 x 14 fit-area button sits. Unlike the caption and the control box,
    // the bars are not topmost.
    m_vertBar.CreateEx(WS_EX_TOOLWINDOW, cls, CString("ScrVer"), WS_POPUP, rc.right - 14, rc.top, 15,
                       std::max(rc.bottom - 14, 1), this, 0);
    m_vertBar.SetNotifyWnd(GetSafeHwnd());

    m_horzBar.CreateEx(WS_EX_TOOLWINDOW, cls, CString("ScrHor"), WS_POPUP, rc.left, rc.bottom - 14,
                       std::max(rc.right - 14, 1), 14, this, 0);
    m_horzBar.SetNotifyWnd(GetSafeHwnd());

    m_fitArea.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, cls, CString("FitArea"), WS_POPUP, rc.right - 14, rc.bottom - 14,
                                14, 14, this, 0);
    // The fit-area button gets no notify window. If its command reaches this pane, OnCommand
    // forwards ID_BTN_FITAREA to the notify window.
    m_fitArea.SetCommandId(ID_BTN_FITAREA);
    m_fitArea.SetImages(CString("btn_fitarea_normal.png"), CString("btn_fitarea_over.png"),
                        CString("btn_fitarea_press.png"), CString());
    m_fitArea.SetTooltipText(Text("IDS_STRING_K_056"));

    m_contextMenu.CDPIWnd::CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, CString("ScrContext"), WS_POPUP, 0, 100,
                                    256, 78, this, 0);
    m_contextMenu.SetItemImages(CString("bg_rightclick.9.png"), CString("list_bg_over.9.png"),
                                CString("list_bg_press.9.png"));
    m_contextMenu.SetTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
    m_contextMenu.AddSeparator(CString("line.9.png"), 241, 2, 7, 25, 0);
    // Each item takes a pair of keys. UpdateLanguage sets them again by the same ids and keys, so
    // the two lists must change together.
    m_contextMenu.AddItem(Text("IDS_STRING_K_030"), Text("IDS_STRING_K_031"), ID_BOX_CONTEXT_PLAY, nullptr);
    m_contextMenu.AddItem(Text("IDS_STRING_K_034"), Text("IDS_STRING_K_035"), ID_BOX_CONTEXT_FULLSCR, nullptr);
    m_contextMenu.AddItem(Text("IDS_STRING_K_036"), Text("IDS_STRING_K_037"), ID_BOX_CONTEXT_FULLWIN, nullptr);
}

void CVideoMainWnd::OnClose()
{
    // The parent may close this pane in turn while it closes: do the work once.
    if (m_bClosing)
        return;
    m_bClosing = TRUE;
    // The parent closes first and synchronously. If it destroys this pane on the way, GetSafeHwnd
    // below is null and the base close is skipped.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CLOSE, 0, 0);
    m_vertBar.DestroyWindow();
    m_horzBar.DestroyWindow();
    m_contextMenu.DestroyWindow();
    m_caption.DestroyWindow();
    m_controlBox.DestroyWindow();
    if (GetSafeHwnd())
        CWnd::OnClose();
    // The flag is cleared so that a pane which stays open can be closed again later.
    m_bClosing = FALSE;
}

void CVideoMainWnd::OnDestroy()
{
    // Leave the pointer and timers as they were before this pane touched them.
    KillAutoHideTimer();
    // The display counter that ShowCursor changes outlives this window, so a cursor hidden in full
    // screen must be shown again here.
    ShowCursorIfHidden();
    if (GetCapture() == this)
        ReleaseCapture();
    m_bDragging = FALSE;
    CWnd::OnDestroy();
}

const IVideoPaneHost* CVideoMainWnd::Host() const
{
    // The host is looked up on every call. The dynamic_cast yields null for a parent that is not
    // an IVideoPaneHost, and painting then falls back to the idle picture.
    CWnd* parent = GetParent();
    if (!parent)
        parent = CWnd::FromHandle(m_hParent);   // expanded: a top-level window without parent
    return dynamic_cast<const IVideoPaneHost*>(parent);
}

LRESULT CVideoMainWnd::Notify(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The call is synchronous: the notify window has handled the message before this returns.
    return ::SendMessage(m_hNotify, message, wParam, lParam);
}

// ---- operations ---------------------------------------------------------------------------

void CVideoMainWnd::SetCaptionText(const CString& text)
{
    m_caption.SetTitle(text);
}

BOOL CVideoMainWnd::SetZoom(float zoom)
{
    // The zoom is stored as given. LayoutZoomBars shows the bars only above 1.0 and resets the pan
    // position to (0, 0). A zoom of 1.0 or below leaves bars that are already shown as they are;
    // ResetZoom is what hides them.
    m_fZoom = zoom;
    LayoutZoomBars();
    return TRUE;
}

void CVideoMainWnd::ResetZoom()
{
    m_fZoom = 1.0f;
    m_vertBar.ShowWindow(SW_HIDE);
    m_horzBar.ShowWindow(SW_HIDE);
    m_fitArea.ShowWindow(SW_HIDE);
    if (m_bFullScreen)
        m_controlBox.ResetPosition();
}

void CVideoMainWnd::HideFullScreenControls()
{
    m_vertBar.ShowWindow(SW_HIDE);
    m_horzBar.ShowWindow(SW_HIDE);
    m_contextMenu.ShowWindow(SW_HIDE);
    m_caption.ShowWindow(SW_HIDE);
    m_controlBox.ShowWindow(SW_HIDE);
}

void CVideoMainWnd::HideControlBox()
{
    if (m_controlBox.IsWindowVisible())
        m_controlBox.ShowWindow(SW_HIDE);
}

void CVideoMainWnd::UpdateLanguage()
{
    m_contextMenu.SetItemText(ID_BOX_CONTEXT_PLAY, Text("IDS_STRING_K_030"), Text("IDS_STRING_K_031"));
    m_contextMenu.SetItemText(ID_BOX_CONTEXT_FULLSCR, Text("IDS_STRING_K_034"), Text("IDS_STRING_K_035"));
    m_contextMenu.SetItemText(ID_BOX_CONTEXT_FULLWIN, Text("IDS_STRING_K_036"), Text("IDS_STRING_K_037"));
    // The font is refreshed after the new item texts are set.
    m_contextMenu.RefreshFont();
    m_controlBox.UpdateLanguage();
    m_caption.UpdateLanguage();
    m_fitArea.SetTooltipText(Text("IDS_STRING_K_056"));
}

// ---- painting -----------------------------------------------------------------------------

BOOL CVideoMainWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;   // every paint covers the whole pane
}

void CVideoMainWnd::OnPaint()
{
    {
        CPaintDC dc(this);
        // Host may be null (no parent, or a parent that is not a host). PaintRenderedVideo then
        // returns FALSE and the idle picture is drawn.
        if (corvane::video::PaintRenderedVideo(dc, Host(), this)) {
            m_bLastPaintIdle = FALSE;
        } else {
            // The client rectangle is read again on each paint, so the idle picture follows the
            // current size.
            GetClientRect(&m_rcClient);
            const int w = m_rcClient.Width();
            const int h = m_rcClient.Height();
            if (m_idlePicture.IsValid())
                dc.StretchBlt(0, 0, w, h, m_idlePicture.GetDC(), 0, 0, m_idlePicture.GetWidth(),
                              m_idlePicture.GetHeight(), SRCCOPY);
            if (m_titlePicture.IsValid()) {
                BLENDFUNCTION blend;
                blend.BlendOp = AC_SRC_OVER;
                blend.SourceConstantAlpha = 255;
                blend.AlphaFormat = AC_SRC_ALPHA;
                // The source stays at the picture's 243 x 44 pixels while the destination is
                // scaled. At 200%, for example, it is drawn 486 x 88 at (w/2 - 166, h/2 - 44).
                // AC_SRC_ALPHA uses the picture's per-pixel alpha, so the idle picture shows
                // through its transparent parts.
                dc.AlphaBlend(w / 2 - g_DPIScale.Scale(83), h / 2 - g_DPIScale.Scale(22), g_DPIScale.Scale(243),
                              g_DPIScale.Scale(44), m_titlePicture.GetDC(), 0, 0, 243, 44, blend);
            }
            m_bLastPaintIdle = TRUE;
        }
    }
    // Sent after the paint DC has been released, so the receiver sees a finished paint. The sub
    // pane sends 0 in wParam instead of 1.
    Notify(WM_VIDEO_PAINTED, 1, 0);
}

QRect CVideoMainWnd::VideoClientRect() const { return corvane::video::ClientVideoRect(*this); }

void CVideoMainWnd::PresentVideo(const corvane::media::VideoFrame& frame,
                                 const corvane::media::VideoPlacement& placement)
{
    // A frame presented while the pane has no window is dropped and leaves the idle flag
    // unchanged.
    if (corvane::video::PresentOnto(*this, frame, placement))
        m_bLastPaintIdle = FALSE;
}

// ---- full screen and auto-hide -----------------------------------------------------------

void CVideoMainWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Minimizing leaves the layout and the full-screen state untouched, so restoring finds them as
    // they were.
    if (type == SIZE_MINIMIZED)
        return;

    CRect window;
    GetWindowRect(&window);
    // The primary screen's size is the fallback when no monitor information is obtained.
    CRect monitor(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The monitor is chosen from the window rectangle, taking the nearest one if the rectangle
    // lies on none.
    if (HMONITOR mon = MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST)) {
        MONITORINFO info;
        if (GetMonitorInfo(mon, &info))
            monitor = info.rcMonitor;
    }

    GetClientRect(&m_rcClient);
    LayoutZoomBars();
    const int w = m_rcClient.Width();
    const int h = m_rcClient.Height();
    // Only the client width is compared with the monitor's; the height is not. A 1920-wide client
    // on a 1920 x 1080 monitor counts as full screen even when it is shorter.
    m_bFullScreen = w == monitor.Width() ? TRUE : FALSE;
    DebugTrace(CString("Corvane : CVideoMainWnd::OnSize"));

    if (m_bFullScreen) {
        // The caption goes to the monitor's top-left, as wide as the pane. SW_SHOWNA shows it
        // without taking activation from the pane.
        m_caption.CWnd::MoveWindow(monitor.left, monitor.top, w, g_DPIScale.Scale(37));
        m_caption.ShowWindow(SW_SHOWNA);
        m_caption.Refresh();
        // Centred on the pane, its bottom 36 pixels above the pane's bottom.
        const int boxW = g_DPIScale.Scale(695);
        const int boxH = g_DPIScale.Scale(159);
        // With w 1920, h 1080 at 100%: x = left + 612 and y = top + 1080 - 159 - 36 = top + 885.
        // The 36 is not DPI-scaled.
        m_controlBox.CWnd::MoveWindow(monitor.left + (w - boxW) / 2, monitor.top + h - boxH - 36, boxW, boxH);
        m_controlBox.ShowWindow(SW_SHOWNA);
        // Entering full screen starts the countdown of kAutoHideMs that hides the caption, the
        // control box and the cursor.
        ShowCursorIfHidden();
        RestartAutoHideTimer();
    } else {
        // Leaving full screen stops the countdown and brings the cursor back.
        KillAutoHideTimer();
        ShowCursorIfHidden();
    }
}

void CVideoMainWnd::ShowFullScreenControls(BOOL timerOnly)
{
    // With timerOnly set, or outside full screen, this only stops the countdown and shows the
    // cursor; no pop-up is shown.
    if (!m_bFullScreen || timerOnly) {
        KillAutoHideTimer();
        ShowCursorIfHidden();
        return;
    }
    m_caption.ShowWindow(SW_SHOWNA);
    m_controlBox.ShowWindow(SW_SHOWNA);
    ShowCursorIfHidden();
    // Every call restarts the full period.
    RestartAutoHideTimer();
}

void CVideoMainWnd::OnTimer(UINT_PTR id)
{
    // Timers other than the auto-hide timer go to the base.
    if (id != ID_TIMER_AUTOHIDE) {
        CWnd::OnTimer(id);
        return;
    }
    // The pane hears of the pointer leaving it only after a move over it: a pointer that went
    // onto a bar from elsewhere, or rests where a bar appeared, would lose the bar under it.
    if (IsPointerOver(&m_caption) || m_controlBox.HoldsPointer()) {
        // While the pointer rests on the caption or the control box, the countdown starts over
        // instead of hiding them.
        RestartAutoHideTimer();
        return;
    }
    KillAutoHideTimer();
    m_caption.ShowWindow(SW_HIDE);
    m_controlBox.ShowWindow(SW_HIDE);
    // The cursor is hidden only through the flag-guarded helper, so one hide is matched by exactly
    // one later show.
    HideCursorIfShown();
}

void CVideoMainWnd::OnMouseLeave()
{
    // Tracking ends with the leave notice, so the next move in OnMouseMove must ask for it again.
    m_bTrackingLeave = FALSE;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    KillAutoHideTimer();
    ShowCursorIfHidden();
    CWnd::OnMouseLeave();
}

void CVideoMainWnd::KillAutoHideTimer()
{
    // -1 is what IsAutoHideRunning reads as "no timer". Callers need not check whether the timer
    // runs before calling this.
    KillTimer(ID_TIMER_AUTOHIDE);
    m_nAutoHideTimer = -1;
}

void CVideoMainWnd::RestartAutoHideTimer()
{
    KillAutoHideTimer();
    // Killing first makes the new period start from now.
    m_nAutoHideTimer = static_cast<INT_PTR>(SetTimer(ID_TIMER_AUTOHIDE, kAutoHideMs));
}

void CVideoMainWnd::ShowCursorIfHidden()
{
    // ShowCursor counts calls rather than setting a state. The flag pairs each ShowCursor(FALSE)
    // with exactly one ShowCursor(TRUE), so repeated calls cannot push the count too high or too
    // low.
    if (!m_bCursorShown) {
        ShowCursor(TRUE);
        m_bCursorShown = TRUE;
    }
}

void CVideoMainWnd::HideCursorIfShown()
{
    if (m_bCursorShown) {
        ShowCursor(FALSE);
        m_bCursorShown = FALSE;
    }
}

// ---- mouse ---------------------------------------------------------------------------------

void CVideoMainWnd::OnMouseMove(UINT flags, CPoint point)
{
    // TME_LEAVE is requested once per entry; OnMouseLeave clears the flag so that the next move
    // asks again.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = GetSafeHwnd();
        TrackMouseEvent(&tme);
        m_bTrackingLeave = TRUE;
    }
    // Only a real change of position shows the controls. A mouse-move message without movement
    // would otherwise keep restarting the countdown.
    if (point != m_ptLastMouse) {
        ShowFullScreenControls(FALSE);
        m_ptLastMouse = point;
    }
    // Above zoom 1.0 the hand cursor shows and a drag in progress pans the picture.
    if (m_fZoom > 1.0f) {
        if (m_bDragging)
            DragTo(point);
        SetCursor(LoadCursor(nullptr, IDC_HAND));
    }
    CWnd::OnMouseMove(flags, point);
}

void CVideoMainWnd::OnLButtonDown(UINT flags, CPoint point)
{
    // A left press while zoomed pauses playback through the notify window and starts a pan drag.
    // The capture lets moves outside the pane still arrive.
    if (m_fZoom > 1.0f) {
        Notify(WM_VIDEO_PAUSE, 0, 0);
        m_ptDragStart = point;
        m_bDragging = TRUE;
        SetCapture();
        SetCursor(LoadCursor(nullptr, IDC_HAND));
    }
    CWnd::OnLButtonDown(flags, point);
}

void CVideoMainWnd::OnLButtonUp(UINT flags, CPoint point)
{
    // Whatever the zoom is now: a zoom reset under the press must not leave the capture held.
    if (m_bDragging) {
        m_bDragging = FALSE;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    CWnd::OnLButtonUp(flags, point);
}

// A pane that lost the pointer under a pan (hidden, minimized, given another parent) gets no
// button-up: the pan ends, or every later move would pan with no button held.
void CVideoMainWnd::OnCaptureChanged(CWnd* newCapture)
{
    m_bDragging = FALSE;
    CWnd::OnCaptureChanged(newCapture);
}

void CVideoMainWnd::OnRButtonUp(UINT flags, CPoint point)
{
    // With the menu disabled, the release is swallowed and not even the base handler runs.
    if (m_bContextMenuDisabled)
        return;
    Notify(WM_VIDEO_RBUTTONUP, 0, 0);
    CPoint screen = point;
    ClientToScreen(&screen);
    // The menu was created at 256 x 78 design size. The same scaled size goes into both the
    // placement and the move, so the two agree.
    const SIZE size{g_DPIScale.Scale(256), g_DPIScale.Scale(78)};
    screen = FitPopupOnMonitor(screen, screen, size);
    m_contextMenu.CWnd::MoveWindow(screen.x, screen.y, size.cx, size.cy);
    m_contextMenu.ShowWindow(SW_SHOW);
    CWnd::OnRButtonUp(flags, point);
}

// ---- commands and messages from the pop-ups -------------------------------------------------

BOOL CVideoMainWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only the low word is read: the command id, whatever the notification code is.
    const UINT id = LOWORD(wParam);
    switch (id) {
    case ID_BTN_CAP_CLOSE: {
        DebugTrace(CString("Corvane : ID_BTN_CAP_CLOSE"));
        // The handle is saved before the close notice, so the check below reads no member of a
        // window that may already be gone.
        const HWND self = GetSafeHwnd();
        Notify(WM_CLOSE, 0, 0);
        // Closing the viewer may already have taken this pane's window with it.
        if (::IsWindow(self))
            SendMessage(WM_CLOSE, 0, 0);
        return TRUE;
    }
    case ID_BTN_CAP_MIN:
        DebugTrace(CString("Corvane : ID_BTN_CAP_MIN"));
        // Caption and control box are topmost, so they are hidden before minimizing; otherwise
        // they would stay above other windows.
        HideFullScreenControls();
        Notify(WM_VIDEO_PAUSE, 0, 0);
        ShowWindow(SW_SHOWMINIMIZED);
        return TRUE;
    // Posted, not sent: the notify window handles the expand or change after this command has
    // returned.
    case ID_BTN_CAP_BACK:
        ::PostMessage(m_hNotify, WM_COMMAND, MAKEWPARAM(ID_BTN_EXPAND, 0), 0);
        return TRUE;
    case ID_BTN_CAP_CHANGE:
        ::PostMessage(m_hNotify, WM_COMMAND, MAKEWPARAM(ID_BTN_CHANGE, 0), 0);
        return TRUE;
    default:
        break;
    }
    // Player-range buttons, the no-action id and the fit-area button go unchanged to the notify
    // window. Any other id goes to the base.
    if ((id >= ID_RANGE_PLAYER_FIRST && id <= ID_RANGE_PLAYER_LAST) || id == ID_PANEL_NO_ACTION ||
        id == ID_BTN_FITAREA) {
        Notify(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CVideoMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cursor hidden in full screen comes back with any use of the mouse, not only a move:
    // a click or the menu must not happen under an invisible pointer.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        // This switch only shows the cursor. The message still goes on through the second switch
        // and normal handling.
        ShowCursorIfHidden();
        break;
    default:
        break;
    }
    switch (message) {
    case WM_SLIDER_RELEASE:
        Notify(WM_SLIDER_RELEASE, wParam, 0);
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Mouse messages are mirrored to the notify window only while the pane is neither zoomed
        // nor in full screen. They reach this pane's handlers either way.
        if (!(m_fZoom > 1.0f) && !m_bFullScreen)
            Notify(message, wParam, lParam);
        break;
    case WM_SLIDER_CHANGE:
        // Only the full-screen seek slider is relayed, with its id rewritten to ID_SLIDER_SEEK.
        // Returning 0 keeps every slider change away from the base.
        if (wParam == ID_SLIDER_FULLSCR_SEEK)
            Notify(WM_SLIDER_CHANGE, ID_SLIDER_SEEK, lParam);
        return 0;
    case WM_SCROLL_LINEUP:
    case WM_SCROLL_LINEDOWN:
    case WM_SCROLL_VPOS:
    case WM_SCROLL_LINELEFT:
    case WM_SCROLL_LINERIGHT:
    case WM_SCROLL_HPOS:
        // Scroll bar messages go to the pan code and never reach the base.
        return OnScrollMessage(message, wParam);
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
