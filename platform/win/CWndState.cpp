// The state of a window: showing and hiding, enabling, minimized and maximized,
// activation and focus, its text and font.
#include "platform/win/CWnd.h"

#include "platform/win/Capture.h"
#include "platform/win/WindowManager.h"
#include "platform/win/WndWidget.h"

#include <QApplication>

#include <algorithm>
#include <vector>

using corvane::win::g_capture;
using corvane::win::IsXcbPlatform;
using corvane::win::WndWidget;

void CWnd::SetVisible(bool show, bool activate) {
    if (!m_widget) return;
    if (show == (!m_widget->isHidden() || m_showPending || m_remapping)) return;   // every window starts explicitly hidden
    const HWND self = m_hWnd;
    m_aboutToShow = show;
    SendMessage(WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    m_aboutToShow = false;
    if (!IsWindow(self) || !m_widget) return;
    if (show) {
        if (m_widget->isWindow()) {
            MINMAXINFO info{};
            SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            if (!m_widget) return;
            if (info.ptMinTrackSize.x > 0 || info.ptMinTrackSize.y > 0)
                m_widget->setMinimumSize(std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y));
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
            // A pop-up that its owner shows while the owner itself is about to appear is mapped
            // right after the owner: an X window manager stacks a pop-up with its owner only
            // when the owner is there as the pop-up is mapped. (Other platforms map at once.)
            if (CWnd* owner = GetParent(); owner && owner->m_aboutToShow && (m_style & WS_CHILD) == 0 &&
                                           IsXcbPlatform()) {
                m_showPending = true;
                owner->m_pendingPopups.push_back(m_hWnd);
                return;
            }
            ChooseTransientParent();
            PutBackKeptState();
            if (!(m_widget->windowState() & Qt::WindowMinimized)) corvane::win::StartNormalWhenMapped(*m_widget);
        }
        const QPointer<QWidget> wasActive = QApplication::activeWindow();
        m_widget->show();
        if (!IsWindow(self) || !m_widget) return;
        if (!activate && m_widget->isWindow() && m_widget->isVisible())
            corvane::win::WndWidget::DeclineShowActivation(*m_widget, wasActive.data());
        if (activate && m_widget->isWindow()) {
            m_widget->raise();
            corvane::win::RequestActivation(m_widget);
        }
        if (m_widget && m_widget->isWindow()) {
            // Pop-ups that it showed while hidden, or kept in view, go with it again.
            if (!m_widget->parentWidget() && IsXcbPlatform()) RestackOwnedPopups(true);
            if (IsWindow(self) && m_widget) ShowPendingPopups();
            if (IsWindow(self) && m_widget) KeepStackingRules();
        }
    } else {
        m_showPending = false;
        m_remapping = false;
        if (g_capture == m_hWnd) ReleaseCapture();
        // X reports no leave for a window that disappears under the pointer.
        std::vector<QPointer<WndWidget>> under;
        for (QWidget* child : m_widget->findChildren<QWidget*>())
            if (auto* w = dynamic_cast<WndWidget*>(child); w && w->PointerInside() && w->window() == m_widget->window())
                under.emplace_back(w);
        if (m_widget->PointerInside()) under.emplace_back(m_widget.data());
        const bool wasActive = m_widget->isWindow() && QApplication::activeWindow() == m_widget;
        HeedGiveBackBeforeHide();
        if (!IsWindow(self) || !m_widget) return;
        m_widget->hide();
        for (const QPointer<WndWidget>& w : under)
            if (w) w->PointerGone();
        // The activation passes to the nearest owner in view that takes the focus, as it does on
        // hiding the active window elsewhere; X would leave the keyboard with no window of the
        // program.
        if (wasActive && IsWindow(self))
            for (CWnd* owner = GetParent(); owner && owner->m_widget; owner = owner->GetParent())
                if (CWnd* top = owner->GetTopLevelParent(); owner->m_widget->isVisible() && top->m_widget &&
                                                            corvane::win::TakesFocus(top->m_widget)) {
                    top->Activate();
                    break;
                }
        // Pop-ups that stay in view while their main window is hidden go with another window.
        if (IsWindow(self) && m_widget && m_widget->isWindow() && !m_widget->parentWidget() && IsXcbPlatform())
            RestackOwnedPopups();
    }
}

BOOL CWnd::ShowWindow(int command) {
    if (!m_widget) return FALSE;
    const BOOL was = IsWindowVisible();
    const bool top = m_widget->isWindow();
    if (command != SW_HIDE && top && !m_widget->isVisible()) {
        WINDOWPOS wp{m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER};
        SendMessage(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!m_widget || (wp.flags & SWP_SHOWWINDOW) == 0) return was;
    }
    switch (command) {
    case SW_HIDE: SetVisible(false, false); break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: SetVisible(true, false); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SetVisible(true, false);
        if (m_widget) Minimize();
        break;
    case SW_SHOWMAXIMIZED:
        SetVisible(true, top);
        if (m_widget) Maximize();
        break;
    case SW_RESTORE:
        SetVisible(true, top);
        if (m_widget) Restore();
        break;
    default: SetVisible(true, top); break;
    }
    // The commands that show a window active activate one already shown as well.
    const bool activates = command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                           command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
    if (activates && was && top && m_widget && m_widget->isVisible() && QApplication::activeWindow() != m_widget)
        Activate();
    return was;
}

BOOL CWnd::IsWindowVisible() const { return m_widget && (m_widget->isVisible() || m_showPending) ? TRUE : FALSE; }

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    const BOOL wasDisabled = IsWindowEnabled() ? FALSE : TRUE;
    if ((enable != FALSE) == (wasDisabled == FALSE)) return wasDisabled;
    if (!enable && g_capture == m_hWnd) ReleaseCapture();
    m_widget->setEnabled(enable != FALSE);
    if (enable) m_style &= ~WS_DISABLED; else m_style |= WS_DISABLED;
    SendMessage(WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_widget && !m_widget->testAttribute(Qt::WA_Disabled) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const { return m_widget && (ShowState() & Qt::WindowMinimized) ? TRUE : FALSE; }
BOOL CWnd::IsZoomed() const { return m_widget && (ShowState() & Qt::WindowMaximized) ? TRUE : FALSE; }

BOOL CWnd::SetForegroundWindow() {
    CWnd* top = GetTopLevelParent();
    if (!top || !top->m_widget) return FALSE;
    top->m_widget->raise();
    corvane::win::RequestActivation(top->m_widget);
    top->KeepStackingRules();
    return TRUE;
}

CWnd* CWnd::GetActiveWindow() {
    auto* w = dynamic_cast<WndWidget*>(QApplication::activeWindow());
    return w ? w->Wnd() : nullptr;
}

CWnd* CWnd::SetFocus() {
    CWnd* previous = GetFocus();
    if (m_widget) m_widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

CWnd* CWnd::GetFocus() {
    auto* w = dynamic_cast<WndWidget*>(QApplication::focusWidget());
    return w ? w->Wnd() : nullptr;
}

void CWnd::SetWindowText(const CString& text) {
    m_text = text;
    if (m_widget && m_widget->isWindow()) m_widget->setWindowTitle(text.ToQString());
    if (m_widget && !m_widget->isWindow()) Invalidate();
}

CString CWnd::GetWindowText() const { return m_text; }

void CWnd::SetFont(CFont* font, BOOL redraw) {
    m_font = font;
    if (redraw) Invalidate();
}

void CWnd::DragAcceptFiles(BOOL accept) {
    if (m_widget) m_widget->setAcceptDrops(accept != FALSE);
}
