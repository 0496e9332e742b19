/*
 * Runs a dialog window modally: DoModal creates the window as a pop-up when needed, sends
 * WM_INITDIALOG, shows it application-modal and spins a nested QEventLoop until EndDialog records
 * a result and quits the loop. m_loop and m_ended are shared by DoModal, EndDialog and the
 * destructor so that an end requested during initialisation, or the dialog's destruction, never
 * leaves the loop running.
 */
#include "platform/win/CDialog.h"

#include <QEventLoop>
#include <QWidget>

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() {
    if (m_loop) m_loop->quit();
    DestroyWindow();
}

void CDialog::SetCreateStyle(DWORD style, DWORD exStyle, const RECT& rect) {
    // WS_VISIBLE is removed so that the window shows only when DoModal shows it, after
    // OnInitDialog.
    m_createStyle = style & ~WS_VISIBLE;
    m_createExStyle = exStyle;
    m_createRect = rect;
}

INT_PTR CDialog::DoModal() {
    m_ended = false;
    // Without an explicit EndDialog the result is IDCANCEL; a failed creation returns -1.
    m_result = IDCANCEL;
    if (!GetSafeHwnd()) {
        const DWORD style = (m_createStyle & ~WS_CHILD) | WS_POPUP;
        if (!CreateEx(m_createExStyle, CString(), GetWindowText(), style, m_createRect.left, m_createRect.top,
                      m_createRect.Width(), m_createRect.Height(), m_pParentWnd, 0))
            return -1;
    }
    const HWND self = GetSafeHwnd();
    SendMessage(WM_INITDIALOG, 0, 0);
    // OnInitDialog may have destroyed the window; the loop is then skipped and the default result
    // returned.
    if (!IsWindow(self)) return m_result;
    if (!m_ended) {
        if (QWidget* w = GetQWidget()) w->setWindowModality(Qt::ApplicationModal);
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_loop = &loop;
        // EndDialog during OnInitDialog or ShowWindow sets m_ended, so exec is not entered with
        // nobody left to quit it.
        if (!m_ended && IsWindow(self)) loop.exec();
        m_loop = nullptr;
    }
    if (IsWindow(self)) DestroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    // Hiding the window immediately lets the dialog disappear before the nested loop actually
    // returns.
    if (QWidget* w = GetQWidget()) w->hide();
    if (m_loop) m_loop->quit();
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    // A non-zero high word is a control notification rather than a command, so it passes on.
    if (HIWORD(wParam) != 0) return FALSE;
    if (LOWORD(wParam) == IDOK) { OnOK(); return TRUE; }
    if (LOWORD(wParam) == IDCANCEL) { OnCancel(); return TRUE; }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) { OnCancel(); return 0; }
    // Enter and Escape reach OnCommand as IDOK and IDCANCEL through SendMessage, so subclasses can
    // override OnOK and OnCancel.
    if (message == WM_KEYDOWN && wParam == VK_RETURN) return SendMessage(WM_COMMAND, IDOK, 0);
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) return SendMessage(WM_COMMAND, IDCANCEL, 0);
    return CWnd::DefWindowProc(message, wParam, lParam);
}
