#pragma once
// CCorvane_LauncherDlg: the launcher's dialog. It is never seen: it decides whether to run at
// all, reads the card, chains the update steps by posting its own messages, runs download
// runs with the progress dialog, and receives the device description a running viewer sends.

#include "launcher/HttpServiceTransport.h"
#include "launcher/LauncherUpdater.h"
#include "launcher/ZeltaDownloadDlg.h"
#include "platform/sys/LocalMessage.h"
#include "platform/win/CDialog.h"

#include <memory>

namespace launcher {

class CCorvane_LauncherDlg : public CDialog, public ILauncherHost {
public:
    explicit CCorvane_LauncherDlg(LauncherSettings settings, CWnd* parent = nullptr);
    ~CCorvane_LauncherDlg() override;

    // ILauncherHost
    int MessageBox(const CString& text, BoxKind kind) override;
    int RunDownload(const DownloadJob& job, std::atomic<bool>& cancel, DownloadRun& run) override;
    void PostStep(UINT message) override { PostMessage(message, 0, 0); }
    void Quit() override { PostMessage(kWmQuit, 0, 0); }
    bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir) override;
    void OpenUrl(const std::string& url) override;

    void GetModuleDirectory();
    // WM_COPYDATA's work: dwData COPYDATA_DEVICE_INFO with the shared payload layout.
    BOOL OnCopyData(std::uint32_t dwData, const std::vector<std::uint8_t>& payload);

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr UINT kWmQuit = kWmUser + 150;

    LauncherSettings m_settings;
    std::filesystem::path m_strModuleDir;
    CHttpServiceTransport m_transport;
    std::unique_ptr<CLauncherUpdater> m_updater;
    CZeltaDownloadDlg m_dlgDownload;
    std::unique_ptr<corvane::CLocalMessageServer> m_messages;
};

}  // namespace launcher
