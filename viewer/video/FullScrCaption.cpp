/*
 * Builds and paints the caption bar laid over the expanded video. OnCreate renders the nine-patch
 * background and the logo into offscreen surfaces sized to the client area, then CreateButtons
 * adds four owner-drawn buttons packed leftwards from the right edge, the title label and its
 * font. Paint shows a back buffer that is reused until Refresh marks it dirty or the client width
 * differs from the width the buttons were placed for. In either case Compose redraws the buffer
 * and shifts the buttons by the width change. Clicks on the four caption ids reach OnCommand,
 * which sends them to the window given by SetNotifyWnd.
 */
#include "viewer/video/FullScrCaption.h"

#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"

namespace {

const CString kBackground("full_title_bg.9.png");
const CString kLogo("bi_zelta.png");
// Title label size and top offset in design units; the title is centred by subtracting 103, about
// half of this width, from the design centre.
constexpr int kTitleWidth = 207;
constexpr int kTitleHeight = 25;
constexpr int kTitleTop = 12;

}  // namespace

CFullScrCaption::CFullScrCaption() = default;

CFullScrCaption::~CFullScrCaption()
{
    DestroyWindow();
}

int CFullScrCaption::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    GetClientRect(&m_rcClient);
    CSkinPainter* painter = EnsureSkinPainter();
    CClientDC dc(this);
    // The background surface is made at the creation-time client size; Compose later stretches it
    // to whatever size the client has then.
    if (m_background.Create(&dc, m_rcClient.Width(), m_rcClient.Height()))
        painter->DrawNinePatch(m_background, kBackground, nullptr);
    painter->DrawNatural(&dc, m_logo, kLogo);
    // Runs after the background exists, because each button and the title take m_background's DC
    // in SetImages and SetTextAndStyle.
    CreateButtons();
    // Until this is set, Paint draws nothing, so paints that arrive before creation finishes never
    // see half-built surfaces.
    m_bCreated = TRUE;
    return 0;
}

void CFullScrCaption::CreateButtons()
{
    // Button positions are in design units, measured back from the unscaled client width. With W =
    // 800: close spans 755-784, minimise 726-755, back 697-726 and change 668-697, each 29 wide
    // and 16 clear of the edge.
    const int W = g_DPIScale.Unscale(m_rcClient.Width());
    struct Spec {
        CRButton* button;
        UINT id;
        int left, right;
        const char* normal;
        const char* over;
        const char* press;
        const char* disabled;
        const char* tooltip;
    };
    const Spec specs[] = {
        {&m_btnClose, ID_BTN_CAP_CLOSE, W - 45, W - 16, "btn_close_nor.png", "btn_close_over.png",
         "btn_close_press.png", "", nullptr},
        {&m_btnMin, ID_BTN_CAP_MIN, W - 74, W - 45, "btn_minimum_nor.png", "btn_minimum_over.png",
         "btn_minimum_press.png", "", nullptr},
        {&m_btnBack, ID_BTN_CAP_BACK, W - 103, W - 74, "btn_reduction_nor.png", "btn_reduction_over.png",
         "btn_reduction_press.png", "", "IDS_STRING_K_085"},
        {&m_btnChange, ID_BTN_CAP_CHANGE, W - 132, W - 103, "btn_change_normal_3.png", "btn_change_over_3.png",
         "btn_change_press_3.png", "btn_change_dis_3.png", "IDS_STRING_K_325"},
    };
    for (const Spec& s : specs) {
        RECT rc{s.left, 0, s.right, 26};
        s.button->CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this, s.id);
        s.button->SetImages(CString(s.normal), CString(s.over), CString(s.press), m_background.GetDC(),
                            CString(s.disabled), 0);
        // Close and minimise have no tooltip; UpdateLanguage refreshes only the two that do.
        if (s.tooltip) {
            s.button->SetTooltipOffset(0, -25);
            s.button->SetTooltipText(GetLangText(CString(s.tooltip)));
        }
    }
    // The change button starts disabled; only SetChangeEnabled turns it on.
    m_btnChange.EnableWindow(FALSE);
    // Stored in client pixels, the same unit Paint and Compose compare against, so the first paint
    // at the creation width does not move anything.
    m_nButtonsWidth = m_rcClient.Width();

    LOGFONT lf;
    lf.lfHeight = GetFontValue(CString("TEXTSIZE_CORVANE_3"));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(GetFontValue(CString("DEFAULT_UI_CHARSET")));
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_MODERN;
    lf.lfFaceName = GetFontFaceName();
    m_titleFont = CDPIWnd::CreateFontIndirect(lf);

    // Example: an unscaled width of 800 gives 400 - 103 = 297, so the 207-wide label spans 297-504
    // around the centre.
    m_nTitleX = g_DPIScale.Unscale(m_rcClient.Width() / 2) - 103;
    RECT rc{m_nTitleX, kTitleTop, m_nTitleX + kTitleWidth, 31};
    m_title.CDPIWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE | SS_CENTER, rc, this, IDC_FULLSCR_TITLE);
    const TEXTSTYLE style = TitleStyle(CString());
    m_title.SetTextAndStyle(kBackground, m_titleFont.get(), m_background.GetDC(), &style);
    m_title.CDPIWnd::MoveWindow(m_nTitleX, kTitleTop, kTitleWidth, kTitleHeight);
}

TEXTSTYLE CFullScrCaption::TitleStyle(const CString& text) const
{
    TEXTSTYLE style;
    style.text = text;
    style.normalColor = RGB(182, 199, 215);
    style.overColor = RGB(255, 255, 255);
    style.pressColor = RGB(255, 255, 255);
    style.fontSize = 13;
    style.alignment = 0;
    return style;
}

void CFullScrCaption::SetTitle(const CString& text)
{
    // A title set before OnCreate has made the label is dropped, not queued.
    if (!m_title.GetSafeHwnd())
        return;
    const TEXTSTYLE style = TitleStyle(text);
    m_title.SetTextAndStyle(kBackground, m_titleFont.get(), m_background.GetDC(), &style);
    // Recentres from the current client width, since the bar may have been resized since the
    // buttons were made.
    PlaceTitle();
}

void CFullScrCaption::PlaceTitle()
{
    GetClientRect(&m_rcClient);
    m_nTitleX = g_DPIScale.Unscale(m_rcClient.Width() / 2) - 103;
    m_title.CDPIWnd::MoveWindow(m_nTitleX, kTitleTop, kTitleWidth, kTitleHeight);
}

void CFullScrCaption::SetChangeEnabled(BOOL enable)
{
    m_btnChange.EnableWindow(enable);
}

void CFullScrCaption::UpdateLanguage()
{
    m_btnBack.SetTooltipText(GetLangText(CString("IDS_STRING_K_085")));
    m_btnChange.SetTooltipText(GetLangText(CString("IDS_STRING_K_325")));
}

CRButton* CFullScrCaption::GetButton(UINT id)
{
    switch (id) {
    case ID_BTN_CAP_CLOSE: return &m_btnClose;
    case ID_BTN_CAP_MIN: return &m_btnMin;
    case ID_BTN_CAP_BACK: return &m_btnBack;
    case ID_BTN_CAP_CHANGE: return &m_btnChange;
    default: return nullptr;
    }
}

BOOL CFullScrCaption::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // The range test relies on the four caption ids being consecutive; any other id in that span
    // would also be forwarded.
    if (id >= ID_BTN_CAP_CLOSE && id <= ID_BTN_CAP_CHANGE) {
        ::SendMessage(m_hNotify, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// ---- painting -----------------------------------------------------------------------------

void CFullScrCaption::Refresh()
{
    // Set even without a window, so the first real paint composes afresh.
    m_bDirty = TRUE;
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    Paint(&dc);
}

// Reporting the background as erased avoids a flash, since Paint covers the whole client area from
// the back buffer.
BOOL CFullScrCaption::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CFullScrCaption::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

void CFullScrCaption::Paint(CDC* target)
{
    GetClientRect(&m_rcClient);
    // Paints before OnCreate completes leave the window unpainted.
    if (!m_bCreated)
        return;
    // A width the buttons were not placed for needs a new composition, which moves them.
    if (m_rcClient.Width() != m_nButtonsWidth)
        m_bDirty = TRUE;
    if (m_bDirty)
        m_backBuffer.Destroy();
    if (!m_backBuffer.IsValid()) {
        if (!m_backBuffer.Create(target, m_rcClient.Width(), m_rcClient.Height()))
            return;
        Compose(target);
    }
    target->BitBlt(0, 0, m_rcClient.Width(), m_rcClient.Height(), m_backBuffer.GetDC(), 0, 0, SRCCOPY);
    // Cleared only after a successful blit; if the buffer cannot be created, the dirty flag stays
    // and the next paint tries again.
    m_bDirty = FALSE;
}

void CFullScrCaption::Compose(CDC*)
{
    ++m_nCompositions;
    CDC* back = m_backBuffer.GetDC();
    const int w = m_rcClient.Width();
    const int h = m_rcClient.Height();
    if (m_background.IsValid())
        back->StretchBlt(0, 0, w, h, m_background.GetDC(), 0, 0, m_background.GetWidth(), m_background.GetHeight(),
                         SRCCOPY);
    // The logo is drawn only while g_pBlackBoxData is set. It is alpha-blended at design offset
    // (10, 6), scaled together with its size.
    if (g_pBlackBoxData && m_logo.IsValid()) {
        BLENDFUNCTION blend;
        blend.BlendOp = AC_SRC_OVER;
        blend.SourceConstantAlpha = 255;
        blend.AlphaFormat = AC_SRC_ALPHA;
        back->AlphaBlend(g_DPIScale.Scale(10), g_DPIScale.Scale(6), g_DPIScale.Scale(m_logo.GetWidth()),
                         g_DPIScale.Scale(m_logo.GetHeight()), m_logo.GetDC(), 0, 0, m_logo.GetWidth(),
                         m_logo.GetHeight(), blend);
    }
    // Keep the buttons at their distance from the right edge.
    const int dx = w - m_nButtonsWidth;
    // Example: buttons placed at width 800 and now at 1000 give dx = 200, so each button moves 200
    // right and stays at its distance from the right edge.
    if (dx != 0) {
        for (CRButton* button : {&m_btnClose, &m_btnMin, &m_btnBack, &m_btnChange}) {
            if (!button->GetSafeHwnd())
                continue;
            CRect rc;
            // Window rects are in screen coordinates, so they are converted to this window's
            // client coordinates before moving.
            button->GetWindowRect(&rc);
            ScreenToClient(&rc);
            button->CWnd::MoveWindow(rc.left + dx, rc.top, rc.Width(), rc.Height());
        }
        m_nButtonsWidth = w;
    }
}
