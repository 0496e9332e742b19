/*
 * Implements the shared slider. Each setter draws the bar and track pictures into control-sized
 * buffers and the thumbs at natural size, then TakeGeometry derives the margin and thumb top from
 * the normal thumb. Rendering composes background, track, bar and thumb into m_composite and shows
 * it through ShowKeptComposite with m_cached. The kept render is dropped whenever m_dirty is set
 * or the composite is recreated. Mouse handlers turn the pointer's place along the track into
 * m_pos, scaled by m_max over Travel, and clamp it. Every press ends in EndPress, whether by
 * button-up or by lost capture.
 */
#include "controls/slider/SliderCore.h"

#include "controls/common/ControlMessages.h"
#include "controls/common/KeptComposite.h"
#include "controls/common/MouseLeave.h"
#include "controls/common/SourceAlpha.h"
#include "controls/common/WindowPaint.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/Input.h"

#include <algorithm>
#include <cmath>

using corvane::controls::SourceAlphaBlend;

namespace {
void HandCursor() { SetCursor(LoadCursor(nullptr, IDC_HAND)); }

// A 9-patch picture drawn into a cx x cy buffer and copied into target at (x, y).
void DrawTrackPicture(COffscreenDC& target, const CString& name, int x, int y, int cx, int cy) {
    COffscreenDC buffer;
    // An empty size or a failed buffer leaves the target untouched. The 9-patch goes through its
    // own buffer so that it fills exactly cx x cy, not the whole target.
    if (cx <= 0 || cy <= 0 || !buffer.Create(CDC::ScreenDC(), cx, cy)) return;
    EnsureSkinPainter()->DrawNinePatch(buffer, name, nullptr);
    target.GetDC()->BitBlt(x, y, cx, cy, buffer.GetDC(), 0, 0, SRCCOPY);
}

// Half, rounded up, for non-negative v: 7 gives 3 + 1 = 4, and 8 gives 4.
int HalfUp(int v) { return v / 2 + (v % 2 != 0 ? 1 : 0); }
}  // namespace

CSliderCore::CSliderCore() { Attach(this); }

CSliderCore::~CSliderCore() = default;

int CSliderCore::GetValue() const {
    // Rounds half up: 41.5 gives 42. A vertical slider with maximum 100 then reports 100 - 42 =
    // 58, so its top end reports the maximum.
    const double r = std::floor(static_cast<double>(m_pos) + 0.5);
    return m_horizontal ? static_cast<int>(r) : static_cast<int>(static_cast<double>(m_max) - r);
}

int CSliderCore::Travel() const {
    const int length = m_horizontal ? m_rcTrack.Width() : m_rcTrack.Height();
    // A 200-pixel track with a 15-pixel thumb (margin 8) gives 200 - 16 = 184. Zero or less means
    // the thumb cannot move.
    return length - 2 * m_margin;
}

void CSliderCore::Clamp() {
    if (std::isnan(m_pos)) m_pos = m_min;
    m_pos = std::max(m_min, std::min(m_pos, m_max));
}

BOOL CSliderCore::DrawThumbPictures(const CString& normal, const CString& over, const CString& press, bool skipEmpty) {
    CSkinPainter* painter = EnsureSkinPainter();
    auto draw = [&](COffscreenDC& dc, const CString& name) {
        // With skipEmpty, an empty name leaves that buffer as it was instead of trying a load.
        if (skipEmpty && name.IsEmpty()) return;
        painter->DrawNatural(CDC::ScreenDC(), dc, name);
    };
    draw(m_thumbNormal, normal);
    draw(m_thumbOver, over);
    draw(m_thumbPress, press);
    // Only the normal thumb counts: it sets the margin and the thumb top, and it gates drawing any
    // thumb.
    return m_thumbNormal.IsValid();
}

void CSliderCore::TakeGeometry(int hTrackHeight) {
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width(), H = rc.Height();
    if (m_horizontal) {
        const int tw = m_thumbNormal.GetWidth(), th = m_thumbNormal.GetHeight();
        m_margin = HalfUp(tw);
        const int d = (H - hTrackHeight) / 2;
        // Set only when the thumb exists and is shorter than the control; otherwise m_thumbTop
        // keeps its earlier value.
        if (m_thumbNormal.IsValid() && th < H) m_thumbTop = ((H - 2 * d) - th) / 2;
    } else {
        // A vertical thumb is placed at the left edge, so m_thumbTop is not used.
        m_margin = HalfUp(m_thumbNormal.GetHeight());
    }
    (void)W;
}

void CSliderCore::SetImages(const CString& bar, const CString& track, const CString& thumbNormal,
                            const CString& thumbOver, const CString& thumbPress, int vTrackWidth, int hTrackHeight) {
    CRect rc;
    GetClientRect(&rc);
    const int W = rc.Width(), H = rc.Height();
    // Orientation follows the current client size, so the window must be sized before a setter
    // runs. A square control is vertical.
    m_horizontal = W > H ? TRUE : FALSE;
    // IsChild() serves as skipEmpty, so only the child slider may go without thumb pictures.
    DrawThumbPictures(thumbNormal, thumbOver, thumbPress, IsChild());
    // If a buffer cannot be made, no picture is drawn, but geometry and rendering still run.
    const bool made = m_bar.Create(CDC::ScreenDC(), W, H) && m_track.Create(CDC::ScreenDC(), W, H);
    if (made) {
        if (m_horizontal) {
            // With H 30 and a track height of 10, d is 10, so the picture fills rows 10 to 19 and
            // the rows outside are not drawn.
            const int d = (H - hTrackHeight) / 2;
            DrawTrackPicture(m_bar, bar, 0, d, W, H - 2 * d);
            DrawTrackPicture(m_track, track, 0, d, W, H - 2 * d);
        } else {
            const int d = (W - vTrackWidth) / 2;
            DrawTrackPicture(m_bar, bar, d, 0, W - 2 * d, H);
            DrawTrackPicture(m_track, track, d, 0, W - 2 * d, H);
        }
    }
    TakeGeometry(hTrackHeight);
    m_dirty = TRUE;
    RenderNow();
}

void CSliderCore::SetPos(float pos) {
    m_pos = pos;
    Clamp();
    m_dirty = TRUE;
    RenderNow();
}

void CSliderCore::RenderNow() {
    // Paints at once through the window DC, so changes show during a drag without waiting for
    // WM_PAINT.
    corvane::controls::PaintThroughWindowDC(*this, [this](CDC* dc) { Render(dc); });
}

void CSliderCore::Render(CDC* dc) {
    // m_rcTrack is the client rectangle taken in OnSize.
    const int cx = m_rcTrack.Width(), cy = m_rcTrack.Height();
    if (!dc || cx <= 0 || cy <= 0) return;
    // A new size recreates the composite and drops the kept render, which no longer fits.
    if (!m_composite.IsValid() || m_composite.GetWidth() != cx || m_composite.GetHeight() != cy) {
        if (!m_composite.Create(CDC::ScreenDC(), cx, cy)) return;
        m_cached.reset();
    }
    // Changes only set m_dirty; dropping the kept render here makes the next show compose anew.
    if (m_dirty) {
        m_cached.reset();
        m_dirty = FALSE;
    }
    auto compose = [&](CDC* composite) {
        DrawBackground(composite, cx, cy);
        DrawSlider(composite);
    };
    auto present = [&](CDC* composite) { Present(dc, composite, cx, cy); };
    corvane::controls::ShowKeptComposite(m_cached, m_composite.GetDC(), dc, cx, cy, compose, present);
}

// With a parent background, pictures are alpha-blended so it shows through; otherwise they are
// copied opaquely. Either way, the whole source is stretched into to.
void CSliderCore::Copy(CDC* dc, const CRect& to, const COffscreenDC& from) {
    if (!from.IsValid() || to.IsRectEmpty()) return;
    if (HasBackground())
        dc->AlphaBlend(to.left, to.top, to.Width(), to.Height(), from.GetDC(), 0, 0, from.GetWidth(), from.GetHeight(),
                       SourceAlphaBlend());
    else
        dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), from.GetDC(), 0, 0, from.GetWidth(), from.GetHeight(),
                       SRCCOPY);
}

void CSliderCore::DrawSlider(CDC* dc) {
    const int W = m_rcTrack.Width(), H = m_rcTrack.Height();
    const double r = std::floor(static_cast<double>(m_pos) + 0.5);
    const int travel = Travel();
    // An empty range or no travel leaves the thumb at the start.
    const int offset = m_max > 0.0f && travel > 0 ? static_cast<int>(travel * r / static_cast<double>(m_max)) : 0;
    const int tw = m_thumbNormal.GetWidth(), th = m_thumbNormal.GetHeight();
    // With an odd thumb length, the track and bar stop one pixel short of the far edge.
    const int odd = ((m_horizontal ? tw : th) % 2 != 0) ? 1 : 0;
    if (m_horizontal) {
        Copy(dc, CRect(0, 0, W - odd, H), m_track);
        if (HasBackground()) {
            // The bar keeps its own scale: its leftmost part is shown.
            if (m_bar.IsValid() && offset > 0)
                dc->AlphaBlend(0, 0, offset, H, m_bar.GetDC(), 0, 0, offset, H, SourceAlphaBlend());
        } else {
            // Without a background, the whole bar picture is squeezed into 0..offset.
            Copy(dc, CRect(0, 0, offset, H), m_bar);
        }
        m_rcThumb = CRect(offset, m_thumbTop, offset + tw, m_thumbTop + th);
    } else {
        Copy(dc, CRect(0, 0, W, H - odd), m_track);
        // The bar, stretched, fills from the thumb down to the bottom, the part the upward-growing
        // value covers.
        Copy(dc, CRect(0, offset, W, H - odd), m_bar);
        m_rcThumb = CRect(0, offset, tw, offset + th);
    }
    if (m_thumbNormal.IsValid() && m_lock != 2) {
        // State 2 picks the press picture, 1 the over picture, anything else the normal one. A
        // missing over or press picture draws no thumb in that state.
        const COffscreenDC& picture = m_thumbState == 2 ? m_thumbPress : (m_thumbState == 1 ? m_thumbOver : m_thumbNormal);
        if (picture.IsValid()) dc->BitBlt(m_rcThumb.left, m_rcThumb.top, tw, th, picture.GetDC(), 0, 0, SRCCOPY);
    }
}

void CSliderCore::OnPaint() {
    CPaintDC dc(this);
    Render(&dc);
}

void CSliderCore::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // The track is the whole client area; Travel and Render read it.
    GetClientRect(&m_rcTrack);
    m_dirty = TRUE;
    RenderNow();
}

void CSliderCore::OnLButtonDown(UINT flags, CPoint point) {
    // Any lock drops the press entirely: no capture, no state change, no report.
    if (m_lock != 0) return;
    if (IsChild()) HandCursor();
    // Tested against the thumb rectangle of the last render.
    const bool hit = m_rcThumb.PtInRect(point) != FALSE;
    m_thumbState = 2;
    m_dragging = TRUE;
    // Drag steps measure from this point, so a thumb grabbed off-centre does not jump.
    m_grabAlong = Along(point);
    m_dirty = TRUE;
    if (!hit) {
        SetCapture();
        const int travel = Travel();
        if (travel > 0) {
            // With x 100, margin 8, travel 184 and maximum 100, (100 - 8 + 1) * 100 / 184 ≈ 50.5,
            // which GetValue reports as 51.
            m_pos = static_cast<float>(Along(point) - m_margin + 1) * m_max / static_cast<float>(travel);
            Clamp();
        }
        m_grabPos = m_pos;
        const HWND self = GetSafeHwnd();
        // The handle is saved first because the report may destroy this window; once it is gone,
        // nothing of the object is touched.
        ReportClickChange(GetValue());
        if (!IsWindow(self)) return;
        RenderNow();
    } else {
        // A hit on the thumb keeps the position, so the drag starts from where the thumb already
        // is.
        m_grabPos = m_pos;
        RenderNow();
        SetCapture();
    }
    (void)flags;
}

void CSliderCore::OnMouseMove(UINT flags, CPoint point) {
    if (m_lock != 0) return;
    if (IsChild()) HandCursor();
    // Leave tracking is requested once per entry; m_hover stays set until OnMouseLeave clears it.
    if (!m_hover) {
        corvane::controls::TrackMouseLeave(*this);
        m_hover = TRUE;
        if (!IsChild()) HandCursor();
    }
    if (m_dragging) {
        // Measured from the press, not from the last step: a step past an end would lose the
        // distance beyond it, and the thumb would no longer follow the pointer back.
        const int travel = Travel();
        if (travel > 0) {
            // Grabbed at x 100 with position 50, the pointer at x 146 with travel 184 and maximum
            // 100 gives 50 + 46 * 100 / 184 = 75.
            m_pos = m_grabPos + static_cast<float>(Along(point) - m_grabAlong) * m_max / static_cast<float>(travel);
            Clamp();
        }
        // Posted, so the steps queue in order ahead of the release that EndPress posts.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_SLIDER_CHANGE, static_cast<WPARAM>(m_notifyId), GetValue());
        m_dirty = TRUE;
        RenderNow();
    }
    // Runs on every unlocked move, dragging or not.
    AfterMouseMove(point);
    (void)flags;
}

void CSliderCore::OnLButtonUp(UINT flags, CPoint point) {
    if (m_lock != 0) return;
    if (IsChild()) HandCursor();
    // A press that already ended (the slider lost the pointer under it) has sent its release.
    if (m_dragging) EndPress();
    (void)flags;
    (void)point;
}

void CSliderCore::EndPress() {
    // Cleared before ReleaseCapture, which sends the capture change: OnCaptureChanged must then
    // find no press, or the release would be posted twice.
    m_dragging = FALSE;
    m_thumbState = 0;
    if (GetCapture() == this) ReleaseCapture();
    // Posted behind the changes this press posted (a click on a layered slider, every drag
    // step): a release that overtook them would be followed by a change, and a seek bar would
    // end paused.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_SLIDER_RELEASE, static_cast<WPARAM>(m_notifyId), 0);
    m_dirty = TRUE;
    RenderNow();
}

// A slider that lost the pointer under a press gets no button-up: the press ends where it
// is, or it would go on dragging with the next mouse move over it, no button held.
void CSliderCore::OnCaptureChanged(CWnd* newCapture) {
    CWnd::OnCaptureChanged(newCapture);
    if (m_dragging) EndPress();
}

void CSliderCore::OnMouseLeave() {
    m_hover = FALSE;
    // OnMouseLeave has no lock check, so the arrow returns even on a locked slider.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    AfterMouseLeave();
}

// Clicks still reach the slider, but they do not activate its window.
int CSliderCore::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }
