/*
 * Exercises RunDownload and CleanupDownload against a local TestHttpServer, with tests for the
 * database, firmware and viewer modes. Each test builds a DownloadJob with Job, which points at a
 * temporary card and module folder made in SetUp and carries the public half of the fixture's
 * signing key. It then passes a RecordingObserver and a Starter that records program paths instead
 * of launching them. Results are read from the DownloadRun status text, the observer counts, the
 * created-path list and sorted folder listings, which must match exactly, so any stray file fails
 * a test.
 */
#include "launcher/UpdateDownload.h"
#include "tests/support/TestSigningKeys.h"
#include "tests/support/TestZip.h"
#include "tools/testserver/TestHttpServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <mutex>

namespace fs = std::filesystem;
using namespace launcher;
using corvane::testserver::Response;
using corvane::testserver::TestHttpServer;
using corvane::testsupport::MakeZip;

namespace {

// Counts each callback under the mutex. onProgress runs after the lock is released, so a hook that
// reaches the observer again does not lock the mutex twice.
struct RecordingObserver : IDownloadObserver {
    std::mutex m;
    int shows = 0, done = 0, failed = 0, progress = 0;
    std::function<void()> onProgress;
    void Show() override { std::lock_guard l(m); ++shows; }
    void Progress(std::uint64_t, std::uint64_t) override {
        { std::lock_guard l(m); ++progress; }
        if (onProgress) onProgress();
    }
    void Done() override { std::lock_guard l(m); ++done; }
    void Failed() override { std::lock_guard l(m); ++failed; }
};

class UpdateDownloadTest : public ::testing::Test {
protected:
    // The folder name includes the process id, so concurrent test processes get separate trees.
    // remove_all clears what an earlier run may have left. SETTING/old.bin holding "old" is the
    // file that refused packages must leave untouched.
    void SetUp() override {
        base = fs::temp_directory_path() / ("corvane_download_" + std::to_string(::getpid()));
        fs::remove_all(base);
        card = base / "card";
        module = base / "bin";
        fs::create_directories(card / "SETTING");
        fs::create_directories(module);
        std::ofstream(card / "SETTING" / "old.bin") << "old";
        ASSERT_TRUE(server.IsRunning());
    }
    void TearDown() override { fs::remove_all(base); }

    // The signature goes to path + ".sig" and is made with the same key whose public half Job
    // passes. Pass sign as false to serve the bytes with no signature file.
    void Serve(const std::string& path, const std::string& bytes, bool sign = true) {
        server.SetBytes(path, bytes);
        if (sign) server.SetBytes(path + ".sig", key.Sign(bytes));
    }
    // Short stall and connect limits keep the failing cases quick; the stalled test allows 15 s in
    // all.
    DownloadJob Job(LauncherMode mode, const std::string& path, const char16_t* model = u"QA20") {
        DownloadJob job;
        job.mode = mode;
        job.url = server.Url(path);
        job.moduleDir = module;
        job.cardRoot = card;
        job.modelName = model;
        job.publicKey = key.PublicKey();
        job.stallTimeout = std::chrono::seconds(2);
        job.connectTimeout = std::chrono::milliseconds(2000);
        return job;
    }
    // Records instead of launching, checks that the program gets no arguments and runs in the
    // module folder, and returns true as a successful start.
    ProgramStarter Starter() {
        return [this](const fs::path& p, const std::vector<std::string>& args, const fs::path& dir) {
            started.push_back(p);
            EXPECT_TRUE(args.empty());
            EXPECT_EQ(dir, module);
            return true;
        };
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Paths relative to dir, sorted so comparisons do not depend on the order the directory
    // iterator yields.
    std::vector<std::string> Listing(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().lexically_relative(dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TestHttpServer server;
    corvane::testsupport::TestKey key;
    fs::path base, card, module;
    std::atomic<bool> cancel{false};
    RecordingObserver observer;
    std::vector<fs::path> started;
    // Shared result for tests that make a single run; tests with several runs make their own
    // DownloadRun.
    DownloadRun run;
};

}  // namespace

TEST_F(UpdateDownloadTest, DatabaseIsCopiedOntoCardWithoutShowingTheDialog) {
    // No signature is served, yet the database run must still succeed.
    Serve("/vovidiv/driveinfo/3/gardelpoint.dx2", "DBFILE-CONTENT", false);
    RunDownload(Job(LAUNCHER_MODE_SAFETYDB, "/vovidiv/driveinfo/3/gardelpoint.dx2"), cancel, observer, Starter(), run);
    EXPECT_EQ(run.status, CString(u"OK"));
    EXPECT_EQ(observer.done, 1);
    EXPECT_EQ(observer.shows, 0);
    // The file lands at driveinfo/gardelpoint.dx2 on the card, whatever the folders in the URL
    // path.
    EXPECT_EQ(Read(card / "driveinfo" / "gardelpoint.dx2"), "DBFILE-CONTENT");
    // The new folder is recorded before the file inside it.
    EXPECT_EQ(run.created, (CreatedPaths{card / "driveinfo", card / "driveinfo" / "gardelpoint.dx2"}));
    // The temporary download in the module folder is gone after success.
    EXPECT_FALSE(fs::exists(module / kTempUpdateName));
}

TEST_F(UpdateDownloadTest, FirmwareIsVerifiedThenUnpacked) {
    Serve("/fw.zip", MakeZip({{"SETTING/old.bin", "new"}, {"fw.bin", "firmware"}}));
    // The model name tries to climb out of the card; the base listing below shows nothing appears
    // outside it.
    RunDownload(Job(LAUNCHER_MODE_FIRMWARE, "/fw.zip", u"../../evil"), cancel, observer, Starter(), run);
    EXPECT_EQ(run.status, CString(u"OK"));
    EXPECT_TRUE(run.installed);
    EXPECT_EQ(observer.shows, 1);
    EXPECT_EQ(observer.done, 1);
    EXPECT_GT(observer.progress, 0);
    // An existing card file is overwritten by the package.
    EXPECT_EQ(Read(card / "SETTING" / "old.bin"), "new");
    // Only paths that did not exist before are recorded, so SETTING/old.bin is absent from created
    // and clean-up could not delete it.
    EXPECT_EQ(run.created, (CreatedPaths{card / "fw.bin"}));
    EXPECT_EQ(Listing(card), (std::vector<std::string>{"SETTING", "SETTING/old.bin", "fw.bin"}));
    // The module folder is empty again: no temporary package remains.
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"bin", "card", "card/SETTING", "card/SETTING/old.bin", "card/fw.bin"}));
}

// Three ways a package is refused: unsigned, an entry with parent-folder parts, and a declared CRC
// that does not match. Each package starts with a valid SETTING/old.bin entry, so that good entry
// must not reach the card either.
TEST_F(UpdateDownloadTest, RefusedPackagesFailAndLeaveCardUnchanged) {
    const struct { std::string bytes; bool sign; const char* what; } cases[] = {
        {MakeZip({{"SETTING/old.bin", "new"}}), false, "no signature"},
        {MakeZip({{"SETTING/old.bin", "new"}, {"../../outside.bin", "x"}}), true, "traversal entry"},
        {MakeZip({{"SETTING/old.bin", "new"}, {"b.bin", "data", 0xdeadbeefu}}), true, "bad CRC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the signature a previous case served, so an unsigned case cannot pick it up.
        server.Remove("/fw.zip.sig");
        Serve("/fw.zip", c.bytes, c.sign);
        // A fresh observer and result per case, so counts start at zero.
        RecordingObserver obs;
        DownloadRun r;
        RunDownload(Job(LAUNCHER_MODE_FIRMWARE, "/fw.zip"), cancel, obs, Starter(), r);
        EXPECT_EQ(r.status, CString(u"Fail"));
        EXPECT_EQ(obs.failed, 1);
        EXPECT_EQ(obs.done, 0);
        EXPECT_TRUE(r.created.empty());
        EXPECT_EQ(Listing(base), (std::vector<std::string>{"bin", "card", "card/SETTING", "card/SETTING/old.bin"}));
        EXPECT_EQ(Read(card / "SETTING" / "old.bin"), "old");
    }
    // A signature made over other bytes.
    server.SetBytes("/fw.zip", MakeZip({{"SETTING/old.bin", "new"}}));
    // The signature is valid for the key but covers other bytes, so verification must fail.
    server.SetBytes("/fw.zip.sig", key.Sign("something else"));
    RunDownload(Job(LAUNCHER_MODE_FIRMWARE, "/fw.zip"), cancel, observer, Starter(), run);
    // The fixture observer has seen no other run, so one failure is this run's.
    EXPECT_EQ(observer.failed, 1);
    EXPECT_EQ(Read(card / "SETTING" / "old.bin"), "old");
}

// A root that names no card (the viewer's "no card" form leaves it empty) resolves against the
// working folder: the card runs, the unpacking and the database write all refuse it, fetch
// nothing and write nothing, there or on the card.
TEST_F(UpdateDownloadTest, RootsThatNameNoCardAreRefused) {
    const std::string package = MakeZip({{"SETTING/old.bin", "new"}, {"fw.bin", "firmware"}});
    Serve("/fw.zip", package);
    Serve("/db", "DBFILE", false);
    const fs::path work = base / "work";
    fs::create_directories(work / "SETTING");
    // A copy of the package on disk for calling UnpackPackageToCard and CopyFileToCard directly.
    std::ofstream(base / "package.zip", std::ios::binary) << package;
    const auto cardBefore = Listing(card);
    // Restores the previous working folder when the test body ends, whether or not expectations
    // failed.
    struct WorkingFolder {
        explicit WorkingFolder(const fs::path& p) : previous(fs::current_path()) { fs::current_path(p); }
        ~WorkingFolder() { fs::current_path(previous); }
        fs::path previous;
    } cwd(work);
    // The empty path, ".", and "SETTING/.." all name the working folder itself; base/missing does
    // not exist.
    for (const fs::path& root : {fs::path(), fs::path("."), fs::path("SETTING/.."), base / "missing"}) {
        SCOPED_TRACE(root.string());
        for (const LauncherMode mode : {LAUNCHER_MODE_FIRMWARE, LAUNCHER_MODE_SAFETYDB}) {
            DownloadJob job = Job(mode, mode == LAUNCHER_MODE_FIRMWARE ? "/fw.zip" : "/db");
            job.cardRoot = root;
            RecordingObserver seen;
            DownloadRun result;
            RunDownload(job, cancel, seen, Starter(), result);
            EXPECT_EQ(result.status, CString(u"Fail"));
            EXPECT_EQ(seen.failed, 1);
            EXPECT_EQ(seen.done, 0);
            EXPECT_FALSE(result.installed);
        }
        CreatedPaths created;
        // With any of these roots, the direct unpack must return Failed and record nothing.
        EXPECT_EQ(UnpackPackageToCard(base / "package.zip", root, cancel, created), InstallResult::Failed);
        EXPECT_TRUE(created.empty());
        EXPECT_FALSE(CopyFileToCard(base / "package.zip", root, kSafetyDbCardPath, created));
        EXPECT_TRUE(created.empty());
    }
    // Not one request reached the server, so each refusal came before any fetch.
    EXPECT_TRUE(server.Requests().empty());
    // The working folder still holds only its empty SETTING folder.
    EXPECT_EQ(Listing(work), (std::vector<std::string>{"SETTING"}));
    EXPECT_EQ(Listing(card), cardBefore);
    EXPECT_FALSE(fs::exists(module / kTempUpdateName));
}

TEST_F(UpdateDownloadTest, ViewerInstallerStartsOnlyWhenVerified) {
    const std::string installer = "#!/bin/sh\nexit 0\n";
    server.SetBytes("/setup.bin", installer);
    // A signature over other bytes: the installer must be neither kept nor started.
    server.SetBytes("/setup.bin.sig", key.Sign("tampered"));
    RunDownload(Job(LAUNCHER_MODE_VIEWER, "/setup.bin"), cancel, observer, Starter(), run);
    EXPECT_EQ(run.status, CString(u"Fail"));
    EXPECT_EQ(observer.failed, 1);
    EXPECT_TRUE(started.empty());
    // Nothing, not even a temporary file, is left in the module folder.
    EXPECT_TRUE(fs::is_empty(module));

    server.SetBytes("/setup.bin.sig", key.Sign(installer));
    DownloadRun ok;
    RunDownload(Job(LAUNCHER_MODE_VIEWER, "/setup.bin"), cancel, observer, Starter(), ok);
    EXPECT_EQ(ok.status, CString(u"OK"));
    EXPECT_TRUE(ok.installerStarted);
    EXPECT_EQ(observer.done, 1);
    // The starter got the installer's path in the module folder, exactly once.
    EXPECT_EQ(started, (std::vector<fs::path>{module / kInstallerName}));
    EXPECT_EQ(Read(module / kInstallerName), installer);
    struct stat st {};
    ASSERT_EQ(::stat((module / kInstallerName).c_str(), &st), 0);
    // Permission bits 0700: only the owner may read, write and run the installer.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UpdateDownloadTest, CancelDuringDownloadLeavesNothing) {
    Response slow;
    // 200000 bytes at 20000 bytes per second would take 10 s. The first progress callback sets the
    // cancel flag, so the 5 s bound shows the transfer was stopped, not waited out.
    slow.body = std::string(200000, 'z');
    slow.bytesPerSecond = 20000;
    server.SetResponse("/fw.zip", slow);
    observer.onProgress = [this] { cancel = true; };
    const auto t0 = std::chrono::steady_clock::now();
    RunDownload(Job(LAUNCHER_MODE_FIRMWARE, "/fw.zip"), cancel, observer, Starter(), run);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // A cancelled run reports "None", neither "OK" nor "Fail".
    EXPECT_EQ(run.status, CString(u"None"));
    EXPECT_EQ(observer.done + observer.failed, 0);   // nothing is posted after a cancel
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"bin", "card", "card/SETTING", "card/SETTING/old.bin"}));
}

TEST_F(UpdateDownloadTest, StalledOrMissingDownloadsFail) {
    Response stalled;
    // The server accepts the request and never answers; the 2 s stall limit from Job must end the
    // run well inside 15 s.
    stalled.fault = corvane::testserver::Fault::NoAnswer;
    server.SetResponse("/stall", stalled);
    const auto t0 = std::chrono::steady_clock::now();
    RunDownload(Job(LAUNCHER_MODE_SAFETYDB, "/stall"), cancel, observer, Starter(), run);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
    EXPECT_EQ(run.status, CString(u"Fail"));
    EXPECT_EQ(observer.failed, 1);

    DownloadRun missing;
    // No response is registered for this path, and the run must fail.
    RunDownload(Job(LAUNCHER_MODE_SAFETYDB, "/nothing-here"), cancel, observer, Starter(), missing);
    EXPECT_EQ(missing.status, CString(u"Fail"));
    // The observer is shared with the stalled run, so the count is now 2.
    EXPECT_EQ(observer.failed, 2);
    // Neither failed run created the database folder.
    EXPECT_FALSE(fs::exists(card / "driveinfo"));
}

TEST_F(UpdateDownloadTest, CleanupRemovesOnlyWhatTheRunCreated) {
    // A partial temporary download and card paths listed as created by the run.
    std::ofstream(module / kTempUpdateName) << "partial";
    std::ofstream(card / "made.bin") << "x";
    fs::create_directories(card / "newdir");
    std::ofstream(card / "newdir" / "f.bin") << "x";
    DownloadRun r;
    r.created = {card / "newdir", card / "newdir" / "f.bin", card / "made.bin"};
    // A run that did not install: clean-up removes the temporary file and each listed path, but
    // leaves SETTING/old.bin, which is not listed.
    CleanupDownload(Job(LAUNCHER_MODE_FIRMWARE, "/x"), r);
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"bin", "card", "card/SETTING", "card/SETTING/old.bin"}));

    DownloadRun done;
    std::ofstream(card / "kept.bin") << "x";
    done.created = {card / "kept.bin"};
    // Once installed is set, clean-up keeps the created files.
    done.installed = true;
    CleanupDownload(Job(LAUNCHER_MODE_FIRMWARE, "/x"), done);
    EXPECT_TRUE(fs::exists(card / "kept.bin"));
}
