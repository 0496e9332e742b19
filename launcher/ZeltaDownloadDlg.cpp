/*
 * Implements the progress dialog and the hand-off between the UI thread running DoModal and the
 * worker calling the observer methods. m_hLinked and m_bClosed, guarded by m_linkMutex, form the
 * link. DoModal clears both at the start and marks the run closed at the end, and OnInitDialog
 * publishes the window. The worker methods wait on m_linkCv for that window and only post messages
 * to it. The window stays hidden until WM_DOWNLOAD_SHOW allows showing. Progress text is rendered
 * on the UI thread, and a count that reaches its maximum switches to an animated "Installing"
 * line.
 */
#include "launcher/ZeltaDownloadDlg.h"

#include "common/config/Config.h"
#include "launcher/TestScript.h"

#include <chrono>

namespace launcher {

namespace {

// OnTimer tells this scripted-cancel timer apart from ID_TIMER_INSTALL_DOTS by its id.
constexpr UINT_PTR kTimerScriptedCancel = 2;

// Template 130: 254 x 66 dialog units of "MS Shell Dlg" 8 (1.5 x 1.625 pixels a unit).
constexpr int Dx(int du) { return du * 3 / 2; }
// The template size in pixels: Dx(254) = 381 and Dy(66) = 66 * 13 / 8 = 107 after integer
// division.
constexpr int Dy(int du) { return du * 13 / 8; }

}  // namespace

void CCancelButton::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(GetFont());
    // The whole rectangle is filled with the text colour, and the inner fill leaves a 1-pixel
    // frame.
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOWTEXT));
    CRect inner = client;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(inner, GetSysColor(COLOR_WINDOW));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(GetWindowText(), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CCancelButton::OnLButtonUp(UINT, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // Only a release inside the control counts as a click. It is posted, so the dialog handles
    // IDCANCEL through its normal command path.
    if (client.PtInRect(point))
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

CZeltaDownloadDlg::CZeltaDownloadDlg() : CDialog(IDD_DOWNLOAD_DIALOG) {
    SetCreateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, CRect(0, 0, Dx(254), Dy(66)));
}

CZeltaDownloadDlg::~CZeltaDownloadDlg() { DestroyWindow(); }

INT_PTR CZeltaDownloadDlg::DoModal() {
    {
        std::lock_guard lock(m_linkMutex);
        // This is reset before the window exists, so a worker of this run waits for this run's
        // window instead of seeing the previous run's closed state.
        m_hLinked = nullptr;
        m_bClosed = false;
    }
    const INT_PTR result = CDialog::DoModal();
    {
        std::lock_guard lock(m_linkMutex);
        m_hLinked = nullptr;
        m_bClosed = true;   // also when the window could not be made: the worker must not wait
    }
    // The notification wakes any waiting worker, which then sees m_bClosed and returns nullptr.
    m_linkCv.notify_all();
    return result;
}

BOOL CZeltaDownloadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(u"VELMORAND Corvane");
    m_strStatusBase = GetLangText(u"IDS_STRING131");
    m_strNoticeBase = GetLangText(u"IDS_STRING132");
    m_editStatus.Create(m_strStatusBase, SS_CENTER | WS_VISIBLE, CRect(Dx(7), Dy(12), Dx(247), Dy(26)), this,
                        IDC_DOWNLOAD_STATUS);
    m_editNotice.Create(m_strNoticeBase, SS_CENTER | WS_VISIBLE, CRect(Dx(7), Dy(29), Dx(247), Dy(43)), this,
                        IDC_DOWNLOAD_NOTICE);
    m_btnCancel.Create(GetLangText(u"IDS_STRING137"), WS_VISIBLE, CRect(Dx(102), Dy(45), Dx(152), Dy(59)), this,
                       IDCANCEL);
    m_nDotCount = 0;
    // When a test script asks for a cancel, a timer posts IDCANCEL after the scripted delay.
    if (const auto cancel = CTestScript::Instance().TakeCancel()) SetTimer(kTimerScriptedCancel, cancel->delayMs);
    CTestScript::Instance().Log(u"download dialog");
    {
        std::lock_guard lock(m_linkMutex);
        // The window is published only after the controls exist, so progress messages always find
        // m_editStatus.
        m_hLinked = GetSafeHwnd();
    }
    m_linkCv.notify_all();
    return TRUE;
}

LRESULT CZeltaDownloadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGING:
        // SWP_SHOWWINDOW is removed until WM_DOWNLOAD_SHOW, so the modal loop's own show leaves
        // the dialog hidden.
        if (!m_bShowAllowed) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_DOWNLOAD_SHOW:
        m_bShowAllowed = TRUE;
        ShowWindow(SW_SHOWNORMAL);
        CTestScript::Instance().Log(u"download dialog shown");
        return 0;
    case WM_DOWNLOAD_DONE: EndDialog(IDOK); return 0;
    case WM_DOWNLOAD_FAILED: EndDialog(DOWNLOAD_RESULT_FAILED); return 0;
    case WM_DOWNLOAD_CANCEL: EndDialog(IDCANCEL); return 0;
    // wParam carries the received count and lParam the total, as Progress packs them.
    case WM_DOWNLOAD_PROGRESS: OnProgress(wParam, static_cast<std::uint64_t>(lParam)); return 0;
    default: return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CZeltaDownloadDlg::OnProgress(std::uint64_t progress, std::uint64_t maximum) {
    // Once cancel is set, late progress posts leave the text unchanged.
    if (m_cancel && m_cancel->load()) return;
    // Any count not below the maximum takes the else branch. Repeating SetTimer with the same id
    // replaces the timer rather than adding a second one.
    if (progress < maximum) {
        CString text;
        text.Format(u"%s%llu / %llu", m_strStatusBase, static_cast<unsigned long long>(progress),
                    static_cast<unsigned long long>(maximum));
        m_editStatus.SetWindowText(text);
    } else {
        m_editStatus.SetWindowText(m_strStatusBase + u" ends. Installing");
        SetTimer(ID_TIMER_INSTALL_DOTS, 500);
    }
}

void CZeltaDownloadDlg::OnTimer(UINT_PTR id) {
    if (id == kTimerScriptedCancel) {
        KillTimer(kTimerScriptedCancel);
        CTestScript::Instance().Log(u"download cancelled");
        PostMessage(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (id == ID_TIMER_INSTALL_DOTS) {
        CString dots;
        // The counts 0..7 show 1 to 8 dots, and count 8 shows none and starts over, giving nine
        // states at 500 ms each.
        if (m_nDotCount == 8) {
            m_nDotCount = 0;
        } else {
            dots = CString(u'.', m_nDotCount + 1);
            ++m_nDotCount;
        }
        m_editStatus.SetWindowText(m_strStatusBase + u" ends. Installing" + dots);
    }
    CDialog::OnTimer(id);
}

void CZeltaDownloadDlg::OnDestroy() {
    CDialog::OnDestroy();
    KillTimer(ID_TIMER_INSTALL_DOTS);
    KillTimer(kTimerScriptedCancel);
    m_nDotCount = 0;
}

HWND CZeltaDownloadDlg::WaitForWindow() {
    std::unique_lock lock(m_linkMutex);
    // The wait is re-checked every 50 ms because a cancel sets only the atomic flag and never
    // signals m_linkCv.
    while (!m_hLinked && !m_bClosed && !(m_cancel && m_cancel->load()))
        m_linkCv.wait_for(lock, std::chrono::milliseconds(50));
    // A cancel before the window exists returns nullptr, and so does a closed run, so Notify posts
    // nothing.
    return m_bClosed ? nullptr : m_hLinked;
}

// Posted, never sent: the UI thread may be joining the worker once the dialog has ended.
void CZeltaDownloadDlg::Notify(UINT message) {
    if (const HWND hwnd = WaitForWindow()) ::PostMessage(hwnd, message, 0, 0);
}

void CZeltaDownloadDlg::Show() { Notify(WM_DOWNLOAD_SHOW); }

void CZeltaDownloadDlg::Progress(std::uint64_t received, std::uint64_t total) {
    // Unlike Notify, this does not wait. Updates sent before the window exists are dropped.
    HWND hwnd = nullptr;
    {
        std::lock_guard lock(m_linkMutex);
        hwnd = m_bClosed ? nullptr : m_hLinked;
    }
    if (hwnd) ::PostMessage(hwnd, WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(received), static_cast<LPARAM>(total));
}

void CZeltaDownloadDlg::Done() { Notify(WM_DOWNLOAD_DONE); }
void CZeltaDownloadDlg::Failed() { Notify(WM_DOWNLOAD_FAILED); }

}  // namespace launcher
