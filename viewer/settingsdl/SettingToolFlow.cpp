#include "viewer/settingsdl/SettingToolFlow.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "common/http/HttpClient.h"
#include "platform/net/Download.h"
#include "platform/net/Signature.h"
#include "platform/sys/Paths.h"
#include "platform/win/MessageBox.h"
#include "viewer/settingsdl/UrlConfig.h"

#include <vector>

namespace fs = std::filesystem;

namespace settingsdl {

namespace {

std::optional<fs::path> PointerFile(const CameraInfo& info) {
    if (info.cardRoot.IsEmpty()) return std::nullopt;
    const fs::path root = corvane::ToPath(info.cardRoot);
    auto file = corvane::ResolveNoCase(root, kUrlConfigPath);
    std::error_code ec;
    if (!file || PathLeavesRoot(root, *file) || !fs::is_regular_file(fs::symlink_status(*file, ec)))
        return std::nullopt;
    return file;
}

void ShowNoSettingFiles(const CString& caption) {
    MessageBox(nullptr, GetLangText(u"IDS_STRING_K_082"), caption, MB_OK);
}

// Sleeps in short steps so that a cancel is seen at once.
void SleepUnlessCancelled(std::chrono::milliseconds total, const std::atomic<bool>& cancel) {
    const auto end = std::chrono::steady_clock::now() + total;
    while (!cancel.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

CSettingToolFlow::CSettingToolFlow(CWnd* owner) : m_owner(owner) {}

CSettingToolFlow::~CSettingToolFlow() {
    m_cancel = true;
    JoinWorker();
}

void CSettingToolFlow::JoinWorker() {
    if (m_hSettingThread.joinable()) m_hSettingThread.join();
}

std::string CSettingToolFlow::PublicKey() const {
    return m_options.publicKey.empty() ? SigningKeyFromSettings() : m_options.publicKey;
}

fs::path CSettingToolFlow::ToolRunFolder() const {
    return m_options.toolRunFolder.empty() ? DefaultToolRunFolder() : m_options.toolRunFolder;
}

void CSettingToolFlow::OnSettingToolCommand() {
    const CameraInfo info = ReadCameraInfo();
    if (info.cardRoot.IsEmpty()) {
        m_outcome = Outcome::NoSettingFiles;
        ShowNoSettingFiles(u"Corvane");
        return;
    }
    if (const auto tool = ExistingSettingTool(info)) {
        const ToolStart started = StartVerifiedTool(*tool, tool->parent_path(), PublicKey(), ToolRunFolder(),
                                                    m_options.start);
        if (started == ToolStart::Started) {
            m_outcome = Outcome::ToolStarted;
            return;
        }
        DebugTrace(u"Corvane---->Setting tool not started: " + corvane::FromPath(*tool));
        m_outcome = Outcome::ToolNotStarted;
        // A tool that does not verify is never started; the pointer file may still offer a
        // fresh copy of the package.
        if (started != ToolStart::NotVerified) return;
    }
    if (PointerFile(info)) {
        UpdateSetting();
        return;
    }
    if (m_outcome != Outcome::ToolNotStarted) m_outcome = Outcome::NoSettingFiles;
    ShowNoSettingFiles(g_brandConfig.strWindowTitle);
}

BOOL CSettingToolFlow::ReadUrlConfig(const CString& path, CString& address) {
    CString found;
    switch (ReadPackageAddress(corvane::ToPath(path), found)) {
    case UrlConfigResult::Found: address = found; return TRUE;
    case UrlConfigResult::NoAddress: return FALSE;
    case UrlConfigResult::CannotOpen:
        AfxMessageBox(CString::Formatted(u"Cannot open the file %s.", path), MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return FALSE;
}

BOOL CSettingToolFlow::ProbeDownloadUrl(const CString& address) {
    std::vector<char> answer(8192);
    CHttpClient client;
    const std::string url = WideToAnsi(address);
    return client.RequestRange(nullptr, answer.data(), answer.size(), url.c_str(), 4, 6) ? TRUE : FALSE;
}

void CSettingToolFlow::UpdateSetting() {
    const CameraInfo info = ReadCameraInfo();
    const auto pointer = PointerFile(info);
    m_strSettingUrl.Empty();
    if (!pointer || !ReadUrlConfig(corvane::FromPath(*pointer), m_strSettingUrl)) {
        m_outcome = Outcome::NoSettingFiles;
        ShowNoSettingFiles(u"Corvane");
        return;
    }

    CString prompt = GetLangText(u"IDS_STRING_K_331");
    prompt.Replace(u"//n", u"\n");
    const HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    if (MessageBoxWithButtonTexts(owner, prompt, GetLangText(u"IDS_STRING_K_327"), MB_YESNO,
                                  GetLangText(u"IDS_STRING_K_329"), GetLangText(u"IDS_STRING_K_330")) != IDYES) {
        m_outcome = Outcome::Declined;
        return;
    }

    JoinWorker();
    m_cancel = false;
    m_dlgSettingDownload.BeginRun();
    if (!ProbeDownloadUrl(m_strSettingUrl)) {
        m_hSettingThread = std::thread([this] { NoConnectionThread(); });
        m_dlgSettingDownload.DoModal();
        m_cancel = true;
        JoinWorker();
        m_outcome = Outcome::NoInformation;
        return;
    }

    Run run;
    run.url = WideToAnsi(m_strSettingUrl);
    const fs::path tempFolder = m_options.tempFolder.empty() ? corvane::RuntimeFolder() : m_options.tempFolder;
    run.tempFile = tempFolder / kTempDownloadName;
    run.settingDir = pointer->parent_path();
    run.publicKey = PublicKey();
    m_hSettingThread = std::thread([this, run] { DownloadSettingThread(run); });
    const INT_PTR result = m_dlgSettingDownload.DoModal();
    if (result != IDOK && result != DOWNLOAD_RESULT_FAILED) m_cancel = true;   // stop the worker now
    JoinWorker();

    if (result == IDOK && m_install.IsPending()) {
        m_install.Commit();
        m_outcome = Outcome::Installed;
        StartToolAfterInstall(info);
    } else if (result == DOWNLOAD_RESULT_FAILED) {
        m_install.Rollback();
        m_outcome = Outcome::Failed;
        MessageBox(owner, GetLangText(u"IDS_STRING_K_334"), GetLangText(u"IDS_STRING_K_327"), MB_OK);
    } else if (m_dlgSettingDownload.ReachedCompletion() && m_install.IsPending()) {
        // The completion state closed with its close box: the package is in place; keep it.
        m_install.Commit();
        m_outcome = Outcome::KeptAfterClose;
    } else {
        DeleteDownloadedFiles(run);
        m_outcome = Outcome::Cancelled;
    }
}

void CSettingToolFlow::StartToolAfterInstall(const CameraInfo& info) {
    const auto tool = ExistingSettingTool(info);
    if (!tool) return;
    if (StartVerifiedTool(*tool, fs::path(), PublicKey(), ToolRunFolder(), m_options.start) != ToolStart::Started) {
        DebugTrace(u"Corvane---->Setting tool not started: " + corvane::FromPath(*tool));
        m_outcome = Outcome::ToolNotStarted;
    }
}

void CSettingToolFlow::DownloadSettingThread(const Run& run) {
    std::error_code ec;
    const fs::path sigFile = corvane::net::SignaturePathFor(run.tempFile);
    const auto removeTemps = [&] {
        fs::remove(run.tempFile, ec);
        fs::remove(sigFile, ec);
    };
    const auto fail = [&] {
        removeTemps();
        if (!m_cancel.load()) m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_FAILED, &m_cancel);
    };

    SleepUnlessCancelled(m_options.showDelay, m_cancel);
    m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_SHOW, &m_cancel);

    corvane::net::DownloadOptions options;
    options.connectTimeout = m_options.connectTimeout;
    options.lowSpeedBytesPerSecond = 1;
    options.lowSpeedTime = m_options.stallTimeout;
    options.cancel = &m_cancel;
    fs::create_directories(run.tempFile.parent_path(), ec);

    const auto package = corvane::net::DownloadToFile(run.url, run.tempFile, options);
    if (m_cancel.load()) return removeTemps();
    if (!package.ok()) {
        DebugTrace(CString("Corvane---->Setting download failed: ") + corvane::net::ToString(package.result));
        return fail();
    }
    const auto signature = corvane::net::DownloadToFile(run.url + ".sig", sigFile, options);
    if (m_cancel.load()) return removeTemps();
    corvane::net::VerifiedFile verified;
    if (!signature.ok() || corvane::net::VerifiedFile::Open(run.tempFile, sigFile, run.publicKey, verified) !=
                               corvane::net::SignatureResult::Valid) {
        DebugTrace(u"Corvane---->Setting package not verified");
        return fail();
    }
    removeTemps();

    // The package is unpacked from the bytes that were verified.
    switch (m_install.Install(verified.Bytes(), run.settingDir, m_cancel)) {
    case InstallResult::Ok: m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_DONE, &m_cancel); break;
    case InstallResult::Cancelled: break;
    case InstallResult::Failed: fail(); break;
    }
}

void CSettingToolFlow::NoConnectionThread() {
    SleepUnlessCancelled(std::chrono::milliseconds(100), m_cancel);
    if (m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_NOINFO, &m_cancel))
        m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_SHOW, &m_cancel);
}

void CSettingToolFlow::DeleteDownloadedFiles(const Run& run) {
    std::error_code ec;
    fs::remove(run.tempFile, ec);
    fs::remove(corvane::net::SignaturePathFor(run.tempFile), ec);
    m_install.Rollback();
}

}  // namespace settingsdl
