#pragma once
// CSettingDownloadDlg: the modal progress dialog of the settings-package download. It stays
// invisible until WM_DOWNLOAD_SHOW; WM_DOWNLOAD_DONE shows the completion state (the user
// closes it with OK), WM_DOWNLOAD_NOINFO the no-information state, WM_DOWNLOAD_FAILED ends it
// with DOWNLOAD_RESULT_FAILED and WM_DOWNLOAD_CANCEL or the Cancel button with IDCANCEL.
//
// Worker threads reach it only by posting the download messages through PostWhenReady, which
// waits for the window of the current run; the owner calls BeginRun before it starts a worker.

#include "common/ids/DownloadMessages.h"
#include "platform/win/CDialog.h"
#include "platform/win/CStatic.h"
#include "viewer/dialogs/DialogControls.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

inline constexpr UINT IDC_SETTING_STATUS = 1024;
inline constexpr UINT IDC_SETTING_NOTICE = 1025;

class CSettingDownloadDlg : public CDialog {
public:
    CSettingDownloadDlg();
    ~CSettingDownloadDlg() override;

    // UI thread, before a worker of a new run starts.
    void BeginRun();
    INT_PTR DoModal() override;

    // Any thread: waits until this run's window exists, then posts the message. False (nothing
    // posted) when the run's dialog has ended or abandon is set meanwhile.
    bool PostWhenReady(UINT message, const std::atomic<bool>* abandon = nullptr);

    // For the owner and tests.
    CString GetStatusText() const { return m_editStatus.GetWindowText(); }
    CString GetNoticeText() const { return m_editNotice.GetWindowText(); }
    CStatic& StatusEdit() { return m_editStatus; }
    CStatic& NoticeEdit() { return m_editNotice; }
    CPushButton& CancelButton() { return m_btnCancel; }
    CPushButton& OkButton() { return m_btnOk; }
    BOOL IsShowAllowed() const { return m_bShowAllowed; }
    // Whether the last run reached the completion state (WM_DOWNLOAD_DONE).
    bool ReachedCompletion() const { return m_bCompleted; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void ShowCompletion();
    void ShowNoInformation();

    CStatic m_editStatus;
    CStatic m_editNotice;
    CPushButton m_btnCancel;
    CPushButton m_btnOk;
    CString m_strStatusBase;
    CString m_strNoticeBase;
    int m_nDotCount = 0;
    BOOL m_bShowAllowed = FALSE;
    bool m_bCompleted = false;
    bool m_bOkAllowed = false;   // OK (and Enter) close only the completion and no-information states

    std::mutex m_linkMutex;
    std::condition_variable m_linkCv;
    HWND m_hLinked = nullptr;
    bool m_bClosed = false;
};
