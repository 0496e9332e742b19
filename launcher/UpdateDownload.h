#pragma once
// One download run of the launcher, as its worker thread does it: fetch the step's file into
// the launcher's folder, check it, and install it by the step's mode. The worker works on a
// copy of the step's inputs taken when the run starts, so a device description that arrives
// meanwhile cannot change the paths under it.

#include "launcher/CardInstall.h"
#include "launcher/ServiceRequests.h"
#include "platform/sys/CString.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace launcher {

struct DownloadJob {
    LauncherMode mode = LAUNCHER_MODE_VIEWER;
    std::string url;
    std::filesystem::path moduleDir;   // the launcher's folder
    std::filesystem::path cardRoot;    // firmware and database steps
    CString modelName;                 // as read; filtered before it names a file
    std::string publicKey;             // checks the installer and firmware packages
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::seconds stallTimeout{60};   // fewer than 1 byte per second this long fails
};

// What the worker leaves for the step, read only after the worker ended.
struct DownloadRun {
    CString status = u"None";          // "None", "OK", "Fail"
    CreatedPaths created;              // everything this run created (files, folders)
    bool installed = false;            // the installation completed: a late cancel cannot undo it
    bool installerStarted = false;
};

// The worker's view of the progress dialog. Calls come from the worker thread.
class IDownloadObserver {
public:
    virtual ~IDownloadObserver() = default;
    // Waits until the dialog's window exists, then asks it to show itself.
    virtual void Show() = 0;
    // Byte counts; total 0 while the server named no size.
    virtual void Progress(std::uint64_t received, std::uint64_t total) = 0;
    virtual void Done() = 0;
    virtual void Failed() = 0;
};

// Starts a program with an argument vector from a working folder; false when it cannot start.
using ProgramStarter = std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          const std::filesystem::path& workDir)>;

inline constexpr char kTempUpdateName[] = "__TempUpdate";
inline constexpr char kInstallerName[] = "setup";
inline constexpr char16_t kSafetyDbCardPath[] = u"driveinfo\\gardelpoint.dx2";

// The worker's body. Ends the dialog with Done or Failed, except after a cancel (nothing posted).
void RunDownload(const DownloadJob& job, const std::atomic<bool>& cancel, IDownloadObserver& observer,
                 const ProgramStarter& start, DownloadRun& run);

// The clean-up after a cancelled run: the temporary files, and what the run created unless
// its installation completed.
void CleanupDownload(const DownloadJob& job, DownloadRun& run);

// Starts a detached program (no shell).
bool StartDetachedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workDir);

}  // namespace launcher
