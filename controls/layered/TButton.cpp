/*
 * A layered push button that keeps one offscreen picture per state plus six optional icons,
 * composes the current state's picture and icon into a kept composite, and draws the caption over
 * it each time before presenting it as a layered window. The mouse handlers drive m_state. A move
 * inside takes the capture and shows the over look and the hover balloon. A move outside hides the
 * balloon and lets the capture go so that WM_MOUSELEAVE can come. A button-up inside sends
 * WM_COMMAND to the parent. m_hover follows the pointer's stay and holds the balloon. SetState,
 * SetCheck and SetIcon mark m_dirty so that the next Paint builds the composite again.
 */
#include "controls/layered/TButton.h"

#include "controls/common/ButtonPictures.h"
#include "controls/common/KeptComposite.h"
#include "controls/common/LanguageFont.h"
#include "controls/common/WindowPaint.h"
#include "controls/layered/LayeredPresent.h"

using corvane::controls::SourceAlphaBlend;

CTButton::CTButton() { Attach(this); }

CTButton::~CTButton() {
    // The balloon is a top-level window of its own held by m_hover, so it is destroyed here along
    // with the button's window.
    m_hover.Balloon().DestroyWindow();
    DestroyWindow();
}

void CTButton::SetImages(const CString& normal, const CString& over, const CString& press, const CString& disabled) {
    CRect rc;
    GetClientRect(&rc);
    // The pictures take the client size at call time, so the window must already be created at its
    // size.
    m_pictures.DrawStretched(rc.Width(), rc.Height(), normal, over, press, disabled);
}

void CTButton::SetNinePatchImages(const CString& normal, const CString& over, const CString& press,
                                  const TEXTSTYLE* style, const CString& disabled) {
    if (style) {
        // Take copies the style first, and then the caption font is replaced by a size-12 language
        // font.
        m_caption.Take(*style);
        m_caption.font = corvane::controls::CreateLanguageFont(12);
    }
    CRect rc;
    GetClientRect(&rc);
    RECT content{};
    // The content rectangle is asked for only when a caption shows, and then it becomes the
    // caption's drawing rectangle.
    m_pictures.DrawNinePatch(rc.Width(), rc.Height(), normal, over, press, disabled,
                             m_caption.shown ? &content : nullptr);
    if (m_caption.shown) m_caption.rect = content;
}

void CTButton::SetCheckedImage(const CString& name) {
    CRect rc;
    GetClientRect(&rc);
    // If the offscreen picture can't be created, the checked picture stays invalid, and
    // OnLButtonUp then treats the button as having none.
    if (m_pictures.checked.Create(CDC::ScreenDC(), rc.Width(), rc.Height()))
        EnsureSkinPainter()->DrawStretched(m_pictures.checked, name);
}

void CTButton::SetIcons(const CString& icon0, const CString& icon1, const CString& icon2, const CString& icon3,
                        const CString& icon4, const CString& icon5, int x, int y) {
    const CString* names[] = {&icon0, &icon1, &icon2, &icon3, &icon4, &icon5};
    CSkinPainter* painter = EnsureSkinPainter();
    // Each of the six slots is drawn at its natural size; (x, y) is where Paint later puts the
    // chosen icon, in client pixels.
    for (size_t i = 0; i < m_icons.size(); ++i) painter->DrawNatural(CDC::ScreenDC(), m_icons[i], *names[i]);
    m_iconX = x;
    m_iconY = y;
    m_iconIndex = 0;
}

void CTButton::SetIcon(int index) {
    // An index outside 0-5, such as -1, shows no icon, because Paint checks the range.
    m_iconIndex = index;
    m_dirty = TRUE;
    Repaint();
}

void CTButton::SetCheck(BOOL check) {
    // Unchecking always returns to state 0, even while the pointer is over the button.
    m_state = check ? 3 : 0;
    m_checked = check ? TRUE : FALSE;
    m_dirty = TRUE;
    Repaint();
}

void CTButton::SetState(int state) {
    m_state = state;
    m_dirty = TRUE;
    Repaint();
}

void CTButton::SetTooltipText(const CString& text) {
    // A false return from the hover helper ends the hover look and the balloon, as EndHover does.
    if (!m_hover.SetText(*this, text, CPoint())) EndHover();
}

void CTButton::Repaint() {
    // Draws at once outside WM_PAINT, so a state change shows without waiting for an invalidation.
    corvane::controls::PaintThroughWindowDC(*this, [this](CDC* dc) { Paint(dc); });
}

void CTButton::Paint(CDC* dc) {
    CRect rc;
    GetClientRect(&rc);
    const int cx = rc.Width(), cy = rc.Height();
    // With no DC or an empty client, nothing is drawn and m_dirty stays set for the next paint.
    if (!dc || cx <= 0 || cy <= 0) return;
    // The buffer is created once, at the client size of the first paint that gets this far.
    if (!m_buffer.IsValid() && !m_buffer.Create(CDC::ScreenDC(), cx, cy)) return;
    // Dropping the kept composite makes ShowKeptComposite run compose again; otherwise it reuses
    // the last one.
    if (m_dirty) m_composite.reset();
    // The state picture is stretched over the whole client, and the icon is blended at its own
    // size at (m_iconX, m_iconY).
    auto compose = [&](CDC* buffer) {
        COffscreenDC& picture = m_pictures.ForState(m_state);
        if (picture.IsValid())
            buffer->AlphaBlend(0, 0, cx, cy, picture.GetDC(), 0, 0, picture.GetWidth(), picture.GetHeight(),
                               SourceAlphaBlend());
        if (m_iconIndex >= 0 && m_iconIndex < static_cast<int>(m_icons.size())) {
            COffscreenDC& icon = m_icons[static_cast<size_t>(m_iconIndex)];
            if (icon.IsValid())
                buffer->AlphaBlend(m_iconX, m_iconY, icon.GetWidth(), icon.GetHeight(), icon.GetDC(), 0, 0,
                                   icon.GetWidth(), icon.GetHeight(), SourceAlphaBlend());
        }
    };
    // The caption is drawn on every present, after the composite, so its colour can follow the
    // state without a rebuild.
    auto present = [&](CDC* buffer) {
        if (m_caption.shown) {
            switch (m_state) {
            case 0: buffer->SetTextColor(m_caption.normalColor); break;
            case 1: buffer->SetTextColor(m_caption.overColor); break;
            case 2:
            case 3: buffer->SetTextColor(m_caption.pressColor); break;
            default: break;   // disabled keeps the colour last set
            }
            m_caption.Draw(buffer);
        }
        corvane::controls::PresentLayered(*this, buffer, cx, cy);
    };
    // m_dirty is cleared only when the composite was shown; a failure leaves it set, so the next
    // paint tries again.
    if (!corvane::controls::ShowKeptComposite(m_composite, m_buffer.GetDC(), dc, cx, cy, compose, present)) return;
    m_dirty = FALSE;
}

void CTButton::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

// Erasing is skipped because every paint covers the whole client with the layered picture.
BOOL CTButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CTButton::OnLButtonDown(UINT flags, CPoint point) {
    m_hover.Pressed(*this);
    // A locked button keeps its look on a press but still sends its command on release.
    if (!m_locked) SetState(2);
    CWnd::OnLButtonDown(flags, point);
}

void CTButton::OnRButtonDown(UINT flags, CPoint point) {
    m_hover.Pressed(*this);
    CWnd::OnRButtonDown(flags, point);
}

void CTButton::OnLButtonUp(UINT flags, CPoint point) {
    // The release of a press reaches the button wherever the pointer is: only one over it clicks.
    CRect client;
    GetClientRect(&client);
    if (GetCapture() == this) ReleaseCapture();
    if (!client.PtInRect(point)) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    // The command is sent with the pointer free: the owner may open a dialog on it.
    const HWND self = GetSafeHwnd();
    // The command id goes in the low word with a zero notification code and lParam 0; SendMessage
    // returns only after the owner has handled it.
    if (CWnd* owner = GetParent()) owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(m_commandId), 0), 0);
    // The handle is saved before the send because this object may no longer exist when it returns.
    if (!IsWindow(self)) return;   // the owner may have destroyed the button
    // Over only while the stay lasts: a dialog the command opened has ended it.
    if (!m_locked && (!m_pictures.checked.IsValid() || !m_checked)) SetState(m_hover.Staying() ? 1 : 0);
    CWnd::OnLButtonUp(flags, point);
}

void CTButton::OnMove(int x, int y) {
    CWnd::OnMove(x, y);
    // A balloon and a hover go with the button while the pointer is still over it.
    if (!m_hover.Follow(*this, CPoint())) EndHover();
}

void CTButton::OnMouseMove(UINT flags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        // Out of the button: the released capture lets the leave come.
        m_hover.HideBalloon();
        if (GetCapture() == this) ReleaseCapture();
        CWnd::OnMouseMove(flags, point);
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    // The hover helper works in screen coordinates, so the client point is converted first.
    m_hover.PointerOver(*this, screen, CPoint());
    // Only the normal state becomes over; press, checked and disabled keep their look.
    if (!m_locked && m_state == 0) SetState(1);
    // The capture keeps moves coming after the pointer leaves, so the outside branch above can
    // run.
    if (GetCapture() != this) SetCapture();
    CWnd::OnMouseMove(flags, point);
}

LRESULT CTButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSELEAVE) {
        m_hover.LeaveArrived();
        // The message still goes on to CWnd after the state is reset.
        if (!m_locked && !m_checked) SetState(0);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTButton::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    // A hidden button gets no leave, so the hover is ended here.
    if (!show) EndHover();
}

void CTButton::EndHover() {
    // A hidden button lies under no pointer, whether or not a leave was asked for: a click
    // without a move before it leaves the hover state with no leave to come.
    m_hover.End(*this);
    // Only over and press are undone; checked and disabled stay as they are.
    if (!m_locked && !m_checked && (m_state == 1 || m_state == 2)) SetState(0);
}

void CTButton::OnEnable(BOOL enable) {
    CWnd::OnEnable(enable);
    // A negative result means the state stays unchanged.
    const int next = corvane::controls::ButtonStateOnEnable(m_state, enable, m_pictures);
    if (next >= 0) SetState(next);
}

int CTButton::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) {
    // MA_NOACTIVATE leaves the activation with the current window, which keeps panels that hide on
    // deactivation open.
    if (!m_mouseActivate) return MA_NOACTIVATE;
    return CWnd::OnMouseActivate(topParent, hitTest, message);
}
