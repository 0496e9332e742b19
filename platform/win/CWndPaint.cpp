// The painting of a window: the invalid region, WM_ERASEBKGND and WM_PAINT, the window's
// DCs and the picture of a layered window.
#include "platform/win/CWnd.h"

#include "platform/win/LayeredShape.h"
#include "platform/win/Registry.h"
#include "platform/win/WndWidget.h"

#include <QPainter>

using corvane::win::WndWidget;

// The whole client area, through the same clipping as InvalidateRect.
void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    if (!m_widget) return;
    QRect r(0, 0, m_widget->width(), m_widget->height());
    // The rectangle is clipped to the client area: {-10, -10, 20, 20} on a 100x50 window gives 0,0
    // to 20,20. If nothing remains, no erase is recorded either.
    if (rect) r = r.intersected(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    if (r.isEmpty()) return;
    m_invalid += r;
    if (erase) m_eraseNeeded = true;
    m_widget->update(r);
}

void CWnd::UpdateWindow() { PaintPendingImpl(false); }

void CWnd::PaintPending() { PaintPendingImpl(true); }

void CWnd::PaintPendingImpl(bool fromPaintEvent) {
    if (!m_widget || m_invalid.isEmpty()) return;
    const HWND self = m_hWnd;
    const QRegion region = m_invalid;
    // The region is taken and cleared before any handler runs, so an invalidation made during
    // WM_PAINT starts a new paint instead of being lost.
    m_invalid = QRegion();
    if (m_eraseNeeded) {
        m_eraseNeeded = false;
        CClientDC dc(this);
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<CDC*>(&dc)), 0);
        if (!IsWindow(self)) return;
    }
    // CPaintDC limits its drawing to m_paintRegion; it is cleared afterwards so that later DCs are
    // not clipped.
    m_paintRegion = region;
    SendMessage(WM_PAINT, 0, 0);
    if (!IsWindow(self)) return;
    m_paintRegion = QRegion();
    // Outside a paint event the surface has changed without Qt knowing, so the painted area is
    // sent on screen.
    if (!fromPaintEvent && m_widget) m_widget->update(region.boundingRect());
}

void CWnd::FlushSurface(const QRect& rect) {
    WndWidget* w = m_widget.data();
    if (!w) return;
    // From another thread, the update is queued to the widget's thread; the QPointer drops it if
    // the widget was deleted first.
    if (corvane::win::IsUiThread()) {
        w->update(rect);
    } else {
        QPointer<WndWidget> guard(w);
        QMetaObject::invokeMethod(w, [guard, rect] { if (guard) guard->update(rect); }, Qt::QueuedConnection);
    }
}

CDC* CWnd::GetDC() {
    if (!m_widget) return nullptr;
    // m_dcs owns the DC until ReleaseDC erases it, which deletes the CClientDC.
    m_dcs.push_back(std::make_unique<CClientDC>(this));
    return m_dcs.back().get();
}

int CWnd::ReleaseDC(CDC* dc) {
    for (auto it = m_dcs.begin(); it != m_dcs.end(); ++it) {
        if (it->get() == dc) {
            m_dcs.erase(it);
            return 1;
        }
    }
    // A DC this window did not hand out is left alone and gives 0.
    return 0;
}

BOOL CWnd::UpdateLayeredWindow(CDC*, const POINT* dstPos, const SIZE* size, CDC* src, const POINT* srcPos, COLORREF,
                               const BLENDFUNCTION* blend, DWORD) {
    if (!m_widget || (m_exStyle & WS_EX_LAYERED) == 0 || !src || !src->GetSurface()) return FALSE;
    const QImage& from = *src->GetSurface();
    // Without size, the window's current client size is used.
    const int cx = size ? size->cx : m_widget->width();
    const int cy = size ? size->cy : m_widget->height();
    if (cx <= 0 || cy <= 0) return FALSE;
    const QPoint s = srcPos ? QPoint(srcPos->x, srcPos->y) : QPoint(0, 0);
    QImage picture(cx, cy, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Only the part of the source inside its image is copied. Source 120x80, srcPos (50, 0),
        // size 100x100: part (50, 0, 70x80) is drawn at (0, 0), and the rest stays transparent.
        const QRect part = QRect(s, QSize(cx, cy)).intersected(from.rect());
        if (!part.isEmpty()) p.drawImage(part.topLeft() - s, from, part);
    }
    m_layered = std::move(picture);
    m_layeredAlpha = blend ? blend->SourceConstantAlpha : 255;
    if (m_widget->isWindow()) corvane::win::ShapeLayeredWindow(*m_widget, m_layered);
    if (dstPos || size) {
        const QRect g = m_widget->geometry();
        // dstPos moves and size resizes; each missing one keeps the current value.
        ApplyGeometry(dstPos ? dstPos->x : g.x(), dstPos ? dstPos->y : g.y(), cx, cy, dstPos != nullptr, size != nullptr);
    }
    // ApplyGeometry sends WM_SIZE/WM_MOVE, whose handlers may destroy the widget.
    if (m_widget) m_widget->update();
    return TRUE;
}
