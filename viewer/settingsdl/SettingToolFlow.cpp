/*
 * Runs the settings-tool command. OnSettingToolCommand starts a verified tool from the card;
 * otherwise, or after a tool that did not verify, UpdateSetting reads the pointer file, asks the
 * user, probes the address and runs a worker thread behind the modal download dialog. The worker
 * downloads the package and its ".sig", verifies them and installs through m_install, telling the
 * dialog only by posted messages and leaving its reason in m_downloadRefusal. The UI thread joins
 * the worker before it reads those results, then commits, rolls back or deletes according to the
 * dialog's result. m_cancel is the one signal shared with the worker: it stops the sleeps, the
 * downloads, the waits for the dialog and the unpacking.
 */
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
    // The pointer file must resolve inside the card root with no symbolic link on the way, and
    // must itself be a regular file.
    if (!file || PathLeavesRoot(root, *file) || !fs::is_regular_file(fs::symlink_status(*file, ec)))
        return std::nullopt;
    return file;
}

CSettingToolFlow::Refusal ToolRefusal(ToolStart started) {
    using Refusal = CSettingToolFlow::Refusal;
    switch (started) {
    // Started is not a refusal and maps to None.
    case ToolStart::Started: break;
    case ToolStart::NotSigned: return Refusal::ToolNotSigned;
    case ToolStart::SignatureFails: return Refusal::ToolSignatureFails;
    case ToolStart::NoKey: return Refusal::NoSigningKey;
    case ToolStart::StartFailed: return Refusal::ToolStartFailed;
    }
    return Refusal::None;
}

// Sleeps in short steps so that a cancel is seen at once.
void SleepUnlessCancelled(std::chrono::milliseconds total, const std::atomic<bool>& cancel) {
    const auto end = std::chrono::steady_clock::now() + total;
    // Each step is 10 ms, so a cancel is seen within about that; the default 300 ms show delay
    // takes about 30 steps.
    while (!cancel.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

const char16_t* CSettingToolFlow::RefusalTextKey(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::NoSettingFiles: return u"IDS_STRING_K_082";
    case Refusal::NoAddress: return u"IDS_STRING_K_358";
    case Refusal::ToolNotSigned: return u"IDS_STRING_K_350";
    case Refusal::ToolSignatureFails: return u"IDS_STRING_K_351";
    case Refusal::NoSigningKey: return u"IDS_STRING_K_352";
    case Refusal::ToolStartFailed: return u"IDS_STRING_K_353";
    case Refusal::DownloadFailed: return u"IDS_STRING_K_357";
    case Refusal::PackageNotSigned: return u"IDS_STRING_K_354";
    case Refusal::PackageSignatureFails: return u"IDS_STRING_K_355";
    case Refusal::PackageNotInstalled: return u"IDS_STRING_K_356";
    }
    return nullptr;
}

CSettingToolFlow::CSettingToolFlow(CWnd* owner) : m_owner(owner) {}

void CSettingToolFlow::Refuse(Refusal refusal, HWND owner, const CString& caption) {
    m_refusal = refusal;
    // The refusal is recorded before the modal message box, so LastRefusal already holds it while
    // the box is open.
    MessageBox(owner, GetLangText(RefusalTextKey(refusal)), caption, MB_OK);
}

CSettingToolFlow::~CSettingToolFlow() {
    // The worker uses this object's members, so it is told to stop and joined before any member is
    // destroyed.
    m_cancel = true;
    JoinWorker();
}

void CSettingToolFlow::JoinWorker() {
    if (m_hSettingThread.joinable()) m_hSettingThread.join();
}

std::string CSettingToolFlow::PublicKey() const {
    // An empty option falls back to the service settings' key; the same rule picks the run folder
    // below.
    return m_options.publicKey.empty() ? SigningKeyFromSettings() : m_options.publicKey;
}

fs::path CSettingToolFlow::ToolRunFolder() const {
    return m_options.toolRunFolder.empty() ? DefaultToolRunFolder() : m_options.toolRunFolder;
}

void CSettingToolFlow::OnSettingToolCommand() {
    m_refusal = Refusal::None;
    const CameraInfo info = ReadCameraInfo();
    if (info.cardRoot.IsEmpty()) {
        m_outcome = Outcome::NoSettingFiles;
        Refuse(Refusal::NoSettingFiles, nullptr, u"Corvane");
        return;
    }
    // An existing tool takes precedence over the pointer file; it runs from its copy but with its
    // own card folder as the working folder.
    if (const auto tool = ExistingSettingTool(info)) {
        const ToolStart started = StartVerifiedTool(*tool, tool->parent_path(), PublicKey(), ToolRunFolder(),
                                                    m_options.start);
        if (started == ToolStart::Started) {
            m_outcome = Outcome::ToolStarted;
            return;
        }
        DebugTrace(u"Corvane---->Setting tool not started: " + corvane::FromPath(*tool));
        m_outcome = Outcome::ToolNotStarted;
        Refuse(ToolRefusal(started), nullptr, g_brandConfig.strWindowTitle);
        // A tool that does not verify is never started; the pointer file may still offer a
        // fresh copy of the package, unless there is no key to check that one either.
        if (started != ToolStart::StartFailed && started != ToolStart::NoKey && PointerFile(info)) UpdateSetting();
        return;
    }
    if (PointerFile(info)) {
        UpdateSetting();
        return;
    }
    m_outcome = Outcome::NoSettingFiles;
    Refuse(Refusal::NoSettingFiles, nullptr, g_brandConfig.strWindowTitle);
}

namespace {

// The pointer file's address; a file that cannot be opened gets the file-error message here.
UrlConfigResult ReadAddress(const CString& path, CString& address) {
    CString found;
    const UrlConfigResult result = ReadPackageAddress(corvane::ToPath(path), found);
    // address is written only on Found, so on NoAddress or CannotOpen the caller's value stays as
    // it was.
    if (result == UrlConfigResult::Found) address = found;
    if (result == UrlConfigResult::CannotOpen)
        AfxMessageBox(CString::Formatted(u"Cannot open the file %s.", path), MB_OK | MB_ICONERROR);
    return result;
}

}  // namespace

BOOL CSettingToolFlow::ReadUrlConfig(const CString& path, CString& address) {
    return ReadAddress(path, address) == UrlConfigResult::Found ? TRUE : FALSE;
}

BOOL CSettingToolFlow::ProbeDownloadUrl(const CString& address) {
    std::vector<char> answer(8192);
    CHttpClient client;
    const std::string url = WideToAnsi(address);
    // The answer buffer only receives the requested bytes; 4 and 6 are the first and last byte
    // asked for.
    return client.RequestRange(nullptr, answer.data(), answer.size(), url.c_str(), 4, 6) ? TRUE : FALSE;
}

void CSettingToolFlow::UpdateSetting() {
    // The card is read again because it may have changed since the command; the pointer file's
    // folder becomes the install folder below.
    const CameraInfo info = ReadCameraInfo();
    const auto pointer = PointerFile(info);
    // It is emptied first, so SettingUrl is empty whenever no address was read.
    m_strSettingUrl.Empty();
    const UrlConfigResult read =
        pointer ? ReadAddress(corvane::FromPath(*pointer), m_strSettingUrl) : UrlConfigResult::CannotOpen;
    if (read != UrlConfigResult::Found) {
        m_outcome = Outcome::NoSettingFiles;
        if (!pointer) Refuse(Refusal::NoSettingFiles, nullptr, u"Corvane");
        else if (read == UrlConfigResult::NoAddress) Refuse(Refusal::NoAddress, nullptr, u"Corvane");
        else m_refusal = Refusal::NoSettingFiles;   // the file-error message said why
        return;
    }

    CString prompt = GetLangText(u"IDS_STRING_K_331");
    // The language text writes its line breaks as "//n".
    prompt.Replace(u"//n", u"\n");
    const HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    if (MessageBoxWithButtonTexts(owner, prompt, GetLangText(u"IDS_STRING_K_327"), MB_YESNO,
                                  GetLangText(u"IDS_STRING_K_329"), GetLangText(u"IDS_STRING_K_330")) != IDYES) {
        m_outcome = Outcome::Declined;
        return;
    }

    // A joinable std::thread must not be assigned to, so the previous worker is joined before a
    // new one starts; the cancel flag and the refusal are then reset for this run.
    JoinWorker();
    m_cancel = false;
    m_downloadRefusal = Refusal::None;
    // BeginRun comes before either worker starts, so PostWhenReady waits for this run's window
    // rather than an earlier one.
    m_dlgSettingDownload.BeginRun();
    if (!ProbeDownloadUrl(m_strSettingUrl)) {
        m_hSettingThread = std::thread([this] { NoConnectionThread(); });
        m_dlgSettingDownload.DoModal();
        // Setting cancel once the dialog has ended releases the worker if it is still waiting to
        // post.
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
    // The Run is captured by value, so the worker keeps its own copy while the UI thread still
    // uses run after the join.
    m_hSettingThread = std::thread([this, run] { DownloadSettingThread(run); });
    const INT_PTR result = m_dlgSettingDownload.DoModal();
    // IDOK follows the completion state and DOWNLOAD_RESULT_FAILED follows a posted failure; any
    // other result is a user close or cancel, and the worker must stop.
    if (result != IDOK && result != DOWNLOAD_RESULT_FAILED) m_cancel = true;   // stop the worker now
    JoinWorker();

    // m_install and m_downloadRefusal are read only after the join, because the worker writes
    // them.
    if (result == IDOK && m_install.IsPending()) {
        m_install.Commit();
        m_outcome = Outcome::Installed;
        StartToolAfterInstall(info);
    } else if (result == DOWNLOAD_RESULT_FAILED) {
        // A failure can come after a partial or full install, so Rollback puts the card back; a
        // failure with no recorded reason is shown as DownloadFailed.
        m_install.Rollback();
        m_outcome = Outcome::Failed;
        const Refusal why = m_downloadRefusal.load();
        Refuse(why == Refusal::None ? Refusal::DownloadFailed : why, owner, GetLangText(u"IDS_STRING_K_327"));
    } else if (m_dlgSettingDownload.ReachedCompletion() && m_install.IsPending()) {
        // The completion state closed with its close box: the package is in place; keep it.
        m_install.Commit();
        m_outcome = Outcome::KeptAfterClose;
    } else {
        // Cancels land here, including one that arrives after the files are placed, and so does
        // IDOK without a pending install; the temporary files go and the install is rolled back.
        DeleteDownloadedFiles(run);
        m_outcome = Outcome::Cancelled;
    }
}

void CSettingToolFlow::StartToolAfterInstall(const CameraInfo& info) {
    const auto tool = ExistingSettingTool(info);
    if (!tool) return;
    // An empty working folder starts the copy in the current folder; if no tool exists after the
    // install, the outcome stays Installed and no message is shown.
    const ToolStart started = StartVerifiedTool(*tool, fs::path(), PublicKey(), ToolRunFolder(), m_options.start);
    if (started != ToolStart::Started) {
        DebugTrace(u"Corvane---->Setting tool not started: " + corvane::FromPath(*tool));
        m_outcome = Outcome::ToolNotStarted;
        Refuse(ToolRefusal(started), m_owner ? m_owner->GetSafeHwnd() : nullptr, GetLangText(u"IDS_STRING_K_327"));
    }
}

void CSettingToolFlow::DownloadSettingThread(const Run& run) {
    std::error_code ec;
    const fs::path sigFile = corvane::net::SignaturePathFor(run.tempFile);
    const auto removeTemps = [&] {
        fs::remove(run.tempFile, ec);
        fs::remove(sigFile, ec);
    };
    // fail records the reason before posting, so the UI thread finds it after the join; when
    // cancelled it posts nothing because the dialog is already ending.
    const auto fail = [&](Refusal why) {
        removeTemps();
        m_downloadRefusal = why;
        if (!m_cancel.load()) m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_FAILED, &m_cancel);
    };

    // The dialog stays invisible until SHOW, which is posted only after showDelay; the download
    // starts after that.
    SleepUnlessCancelled(m_options.showDelay, m_cancel);
    m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_SHOW, &m_cancel);

    corvane::net::DownloadOptions options;
    options.connectTimeout = m_options.connectTimeout;
    // A transfer that stays below 1 byte a second for stallTimeout (60 s by default) fails.
    options.lowSpeedBytesPerSecond = 1;
    options.lowSpeedTime = m_options.stallTimeout;
    options.cancel = &m_cancel;
    fs::create_directories(run.tempFile.parent_path(), ec);

    const auto package = corvane::net::DownloadToFile(run.url, run.tempFile, options);
    // After a cancel, the temporary files are removed and nothing is posted.
    if (m_cancel.load()) return removeTemps();
    if (!package.ok()) {
        DebugTrace(CString("Corvane---->Setting download failed: ") + corvane::net::ToString(package.result));
        return fail(Refusal::DownloadFailed);
    }
    // The signature is fetched from the package address with ".sig" appended, and saved beside the
    // temporary file.
    const auto signature = corvane::net::DownloadToFile(run.url + ".sig", sigFile, options);
    if (m_cancel.load()) return removeTemps();
    if (!signature.ok()) {
        DebugTrace(CString("Corvane---->Setting package signature not fetched: ") +
                   corvane::net::ToString(signature.result));
        // The server answered without a signature: the package is unsigned. Anything else is
        // the connection's fault.
        return fail(signature.result == corvane::net::DownloadResult::HttpError ? Refusal::PackageNotSigned
                                                                                : Refusal::DownloadFailed);
    }
    corvane::net::VerifiedFile verified;
    const auto check = corvane::net::VerifiedFile::Open(run.tempFile, sigFile, run.publicKey, verified);
    if (check != corvane::net::SignatureResult::Valid) {
        DebugTrace(CString("Corvane---->Setting package not verified: ") + corvane::net::ToString(check));
        // BadKey is a problem of the configured key, not of the package, so it gets its own
        // message.
        return fail(check == corvane::net::SignatureResult::BadKey ? Refusal::NoSigningKey
                                                                   : Refusal::PackageSignatureFails);
    }
    // The temporary files can go once verified, because the install below reads the verified bytes
    // held in memory.
    removeTemps();

    // The package is unpacked from the bytes that were verified.
    switch (m_install.Install(verified.Bytes(), run.settingDir, m_cancel)) {
    case InstallResult::Ok: m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_DONE, &m_cancel); break;
    // Cancelled posts nothing: m_cancel is set only after the dialog has ended or while the flow
    // is being destroyed.
    case InstallResult::Cancelled: break;
    case InstallResult::Failed: fail(Refusal::PackageNotInstalled); break;
    }
}

void CSettingToolFlow::NoConnectionThread() {
    // NOINFO comes before SHOW, so the dialog is already in the no-information state when it
    // appears; SHOW is posted only if NOINFO was.
    SleepUnlessCancelled(std::chrono::milliseconds(100), m_cancel);
    if (m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_NOINFO, &m_cancel))
        m_dlgSettingDownload.PostWhenReady(WM_DOWNLOAD_SHOW, &m_cancel);
}

void CSettingToolFlow::DeleteDownloadedFiles(const Run& run) {
    std::error_code ec;
    fs::remove(run.tempFile, ec);
    fs::remove(corvane::net::SignaturePathFor(run.tempFile), ec);
    // Rollback also undoes an install that had completed before the cancel.
    m_install.Rollback();
}

}  // namespace settingsdl
