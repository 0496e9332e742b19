#pragma once
// The Setting menu's "settings tool" command: start the camera's settings tool from the card,
// or, when the card holds the package pointer "SETTING\url.cfg" instead, offer to download the
// settings package, download and verify it on a worker thread behind CSettingDownloadDlg,
// install it into the card's "SETTING" folder and start the tool.
//
// The main dialog owns one flow and calls OnSettingToolCommand on the UI thread. The worker
// reaches the dialog only through posted download messages; the UI thread touches the
// worker's results only after joining it. A cancel stops the download (or the unpacking)
// promptly and leaves the card as it was.

#include "platform/sys/CString.h"
#include "viewer/dialogs/CameraInfo.h"
#include "viewer/settingsdl/SettingDownloadDlg.h"
#include "viewer/settingsdl/SettingPackage.h"
#include "viewer/settingsdl/SettingTool.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace settingsdl {

inline constexpr char kTempDownloadName[] = "__TempDownload";
inline constexpr char16_t kUrlConfigPath[] = u"SETTING\\url.cfg";

struct SettingFlowOptions {
    std::filesystem::path tempFolder;      // where the package is downloaded; empty: the runtime folder
    std::filesystem::path toolRunFolder;   // where verified tool copies start from; empty: the default
    std::string publicKey;                 // raw or PEM; empty: the service settings' key
    ProgramStarter start = StartDetachedProgram;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::seconds stallTimeout{60};   // fewer than 1 byte a second this long fails
    std::chrono::milliseconds showDelay{300};
};

class CSettingToolFlow {
public:
    // What the last command did (for the owner's trace and tests).
    enum class Outcome {
        None,
        NoSettingFiles,     // no card, or neither tool nor pointer file, or no address
        ToolStarted,
        ToolNotStarted,     // the tool did not verify or could not start
        Declined,           // the user answered the prompt with its second button
        NoInformation,      // the address did not answer a range request with 206
        Installed,          // downloaded, verified and installed (and the tool started if it verified)
        Failed,             // download, signature or installation failed
        Cancelled,          // the user cancelled; the card is as it was
        KeptAfterClose,     // the completed dialog was closed with its close box: package kept
    };

    // Why the last command stopped short; each has its own message in the user's language.
    enum class Refusal {
        None,
        NoSettingFiles,          // no card, or neither tool nor pointer file
        NoAddress,               // the pointer file holds no address
        ToolNotSigned,
        ToolSignatureFails,
        NoSigningKey,            // nothing can be checked
        ToolStartFailed,
        DownloadFailed,          // the package could not be fetched
        PackageNotSigned,        // the server has no signature for it
        PackageSignatureFails,
        PackageNotInstalled,     // unpacking or writing to the card failed; the card is as it was
    };
    // The language text key of a refusal's message (null for None).
    static const char16_t* RefusalTextKey(Refusal refusal);

    explicit CSettingToolFlow(CWnd* owner = nullptr);
    ~CSettingToolFlow();
    CSettingToolFlow(const CSettingToolFlow&) = delete;
    CSettingToolFlow& operator=(const CSettingToolFlow&) = delete;

    void SetOwner(CWnd* owner) { m_owner = owner; }
    SettingFlowOptions& Options() { return m_options; }
    CSettingDownloadDlg& DownloadDialog() { return m_dlgSettingDownload; }
    Outcome LastOutcome() const { return m_outcome; }
    Refusal LastRefusal() const { return m_refusal; }
    const CString& SettingUrl() const { return m_strSettingUrl; }

    // ID_BOX_SETTING_TOOL.
    void OnSettingToolCommand();
    // The download flow for the pointer file of the current card.
    void UpdateSetting();

    // The pointer file's address; FALSE when the file holds none, or cannot be opened (then
    // after a file-error message box).
    static BOOL ReadUrlConfig(const CString& path, CString& address);
    // TRUE only when the address answers a request for bytes 4-6 with 206.
    static BOOL ProbeDownloadUrl(const CString& address);

private:
    struct Run {
        std::string url;
        std::filesystem::path tempFile;
        std::filesystem::path settingDir;
        std::string publicKey;
    };

    void DownloadSettingThread(const Run& run);
    void NoConnectionThread();
    void DeleteDownloadedFiles(const Run& run);
    void StartToolAfterInstall(const CameraInfo& info);
    // Records the refusal and shows its message.
    void Refuse(Refusal refusal, HWND owner, const CString& caption);
    void FailDownload(Refusal refusal);
    void JoinWorker();
    std::string PublicKey() const;
    std::filesystem::path ToolRunFolder() const;

    CWnd* m_owner;
    SettingFlowOptions m_options;
    CString m_strSettingUrl;
    CSettingDownloadDlg m_dlgSettingDownload;
    CSettingPackageInstall m_install;
    std::thread m_hSettingThread;
    std::atomic<bool> m_cancel{false};
    std::atomic<Refusal> m_downloadRefusal{Refusal::None};   // written by the worker
    Outcome m_outcome = Outcome::None;
    Refusal m_refusal = Refusal::None;
};

}  // namespace settingsdl
