/*
 * Shows a number as three digit pictures, loaded from the skin when the window is created and
 * drawn with per-pixel alpha over a copy of the parent's picture. SetValue, Redraw and OnEnable
 * set the dirty flag and paint at once through the window DC, while OnPaint paints from a paint
 * DC. Paint clears the kept composite only when the flag is set, then passes it, the buffer and
 * both drawing steps to ShowKeptComposite. SetBackground only copies the parent's picture, so the
 * next repaint shows it.
 */
#include "controls/statics/RImageNum.h"

#include "controls/common/KeptComposite.h"
#include "controls/common/ParentBackground.h"
#include "controls/common/SourceAlpha.h"
#include "controls/common/WindowPaint.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"

using corvane::controls::SourceAlphaBlend;

namespace {
// Slots 10 and 11 of m_digits, right after the ten digit pictures, which Paint picks instead of
// digits for a disabled window or a missing value.
constexpr int kDisabledDash = 10;
constexpr int kDash = 11;
}  // namespace

CRImageNum::CRImageNum() { Attach(this); }

CRImageNum::~CRImageNum() { DestroyWindow(); }

int CRImageNum::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    CSkinPainter* painter = EnsureSkinPainter();
    // Digit d is loaded into slot d, so a decimal digit serves directly as its picture index in
    // Paint.
    for (int d = 0; d < 10; ++d)
        painter->DrawNatural(CDC::ScreenDC(), m_digits[static_cast<size_t>(d)], CString::Formatted(CString(u"num_speed_0%d.png"), d));
    painter->DrawNatural(CDC::ScreenDC(), m_digits[kDisabledDash], CString(u"num_speed_-_dis.png"));
    painter->DrawNatural(CDC::ScreenDC(), m_digits[kDash], CString(u"num_speed_-.png"));
    return 0;
}

void CRImageNum::SetBackground(CDC* parentDC) {
    corvane::controls::CaptureParentBackground(*this, parentDC, m_background);
}

void CRImageNum::SetValue(int value) {
    // Three pictures hold -1 to 999: for example 1000 would need a fourth digit, so it is dropped
    // with no repaint and the old value stays.
    if (value < -1 || value > 999) return;
    m_value = value;
    Redraw();
}

void CRImageNum::Redraw() {
    // The flag makes the next Paint drop the kept composite and compose again with the new value
    // or enabled state.
    m_dirty = TRUE;
    Repaint();
}

void CRImageNum::Repaint() {
    corvane::controls::PaintThroughWindowDC(*this, [this](CDC* dc) { Paint(dc); });
}

void CRImageNum::OnEnable(BOOL enable) {
    CWnd::OnEnable(enable);
    m_enabled = enable ? TRUE : FALSE;
    Redraw();
}

void CRImageNum::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

void CRImageNum::Paint(CDC* dc) {
    CRect rc;
    GetClientRect(&rc);
    const int cx = rc.Width(), cy = rc.Height();
    if (!dc || cx <= 0 || cy <= 0) return;
    // The buffer is made only while it is not valid, at the client size of that paint; if it
    // cannot be made, nothing is drawn.
    if (!m_buffer.IsValid() && !m_buffer.Create(CDC::ScreenDC(), cx, cy)) return;
    if (m_dirty) {
        m_composite.reset();
        m_dirty = FALSE;
    }
    auto compose = [&](CDC* buffer) {
        if (m_background.IsValid()) buffer->BitBlt(0, 0, cx, cy, m_background.GetDC(), 0, 0, SRCCOPY);
        int pictures[3];
        // The disabled state wins over any value, including -1.
        if (!m_enabled) {
            pictures[0] = pictures[1] = pictures[2] = kDisabledDash;
        } else if (m_value < 0) {
            pictures[0] = pictures[1] = pictures[2] = kDash;
        } else {
            // Leading zeros are shown: for example 42 gives pictures 0, 4 and 2.
            pictures[0] = m_value / 100;
            pictures[1] = m_value % 100 / 10;
            pictures[2] = m_value % 10;
        }
        // Every slot is spaced by the width of digit 0's picture, at i times that width in
        // unscaled pixels, passed through g_DPIScale.Scale like the picture's size.
        const int dw = m_digits[0].GetWidth();
        for (int i = 0; i < 3; ++i) {
            const COffscreenDC& digit = m_digits[static_cast<size_t>(pictures[i])];
            // A picture that failed to load leaves its slot showing only the background.
            if (!digit.IsValid()) continue;
            buffer->AlphaBlend(g_DPIScale.Scale(i * dw), 0, g_DPIScale.Scale(digit.GetWidth()),
                               g_DPIScale.Scale(digit.GetHeight()), digit.GetDC(), 0, 0, digit.GetWidth(),
                               digit.GetHeight(), SourceAlphaBlend());
        }
    };
    auto present = [&](CDC* buffer) { dc->BitBlt(0, 0, cx, cy, buffer, 0, 0, SRCCOPY); };
    corvane::controls::ShowKeptComposite(m_composite, m_buffer.GetDC(), dc, cx, cy, compose, present);
}
