/*
 * Draws a G-sensor graph. A back buffer holds a copy of the parent's picture under the window, a
 * grid of horizontal lines and the x, y and z curves of the current data; each paint copies it to
 * the window and draws the position marker on top. m_bDirty decides whether Draw rebuilds the
 * buffer from background and grid, which wipes the curves, so callers that keep the curves clear
 * it before drawing. Mouse messages are also passed to the parent.
 */
#include "viewer/graph/GPSViewer.h"

#include "controls/skin/DPIScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Float to pixel, truncating toward zero; values a corrupt recording could push beyond any
// window are held at a far edge instead of overflowing.
int ToPixel(float v) {
    // NaN has no order for clamp, so it is sent to 0 first.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f));
}

}  // namespace

CGPSViewer::~CGPSViewer() { DestroyWindow(); }

LRESULT CGPSViewer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The parent gets the unchanged wParam and lParam, so coordinates stay relative to this
        // window; the graph then handles the message as well.
        if (CWnd* parent = GetParent()) parent->SendMessage(message, wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CGPSViewer::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    GetClientRect(&m_rcClient);
    return 0;
}

void CGPSViewer::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Nothing is redrawn before the first Draw. Afterwards a resize rebuilds the buffer at the new
    // size and draws the curves again.
    if (!m_bDrawnOnce) return;
    GetClientRect(&m_rcClient);
    m_bDirty = TRUE;
    DrawOnWindow();
    if (m_pData) SetData(m_pData);
}

void CGPSViewer::OnPaint() {
    CPaintDC dc(this);
    Draw(&dc);
    DrawMarker(&dc);
}

void CGPSViewer::DrawOnWindow() {
    if (!GetSafeHwnd()) return;
    CClientDC dc(this);
    Draw(&dc);
    DrawMarker(&dc);
}

void CGPSViewer::DrawMarker(CDC* target) const {
    // The marker is not part of the back buffer: whatever shows the buffer draws it again.
    if (!m_position || !m_back.IsValid()) return;
    const long long width = m_rcClient.right - m_rcClient.left;
    // The product is computed in long long. Position 50 in a 300-pixel window gives x = 150.
    const int x = static_cast<int>(std::clamp<long long>(*m_position * width / 100, -1000000, 1000000));
    CPen pen(PS_SOLID, 1, kMarkerColor);
    CPen* old = target->SelectObject(&pen);
    target->MoveTo(x, 0);
    target->LineTo(x, m_rcClient.bottom);
    target->SelectObject(old);
}

void CGPSViewer::Draw(CDC* target) {
    const int cx = m_rcClient.Width(), cy = m_rcClient.Height();
    // A dirty buffer is destroyed and recreated at the current client size, so it follows any
    // resize.
    if (m_bDirty && m_back.IsValid()) m_back.Destroy();
    if (!m_back.IsValid() && !m_back.Create(target, cx, cy)) return;   // no area: nothing to draw
    CDC* back = m_back.GetDC();

    if (m_bDirty) {
        if (m_background.IsValid()) {
            back->StretchBlt(0, 0, cx, cy, m_background.GetDC(), 0, 0, m_background.GetWidth(), m_background.GetHeight(),
                             SRCCOPY);
        }
        CPen pen(PS_SOLID, 1, kGridColor);
        CPen* old = back->SelectObject(&pen);
        // Draws fourteen lines a scaled 6 pixels apart (y = 0 to 78 at 96 dpi), plus one at 13 * s
        // - 1 = 77, just above the last.
        const int s = g_DPIScale.Scale(6);
        for (int i = 0; i < 14; ++i) {
            back->MoveTo(0, i * s);
            back->LineTo(m_rcClient.right, i * s);
        }
        back->MoveTo(0, 13 * s - 1);
        back->LineTo(m_rcClient.right, 13 * s - 1);
        back->SelectObject(old);
    }

    target->BitBlt(0, 0, cx, cy, back, 0, 0, SRCCOPY);
    m_bDrawnOnce = TRUE;
    m_bDirty = FALSE;
}

void CGPSViewer::CaptureBackground(CDC* parentPicture) {
    if (!parentPicture || !GetSafeHwnd()) return;
    CRect rc;
    GetWindowRect(&rc);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
    CRect client;
    GetClientRect(&client);
    if (m_background.Create(parentPicture, client.Width(), client.Height())) {
        m_background.GetDC()->BitBlt(0, 0, client.Width(), client.Height(), parentPicture, rc.left, rc.top, SRCCOPY);
    }
    // Marked dirty so that the next Draw starts from the new background.
    m_bDirty = TRUE;
    DrawOnWindow();
    // The dialog recomposes its picture while a recording plays: keep its curves.
    if (m_pData) SetData(m_pData);
}

void CGPSViewer::DrawCurves() {
    if (!m_back.IsValid() || !m_pData) return;
    CDC* back = m_back.GetDC();
    const std::vector<CGSensorData>& samples = m_pData->GSensor();
    const int l = m_rcClient.left, t = m_rcClient.top, r = m_rcClient.right, b = m_rcClient.bottom;
    // Zero sits on the vertical middle, and positive values go up.
    const int m = t + (b - t) / 2;
    // With 301 samples in a 300-pixel-wide window, dx below is exactly one pixel.
    const size_t n = samples.size();
    // One sample has no step: it is drawn as a dot at the left edge.
    const float dx = n > 1 ? static_cast<float>(r - l) / static_cast<float>(n - 1) : 0.0f;
    // A value of 512 moves the curve by half of Scale(47), about 23.5 pixels at 96 dpi.
    const float k = static_cast<float>(g_DPIScale.Scale(47)) * 0.5f / 512.0f;

    struct Axis {
        COLORREF color;
        int32_t CGSensorData::*value;
    };
    const Axis axes[] = {{kXColor, &CGSensorData::x}, {kYColor, &CGSensorData::y}, {kZColor, &CGSensorData::z}};
    for (const Axis& axis : axes) {
        CPen pen(PS_SOLID, 1, axis.color);
        CPen* old = back->SelectObject(&pen);
        // Each curve starts from the left end of the midline, so its first segment runs from there
        // to the first sample.
        back->MoveTo(l, m);
        for (size_t i = 0; i < n; ++i) {
            const int x = ToPixel(static_cast<float>(i) * dx + static_cast<float>(l));
            const int y = ToPixel(static_cast<float>(m) - static_cast<float>(samples[i].*axis.value) * k);
            if (n == 1) {
                back->MoveTo(x, y);
                back->LineTo(x + 1, y);
            } else {
                back->LineTo(x, y);
            }
        }
        back->SelectObject(old);
    }
}

BOOL CGPSViewer::SetData(CTextData* data) {
    if (data != m_pData) m_position.reset();   // another recording: its position is still to come
    // The first draw rebuilds a buffer holding only the grid. The curves are then drawn into it,
    // and the second draw runs with m_bDirty cleared so they stay and reach the window.
    m_bDirty = TRUE;
    DrawOnWindow();
    m_pData = data;
    DrawCurves();
    m_bDirty = FALSE;
    DrawOnWindow();
    return TRUE;
}

BOOL CGPSViewer::SetPosition(int percent) {
    // Cleared so the curves in the back buffer survive this draw.
    m_bDirty = FALSE;
    m_position = percent;
    // A plain copy of the back buffer removes the earlier marker.
    DrawOnWindow();
    return TRUE;
}

void CGPSViewer::ClearData() {
    m_pData = nullptr;
    m_position.reset();
    // A rebuild without data leaves only the background and grid.
    m_bDirty = TRUE;
    DrawOnWindow();
}
