/*
 * Draws one line of text over a captured copy of the parent's picture, optionally on a 9-patch
 * plate, and takes new text from any thread. SetTextAndStyle captures the background, takes the
 * style under m_lock, blends the plate into the background, sets the text rectangle and redraws.
 * SetText and Redraw set the dirty flag under the lock. Paint copies the text and the flag under
 * the lock, clears the flag, and composes outside it. Off the UI thread, SetText posts a private
 * message, and WindowProc repaints for it on the UI thread.
 */
#include "controls/statics/RStaticText.h"

#include "controls/common/BitmapBlend.h"
#include "controls/common/KeptComposite.h"
#include "controls/common/ParentBackground.h"
#include "controls/common/SourceAlpha.h"
#include "controls/common/WindowPaint.h"
#include "controls/skin/DPIScale.h"

#include <QCoreApplication>
#include <QThread>

using corvane::controls::SourceAlphaBlend;

namespace {
// Private: a text set on another thread is to be painted.
constexpr UINT kTextChanged = 0x8000 + 0x0311;

// With no application instance, every thread counts as off the UI thread, so SetText posts instead
// of painting.
bool OnUiThread() { return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread(); }
}  // namespace

CRStaticText::CRStaticText() { Attach(this); }

CRStaticText::~CRStaticText() { DestroyWindow(); }

void CRStaticText::SetTextAndStyle(const CString& plate, HFONT font, CDC* parentDC, const TEXTSTYLE* style) {
    GetClientRect(&m_rcClient);
    const int cx = m_rcClient.Width(), cy = m_rcClient.Height();
    corvane::controls::CaptureParentBackground(*this, parentDC, m_background);
    {
        std::lock_guard lock(m_lock);
        if (style) {
            m_text = style->text;
            m_textColor = style->normalColor;
            // The size is stored already scaled. Font, colour and alignment change only when a
            // style is given. A null style keeps the earlier ones.
            m_fontSize = g_DPIScale.Scale(style->fontSize);
            m_alignment = style->alignment;
            m_font = font;
        }
    }
    if (!plate.IsEmpty()) {
        // The plate is blended over the parent's picture; without one, over nothing.
        if (!m_background.IsValid()) m_background.Create(CDC::ScreenDC(), cx, cy);
        COffscreenDC picture;
        if (m_background.IsValid() && picture.Create(CDC::ScreenDC(), cx, cy)) {
            RECT content{};
            // The 9-patch reports its content area, which becomes the rectangle the text is placed
            // in.
            EnsureSkinPainter()->DrawNinePatch(picture, plate, &content);
            m_rcText = content;
            m_background.GetDC()->AlphaBlend(0, 0, cx, cy, picture.GetDC(), 0, 0, cx, cy, SourceAlphaBlend());
        }
    } else {
        // With no plate, the text is laid out over the whole client area.
        m_rcText = m_rcClient;
    }
    Redraw();
}

void CRStaticText::SetText(const CString& text) {
    {
        std::lock_guard lock(m_lock);
        m_text = text;
        m_dirty = TRUE;
    }
    if (OnUiThread()) Repaint();
    else ::PostMessage(GetSafeHwnd(), kTextChanged, 0, 0);
}

CString CRStaticText::GetText() const {
    std::lock_guard lock(m_lock);
    return m_text;
}

void CRStaticText::Redraw() {
    {
        std::lock_guard lock(m_lock);
        m_dirty = TRUE;
    }
    Repaint();
}

void CRStaticText::Repaint() {
    corvane::controls::PaintThroughWindowDC(*this, [this](CDC* dc) { Paint(dc); });
}

LRESULT CRStaticText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        // The handle is kept before the send because the parent's handler may destroy this window,
        // and default processing must then not run on a dead handle.
        const HWND self = GetSafeHwnd();
        if (CWnd* parent = GetParent()) parent->SendMessage(message, wParam, lParam);
        if (!IsWindow(self)) return 0;
        break;
    }
    case kTextChanged:
        Repaint();
        return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CRStaticText::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

void CRStaticText::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    GetClientRect(&m_rcClient);
    Redraw();
}

void CRStaticText::Paint(CDC* dc) {
    GetClientRect(&m_rcClient);
    const int cx = m_rcClient.Width(), cy = m_rcClient.Height();
    // Nothing is drawn while the client area is empty or the buffer cannot be made at the current
    // size.
    if (!dc || cx <= 0 || cy <= 0 || !m_buffer.Create(CDC::ScreenDC(), cx, cy)) return;
    CString text;
    bool dirty = false;
    {
        std::lock_guard lock(m_lock);
        text = m_text;
        dirty = m_dirty != FALSE;
        // The flag is read and cleared in one locked step. A SetText from another thread after
        // this point sets it again, so its text is not lost to the next paint.
        m_dirty = FALSE;
    }
    if (dirty) m_composite.reset();
    auto compose = [&](CDC* buffer) {
        if (m_background.IsValid()) buffer->BitBlt(0, 0, cx, cy, m_background.GetDC(), 0, 0, SRCCOPY);
        if (auto bitmap = CreateTextBitmap(text, m_font, m_textColor)) {
            // The text is centred vertically in m_rcText and raised 2 pixels: for example a top of
            // 4, a height of 30 and a bitmap of 18 give 4 + 6 - 2 = 8.
            const int y = m_rcText.top + (m_rcText.Height() - bitmap->GetHeight()) / 2 - 2;
            int x = m_rcText.left;
            // Only alignment 1 shifts the text. Every other value keeps it at the left edge of the
            // text rectangle.
            if (m_alignment == 1) x += corvane::controls::CentringOffset(m_rcText.Width() - bitmap->GetWidth());
            corvane::controls::BlendBitmap(buffer, x, y, bitmap.get());
        }
    };
    auto present = [&](CDC* buffer) { dc->BitBlt(0, 0, cx, cy, buffer, 0, 0, SRCCOPY); };
    corvane::controls::ShowKeptComposite(m_composite, m_buffer.GetDC(), dc, cx, cy, compose, present);
}
