/*
 * Runs the update steps as a chain of posted messages: the database step posts the firmware step,
 * which posts the viewer step, and the viewer step ends by asking the host to quit. The steps
 * consult the version service, ask the user through the host, and hand the host a download job
 * built from the shared card and device state. A device description from the viewer can change
 * that state at any time. During a run, a RunScope holds the description back until the report and
 * marker are done.
 */
#include "launcher/LauncherUpdater.h"

#include "common/config/Config.h"
#include "common/version/Version.h"
#include "launcher/VersionRules.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Paths.h"

#include <fstream>
#include <utility>
#include <sstream>

namespace fs = std::filesystem;

namespace launcher {

CLauncherUpdater::CLauncherUpdater(ILauncherHost& host, IServiceTransport& transport, LauncherSettings settings,
                                   fs::path moduleDir)
    : m_moduleDir(std::move(moduleDir)), m_host(host), m_service(transport, settings.addresses),
      m_settings(std::move(settings)) {}

BOOL CLauncherUpdater::DetectMemoryCard(const std::vector<fs::path>& roots) {
    // Region and database version are reset before the probe, so a failed probe cannot leave an
    // earlier card's values. The path and names keep their old values, but CardUsable then reads
    // false.
    m_dwCardDbVersion = 0;
    m_nRegionCode = -1;
    const auto card = DetectCard(roots);
    if (!card) return m_bCardFound = FALSE;
    m_strUsbPath = card->root;
    m_strDevName = card->description.devName;
    m_strDevVersion = card->description.devVersion;
    m_dwCardDbVersion = card->description.dbVersion;
    m_nRegionCode = card->description.regionCode;
    return m_bCardFound = TRUE;
}

// Marks a download run with its result handling; a description received meanwhile is applied
// when the scope ends.
class CLauncherUpdater::RunScope {
public:
    explicit RunScope(CLauncherUpdater& u) : m_u(u) { m_u.m_bRunActive = true; }
    ~RunScope() {
        m_u.m_bRunActive = false;
        // std::exchange empties the pending slot, so a held description is applied only once. If
        // several arrive during a run, only the last is held, since ApplyDeviceInfo overwrites the
        // slot.
        if (auto info = std::exchange(m_u.m_pendingInfo, std::nullopt)) m_u.TakeDeviceInfo(*info);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CLauncherUpdater& m_u;
};

void CLauncherUpdater::ApplyDeviceInfo(const corvane::LauncherDeviceInfo& info) {
    if (m_bRunActive) m_pendingInfo = info;
    else TakeDeviceInfo(info);
}

void CLauncherUpdater::TakeDeviceInfo(const corvane::LauncherDeviceInfo& info) {
    m_strDevName = AnsiToWide(info.modelName);
    // The firmware version goes through TrimReceivedVersion with the new model name, and that
    // result is what later firmware queries and reports send.
    m_strDevVersion = TrimReceivedVersion(m_strDevName, AnsiToWide(info.firmwareVersion));
    m_nRegionCode = info.regionCode;
    // A root that is not an existing folder (the "no card" form among them) names no card:
    // nothing may then be written relative to it.
    const fs::path root = fs::path(info.cardRoot).lexically_normal();
    if (IsCardRoot(root)) {
        m_strUsbPath = root;
    } else {
        m_strUsbPath.clear();
        // Clearing m_bCardFound makes CardUsable false, so later steps skip firmware and database
        // work and write no marker until DetectMemoryCard finds a card again.
        m_bCardFound = FALSE;
    }
}

// The root is checked again on each call, since the folder may be gone by now.
bool CLauncherUpdater::CardUsable() const { return m_bCardFound && IsCardRoot(m_strUsbPath); }

// The job copies the current URL, paths and model, so the run works from the values as they stood
// when it began.
DownloadJob CLauncherUpdater::MakeJob(LauncherMode mode) const {
    DownloadJob job;
    job.mode = mode;
    job.url = WideToAnsi(m_strDownloadUrl);
    job.moduleDir = m_moduleDir;
    job.cardRoot = m_strUsbPath;
    job.modelName = m_strDevName;
    job.publicKey = m_settings.publicKey;
    return job;
}

CLauncherUpdater::RunResult CLauncherUpdater::DownloadRunOf(LauncherMode mode) {
    const DownloadJob job = MakeJob(mode);
    std::atomic<bool> cancel{false};
    DownloadRun run;
    const int result = m_host.RunDownload(job, cancel, run);   // returns after the worker ended
    m_strStatus = run.status;
    // Only a completed installation with the dialog's IDOK is done; a run that finished its
    // installation before a late cancel keeps it and counts as done too.
    if (run.installed && run.status == "OK" && (result == kIdOk || result == kIdCancel)) return RunResult::Done;
    // A negative result means the dialog could not run. Both this branch and the fall-through
    // below remove the temporaries and, unless the run installed, what it created. For example,
    // kIdOk with installed false falls through to Failed.
    if (result == kIdCancel || result < 0) {
        CleanupDownload(job, run);
        // A dialog that could not run is a failure, not a cancel by the user.
        return result < 0 ? RunResult::Failed : RunResult::Cancelled;
    }
    CleanupDownload(job, run);
    return RunResult::Failed;
}

void CLauncherUpdater::OnCheckSafetyDb() {
    if (m_settings.switches.safetyDb) {
        m_nMode = LAUNCHER_MODE_SAFETYDB;
        // The region must be known (>= 0) because the database URL embeds it. Models for which
        // SkipsSafetyDb holds are passed over.
        if (CardUsable() && m_nRegionCode >= 0 && !SkipsSafetyDb(m_strDevName) && IsSafetyDbNewer()) {
            m_strDownloadUrl = AnsiToWide(SafetyDbUrl(m_settings.addresses.databaseServer, m_nRegionCode));
            RunScope scope(*this);
            (void)DownloadRunOf(LAUNCHER_MODE_SAFETYDB);
        }
    }
    // This is posted in every case, and the database result is never reported, so the firmware
    // step always follows.
    m_host.PostStep(WM_LAUNCHER_CHECK_FIRMWARE);
}

void CLauncherUpdater::OnCheckFirmware() {
    if (m_settings.switches.firmware && CardUsable()) {
        m_nMode = LAUNCHER_MODE_FIRMWARE;
        const Query q = QueryServerVersion(LAUNCHER_MODE_FIRMWARE);
        if (q == Query::Failed) return;   // the viewer is started and the end requested
        // An unusable answer skips the question and goes on to the viewer step, as does an answer
        // that needs no update.
        if (q == Query::Answered && IsUpdateNeeded(LAUNCHER_MODE_FIRMWARE)) {
            CString prompt;
            prompt.Format(GetLangText(u"IDS_STRING135"), m_strDevName, m_strNewVersion);
            ReportSubject subject = CurrentReportSubject();
            if (m_host.MessageBox(prompt, BoxKind::YesNoQuestion) == kIdYes) {
                RunScope scope(*this);
                // A description that arrived while the question was up (the viewer's "no card"
                // among them) may have taken the card away: then there is nothing to install on,
                // and the report still names the camera the user agreed to update. A card that
                // is still there is the one the run installs on and the report tells of.
                RunResult result = RunResult::Failed;
                if (CardUsable()) {
                    subject = CurrentReportSubject();
                    result = DownloadRunOf(LAUNCHER_MODE_FIRMWARE);
                } else {
                    m_strStatus = u"Fail";
                }
                switch (result) {
                case RunResult::Cancelled: PostResultLog(FALSE, subject); break;
                case RunResult::Failed:
                    PostResultLog(FALSE, subject);
                    m_host.MessageBox(GetLangText(u"IDS_STRING134"), BoxKind::OkExclamation);
                    break;
                case RunResult::Done:
                    PostResultLog(TRUE, subject);
                    // The marker is written only after a done run, from m_strNewVersion, and
                    // before the scope ends and applies any held description.
                    WriteFirmwareMarker();
                    break;
                }
            }
        }
    }
    m_host.PostStep(WM_LAUNCHER_CHECK_VIEWER);
}

void CLauncherUpdater::OnCheckViewer() {
    if (!m_settings.switches.viewer) {
        StartMainViewer();
        m_host.Quit();
        return;
    }
    m_nMode = LAUNCHER_MODE_VIEWER;
    const Query q = QueryServerVersion(LAUNCHER_MODE_VIEWER);
    if (q == Query::Failed) return;
    if (q == Query::Answered && IsUpdateNeeded(LAUNCHER_MODE_VIEWER)) {
        CString prompt;
        prompt.Format(GetLangText(u"IDS_STRING133"), m_strNewVersion);
        if (m_host.MessageBox(prompt, BoxKind::YesNoQuestion) == kIdYes) {
            RunScope scope(*this);
            switch (DownloadRunOf(LAUNCHER_MODE_VIEWER)) {
            case RunResult::Cancelled:
                PostResultLog(FALSE);
                StartMainViewer();
                break;
            case RunResult::Failed:
                PostResultLog(FALSE);
                m_host.MessageBox(GetLangText(u"IDS_STRING134"), BoxKind::OkExclamation);
                StartMainViewer();
                break;
            case RunResult::Done:
                PostResultLog(TRUE);   // the installer runs instead of the viewer
                break;
            }
        } else {
            StartMainViewer();
        }
    } else {
        StartMainViewer();
    }
    // Every path that reaches here asks to quit once; the viewer has been started on each one
    // except a done run.
    m_host.Quit();
}

void CLauncherUpdater::StartMainViewer() {
    std::error_code ec;
    // Leftover installer and temporary files are removed first, with errors from missing files
    // absorbed by ec. The start's result is not checked.
    fs::remove(m_moduleDir / kInstallerName, ec);
    fs::remove(m_moduleDir / kTempUpdateName, ec);
    m_host.StartProgram(m_moduleDir / kViewerProgramName, {}, m_moduleDir);
}

CLauncherUpdater::Query CLauncherUpdater::QueryServerVersion(LauncherMode mode) {
    VersionOffer offer;
    const QueryResult r = mode == LAUNCHER_MODE_VIEWER
                              ? m_service.QueryViewer(m_settings.viewerModel, offer)
                              : m_service.QueryFirmware(m_strDevName, m_nRegionCode, m_strDevVersion, offer);
    // A failed request ends the whole chain here: the viewer is started and quit is requested, so
    // callers must post no further step.
    if (r == QueryResult::RequestFailed) {
        StartMainViewer();
        m_host.Quit();
        return Query::Failed;
    }
    // An unusable answer leaves the previous version and URL in place.
    if (r == QueryResult::Unusable) return Query::Unusable;
    m_strNewVersion = offer.version;
    m_strDownloadUrl = offer.url;
    return Query::Answered;
}

int CLauncherUpdater::GetInstalledVersion() const {
    CString fileVersion;
    // Returns -1 when the viewer's file version cannot be read; IsViewerUpdateNeeded then receives
    // that value as the installed version.
    if (!ReadFileVersionString(m_moduleDir / kViewerProgramName, fileVersion)) return -1;
    return WeightedVersion(fileVersion, kViewerWeights);
}

BOOL CLauncherUpdater::IsUpdateNeeded(LauncherMode mode) {
    if (mode == LAUNCHER_MODE_VIEWER) return IsViewerUpdateNeeded(GetInstalledVersion(), m_strNewVersion);
    if (mode != LAUNCHER_MODE_FIRMWARE) return FALSE;
    const FirmwareCheck check = CheckFirmwareUpdate(m_strDevName, m_strDevVersion, ReadFirmwareMarker(), m_strNewVersion);
    // A firmware that cannot be updated automatically leads to a question about opening the
    // support page, and the answer is no update either way.
    if (check.decision == FirmwareDecision::NotAutomatic) {
        if (m_host.MessageBox(kQc30NotAutomaticText, BoxKind::YesNoQuestion) == kIdYes)
            m_host.OpenUrl(WideToAnsi(m_settings.addresses.supportPage));
        return FALSE;
    }
    // A region from the check replaces the card's, which changes the model name ModelWithRegion
    // later gives for the report.
    if (check.regionCode) m_nRegionCode = *check.regionCode;
    return check.decision == FirmwareDecision::Update;
}

BOOL CLauncherUpdater::IsSafetyDbNewer() { return m_service.IsSafetyDbNewer(m_nRegionCode, m_dwCardDbVersion); }

CLauncherUpdater::ReportSubject CLauncherUpdater::CurrentReportSubject() const {
    ReportSubject subject{m_strDevName, m_strNewVersion, m_strDevVersion};
    // Viewer reports use the fixed model "corvane". Firmware reports append "_<region>" when the
    // region is >= 0, so region 2 gives "<name>_2". Other modes keep the device name.
    if (m_nMode == LAUNCHER_MODE_VIEWER) subject.model = u"corvane";
    else if (m_nMode == LAUNCHER_MODE_FIRMWARE) subject.model = ModelWithRegion(m_strDevName, m_nRegionCode);
    return subject;
}

void CLauncherUpdater::PostResultLog(BOOL result, const ReportSubject& subject) {
    m_service.PostResultLog(subject.model, subject.offeredVersion, result != FALSE, m_strStatus, subject.deviceVersion);
}

CString CLauncherUpdater::ReadFirmwareMarker() const {
    if (!IsCardRoot(m_strUsbPath)) return CString();
    const auto path = corvane::ResolveNoCase(m_strUsbPath, FirmwareMarkerPath(m_strDevName));
    if (!path) return CString();
    std::ifstream in(*path, std::ios::binary);
    if (!in) return CString();
    std::string bytes(256, '\0');   // a version text; more is not a marker
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // Only the text up to the first zero byte is kept, so a file holding "1.0" followed by zeros
    // gives "1.0". A longer file is cut at 256 bytes.
    return AnsiToWide(std::string_view(bytes).substr(0, bytes.find('\0')));
}

void CLauncherUpdater::WriteFirmwareMarker() {
    if (!CardUsable()) return;
    const auto path = corvane::ResolveNoCase(m_strUsbPath, FirmwareMarkerPath(m_strDevName));
    // Nothing is written when the marker path cannot be resolved or passes through a link under
    // the card root.
    if (!path || PathCrossesLink(m_strUsbPath, *path)) return;
    std::error_code ec;
    // Missing folders are created on the way. The atomic write's result is ignored, so an
    // unwritten marker does not change the run's outcome.
    fs::create_directories(path->parent_path(), ec);
    (void)corvane::WriteFileAtomically(*path, WideToAnsi(m_strNewVersion));
}

}  // namespace launcher
