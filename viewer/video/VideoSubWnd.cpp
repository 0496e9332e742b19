/*
 * Implements the sub video pane, which shows one of three things on each paint. It shows a hint
 * plate with two texts when the host has a companion channel but plays a single view, otherwise
 * the renderer's frame for this pane, otherwise a rear idle picture. It has no pop-ups and no
 * notify window: it reports paints and mirrors mouse messages straight to its parent, which is
 * also its host.
 */
#include "viewer/video/VideoSubWnd.h"

#include "common/config/Config.h"
#include "controls/skin/SkinPainter.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/VideoPaneHost.h"
#include "viewer/video/VideoPicture.h"

namespace {

const CString kRearIdle("view_rear.png");
const CString kHintPlate("bg_list02.9.png");

}  // namespace

CVideoSubWnd::CVideoSubWnd()
{
    Attach(this);
}

CVideoSubWnd::~CVideoSubWnd()
{
    DestroyWindow();
}

// There is no saved handle as a fallback. Without a parent the pane has no host and paints the
// idle picture.
const IVideoPaneHost* CVideoSubWnd::Host() const
{
    return dynamic_cast<const IVideoPaneHost*>(GetParent());
}

int CVideoSubWnd::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CClientDC dc(this);
    CSkinPainter* painter = EnsureSkinPainter();
    GetClientRect(&m_rcClient);
    // Both pictures are built at the creation size. PaintHint builds the hint again at the current
    // size on every hint paint.
    if (m_rearIdle.Create(&dc, m_rcClient.Width(), m_rcClient.Height()))
        painter->DrawStretched(m_rearIdle, kRearIdle);
    if (m_hint.Create(&dc, m_rcClient.Width(), m_rcClient.Height()))
        painter->DrawNinePatch(m_hint, kHintPlate, nullptr);
    return 0;
}

BOOL CVideoSubWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;   // every paint covers the whole pane
}

void CVideoSubWnd::OnPaint()
{
    {
        CPaintDC dc(this);
        GetClientRect(&m_rcClient);
        const IVideoPaneHost* host = Host();
        // The hint wins: the companion channel is left out on purpose, whatever the sub pane
        // last showed.
        if (host && host->IsDualViewAvailable() && host->IsSingleView()) {
            PaintHint(dc, m_rcClient);
            m_lastShown = Shown::Hint;
        } else if (corvane::video::PaintRenderedVideo(dc, host, this)) {
            m_lastShown = Shown::Video;
        } else {
            if (m_rearIdle.IsValid())
                dc.StretchBlt(0, 0, m_rcClient.Width(), m_rcClient.Height(), m_rearIdle.GetDC(), 0, 0,
                              m_rearIdle.GetWidth(), m_rearIdle.GetHeight(), SRCCOPY);
            m_lastShown = Shown::Idle;
        }
    }
    // Sent with wParam 0 after the paint DC is gone, to the parent rather than to a notify window.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_VIDEO_PAINTED, 0, 0);
}

void CVideoSubWnd::PaintHint(CDC& dc, const CRect& client)
{
    CSkinPainter* painter = EnsureSkinPainter();
    // Recreating the hint picture on each hint paint makes it follow resizes. A failed Create
    // leaves this paint without drawing anything.
    if (!m_hint.Create(&dc, client.Width(), client.Height()))
        return;
    painter->DrawNinePatch(m_hint, kHintPlate, nullptr);

    LOGFONT lf;
    lf.lfHeight = 13;   // not scaled
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = static_cast<BYTE>(GetFontValue(CString("DEFAULT_UI_CHARSET")) & 0xFF);
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = FF_MODERN;
    lf.lfFaceName = GetFontFaceName();
    const std::unique_ptr<CFont> font = CreateFontIndirect(lf);

    CDC* hdc = m_hint.GetDC();
    // Without a font, the DC's current font is used and nothing needs restoring.
    CFont* oldFont = font ? hdc->SelectObject(font.get()) : nullptr;
    hdc->SetBkMode(TRANSPARENT);
    hdc->SetTextColor(RGB(182, 199, 215));
    // The two text boxes sit around the middle. For a client 400 high, t0 = (400 - 160) / 2 = 120,
    // so the first box spans 120..160 and the second 200..260. Both are inset 20 pixels on the
    // left and 35 on the right.
    const int t0 = (client.bottom - client.top - 160) / 2;
    const UINT format = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS;
    CRect first(client.left + 20, t0, client.right - 35, t0 + 40);
    CRect second(client.left + 20, t0 + 80, client.right - 35, t0 + 140);
    hdc->DrawText(GetLangText(CString("IDS_STRING_K_106")), &first, format);
    hdc->DrawText(GetLangText(CString("IDS_STRING_K_107")), &second, format);
    if (font)
        hdc->SelectObject(oldFont);

    dc.StretchBlt(0, 0, client.Width(), client.Height(), m_hint.GetDC(), 0, 0, m_hint.GetWidth(),
                  m_hint.GetHeight(), SRCCOPY);
}

LRESULT CVideoSubWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unlike the main pane, the sub pane always mirrors these mouse messages to its parent,
    // whatever the zoom or full-screen state, before normal handling.
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(message, wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

QRect CVideoSubWnd::VideoClientRect() const { return corvane::video::ClientVideoRect(*this); }

void CVideoSubWnd::PresentVideo(const corvane::media::VideoFrame& frame,
                                const corvane::media::VideoPlacement& placement)
{
    corvane::video::PresentOnto(*this, frame, placement);
}
