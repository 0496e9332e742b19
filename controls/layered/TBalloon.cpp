/*
 * Implements a small layered tooltip balloon that never takes activation. SetText, SetNumber and
 * SetSpeed set the text, choose a font and a size, and repaint at once through the window DC.
 * Paint composes a nine-patch background with the text centred on it, keeps that composite until
 * m_dirty is set, and presents it as the layered window's picture. OnSize holds the window to the
 * size last chosen in m_size.
 */
#include "controls/layered/TBalloon.h"

#include "common/config/Config.h"
#include "controls/common/BitmapBlend.h"
#include "controls/common/KeptComposite.h"
#include "controls/common/LanguageFont.h"
#include "controls/common/WindowPaint.h"
#include "controls/layered/LayeredPresent.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"

#include <algorithm>
#include <array>

namespace {
constexpr int kHeight = 27;
const std::array<const char16_t*, 7> kRates = {u"x0.2", u"x0.5", u"x0.7", u"x1.0", u"x2.0", u"x3.0", u"x4.0"};
}  // namespace

CTBalloon::CTBalloon() { Attach(this); }

CTBalloon::~CTBalloon() { DestroyWindow(); }

BOOL CTBalloon::CreateFor(CWnd* owner) {
    // The window is created 1 by 1 pixel; the setters give it its real size.
    return CWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW),
                          CString(u"Balloon"), WS_POPUP, 0, 0, 1, 1, owner, 0);
}

void CTBalloon::MakeFont(const CString& sizeKey, BYTE clipPrecision) {
    m_font = corvane::controls::CreateLanguageFont(GetFontValue(sizeKey), clipPrecision);
}

void CTBalloon::SetText(const CString& text) {
    // The font is made again on each call, while SetNumber and SetSpeed keep any font already
    // made, including this one.
    MakeFont(CString(u"TEXTSIZE_TBALOON"), CLIP_STROKE_PRECIS);
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(m_font.get());
    RECT rc{};
    measure.DrawText(text, &rc, DT_CALCRECT);
    // The width is the measured text plus 25 scaled pixels and the height is 27 scaled pixels: a
    // 60-pixel text at a scale of 1 gives 85 by 27.
    const int cx = g_DPIScale.Scale(25) + (rc.right - rc.left), cy = g_DPIScale.Scale(kHeight);
    m_size = CSize(cx, cy);
    // A balloon in view keeps its place: its owner placed it beside itself and places it again
    // for the new width. Only a hidden one goes to the corner, where nothing shows it.
    if (GetSafeHwnd() && IsWindowVisible())
        CWnd::SetWindowPos(HWND_TOPMOST, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOACTIVATE);
    else if (GetSafeHwnd())
        CWnd::MoveWindow(0, 0, cx, cy, TRUE);
    m_text = text;
    m_dirty = TRUE;
    Repaint();
}

void CTBalloon::FitWidth(int designWidth) {
    m_size = CSize(g_DPIScale.Scale(designWidth), g_DPIScale.Scale(kHeight));
    if (!GetSafeHwnd()) return;
    CRect rc;
    GetClientRect(&rc);
    // The window is resized, and hidden, only when the current client width differs; the design
    // sizes go to the CDPIWnd version of SetWindowPos.
    if (rc.Width() != g_DPIScale.Scale(designWidth))
        CDPIWnd::SetWindowPos(HWND_TOPMOST, 0, 0, designWidth, kHeight, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE);
}

void CTBalloon::SetNumber(int number) {
    if (!m_font) MakeFont(CString(u"TEXTSIZE_TBALOON_NUM"), CLIP_DEFAULT_PRECIS);
    // The width follows the digit count: 7 gives 26, 42 gives 33, and 100 or more gives 40. A
    // negative number between -9 and -1 also counts as one digit.
    const int width = number / 10 == 0 ? 26 : (number / 100 == 0 ? 33 : 40);
    FitWidth(width);
    m_text = CString::Formatted(CString(u"%d"), number);
    m_dirty = TRUE;
    Repaint();
}

void CTBalloon::SetSpeed(int rateIndex) {
    if (!m_font) MakeFont(CString(u"TEXTSIZE_TBALOON_SPD"), CLIP_DEFAULT_PRECIS);
    FitWidth(45);
    // An index outside the table keeps the previous text.
    if (rateIndex >= 0 && rateIndex < static_cast<int>(kRates.size())) m_text = CString(kRates[rateIndex]);
    m_dirty = TRUE;
    Repaint();
}

void CTBalloon::Redraw() {
    m_dirty = TRUE;
    Repaint();
}

void CTBalloon::Repaint() {
    corvane::controls::PaintThroughWindowDC(*this, [this](CDC* dc) { Paint(dc); });
}

int CTBalloon::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    GetClientRect(&m_rcClient);
    return 0;
}

void CTBalloon::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

void CTBalloon::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The balloon is as large as what it shows. A window manager that took the window for
    // a moment can report the size it knew after the balloon was hidden and resized for a
    // new text; the balloon then takes its own size again (in place; the owner places it).
    if (m_size.cx > 0 && CSize(cx, cy) != m_size) {
        // Before any size is chosen, m_size.cx is 0 and every size is accepted. The corrective
        // resize brings another WM_SIZE that matches m_size and repaints.
        CWnd::SetWindowPos(HWND_TOPMOST, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    GetClientRect(&m_rcClient);
    m_dirty = TRUE;
    Repaint();
}

// Paint covers the whole client area, so no erase is needed.
BOOL CTBalloon::OnEraseBkgnd(CDC*) { return TRUE; }

// A click does not activate the balloon.
int CTBalloon::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

void CTBalloon::Paint(CDC* dc) {
    GetClientRect(&m_rcClient);
    const int cx = m_rcClient.Width(), cy = m_rcClient.Height();
    if (cx <= 0 || cy <= 0 || !dc) return;
    // The buffer is made again whenever the client size differs from it.
    if (!m_buffer.IsValid() || m_buffer.GetWidth() != cx || m_buffer.GetHeight() != cy)
        m_buffer.Create(CDC::ScreenDC(), cx, cy);
    CDC* buffer = m_buffer.GetDC();
    if (!buffer) return;
    if (m_dirty) {
        m_composite.reset();
        m_dirty = FALSE;
    }
    auto compose = [&](CDC* target) {
        if (m_picture.Create(CDC::ScreenDC(), cx, cy)) {
            RECT content{};
            EnsureSkinPainter()->DrawNinePatch(m_picture, CString(u"bg_info.9.png"), &content);
            m_rcContent = content;
            if (auto text = CreateTextBitmap(m_text, m_font.get(), RGB(0, 0, 0))) {
                const int x =
                    m_rcContent.left + corvane::controls::CentringOffset(m_rcContent.Width() - text->GetWidth());
                // Vertical centring never goes above the content top: a content height of 20 and a
                // text of 16 give top + 2, and a taller text starts at the top.
                const int y = m_rcContent.top + std::max(0, (m_rcContent.Height() - text->GetHeight()) / 2);
                corvane::controls::BlendBitmap(m_picture.GetDC(), x, y, text.get());
            }
            target->BitBlt(0, 0, cx, cy, m_picture.GetDC(), 0, 0, SRCCOPY);
        }
    };
    auto present = [&](CDC* target) { corvane::controls::PresentLayered(*this, target, cx, cy); };
    // A change has already dropped the kept composite above, so compose runs anew; otherwise the
    // kept picture is shown again.
    corvane::controls::ShowKeptComposite(m_composite, buffer, dc, cx, cy, compose, present);
}
