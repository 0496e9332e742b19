#pragma once
// CZeltaDownloadDlg: the launcher's progress dialog of a download run. The worker reaches it
// only through messages: it waits for the dialog's window (WaitForWindow), asks it to show
// itself (WM_DOWNLOAD_SHOW), reports progress (WM_DOWNLOAD_PROGRESS, turned into text on the
// UI thread) and ends it with WM_DOWNLOAD_DONE or WM_DOWNLOAD_FAILED.

#include "launcher/LauncherIds.h"
#include "launcher/UpdateDownload.h"
#include "platform/win/CDialog.h"
#include "platform/win/CStatic.h"

#include <condition_variable>
#include <mutex>

namespace launcher {

// A push button drawn as a framed text; a click is IDCANCEL to its dialog.
class CCancelButton : public CStatic {
protected:
    void OnPaint() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
};

class CZeltaDownloadDlg : public CDialog, public IDownloadObserver {
public:
    CZeltaDownloadDlg();
    ~CZeltaDownloadDlg() override;

    INT_PTR DoModal() override;

    // Worker side (any thread). Each waits for this run's window first and gives up when the
    // run is cancelled or the window is gone.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    void Show() override;
    void Progress(std::uint64_t received, std::uint64_t total) override;
    void Done() override;
    void Failed() override;

    // For tests: the current status text and whether showing is allowed.
    CString GetStatusText() const { return m_editStatus.GetWindowText(); }
    BOOL IsShowAllowed() const { return m_bShowAllowed; }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    HWND WaitForWindow();
    void Notify(UINT message);
    void OnProgress(std::uint64_t progress, std::uint64_t maximum);

    CStatic m_editStatus;
    CStatic m_editNotice;
    CCancelButton m_btnCancel;
    CString m_strStatusBase;
    CString m_strNoticeBase;
    int m_nDotCount = 0;
    BOOL m_bShowAllowed = FALSE;

    // The window of the current run, for the worker.
    std::mutex m_linkMutex;
    std::condition_variable m_linkCv;
    HWND m_hLinked = nullptr;
    bool m_bClosed = false;
    const std::atomic<bool>* m_cancel = nullptr;
};

}  // namespace launcher
