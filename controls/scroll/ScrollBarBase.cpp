#include "controls/scroll/ScrollBarBase.h"

#include "controls/common/SourceAlpha.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"

#include <algorithm>

using corvane::controls::SourceAlphaBlend;

namespace {
constexpr int kArrow = 13;         // arrow length at each end
constexpr int kMinThumb = 16;      // vertical bars only
}  // namespace

CRScrollBarBase::CRScrollBarBase(bool horizontal, const Skin& skin) : m_horizontal(horizontal), m_skin(skin) {}

CRScrollBarBase::~CRScrollBarBase() { DestroyWindow(); }

int CRScrollBarBase::Length() const {
    CRect rc;
    GetClientRect(&rc);
    return m_horizontal ? rc.Width() : rc.Height();
}

CRect CRScrollBarBase::ThumbColumn() const {
    CRect rc;
    GetClientRect(&rc);
    return m_horizontal ? CRect(kArrow, 2, rc.Width() - kArrow, 13) : CRect(2, kArrow, 13, rc.Height() - kArrow);
}

void CRScrollBarBase::SetScrollInfo(int total, int page, int position) {
    // A total below 1 would divide by zero, a page beyond the total or a position outside
    // 0-100 would put the thumb outside the track.
    m_total = std::max(1, total);
    m_page = std::clamp(page, 0, m_total);
    m_position = std::clamp(position, 0, 100);
    const int L = Length();
    const int track = std::max(0, L - 2 * kArrow);
    int length = static_cast<int>(static_cast<long long>(track) * m_page / m_total);
    if (!m_horizontal && length < kMinThumb) length = kMinThumb;
    const int start = std::min((track - length) * m_position / 100 + kArrow, L - length - kArrow);
    m_rcThumb = m_horizontal ? CRect(start, 2, start + length, 13) : CRect(2, start, 13, start + length);
}

void CRScrollBarBase::RedrawThumb() {
    const CRect column = ThumbColumn();
    InvalidateRect(&column, FALSE);
}

int CRScrollBarBase::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    GetClientRect(&m_rcClient);
    m_rcClientPrev = m_rcClient;
    CDC* screen = CDC::ScreenDC();
    CSkinPainter* painter = EnsureSkinPainter();
    if (m_track.CreateScaled(screen, m_skin.trackWidth, m_skin.trackHeight))
        painter->DrawNinePatch(m_track, CString(m_skin.track), nullptr);

    const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
    const int w = m_rcClient.Width(), h = m_rcClient.Height();
    RECT first = m_horizontal ? RECT{0, 0, kArrow, kArrow}
                              : RECT{g_DPIScale.Unscale(w) - 14, 0, g_DPIScale.Unscale(w) - 1, kArrow};
    m_first.CDPIWnd::Create(CString(), CString(), style, first, this, m_skin.firstId);
    m_first.SetImages(CString(m_skin.firstArrow[0]), CString(m_skin.firstArrow[1]), CString(m_skin.firstArrow[2]),
                      m_track.GetDC(), CString(m_skin.firstArrow[3]), 1);
    const CRect second = m_horizontal ? CRect(w - kArrow, 0, w, kArrow) : CRect(w - 14, h - kArrow, w - 1, h);
    m_second.CWnd::Create(CString(), CString(), style, second, this, m_skin.secondId);
    m_second.SetImages(CString(m_skin.secondArrow[0]), CString(m_skin.secondArrow[1]),
                       CString(m_skin.secondArrow[2]), m_track.GetDC(), CString(m_skin.secondArrow[3]), 1);
    m_first.ShowWindow(SW_SHOW);
    m_second.ShowWindow(SW_SHOW);
    for (size_t state = 0; state < m_slices.size(); ++state) {
        auto& s = m_slices[state];
        if (m_horizontal) painter->SplitThreeH(screen, CString(m_skin.thumb[state]), s[0], s[1], s[2]);
        else painter->SplitThreeV(screen, CString(m_skin.thumb[state]), s[0], s[1], s[2]);
    }
    m_rcLayout = m_rcClient;
    return 0;
}

void CRScrollBarBase::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    m_rcClientPrev = m_rcClient;
    GetClientRect(&m_rcClient);
}

void CRScrollBarBase::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    if (w <= 0 || h <= 0) return;
    // After a resize the composite no longer fits and the second arrow must move to the end.
    if (rc != m_rcLayout) {
        m_composite.Destroy();
        if (m_second.GetSafeHwnd()) {
            if (m_horizontal) m_second.CWnd::MoveWindow(w - kArrow, 0, kArrow, kArrow, TRUE);
            else m_second.CWnd::MoveWindow(w - 14, h - kArrow, kArrow, kArrow, TRUE);
        }
        m_rcLayout = rc;
    }
    if (!m_composite.IsValid() && !m_composite.Create(CDC::ScreenDC(), w, h)) return;
    CDC* composite = m_composite.GetDC();
    if (m_track.IsValid())
        composite->StretchBlt(0, 0, w, h, m_track.GetDC(), 0, 0, m_track.GetWidth(), m_track.GetHeight(), SRCCOPY);
    if (m_page == 1) {
        m_first.EnableWindow(FALSE);
        m_second.EnableWindow(FALSE);
    } else {
        m_first.EnableWindow(TRUE);
        m_second.EnableWindow(TRUE);
        DrawThumb(composite);
    }
    dc.BitBlt(0, 0, w, h, composite, 0, 0, SRCCOPY);
}

void CRScrollBarBase::DrawThumb(CDC* dc) {
    const auto& s = m_slices[static_cast<size_t>(std::clamp(m_thumbState, 0, 2))];
    const int length = static_cast<int>(static_cast<long long>(m_page) * std::max(0, Length() - 2 * kArrow) / m_total);
    const COffscreenDC &first = s[0], &middle = s[1], &last = s[2];
    // The end slices are measured across the bar on both orientations (their height).
    const int ends = first.GetHeight() + last.GetHeight();
    const int middleLength = length > kMinThumb ? length - ends + (m_horizontal ? 11 : 2) : 1;
    int at = ThumbStart();
    auto blend = [&](const COffscreenDC& slice, int along) {
        if (!slice.IsValid() || along <= 0) return;
        if (m_horizontal)
            dc->AlphaBlend(at, m_rcThumb.top, along, slice.GetHeight(), slice.GetDC(), 0, 0, slice.GetWidth(),
                           slice.GetHeight(), SourceAlphaBlend());
        else
            dc->AlphaBlend(m_rcThumb.left, at, slice.GetWidth(), along, slice.GetDC(), 0, 0, slice.GetWidth(),
                           slice.GetHeight(), SourceAlphaBlend());
    };
    const int firstAlong = m_horizontal ? first.GetWidth() : first.GetHeight();
    const int lastAlong = m_horizontal ? last.GetWidth() : last.GetHeight();
    blend(first, firstAlong);
    at += firstAlong;
    blend(middle, middleLength);
    at += std::max(0, middleLength);
    blend(last, lastAlong);
}

void CRScrollBarBase::OnMouseMove(UINT flags, CPoint point) {
    if (!m_dragging) {
        if (m_rcThumb.PtInRect(point)) {
            if (m_thumbState != 1) {
                m_thumbState = 1;
                Invalidate(FALSE);
                TRACKMOUSEEVENT tme;
                tme.dwFlags = TME_LEAVE | TME_HOVER;
                tme.hwndTrack = GetSafeHwnd();
                tme.dwHoverTime = 0;
                TrackMouseEvent(&tme);
            }
        } else if (m_thumbState == 1) {
            m_thumbState = 0;
            RedrawThumb();
        }
    } else if (m_page != 1) {
        // A thumb that fills the track leaves no free length to move in or take a percentage from.
        const int free = Length() - (ThumbEnd() - ThumbStart()) - 2 * kArrow;
        if (free > 0) {
            // The grab point stays under the pointer; past an end the thumb waits at that end
            // until the pointer comes back to the grab point's place.
            const int start = std::clamp(Along(point) - m_grabOffset, kArrow, kArrow + free);
            const int d = start - ThumbStart();
            m_rcThumb.OffsetRect(m_horizontal ? d : 0, m_horizontal ? 0 : d);
            const int percent = (start - kArrow) * 100 / free;
            if (percent != m_lastSent) {
                m_lastSent = percent;
                ::SendMessage(m_notify, m_skin.position, static_cast<WPARAM>(percent), 0);
            }
        }
        RedrawThumb();
    }
    CWnd::OnMouseMove(flags, point);
}

void CRScrollBarBase::OnLButtonDown(UINT flags, CPoint point) {
    if (m_thumbState == 1) {
        m_thumbState = 2;
        RedrawThumb();
        m_grabOffset = Along(point) - ThumbStart();
        // Compared with the owner's own position, not with what some bar sent last: after the
        // arrows (or another bar) moved the view, a drag back to that percentage must be sent.
        m_lastSent = m_position;
        m_dragging = TRUE;
        SetCapture();
    }
    CWnd::OnLButtonDown(flags, point);
}

void CRScrollBarBase::OnLButtonUp(UINT flags, CPoint point) {
    if (m_thumbState == 2) {
        m_thumbState = 1;
        RedrawThumb();
    }
    m_dragging = FALSE;
    if (GetCapture() == this) ReleaseCapture();
    CWnd::OnLButtonUp(flags, point);
}

// A bar that lost the pointer under a drag (hidden, minimized, the capture taken) gets no
// button-up: the thumb stays where it is, and a later move without a button drags nothing.
void CRScrollBarBase::OnCaptureChanged(CWnd* newCapture) {
    CWnd::OnCaptureChanged(newCapture);
    if (!m_dragging) return;
    m_dragging = FALSE;
    m_thumbState = 0;
    RedrawThumb();
}

BOOL CRScrollBarBase::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    if (id == m_skin.firstId) {
        ::SendMessage(m_notify, m_skin.lineFirst, 0, 0);
        return TRUE;
    }
    if (id == m_skin.secondId) {
        ::SendMessage(m_notify, m_skin.lineSecond, 0, 0);
        return TRUE;
    }
    return FALSE;
}

LRESULT CRScrollBarBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSELEAVE && !m_dragging) {
        m_thumbState = 0;
        RedrawThumb();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
