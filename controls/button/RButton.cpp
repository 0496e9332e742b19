/*
 * Implements the skinned push button. The picture setters fill one picture per state, the icons
 * and the caption, then mark the kept composite dirty and repaint at once. Paint composes
 * background, state picture and icon into a bitmap kept by ShowKeptComposite, and draws the
 * caption over it on every paint. Any change to what compose draws must therefore set m_dirty
 * first, or the old picture stays. The mouse handlers move between normal, over and press and feed
 * ButtonHover, which owns the balloon. m_locked freezes the state against mouse input but does not
 * stop the posted command.
 */
#include "controls/button/RButton.h"

#include "controls/common/ButtonPictures.h"
#include "controls/common/KeptComposite.h"
#include "controls/common/LanguageFont.h"
#include "controls/common/ParentBackground.h"
#include "controls/common/SourceAlpha.h"
#include "controls/common/WindowPaint.h"
#include "controls/skin/DPIScale.h"

using corvane::controls::CaptureParentBackground;
using corvane::controls::SourceAlphaBlend;

CRButton::CRButton() { Attach(this); }

CRButton::~CRButton() {
    // The balloon is destroyed before the button's own window.
    m_hover.Balloon().DestroyWindow();
    DestroyWindow();
}

// The client size converted to design pixels, the size at which the stretched pictures and the
// paint buffer are made.
CSize CRButton::DesignClientSize() const {
    CRect rc;
    GetClientRect(&rc);
    return {g_DPIScale.Unscale(rc.Width()), g_DPIScale.Unscale(rc.Height())};
}

void CRButton::CopyBackground(CDC* parentDC, int mode) {
    // Mode 1 copies from the parent picture's point (1, 0), any other value from its origin.
    // m_hasBackground is only ever set here, so a failed copy keeps an earlier background.
    const BOOL copied = mode == 1 ? CaptureParentBackground(*this, parentDC, m_background, POINT{1, 0})
                                  : CaptureParentBackground(*this, parentDC, m_background);
    if (copied) m_hasBackground = TRUE;
}

void CRButton::SetImages(const CString& normal, const CString& over, const CString& press, CDC* parentDC,
                         const CString& disabled, int backgroundMode) {
    // The background is copied before the pictures are drawn. m_dirty then drops the kept
    // composite so the next paint composes the new pictures.
    CopyBackground(parentDC, backgroundMode);
    const CSize size = DesignClientSize();
    m_pictures.DrawStretched(size.cx, size.cy, normal, over, press, disabled);
    m_dirty = TRUE;
    Repaint();
}

void CRButton::SetNinePatchImages(const CString& normal, const CString& over, const CString& press, CDC* parentDC,
                                  const TEXTSTYLE* style, const CString& disabled) {
    // The paint buffer is dropped here and made again by the next Paint.
    m_buffer.Destroy();
    CopyBackground(parentDC, 0);
    // With no style, a caption shown by an earlier call stays shown and its rectangle is still
    // updated below.
    if (style) {
        m_caption.Take(*style);
        LOGFONT lf = corvane::controls::LanguageLogFont(m_caption.fontSize);
        m_caption.font = CDPIWnd::CreateFontIndirect(lf);
    }
    CRect rc;
    GetClientRect(&rc);
    RECT content{};
    // Unlike SetImages, nine-patch pictures are drawn at the client size in device pixels. The
    // content rectangle is only asked for when a caption is shown.
    m_pictures.DrawNinePatch(rc.Width(), rc.Height(), normal, over, press, disabled,
                             m_caption.shown ? &content : nullptr);
    if (m_caption.shown) {
        // The content rectangle is scaled by g_DPIScale before it becomes the caption's rectangle.
        g_DPIScale.ScaleRect(content);
        m_caption.rect = content;
    }
    m_dirty = TRUE;
    Repaint();
}

void CRButton::SetCheckedImage(const CString& name) {
    const CSize size = DesignClientSize();
    // Only draws the checked picture; nothing is marked dirty or repainted here.
    if (m_pictures.checked.Create(CDC::ScreenDC(), size.cx, size.cy))
        EnsureSkinPainter()->DrawStretched(m_pictures.checked, name);
}

void CRButton::SetCheckedNinePatchImage(const CString& name) {
    CRect rc;
    GetClientRect(&rc);
    if (m_pictures.checked.Create(CDC::ScreenDC(), rc.Width(), rc.Height()))
        EnsureSkinPainter()->DrawNinePatch(m_pictures.checked, name, nullptr);
}

void CRButton::SetIcons(const CString& icon0, const CString& icon1, const CString& icon2, const CString& icon3,
                        const CString& icon4, const CString& icon5, const CString& icon6, int x, int y) {
    const CString* names[] = {&icon0, &icon1, &icon2, &icon3, &icon4, &icon5, &icon6};
    CSkinPainter* painter = EnsureSkinPainter();
    // All seven icons are drawn at their natural size; index 6 is the one Paint shows while
    // disabled.
    for (size_t i = 0; i < m_icons.size(); ++i) painter->DrawNatural(CDC::ScreenDC(), m_icons[i], *names[i]);
    m_iconX = x;
    m_iconY = y;
    // Selects the first icon, replacing the initial -1 that shows none.
    m_iconIndex = 0;
    m_dirty = TRUE;
    Repaint();
}

void CRButton::SetIcon(int index) {
    // Any index is stored; one outside 0..6 shows no icon.
    m_iconIndex = index;
    m_dirty = TRUE;
    Repaint();
}

void CRButton::SetCheck(BOOL check) {
    // A disabled button keeps both its state and its check flag.
    if (m_state == 4) return;
    m_state = check ? 3 : 0;
    m_checked = check ? TRUE : FALSE;
    m_dirty = TRUE;
    Repaint();
}

void CRButton::SetState(int state) {
    // There is no range check: an unknown state paints the normal picture and leaves the caption
    // colour as the DC had it.
    m_state = state;
    m_dirty = TRUE;
    Repaint();
}

void CRButton::SetTooltipText(const CString& text) {
    // When ButtonHover reports false for the new text, the hover ends.
    if (!m_hover.SetText(*this, text, TooltipOffset())) EndHover();
}

void CRButton::Redraw() {
    m_dirty = TRUE;
    Repaint();
}

void CRButton::Repaint() {
    // Draws at once through the window DC instead of waiting for WM_PAINT.
    corvane::controls::PaintThroughWindowDC(*this, [this](CDC* dc) { Paint(dc); });
}

void CRButton::Paint(CDC* dc) {
    CRect rc;
    GetClientRect(&rc);
    const int cx = rc.Width(), cy = rc.Height();
    // A null DC or an empty client area paints nothing.
    if (!dc || cx <= 0 || cy <= 0) return;
    // The buffer is made once at design size and reused until SetNinePatchImages drops it.
    if (!m_buffer.IsValid() &&
        !m_buffer.Create(CDC::ScreenDC(), g_DPIScale.Unscale(cx), g_DPIScale.Unscale(cy)))
        return;
    if (m_dirty) {
        // Dropping the kept bitmap makes ShowKeptComposite run compose again.
        m_composite.reset();
        m_dirty = FALSE;
    }
    // Runs only when no bitmap is kept. It stretches the state picture over the whole client and
    // blends the icon at its own size at (m_iconX, m_iconY).
    auto compose = [&](CDC* buffer) {
        if (m_hasBackground) buffer->BitBlt(0, 0, cx, cy, m_background.GetDC(), 0, 0, SRCCOPY);
        COffscreenDC& picture = m_pictures.ForState(m_state);
        if (picture.IsValid())
            buffer->AlphaBlend(0, 0, cx, cy, picture.GetDC(), 0, 0, picture.GetWidth(), picture.GetHeight(),
                               SourceAlphaBlend());
        if (m_iconIndex >= 0 && m_iconIndex < static_cast<int>(m_icons.size())) {
            // A disabled button shows the disabled icon whatever icon was chosen.
            COffscreenDC& icon = m_icons[m_state == 4 ? 6 : static_cast<size_t>(m_iconIndex)];
            if (icon.IsValid())
                buffer->AlphaBlend(m_iconX, m_iconY, icon.GetWidth(), icon.GetHeight(), icon.GetDC(), 0, 0,
                                   icon.GetWidth(), icon.GetHeight(), SourceAlphaBlend());
        }
    };
    // The caption is drawn straight onto the window DC on each paint, outside the kept bitmap.
    // Press and checked share the press colour.
    auto present = [&](CDC* buffer) {
        dc->BitBlt(0, 0, cx, cy, buffer, 0, 0, SRCCOPY);
        if (!m_caption.shown) return;
        switch (m_state) {
        case 0: dc->SetTextColor(m_caption.normalColor); break;
        case 1: dc->SetTextColor(m_caption.overColor); break;
        case 2:
        case 3: dc->SetTextColor(m_caption.pressColor); break;
        case 4: dc->SetTextColor(m_caption.disabledColor); break;
        default: break;
        }
        m_caption.Draw(dc);
    };
    corvane::controls::ShowKeptComposite(m_composite, m_buffer.GetDC(), dc, cx, cy, compose, present);
}

void CRButton::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

void CRButton::OnLButtonDown(UINT flags, CPoint point) {
    // The balloon is put away on any press, also while locked.
    m_hover.Pressed(*this);
    if (!m_locked) SetState(2);
    CWnd::OnLButtonDown(flags, point);
}

void CRButton::OnRButtonDown(UINT flags, CPoint point) {
    m_hover.Pressed(*this);
    CWnd::OnRButtonDown(flags, point);
}

void CRButton::OnLButtonUp(UINT flags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Only a release inside the client area, or one while this window has capture, counts as a
    // click.
    if (!client.PtInRect(point) && GetCapture() != this) {
        // The window system still reports a release that ends outside to the pressed window;
        // the button takes no capture, so such a press is not a click.
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), 0), 0);
    // Over only while the stay lasts: its leave may already have come.
    if (!m_locked && (!m_pictures.checked.IsValid() || !m_checked)) SetState(m_hover.Staying() ? 1 : 0);
    CWnd::OnLButtonUp(flags, point);
}

void CRButton::OnMove(int x, int y) {
    CWnd::OnMove(x, y);
    // A balloon and a hover go with the button while the pointer is still over it.
    if (!m_hover.Follow(*this, TooltipOffset())) EndHover();
}

void CRButton::OnMouseMove(UINT flags, CPoint point) {
    CPoint screen = point;
    ClientToScreen(&screen);
    // ButtonHover gets screen coordinates.
    m_hover.PointerOver(*this, screen, TooltipOffset());
    // Only normal becomes over; press, checked and disabled keep their state while the pointer
    // moves.
    if (!m_locked && m_state == 0) SetState(1);
    CWnd::OnMouseMove(flags, point);
}

LRESULT CRButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSELEAVE) {
        m_hover.LeaveArrived();
        // A leave resets the button to normal unless it is locked, checked or disabled; the
        // message still goes on to CWnd.
        if (!m_locked && !m_checked && m_state != 4) SetState(0);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CRButton::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    // A hidden button ends its hover, since no leave will arrive for it.
    if (!show) EndHover();
}

void CRButton::EndHover() {
    // A hidden button lies under no pointer, whether or not a leave was asked for: a click
    // without a move before it leaves the hover state with no leave to come.
    m_hover.End(*this);
    // Only over and press are undone; checked and disabled stay.
    if (!m_locked && !m_checked && (m_state == 1 || m_state == 2)) SetState(0);
}

void CRButton::OnEnable(BOOL enable) {
    CWnd::OnEnable(enable);
    const int next = corvane::controls::ButtonStateOnEnable(m_state, enable, m_pictures);
    // A -1 keeps the state; e.g. disabling without a disabled picture leaves the look unchanged.
    if (next >= 0) SetState(next);
}

int CRButton::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) {
    // With activation off, a click does not activate the window, but the click itself is still
    // processed.
    if (!m_mouseActivate) return MA_NOACTIVATE;
    return CWnd::OnMouseActivate(topParent, hitTest, message);
}
