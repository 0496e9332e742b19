// The main pane's zoom bars and panning: the bars and the fit-area button appear while the
// zoom is above 1.0; their notifications and a left-button drag move the pan position, and
// every change is reported as WM_VIDEO_PAN.

#include "viewer/ids/ViewerIds.h"
#include "viewer/video/VideoMainWnd.h"
#include "viewer/video/VideoPan.h"

#include <algorithm>

void CVideoMainWnd::PlaceZoomBars()
{
    const CRect& rc = m_rcClient;
    CPoint vert(rc.right - 14, rc.top);
    ClientToScreen(&vert);
    m_vertBar.CWnd::MoveWindow(vert.x, vert.y, 15, std::max(rc.bottom - 14, 1));
    CPoint horz(rc.left, rc.bottom - 14);
    ClientToScreen(&horz);
    m_horzBar.CWnd::MoveWindow(horz.x, horz.y, std::max(rc.right - 14, 1), 14);
    CPoint fit(rc.right - 14, rc.bottom - 14);
    ClientToScreen(&fit);
    m_fitArea.CWnd::MoveWindow(fit.x, fit.y, 14, 14);
}

void CVideoMainWnd::LayoutZoomBars()
{
    GetClientRect(&m_rcClient);
    if (!(m_fZoom > 1.0f))
        return;
    const CRect& rc = m_rcClient;
    PlaceZoomBars();
    m_vertBar.Invalidate();
    m_vertBar.ShowWindow(SW_SHOWNA);
    m_vertBar.SetScrollInfo(static_cast<int>(rc.bottom * m_fZoom), rc.bottom - 14, 0);
    m_horzBar.Invalidate();
    m_horzBar.ShowWindow(SW_SHOWNA);
    m_horzBar.SetScrollInfo(static_cast<int>(rc.right * m_fZoom), rc.right - 15, 0);
    m_nPanX = 0;
    m_nPanY = 0;
    m_fitArea.ShowWindow(SW_SHOWNA);
}

void CVideoMainWnd::MoveZoomBars()
{
    GetClientRect(&m_rcClient);
    if (m_fZoom > 1.0f)
        PlaceZoomBars();
}

void CVideoMainWnd::SetPanPosition(int x, int y)
{
    m_nPanX = x;
    m_nPanY = y;
    corvane::video::SendVideoPan(m_hNotify, x, y);
}

void CVideoMainWnd::UpdateVerticalBar()
{
    const int height = m_rcClient.bottom;
    m_vertBar.SetScrollInfo(static_cast<int>(height * m_fZoom), height, m_nPanY);
    m_vertBar.RedrawThumb();
}

void CVideoMainWnd::UpdateHorizontalBar()
{
    const int width = m_rcClient.right;
    m_horzBar.SetScrollInfo(static_cast<int>(width * m_fZoom), width, -m_nPanX);
    m_horzBar.RedrawThumb();
}

LRESULT CVideoMainWnd::OnScrollMessage(UINT message, WPARAM wParam)
{
    const int p = static_cast<int>(wParam);
    switch (message) {
    case WM_SCROLL_LINEUP:
        SetPanPosition(m_nPanX, std::max(m_nPanY - 10, 0));
        UpdateVerticalBar();
        break;
    case WM_SCROLL_LINEDOWN:
        SetPanPosition(m_nPanX, std::min(m_nPanY + 10, 100));
        UpdateVerticalBar();
        break;
    case WM_SCROLL_VPOS:
        SetPanPosition(m_nPanX, p);
        break;
    case WM_SCROLL_LINELEFT:
        SetPanPosition(std::min(m_nPanX + 10, 0), m_nPanY);
        UpdateHorizontalBar();
        break;
    case WM_SCROLL_LINERIGHT:
        SetPanPosition(std::max(m_nPanX - 10, -100), m_nPanY);
        UpdateHorizontalBar();
        break;
    case WM_SCROLL_HPOS:
        SetPanPosition(-p, m_nPanY);
        break;
    default:
        break;
    }
    return 1;
}

void CVideoMainWnd::DragTo(CPoint point)
{
    // The drag start stays put: each move adds the whole distance from it again, so the
    // picture pans faster the further the pointer is from where the drag began.
    const int x = std::clamp((point.x - m_ptDragStart.x) / 30 + m_nPanX, -100, 0);
    const int y = std::clamp((point.y - m_ptDragStart.y) / -30 + m_nPanY, 0, 100);
    if (x == m_nPanX && y == m_nPanY)
        return;
    SetPanPosition(x, y);
    UpdateVerticalBar();
    UpdateHorizontalBar();
}
