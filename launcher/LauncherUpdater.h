#pragma once
// The launcher's update steps (database, firmware, viewer) and the state they share, apart
// from any window: the hidden launcher dialog owns one and forwards its step messages to it.

#include "launcher/CardFiles.h"
#include "launcher/LauncherIds.h"
#include "launcher/UpdateDownload.h"
#include "launcher/VersionService.h"
#include "platform/sys/DeviceInfoMessage.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace launcher {

// What the steps need from the program around them.
class ILauncherHost {
public:
    virtual ~ILauncherHost() = default;
    // A message box owned by the hidden dialog; answers kIdYes/kIdNo/kIdOk.
    virtual int MessageBox(const CString& text, BoxKind kind) = 0;
    // Runs the worker with the progress dialog, joins the worker (setting cancel first when the
    // dialog did not end with IDOK or 7) and returns the dialog's result; -1 when it could not run.
    virtual int RunDownload(const DownloadJob& job, std::atomic<bool>& cancel, DownloadRun& run) = 0;
    virtual void PostStep(UINT message) = 0;
    virtual void Quit() = 0;
    virtual bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                              const std::filesystem::path& workDir) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
};

struct UpdateSwitches {
    bool firmware = false;   // brand string 100004
    bool safetyDb = false;   // 100005
    bool viewer = false;     // 100006
    bool Any() const { return firmware || safetyDb || viewer; }
};

struct LauncherSettings {
    UpdateSwitches switches;
    CString viewerModel;        // brand string 100007
    ServiceAddresses addresses;
    std::string publicKey;      // checks downloaded programs and packages
};

inline constexpr char kViewerProgramName[] = "Corvane_Main";

class CLauncherUpdater {
public:
    CLauncherUpdater(ILauncherHost& host, IServiceTransport& transport, LauncherSettings settings,
                     std::filesystem::path moduleDir);

    // Card probe over the given roots (DetectMemoryCard); sets m_bCardFound.
    BOOL DetectMemoryCard(const std::vector<std::filesystem::path>& roots);
    // The device description from the viewer (OnCopyData's work). One that arrives during a
    // download run is kept until the run and its report and marker are done, so that they all
    // concern the card the run installed on.
    void ApplyDeviceInfo(const corvane::LauncherDeviceInfo& info);

    void OnCheckSafetyDb();
    void OnCheckFirmware();
    void OnCheckViewer();
    void StartMainViewer();

    enum class Query { Answered, Unusable, Failed };
    Query QueryServerVersion(LauncherMode mode);
    BOOL IsUpdateNeeded(LauncherMode mode);
    int GetInstalledVersion() const;
    BOOL IsSafetyDbNewer();
    // What a result report names: the model (by the mode's rule), the offered version and the
    // camera's version.
    struct ReportSubject {
        CString model;
        CString offeredVersion;
        CString deviceVersion;
    };
    ReportSubject CurrentReportSubject() const;
    void PostResultLog(BOOL result) { PostResultLog(result, CurrentReportSubject()); }
    void PostResultLog(BOOL result, const ReportSubject& subject);
    CString ReadFirmwareMarker() const;
    void WriteFirmwareMarker();

    // State, as the steps keep it.
    std::filesystem::path m_moduleDir;
    BOOL m_bCardFound = FALSE;
    LauncherMode m_nMode = LAUNCHER_MODE_VIEWER;
    CString m_strNewVersion;
    CString m_strDownloadUrl;
    CString m_strStatus = u"None";
    CString m_strDevVersion;
    CString m_strDevName;
    int m_nRegionCode = -1;
    DWORD m_dwCardDbVersion = 0;
    std::filesystem::path m_strUsbPath;

private:
    class RunScope;
    void TakeDeviceInfo(const corvane::LauncherDeviceInfo& info);
    enum class RunResult { Done, Failed, Cancelled };
    RunResult DownloadRunOf(LauncherMode mode);
    DownloadJob MakeJob(LauncherMode mode) const;
    bool CardUsable() const;

    bool m_bRunActive = false;
    std::optional<corvane::LauncherDeviceInfo> m_pendingInfo;
    ILauncherHost& m_host;
    CVersionService m_service;
    LauncherSettings m_settings;
};

// The English text of the "QC30" support question.
inline constexpr char16_t kQc30NotAutomaticText[] =
    u"Not available for automatic firmware update with this firmware. Will you visit our firmware update web site?.";

}  // namespace launcher
