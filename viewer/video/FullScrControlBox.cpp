/*
 * Builds the floating player-control box and keeps its layered picture and pop-up parts in step.
 * OnCreate makes the time font and background surface, and CreateButtons creates fifteen hidden
 * pop-up buttons plus the seek slider, all owned by the box. On show, LayoutButtons places each
 * part in screen coordinates from design offsets; on hide, HideButtons hides them and tells the
 * owner. Time, size and reset changes set m_bDirty, and ComposeAndPresent then rebuilds the back
 * buffer (background plus two time strings) and pushes it to the layered window. OnCommand and
 * WindowProc forward button and slider reports to the notify window.
 */
#include "viewer/video/FullScrControlBox.h"

#include "common/config/Config.h"
#include "controls/layered/LayeredPresent.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/Input.h"
#include "viewer/ids/ViewerIds.h"

namespace {

const CString kBackground("full_bg.9.png");
constexpr RECT kCurrentTimeRect{25, 32, 75, 52};
constexpr RECT kTotalTimeRect{91, 32, 146, 52};

CString Text(const char* key)
{
    return GetLangText(CString(key));
}

}  // namespace

CFullScrControlBox::CFullScrControlBox()
{
    Attach(this);
}

CFullScrControlBox::~CFullScrControlBox()
{
    DestroyWindow();
}

CString CFullScrControlBox::FormatTime(int seconds)
{
    CString text;
    // Example: 3725 seconds gives 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, which formats
    // as "01:02:05".
    text.Format(L"%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

// ---- creation ------------------------------------------------------------------------------

int CFullScrControlBox::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    GetClientRect(&m_rcClient);

    LOGFONT lf;
    lf.lfHeight = GetFontValue(CString("TEXTSIZE_FULLSCR"));
    lf.lfWeight = FW_NORMAL;
    // Unlike the caption's font, the charset and face are fixed here rather than read from the
    // language settings.
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_MODERN;
    lf.lfFaceName = CString("tahoma");
    m_timeFont = CDPIWnd::CreateFontIndirect(lf);

    CSkinPainter* painter = EnsureSkinPainter();
    {
        CClientDC dc(this);
        // The surface is sized to the creation-time client area; ComposeAndPresent copies it
        // unscaled into each new back buffer.
        if (m_background.Create(&dc, m_rcClient.Width(), m_rcClient.Height()))
            painter->DrawNinePatch(m_background, kBackground, nullptr);
    }
    CreateButtons();
    m_bCreated = TRUE;
    return 0;
}

void CFullScrControlBox::CreateButtons()
{
    // One class with horizontal and vertical redraw is shared by all parts, and each part is
    // created as a tool-window pop-up.
    const CString cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    struct Spec {
        CTButton* button;
        const char* name;
        UINT id;
        int size;   // 60, 86 or 36 (36 x 24)
        const char* picture;   // "<picture>_normal.png" etc.
        const char* disabled;
        BOOL activate;
        const char* tooltip;
    };
    const Spec specs[] = {
        {&m_btnPre, "VideoPre", ID_BTN_PRE, 60, "btn_pre", nullptr, TRUE, nullptr},
        {&m_btnSec, "VideoSec1", ID_BTN_SEC, 60, "btn_sec1", nullptr, TRUE, nullptr},
        {&m_btnPlay, "VideoPlay", ID_BTN_PLAY, 86, "btn_play", nullptr, TRUE, nullptr},
        {&m_btnPause, "VideoPause", ID_BTN_PAUSE, 86, "btn_pause", nullptr, TRUE, nullptr},
        {&m_btnStop, "VideoStop", ID_BTN_STOP, 86, "btn_stop", nullptr, TRUE, nullptr},
        {&m_btnSec2, "VideoSec2", ID_BTN_SEC2, 60, "btn_sec2", nullptr, TRUE, nullptr},
        {&m_btnNext, "VideoNext", ID_BTN_NEXT, 60, "btn_next", nullptr, TRUE, nullptr},
        {&m_btnNight0, "NightVision", ID_BTN_NIGHTVISION_1, 36, "btn_nightvision0", "btn_nightvision_dis.png", FALSE,
         "IDS_STRING_K_321"},
        {&m_btnNight1, "NightVision", ID_BTN_NIGHTVISION_2, 36, "btn_nightvision1", "btn_nightvision_dis.png", FALSE,
         "IDS_STRING_K_321"},
        {&m_btnNight2, "NightVision", ID_BTN_NIGHTVISION_OFF, 36, "btn_nightvision2", "btn_nightvision_dis.png",
         FALSE, "IDS_STRING_K_321"},
        {&m_btnSize, "VideoSize", ID_BTN_SIZE, 36, "btn_size", "btn_size_dis.png", FALSE, "IDS_STRING_K_053"},
        {&m_btnSetting, "VideoSetting", ID_BTN_VIDEO_SETTING, 36, "btn_setting", "btn_setting_dis.png", FALSE,
         "IDS_STRING_K_054"},
        {&m_btnSave, "VideoSave", ID_BTN_SAVE, 36, "btn_save", nullptr, TRUE, "IDS_STRING_K_055"},
        {&m_btnVolume, "VideoVolume", ID_BTN_VOLUME, 36, "btn_volume", nullptr, FALSE, "IDS_STRING_K_057"},
        {&m_btnConnect, "VideoConnect", ID_BTN_VIDEO_CONNECT, 36, "btn_connect", nullptr, FALSE, "IDS_STRING_K_081"},
    };
    for (const Spec& s : specs) {
        const int cx = s.size;
        // Size 36 makes a 36 x 24 button, while 60 and 86 make square ones, matching the sizes
        // LayoutButtons later gives.
        const int cy = s.size == 36 ? 24 : s.size;
        // Created at the origin and hidden (see the end of the loop); positions come only from
        // LayoutButtons when the box is shown.
        s.button->CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, cls, CString(s.name), WS_POPUP, 0, 0, cx, cy, this, 0);
        s.button->SetCommandId(static_cast<int>(s.id));
        const CString base(s.picture);
        // The continuous-play button's normal picture is its "off" look.
        const CString normal = s.id == ID_BTN_VIDEO_CONNECT ? CString("btn_connect_off_normal.png")
                                                             : base + CString("_normal.png");
        // Picture names are built from the base: "btn_pre" yields "btn_pre_normal.png",
        // "btn_pre_over.png" and "btn_pre_press.png". A null disabled name passes an empty string.
        s.button->SetImages(normal, base + CString("_over.png"), base + CString("_press.png"),
                            s.disabled ? CString(s.disabled) : CString());
        if (!s.activate)
            s.button->SetMouseActivate(FALSE);
        if (s.id == ID_BTN_VOLUME) {
            s.button->SetIcons(CString("ic_volume_mute.png"), CString("ic_volume_01.png"), CString("ic_volume_02.png"),
                               CString("ic_volume_03.png"), CString("ic_volume_04.png"), CString("ic_volume_05.png"),
                               18, 4);
            // Six icons are given, and index 3 is the initial volume icon shown.
            s.button->SetIcon(3);
        }
        if (s.id == ID_BTN_VIDEO_CONNECT)
            s.button->SetCheckedImage(CString("btn_connect_on_normal.png"));
        if (s.tooltip)
            s.button->SetTooltipText(Text(s.tooltip));
        if (s.id == ID_BTN_SIZE || s.id == ID_BTN_VIDEO_SETTING)
            s.button->EnableWindow(FALSE);
        // The continuous-play button starts checked, which shows btn_connect_on_normal.png set
        // just above.
        if (s.id == ID_BTN_VIDEO_CONNECT)
            s.button->SetCheck(TRUE);
        s.button->ShowWindow(SW_HIDE);
    }

    // The slider gets the same 643 x 7 design size as its images and the same origin LayoutButtons
    // later uses.
    m_seekSlider.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, cls, CString("ScrVideo"), WS_POPUP, 25, 24, 643, 7, this, 0);
    m_seekSlider.SetNotifyId(ID_SLIDER_FULLSCR_SEEK);
    // Positions run from 0 to 100; it stays disabled here until enabled from outside.
    m_seekSlider.SetRangeMax(100.0f);
    m_seekSlider.SetImages(CString("progress_bar.9.png"), CString("progress_bg.9.png"), CString("progress_point.png"),
                           CString("progress_point.png"), CString("progress_point.png"), 643, 7);
    m_seekSlider.EnableWindow(FALSE);
}

CTButton* CFullScrControlBox::GetButton(UINT id)
{
    switch (id) {
    case ID_BTN_VOLUME: return &m_btnVolume;
    case ID_BTN_PLAY: return &m_btnPlay;
    case ID_BTN_PAUSE: return &m_btnPause;
    case ID_BTN_NIGHTVISION_1: return &m_btnNight0;
    case ID_BTN_NIGHTVISION_2: return &m_btnNight1;
    case ID_BTN_NIGHTVISION_OFF: return &m_btnNight2;
    case ID_BTN_STOP: return &m_btnStop;
    case ID_BTN_NEXT: return &m_btnNext;
    case ID_BTN_PRE: return &m_btnPre;
    case ID_BTN_SEC: return &m_btnSec;
    case ID_BTN_SEC2: return &m_btnSec2;
    case ID_BTN_SIZE: return &m_btnSize;
    case ID_BTN_VIDEO_SETTING: return &m_btnSetting;
    case ID_BTN_SAVE: return &m_btnSave;
    case ID_BTN_VIDEO_CONNECT: return &m_btnConnect;
    default: return nullptr;
    }
}

// ---- operations ----------------------------------------------------------------------------

void CFullScrControlBox::SetPlaying(BOOL playing)
{
    // While hidden only the flag is stored; LayoutButtons reads m_bPlaying on the next show and
    // picks play or pause then.
    if (IsWindowVisible()) {
        m_btnPlay.ShowWindow(playing ? SW_HIDE : SW_SHOWNA);
        m_btnPause.ShowWindow(playing ? SW_SHOWNA : SW_HIDE);
    }
    m_bPlaying = playing;
}

void CFullScrControlBox::MarkTimeDirty(const RECT& designRect)
{
    // Hidden, the change waits for the next show, which composes afresh: the picture kept
    // from an earlier composition must not come back with old times.
    m_bDirty = TRUE;
    if (!IsWindowVisible())
        return;
    RECT rc = designRect;
    // Design rect converted to device pixels so that only the changed time text is invalidated;
    // OnPaint still rebuilds the whole buffer because m_bDirty is set.
    g_DPIScale.ScaleRect(rc);
    InvalidateRect(&rc, FALSE);
}

void CFullScrControlBox::SetCurrentTime(int seconds)
{
    m_nCurrentTime = seconds;
    MarkTimeDirty(kCurrentTimeRect);
}

void CFullScrControlBox::SetTotalTime(int seconds)
{
    m_nTotalTime = seconds;
    MarkTimeDirty(kTotalTimeRect);
}

void CFullScrControlBox::ResetPosition()
{
    // The slider may not exist yet if this is called before creation; the times are reset either
    // way.
    if (m_seekSlider.GetSafeHwnd())
        m_seekSlider.SetPos(0.0f);
    m_nCurrentTime = 0;
    m_nTotalTime = 0;
    m_bDirty = TRUE;
    // Composes at once instead of waiting for a paint, so a visible box shows 00:00:00
    // immediately.
    if (IsWindowVisible())
        ComposeAndPresent();
}

void CFullScrControlBox::SetConnectCheck(BOOL check)
{
    // Any nonzero value is normalised to TRUE before it reaches the button.
    m_btnConnect.SetCheck(check != FALSE ? TRUE : FALSE);
}

void CFullScrControlBox::EnableSettingButton(BOOL enable)
{
    m_btnSetting.EnableWindow(enable);
}

void CFullScrControlBox::EnableSizeButton(BOOL enable)
{
    m_btnSize.EnableWindow(enable);
}

void CFullScrControlBox::UpdateLanguage()
{
    for (CTButton* b : {&m_btnNight0, &m_btnNight1, &m_btnNight2})
        b->SetTooltipText(Text("IDS_STRING_K_321"));
    m_btnSize.SetTooltipText(Text("IDS_STRING_K_053"));
    m_btnSetting.SetTooltipText(Text("IDS_STRING_K_054"));
    m_btnSave.SetTooltipText(Text("IDS_STRING_K_055"));
    m_btnVolume.SetTooltipText(Text("IDS_STRING_K_057"));
    m_btnConnect.SetTooltipText(Text("IDS_STRING_K_081"));
    // Only the box itself is invalidated; the tooltips were set directly on the buttons above.
    Invalidate(FALSE);
}

// ---- layout ---------------------------------------------------------------------------------

void CFullScrControlBox::PlaceButton(CWnd& wnd, int x, int y, int cx, int cy, BOOL show)
{
    if (!wnd.GetSafeHwnd())
        return;
    // Parts are pop-ups positioned in screen coordinates, so the scaled design offset is converted
    // from this box's client area.
    CPoint pos(g_DPIScale.Scale(x), g_DPIScale.Scale(y));
    ClientToScreen(&pos);
    // The box stays on top, so its parts must too, or the box would cover them.
    wnd.CWnd::SetWindowPos(HWND_TOPMOST, pos.x, pos.y, g_DPIScale.Scale(cx), g_DPIScale.Scale(cy),
                           SWP_NOACTIVATE);
    // SW_SHOWNA shows the part without taking activation from the current window.
    wnd.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CFullScrControlBox::LayoutButtons()
{
    PlaceButton(m_btnPre, 113, 71, 60, 60, TRUE);
    PlaceButton(m_btnSec, 184, 71, 60, 60, TRUE);
    // Play and pause share one 86 x 86 slot; m_bPlaying decides which one is visible.
    PlaceButton(m_btnPlay, 255, 58, 86, 86, !m_bPlaying);
    PlaceButton(m_btnPause, 255, 58, 86, 86, m_bPlaying);
    PlaceButton(m_btnStop, 352, 58, 86, 86, TRUE);
    PlaceButton(m_btnSec2, 449, 71, 60, 60, TRUE);
    PlaceButton(m_btnNext, 520, 71, 60, 60, TRUE);

    for (CTButton* b : {&m_btnNight0, &m_btnNight1, &m_btnNight2})
        PlaceButton(*b, 515, 36, 36, 24, FALSE);
    ShowNightVisionButton();

    PlaceButton(m_btnSize, 551, 36, 36, 24, TRUE);
    PlaceButton(m_btnSetting, 551, 36, 36, 24, FALSE);   // shares the zoom button's place; never shown
    PlaceButton(m_btnSave, 587, 36, 36, 24, TRUE);
    PlaceButton(m_btnVolume, 623, 36, 36, 24, TRUE);
    // Continuous play sits left of the night-vision slot. The small buttons follow at 36-unit
    // steps: 479, 515, 551, 587, 623.
    PlaceButton(m_btnConnect, 479, 36, 36, 24, TRUE);
    PlaceButton(m_seekSlider, 25, 24, 643, 7, TRUE);
}

void CFullScrControlBox::ShowNightVisionButton()
{
    // Only the button of the current mode shows; for any other mode (before the first
    // playback) the first one shows, disabled.
    CTButton* night[] = {&m_btnNight0, &m_btnNight1, &m_btnNight2};
    for (CTButton* b : night) {
        b->EnableWindow(FALSE);
        b->ShowWindow(SW_HIDE);
    }
    // Example: mode -1 or 3 falls through to the else branch, which shows m_btnNight0 left
    // disabled by the loop above.
    if (m_nNightVision >= 0 && m_nNightVision <= 2) {
        night[m_nNightVision]->EnableWindow(TRUE);
        night[m_nNightVision]->ShowWindow(SW_SHOWNA);
    } else {
        night[0]->ShowWindow(SW_SHOWNA);
    }
}

void CFullScrControlBox::ShowNightVisionMode(int mode)
{
    m_nNightVision = mode;
    // While hidden, the next show picks up the stored mode through LayoutButtons.
    if (IsWindowVisible())
        ShowNightVisionButton();
}

void CFullScrControlBox::EnableNightVisionButtons(BOOL enable)
{
    // Enables all three, hidden or not, without changing which one is shown.
    for (CTButton* b : {&m_btnNight0, &m_btnNight1, &m_btnNight2})
        b->EnableWindow(enable);
}

std::array<CWnd*, 16> CFullScrControlBox::Parts()
{
    // Fifteen buttons plus the slider make up the 16 entries, which HideButtons and HoldsPointer
    // rely on.
    return {&m_btnNext, &m_btnPre, &m_btnPlay, &m_btnPause, &m_btnStop, &m_btnSec, &m_btnSec2, &m_btnSize,
            &m_btnSetting, &m_btnSave, &m_btnVolume, &m_btnNight0, &m_btnNight1, &m_btnNight2, &m_btnConnect,
            &m_seekSlider};
}

void CFullScrControlBox::HideButtons()
{
    for (CWnd* w : Parts())
        if (w->GetSafeHwnd())
            w->ShowWindow(SW_HIDE);
    // The owner is told even if some parts were never created.
    ReportHidden();
}

BOOL CFullScrControlBox::HoldsPointer()
{
    // The box is checked first, then each part, since the parts are separate top-level windows
    // over it.
    if (IsPointerOver(this))
        return TRUE;
    for (CWnd* w : Parts())
        if (IsPointerOver(w))
            return TRUE;
    return FALSE;
}

void CFullScrControlBox::ReportHidden()
{
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_SLIDER_RELEASE, ID_FULLSCR_BOX_HIDDEN, 0);
}

void CFullScrControlBox::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    if (show) {
        LayoutButtons();
        // A box that is shown but not dirty keeps the layered picture presented before it was
        // hidden.
        if (m_bDirty)
            ComposeAndPresent();
    } else {
        // Being separate pop-ups, the parts do not hide with the box, so they are hidden here.
        HideButtons();
    }
}

void CFullScrControlBox::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    GetClientRect(&m_rcClient);
    // The next composition rebuilds the buffer at the new client size.
    m_bDirty = TRUE;
}

// ---- messages from the buttons and the slider ----------------------------------------------

BOOL CFullScrControlBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Only the player id range and ID_BTN_CHANGE are forwarded; the notify window always gets high
    // word 0 and lParam 0.
    if ((id >= ID_RANGE_PLAYER_FIRST && id <= ID_RANGE_PLAYER_LAST) || id == ID_BTN_CHANGE) {
        ::SendMessage(m_hNotify, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

LRESULT CFullScrControlBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SLIDER_CHANGE) {
        // Slider-change messages are consumed whatever their id; only the full-screen seek
        // slider's is forwarded, and the base procedure never sees any of them.
        if (wParam == ID_SLIDER_FULLSCR_SEEK)
            ::SendMessage(m_hNotify, WM_SLIDER_CHANGE, wParam, lParam);
        return 0;
    }
    if (message == WM_SLIDER_RELEASE)
        ::SendMessage(m_hNotify, WM_SLIDER_RELEASE, wParam, 0);
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- composition -----------------------------------------------------------------------------

BOOL CFullScrControlBox::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CFullScrControlBox::OnPaint()
{
    {
        // The paint DC is released in this inner scope before composing, because the visible
        // picture comes from the layered update rather than from drawing into it.
        CPaintDC dc(this);   // validates the region; the picture is shown through the layer
    }
    ComposeAndPresent();
}

void CFullScrControlBox::ComposeAndPresent()
{
    // Shows before OnCreate finishes, or after the window is gone, do nothing.
    if (!m_bCreated || !GetSafeHwnd())
        return;
    GetClientRect(&m_rcClient);
    const int w = m_rcClient.Width();
    const int h = m_rcClient.Height();
    if (m_bDirty)
        m_backBuffer.Destroy();
    if (!m_backBuffer.IsValid()) {
        CClientDC reference(this);
        // If the buffer cannot be made, m_bDirty stays set and the next call tries again.
        if (!m_backBuffer.Create(&reference, w, h))
            return;
        ++m_nCompositions;
        CDC* back = m_backBuffer.GetDC();
        if (m_background.IsValid())
            back->BitBlt(0, 0, w, h, m_background.GetDC(), 0, 0, SRCCOPY);
        // The current time carries a trailing " /" and is drawn in blue. The total time is grey,
        // making "00:01:05 / 00:10:00" across the two rects.
        DrawTimeText(back, FormatTime(m_nCurrentTime) + CString(" /"), kCurrentTimeRect, RGB(63, 168, 235));
        DrawTimeText(back, FormatTime(m_nTotalTime), kTotalTimeRect, RGB(162, 172, 185));
    }
    // Presented on every call, even when the kept buffer is reused without recomposing.
    corvane::controls::PresentLayered(*this, m_backBuffer.GetDC(), w, h);
    m_bDirty = FALSE;
}

void CFullScrControlBox::DrawTimeText(CDC* dc, const CString& text, const RECT& designRect, COLORREF color)
{
    const std::unique_ptr<CBitmap> bitmap = CreateTextBitmap(text, m_timeFont.get(), color);
    if (!bitmap)
        return;
    RECT rc = designRect;
    g_DPIScale.ScaleRect(rc);
    // Vertical centring rounds an odd gap down-heavy. Example: a 20-pixel rect and a 13-pixel
    // bitmap give diff 7, so d = 3 + 1 = 4 and the text starts 4 below the top.
    const int diff = (rc.bottom - rc.top) - bitmap->GetHeight();
    int d = diff / 2;
    if (diff % 2 != 0)
        d += 1;
    // A bitmap taller than the rect is top-aligned instead of moving above it.
    const int y = d < 0 ? rc.top : rc.top + d;

    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* old = source.SelectObject(bitmap.get());
    dc->AlphaBlend(rc.left, y, bitmap->GetWidth(), bitmap->GetHeight(), &source, 0, 0, bitmap->GetWidth(),
                   bitmap->GetHeight(), corvane::controls::SourceAlphaBlend());
    // Restores the memory DC's original bitmap before it is destroyed, while the text bitmap is
    // still owned by the unique_ptr.
    source.SelectObject(old);
}
