/*
 * A modal dialog that shows the progress of a settings download run by a worker thread. The worker
 * reaches it only by posting messages through PostWhenReady, which blocks until OnInitDialog
 * publishes the window handle or the dialog is closed. m_hLinked and m_bClosed carry that
 * handshake; m_linkMutex guards them and m_linkCv signals changes. DoModal and the destructor both
 * leave the link closed, so BeginRun must reopen it before each run. The dialog stays hidden until
 * WM_DOWNLOAD_SHOW arrives.
 */
#include "viewer/settingsdl/SettingDownloadDlg.h"

#include "common/config/Config.h"
#include "platform/win/Input.h"
#include "viewer/ids/ViewerIds.h"

#include <chrono>

using viewerdlg::DuRect;

CSettingDownloadDlg::CSettingDownloadDlg() : CDialog(IDD_SETTINGDOWNLOAD_DIALOG) {
    SetCreateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, DuRect(0, 0, 254, 66));
}

CSettingDownloadDlg::~CSettingDownloadDlg() {
    {
        std::lock_guard lock(m_linkMutex);
        m_hLinked = nullptr;
        m_bClosed = true;
    }
    // Workers waiting in PostWhenReady wake up, see the dialog closed and return false.
    m_linkCv.notify_all();
    DestroyWindow();
}

void CSettingDownloadDlg::BeginRun() {
    std::lock_guard lock(m_linkMutex);
    m_hLinked = nullptr;
    m_bClosed = false;
}

INT_PTR CSettingDownloadDlg::DoModal() {
    // These are reset for each run, so OK does nothing until a completion or no-information
    // message arrives.
    m_bCompleted = false;
    m_bOkAllowed = false;
    const INT_PTR result = CDialog::DoModal();
    {
        std::lock_guard lock(m_linkMutex);
        m_hLinked = nullptr;
        m_bClosed = true;   // also when the window could not be made: no worker may wait for it
    }
    // Workers still waiting wake up and give up.
    m_linkCv.notify_all();
    return result;
}

bool CSettingDownloadDlg::PostWhenReady(UINT message, const std::atomic<bool>* abandon) {
    HWND hwnd = nullptr;
    {
        std::unique_lock lock(m_linkMutex);
        // The wait runs in 50 ms slices because the abandon flag is not tied to the condition
        // variable; setting it is noticed within about one slice.
        while (!m_hLinked && !m_bClosed && !(abandon && abandon->load()))
            m_linkCv.wait_for(lock, std::chrono::milliseconds(50));
        // A closed or abandoned dialog returns false even when a handle is already linked.
        if (m_bClosed || (abandon && abandon->load())) return false;
        hwnd = m_hLinked;
    }
    // Posted, never sent: the UI thread joins the worker once the dialog has ended.
    return ::PostMessage(hwnd, message, 0, 0) != FALSE;
}

BOOL CSettingDownloadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(u"Corvane");
    m_strStatusBase = GetLangText(u"IDS_STRING_K_332");
    m_strNoticeBase = GetLangText(u"IDS_STRING_K_333");
    m_editStatus.Create(m_strStatusBase, SS_CENTER | WS_VISIBLE, DuRect(7, 12, 240, 14), this, IDC_SETTING_STATUS);
    m_editNotice.Create(m_strNoticeBase, SS_CENTER, DuRect(7, 29, 240, 14), this, IDC_SETTING_NOTICE);
    m_nDotCount = 0;
    m_btnCancel.Create(GetLangText(u"IDS_STRING_K_330"), WS_VISIBLE, DuRect(102, 45, 50, 14), this, IDCANCEL);
    // OK sits on the same rectangle as Cancel but without WS_VISIBLE. ShowCompletion and
    // ShowNoInformation hide Cancel and show OK.
    m_btnOk.Create(GetLangText(u"IDS_STRING_K_069"), 0, DuRect(102, 45, 50, 14), this, IDOK);

    CRect client;
    GetClientRect(&client);
    // The dialog is centred on the primary screen using its client size: a 1920-wide screen and a
    // 400-wide client give x = 760.
    const int x = static_cast<int>(static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) * 0.5F -
                                   static_cast<float>(client.Width()) * 0.5F);
    const int y = static_cast<int>(static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) * 0.5F -
                                   static_cast<float>(client.Height()) * 0.5F);
    SetWindowPos(HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    {
        std::lock_guard lock(m_linkMutex);
        // A dialog already marked closed is never linked, so no worker can post to it.
        if (!m_bClosed) m_hLinked = GetSafeHwnd();
    }
    m_linkCv.notify_all();
    return TRUE;
}

LRESULT CSettingDownloadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGING:
        // Removing the show flag keeps the dialog invisible, even when DoModal shows it, until
        // WM_DOWNLOAD_SHOW sets m_bShowAllowed.
        if (!m_bShowAllowed && lParam) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_DOWNLOAD_SHOW:
        m_bShowAllowed = TRUE;
        ShowWindow(SW_SHOWNORMAL);
        return 0;
    case WM_DOWNLOAD_DONE: ShowCompletion(); return 0;
    case WM_DOWNLOAD_NOINFO: ShowNoInformation(); return 0;
    // DoModal then returns DOWNLOAD_RESULT_FAILED.
    case WM_DOWNLOAD_FAILED: EndDialog(DOWNLOAD_RESULT_FAILED); return 0;
    case WM_DOWNLOAD_CANCEL: EndDialog(IDCANCEL); return 0;
    default: return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CSettingDownloadDlg::OnOK() {
    // Enter and the OK command are ignored while the download is still running.
    if (m_bOkAllowed) EndDialog(IDOK);
}

void CSettingDownloadDlg::ShowCompletion() {
    m_bCompleted = true;
    m_bOkAllowed = true;
    m_btnCancel.ShowWindow(SW_HIDE);
    m_strStatusBase = GetLangText(u"IDS_STRING_K_336");
    m_editStatus.SetWindowText(m_strStatusBase);
    m_editNotice.ShowWindow(SW_HIDE);
    m_btnOk.ShowWindow(SW_SHOW);
}

void CSettingDownloadDlg::ShowNoInformation() {
    // Unlike ShowCompletion, this leaves m_bCompleted false.
    m_bOkAllowed = true;
    m_btnCancel.ShowWindow(SW_HIDE);
    m_strStatusBase = GetLangText(u"IDS_STRING_K_335");
    m_strNoticeBase = GetLangText(u"IDS_STRING_K_334");
    m_editStatus.SetWindowText(m_strStatusBase);
    m_editNotice.SetWindowText(m_strNoticeBase);
    m_editNotice.ShowWindow(SW_SHOW);
    m_btnOk.ShowWindow(SW_SHOW);
}

void CSettingDownloadDlg::OnDestroy() {
    CDialog::OnDestroy();
    // The download timer is stopped here, and the dot count starts from zero the next time the
    // dialog is shown.
    KillTimer(ID_TIMER_DOWNLOAD);
    m_nDotCount = 0;
}
