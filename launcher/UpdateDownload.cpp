/*
 * Runs one download job: it fetches the file to a temporary in the module folder and checks its
 * signature unless the job is the database. It then copies the database to the card, unpacks a
 * firmware package onto the card, or writes and starts the viewer installer. Progress, failure and
 * completion go to the observer, while a set cancel flag ends the run at the next check with no
 * failure report. The DownloadRun records the status, whether the run installed, and the paths it
 * created; CleanupDownload uses these to undo an unfinished run.
 */
#include "launcher/UpdateDownload.h"

#include "launcher/VersionRules.h"
#include "platform/net/Download.h"
#include "platform/net/Signature.h"
#include "platform/sys/Paths.h"

#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

namespace fs = std::filesystem;

namespace launcher {

namespace {

fs::path TempPath(const DownloadJob& job) { return job.moduleDir / kTempUpdateName; }
fs::path SignatureTempPath(const DownloadJob& job) { return corvane::net::SignaturePathFor(TempPath(job)); }

corvane::net::DownloadOptions Options(const DownloadJob& job, const std::atomic<bool>& cancel,
                                      IDownloadObserver* observer) {
    corvane::net::DownloadOptions o;
    o.connectTimeout = job.connectTimeout;
    // A transfer slower than 1 byte per second for the stall time-out is aborted.
    o.lowSpeedBytesPerSecond = 1;
    o.lowSpeedTime = job.stallTimeout;
    o.cancel = &cancel;
    if (observer)
        o.progress = [observer, &cancel](std::uint64_t received, std::uint64_t total) {
            // Returning false once cancel is set is how the progress callback stops the transfer.
            // The signature download passes no observer and gets no callback.
            if (cancel.load()) return false;
            observer->Progress(received, total);
            return true;
        };
    return o;
}

// Creates cardRoot/<name> exclusively, trying "name~1".."name~9" when it is taken, so that
// a file already on the card is never overwritten by the package copy.
bool CopyPackageToCard(const fs::path& source, const fs::path& cardRoot, const CString& modelName, fs::path& out) {
    if (!IsCardRoot(cardRoot)) return false;
    const std::string base = corvane::ToPath(ModelFileComponent(modelName)).string();
    // n = 0 gives "<base>.zip", then "<base>~1.zip" up to "<base>~9.zip"; when all ten exist, the
    // copy fails.
    for (int n = 0; n < 10; ++n) {
        const fs::path target = cardRoot / (base + (n ? "~" + std::to_string(n) : std::string()) + ".zip");
        // O_EXCL claims the name only if it is new, and O_NOFOLLOW refuses a final symbolic link.
        // Any error other than an existing file ends the attempt.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        ::close(fd);
        std::error_code ec;
        // The empty file just claimed is overwritten, hence overwrite_existing. A failed copy
        // removes it.
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fs::remove(target, ec);
            return false;
        }
        out = target;
        return true;
    }
    return false;
}

void Fail(DownloadRun& run, IDownloadObserver& observer) {
    run.status = u"Fail";
    observer.Failed();
}

}  // namespace

bool StartDetachedProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program.string()), list,
                                   QString::fromStdString(workDir.string()));
}

void RunDownload(const DownloadJob& job, const std::atomic<bool>& cancel, IDownloadObserver& observer,
                 const ProgramStarter& start, DownloadRun& run) {
    // The status starts as "None" and stays so on a cancel, because cancelled paths return without
    // calling Fail.
    run.status = u"None";
    std::error_code ec;
    const fs::path temp = TempPath(job);
    const fs::path sigTemp = SignatureTempPath(job);
    const auto removeTemps = [&] {
        fs::remove(temp, ec);
        fs::remove(sigTemp, ec);
    };

    // The firmware and database runs write under the card root: without one, nothing is fetched.
    if (job.mode != LAUNCHER_MODE_VIEWER && !IsCardRoot(job.cardRoot)) return Fail(run, observer);

    // Database runs show no progress dialog; the other modes wait 300 ms and then show it.
    if (job.mode != LAUNCHER_MODE_SAFETYDB) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        observer.Show();
    }

    const auto outcome = corvane::net::DownloadToFile(job.url, temp, Options(job, cancel, &observer));
    // Cancel is checked after every transfer and stage, and a cancelled run calls neither Failed
    // nor Done on the observer.
    if (cancel.load()) {
        removeTemps();
        return;
    }
    if (!outcome.ok()) {
        removeTemps();
        return Fail(run, observer);
    }

    // Programs and packages are checked before they are started or unpacked.
    corvane::net::VerifiedFile verified;
    if (job.mode != LAUNCHER_MODE_SAFETYDB) {
        const auto sig = corvane::net::DownloadToFile(job.url + ".sig", sigTemp, Options(job, cancel, nullptr));
        if (cancel.load()) {
            removeTemps();
            return;
        }
        // A failed signature transfer or any result other than Valid fails the run with both
        // temporaries removed.
        if (!sig.ok() || corvane::net::VerifiedFile::Open(temp, sigTemp, job.publicKey, verified) !=
                             corvane::net::SignatureResult::Valid) {
            removeTemps();
            return Fail(run, observer);
        }
        fs::remove(sigTemp, ec);
    }
    if (cancel.load()) {
        removeTemps();
        return;
    }

    switch (job.mode) {
    case LAUNCHER_MODE_SAFETYDB: {
        const bool ok = CopyFileToCard(temp, job.cardRoot, kSafetyDbCardPath, run.created);
        removeTemps();
        if (!ok) return Fail(run, observer);
        break;
    }
    case LAUNCHER_MODE_FIRMWARE: {
        // The package on the card is written from the verified bytes, not re-read from disk.
        const fs::path verifiedTemp = temp.string() + ".verified";
        if (!verified.WriteTo(verifiedTemp)) {
            removeTemps();
            return Fail(run, observer);
        }
        fs::remove(temp, ec);
        fs::path package;
        const bool copied = CopyPackageToCard(verifiedTemp, job.cardRoot, job.modelName, package);
        fs::remove(verifiedTemp, ec);
        if (!copied) return Fail(run, observer);
        CreatedPaths unpacked;
        // The package on the card is removed after unpacking whatever the result; only a
        // successful unpack puts its paths into run.created.
        const InstallResult r = UnpackPackageToCard(package, job.cardRoot, cancel, unpacked);
        fs::remove(package, ec);
        if (r == InstallResult::Cancelled) return;
        if (r != InstallResult::Ok) return Fail(run, observer);
        run.created = std::move(unpacked);
        break;
    }
    case LAUNCHER_MODE_VIEWER: {
        const fs::path installer = job.moduleDir / kInstallerName;
        const bool written = verified.WriteTo(installer, 0700);
        removeTemps();
        if (!written) return Fail(run, observer);
        if (cancel.load()) {
            fs::remove(installer, ec);
            return;
        }
        // installed and status are set before the installer starts and reverted if it does not, so
        // a started installer counts as a done run.
        run.installed = true;
        run.status = u"OK";
        run.installerStarted = start && start(installer, {}, job.moduleDir);
        if (!run.installerStarted) {
            run.installed = false;
            fs::remove(installer, ec);
            return Fail(run, observer);
        }
        observer.Done();
        return;
    }
    }
    run.installed = true;
    run.status = u"OK";
    observer.Done();
}

void CleanupDownload(const DownloadJob& job, DownloadRun& run) {
    std::error_code ec;
    fs::remove(TempPath(job), ec);
    fs::remove(SignatureTempPath(job), ec);
    if (run.installed) return;   // finished before the cancel arrived: keep what it installed
    // Created paths are removed in reverse of their recorded order, so files go before the folders
    // created to hold them.
    for (auto it = run.created.rbegin(); it != run.created.rend(); ++it) fs::remove(*it, ec);
    run.created.clear();
}

}  // namespace launcher
