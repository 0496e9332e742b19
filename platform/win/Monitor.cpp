/*
 * Answers monitor queries with Qt screens, an HMONITOR being the QScreen pointer itself.
 * MonitorFromRect picks the screen with the largest overlap, else the primary screen or the one at
 * the smallest gap. MonitorFromPoint goes through a 1×1 rectangle, and GetMonitorInfo turns Qt's
 * inclusive geometry back into exclusive RECTs.
 */
#include "platform/win/Monitor.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <cmath>

namespace {

// Each axis is zero where the two overlap or touch. For a spanning 0..99 and b starting at 150, dx
// = 150 - 99 = 51.
long long DistanceSquared(const QRect& a, const QRect& b) {
    const long long dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const long long dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect || !qGuiApp) return nullptr;
    // RECT right and bottom are exclusive and QRect's are inclusive, hence the -1: RECT 0,0,100,50
    // becomes a 100×50 QRect.
    const QRect r(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    QScreen* best = nullptr;
    long long bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect i = s->geometry().intersected(r.normalized());
        const long long area = static_cast<long long>(i.width()) * i.height();
        // Strict > keeps the first of two screens with equal overlap.
        if (!i.isEmpty() && area > bestArea) { bestArea = area; best = s; }
    }
    if (best) return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return QGuiApplication::primaryScreen();
    // MONITOR_DEFAULTTONULL and any unknown flag give null.
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    long long bestDistance = LLONG_MAX;
    for (QScreen* s : QGuiApplication::screens()) {
        const long long d = DistanceSquared(s->geometry(), r.normalized());
        if (d < bestDistance) { bestDistance = d; best = s; }
    }
    return best;
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (!monitor || !info) return FALSE;
    const QRect g = monitor->geometry();
    const QRect w = monitor->availableGeometry();
    info->rcMonitor = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    info->rcWork = RECT{w.left(), w.top(), w.left() + w.width(), w.top() + w.height()};
    // Bit 0 marks the primary screen.
    info->dwFlags = (monitor == QGuiApplication::primaryScreen()) ? 1 : 0;
    return TRUE;
}
