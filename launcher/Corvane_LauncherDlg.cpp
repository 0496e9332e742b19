/*
 * The hidden launcher dialog that drives CLauncherUpdater and serves as its window. On init it
 * quits when the viewer is running, or starts the viewer and quits when no update switch is on.
 * Otherwise it listens for device-info messages, detects a card among the listed roots and posts
 * the first check. WindowProc turns the three check messages into updater calls and kWmQuit into
 * EndDialog. The updater calls back here for message boxes, for a download shown in a modal dialog
 * while a worker thread runs it, and for starting programs or a browser.
 */
#include "launcher/Corvane_LauncherDlg.h"

#include "launcher/TestScript.h"
#include "platform/sys/CardRoots.h"
#include "platform/sys/DeviceInfoMessage.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SingleInstance.h"
#include "platform/win/MessageBox.h"

#include <thread>

namespace fs = std::filesystem;

namespace launcher {

CCorvane_LauncherDlg::CCorvane_LauncherDlg(LauncherSettings settings, CWnd* parent)
    : CDialog(IDD_LAUNCHER_DIALOG, parent), m_settings(std::move(settings)) {
    SetWindowText(u"Corvane_Launcher");
}

CCorvane_LauncherDlg::~CCorvane_LauncherDlg() {
    // The message server is released first because its callback calls into this dialog.
    m_messages.reset();
    DestroyWindow();
}

void CCorvane_LauncherDlg::GetModuleDirectory() { m_strModuleDir = corvane::ProgramFolder(); }

BOOL CCorvane_LauncherDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Topmost and hidden from the start. WindowProc keeps it hidden afterwards.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_HIDEWINDOW);
    GetModuleDirectory();
    // The updater is made before the checks below, since the viewer-start branch needs it too.
    m_updater = std::make_unique<CLauncherUpdater>(*this, m_transport, m_settings, m_strModuleDir);

    // The viewer holds its single-instance lock while it runs.
    if (corvane::CSingleInstance::IsRunning(corvane::kViewerInstanceName)) {
        Quit();
        return FALSE;
    }
    if (!m_settings.switches.Any()) {
        m_updater->StartMainViewer();
        Quit();
        return TRUE;
    }
    m_messages = std::make_unique<corvane::CLocalMessageServer>(
        [this](std::uint32_t dwData, const std::vector<std::uint8_t>& payload) { OnCopyData(dwData, payload); });
    m_messages->Listen(corvane::kLauncherEndpoint);   // without it the launcher simply hears nothing
    m_updater->DetectMemoryCard(corvane::ListCardRoots());
    // Posted so that the first check runs from the modal message loop after OnInitDialog returns.
    PostMessage(WM_LAUNCHER_CHECK_SAFETYDB, 0, 0);
    return TRUE;
}

LRESULT CCorvane_LauncherDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGING:   // never seen
        // Clearing the show flag on every position change keeps the dialog invisible, including
        // DoModal's own attempt to show it.
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_LAUNCHER_CHECK_SAFETYDB: m_updater->OnCheckSafetyDb(); return 1;
    case WM_LAUNCHER_CHECK_FIRMWARE: m_updater->OnCheckFirmware(); return 1;
    case WM_LAUNCHER_CHECK_VIEWER: m_updater->OnCheckViewer(); return 1;
    case kWmQuit: EndDialog(0); return 0;
    default: return CDialog::WindowProc(message, wParam, lParam);
    }
}

BOOL CCorvane_LauncherDlg::OnCopyData(std::uint32_t dwData, const std::vector<std::uint8_t>& payload) {
    // Only device-info messages are handled, and only once the updater exists.
    if (dwData != corvane::COPYDATA_DEVICE_INFO || !m_updater) return FALSE;
    const auto info = corvane::DecodeDeviceInfo(payload);
    if (!info) return FALSE;   // another layout: ignored
    m_updater->ApplyDeviceInfo(*info);
    CTestScript::Instance().Log(CString::Formatted(u"device info %s|%s|%s|%d", AnsiToWide(info->modelName),
                                                   AnsiToWide(info->firmwareVersion), CString(info->cardRoot),
                                                   info->regionCode));
    return TRUE;
}

int CCorvane_LauncherDlg::MessageBox(const CString& text, BoxKind kind) {
    const UINT type = kind == BoxKind::YesNoQuestion ? (MB_YESNO | MB_ICONQUESTION) : (MB_OK | MB_ICONWARNING);
    const int answer = ::MessageBox(GetSafeHwnd(), text, u"Corvane", type);
    // Platform answers are mapped to the launcher's constants; any other answer counts as cancel.
    return answer == IDYES ? kIdYes : answer == IDNO ? kIdNo : answer == IDOK ? kIdOk : kIdCancel;
}

int CCorvane_LauncherDlg::RunDownload(const DownloadJob& job, std::atomic<bool>& cancel, DownloadRun& run) {
    m_dlgDownload.SetCancelFlag(&cancel);
    // The worker runs the download and reports to m_dlgDownload while DoModal blocks this thread.
    // job, cancel and run are captured by reference, which holds because the worker is joined
    // before returning.
    std::thread worker([this, &job, &cancel, &run] {
        ProgramStarter start = [](const fs::path& p, const std::vector<std::string>& a, const fs::path& d) {
            return StartDetachedProgram(p, a, d);
        };
        launcher::RunDownload(job, cancel, m_dlgDownload, start, run);
    });
    const INT_PTR result = m_dlgDownload.DoModal();
    // Any close other than OK or a reported failure sets cancel so the worker stops, and the join
    // then waits for it.
    if (result != IDOK && result != DOWNLOAD_RESULT_FAILED) cancel = true;
    worker.join();
    // The dialog's pointer to the caller's flag is cleared once the worker has finished with it.
    m_dlgDownload.SetCancelFlag(nullptr);
    if (result == IDOK) return kIdOk;
    if (result == DOWNLOAD_RESULT_FAILED) return DOWNLOAD_RESULT_FAILED;
    if (result == IDCANCEL) return kIdCancel;
    // Results other than OK, failed and cancel are reported as -1.
    return -1;
}

bool CCorvane_LauncherDlg::StartProgram(const fs::path& program, const std::vector<std::string>& args,
                                        const fs::path& workDir) {
    return StartDetachedProgram(program, args, workDir);
}

void CCorvane_LauncherDlg::OpenUrl(const std::string& url) {
    // The desktop's browser, started with an argument vector.
    StartDetachedProgram("xdg-open", {url}, m_strModuleDir);
}

}  // namespace launcher
