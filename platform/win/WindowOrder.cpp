// The order of the top-level windows: where X and a window manager stack by the last raise
// and their own layers, the rules windows follow elsewhere are kept here: owned pop-ups lie
// above their owner, topmost windows above the others, and a pop-up is transient for the
// window it goes with in the window manager's eyes.

#include "platform/win/CWnd.h"

#include "platform/win/WndWidget.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>
#include <functional>

using corvane::win::ChildWndWidgets;
using corvane::win::WndWidget;

namespace {
bool IsSpecialInsertAfter(HWND h) {
    return h == HWND_TOP || h == HWND_BOTTOM || h == HWND_TOPMOST || h == HWND_NOTOPMOST;
}

// The order in which this program last showed or raised its top-level windows.
std::uint64_t g_raiseCount = 0;

bool IsTopmost(const WndWidget* w) { return w->Wnd() && (w->Wnd()->GetExStyle() & WS_EX_TOPMOST) != 0; }

std::uint64_t RaiseStamp(const WndWidget* w) { return w->Wnd() ? w->Wnd()->RaiseOrder() : 0; }

bool ByRaiseOrder(const WndWidget* a, const WndWidget* b) { return RaiseStamp(a) < RaiseStamp(b); }

// The window's visible owned pop-ups, in the order they were last raised.
std::vector<WndWidget*> VisibleOwnedPopups(QWidget* owner) {
    std::vector<WndWidget*> owned;
    for (WndWidget* w : ChildWndWidgets(owner))
        if (w->isWindow() && w->isVisible() && w->Wnd()) owned.push_back(w);
    std::stable_sort(owned.begin(), owned.end(), ByRaiseOrder);
    return owned;
}

// Raises the window's visible owned pop-ups above it, each followed by its own.
void RaiseOwnedPopups(QWidget* owner) {
    for (WndWidget* w : VisibleOwnedPopups(owner)) {
        w->raise();
        RaiseOwnedPopups(w);
    }
}

// The visible topmost windows that are not kept above a topmost owner of their own.
std::vector<WndWidget*> TopmostRoots() {
    std::vector<WndWidget*> roots;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* w = dynamic_cast<WndWidget*>(top);
        if (!w || !w->isVisible() || !IsTopmost(w)) continue;
        auto* owner = w->parentWidget() ? dynamic_cast<WndWidget*>(w->parentWidget()->window()) : nullptr;
        if (owner && owner->isVisible() && IsTopmost(owner)) continue;
        roots.push_back(w);
    }
    std::stable_sort(roots.begin(), roots.end(), ByRaiseOrder);
    return roots;
}
}  // namespace

void CWnd::ApplyZOrder(HWND after) {
    const bool top = m_widget->isWindow();
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (top) ModifyStyleEx(after == HWND_TOPMOST ? 0 : WS_EX_TOPMOST, after == HWND_TOPMOST ? WS_EX_TOPMOST : 0);
        if (after == HWND_TOPMOST) Raise();
    } else if (after == HWND_TOP) {
        Raise();
    } else if (after == HWND_BOTTOM) {
        m_widget->lower();
    } else if (!IsSpecialInsertAfter(after)) {
        if (CWnd* other = FromHandle(after); other && other->m_widget && other != this) {
            if (!top && m_widget->parentWidget() == other->m_widget->parentWidget()) {
                m_widget->stackUnder(other->m_widget);
            } else if (top && other->m_widget->isWindow()) {
                Raise();            // just behind the other window
                other->Raise();
            }
        }
    }
}

void CWnd::Raise() {
    m_widget->raise();
    if (m_widget->isWindow()) KeepStackingRules();
}

bool CWnd::ChooseTransientParent() {
    // A window manager keeps a pop-up with the window it is transient for, in that window's
    // layer (a monitor-filling window may have a layer above every other). While its owner, a
    // main window, is hidden, the pop-up goes with the program's window raised last, the one
    // in view.
    QWidget* owner = m_widget->parentWidget() ? m_widget->parentWidget()->window() : nullptr;
    if (!owner) return false;
    QWidget* with = owner;
    if (!owner->isVisible() && !owner->parentWidget()) {
        std::uint64_t latest = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = dynamic_cast<WndWidget*>(top);
            if (!w || w == m_widget || !w->isVisible() || IsTopmost(w) || RaiseStamp(w) <= latest) continue;
            if (m_widget->isAncestorOf(w)) continue;
            latest = RaiseStamp(w);
            with = w;
        }
    }
    if (with != owner) m_widget->CreateNativeWindow();   // to tell before it is mapped
    QWindow* win = m_widget->windowHandle();
    QWindow* target = with->windowHandle();
    if (!win || !target || win->transientParent() == target) return false;
    win->setTransientParent(target);
    return true;
}

void CWnd::RestackOwnedPopups(bool backInView) {
    // The window manager reads the relation as a pop-up is mapped: map the pop-ups that now go
    // with another window anew, each followed by its own. One mapped while this window was out
    // of view went with another window, or with none the manager knew.
    const std::function<void(WndWidget*)> remap = [&remap](WndWidget* popup) {
        // Unmapping the active pop-up deactivates it at once, and a pop-up that hides itself
        // then must stay hidden.
        CWnd* wnd = popup->Wnd();
        const HWND h = wnd->m_hWnd;
        wnd->m_remapping = true;
        popup->hide();
        if (!IsWindow(h) || !wnd->m_remapping) return;
        wnd->m_remapping = false;
        popup->show();
        for (WndWidget* w : VisibleOwnedPopups(popup)) remap(w);
    };
    for (WndWidget* w : VisibleOwnedPopups(m_widget)) {
        if (!w->Wnd()->ChooseTransientParent() && !backInView) continue;
        remap(w);
        if (w->Wnd()) w->Wnd()->KeepStackingRules();
    }
}

void CWnd::KeepStackingRules() {
    // X stacks by the last raise alone (and a window manager by its own layers); keep the
    // rules windows follow here: owned pop-ups above their owner, topmost windows above the
    // others.
    if (!m_widget || !m_widget->isVisible()) return;
    m_raiseOrder = ++g_raiseCount;
    RaiseOwnedPopups(m_widget);
    if ((m_exStyle & WS_EX_TOPMOST) != 0) return;
    for (WndWidget* w : TopmostRoots()) {
        w->raise();
        RaiseOwnedPopups(w);
    }
}

void CWnd::Activate() {
    Raise();
    if (m_widget) corvane::win::RequestActivation(m_widget);
}

void CWnd::ShowPendingPopups() {
    const std::vector<HWND> pending = std::move(m_pendingPopups);
    m_pendingPopups.clear();
    for (const HWND h : pending) {
        CWnd* popup = FromHandle(h);
        if (!popup || !popup->m_widget || !popup->m_showPending) continue;
        popup->m_showPending = false;
        popup->ChooseTransientParent();
        popup->m_widget->show();
        popup->KeepStackingRules();
    }
}
