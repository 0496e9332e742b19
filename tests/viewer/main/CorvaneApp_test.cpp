// The program's start-up rules, run as the real program: one viewer per user, and no window
// without the image library.

#include "platform/sys/SingleInstance.h"
#include "tests/support/ScopedEnv.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the XXXXXX with characters of its choosing and creates the folder, so parallel
// runs get folders of their own.
fs::path TempDir(const std::string& tag) {
    std::string t = (fs::temp_directory_path() / ("corvane-" + tag + "-XXXXXX")).string();
    return mkdtemp(t.data());
}

class ViewerProgram : public ::testing::Test {
protected:
    // The program gets its own runtime, config and card folders under base, plus Qt's offscreen
    // platform so it runs with no display. The runtime folder is owner-only, as runtime folders
    // are expected to be.
    void SetUp() override {
        base = TempDir("app");
        fs::create_directories(base / "run");
        fs::permissions(base / "run", fs::perms::owner_all);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((base / "run").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((base / "config").string()));
        env.insert("CORVANE_CARD_ROOTS", QString::fromStdString((base / "card").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override {
        // This process's environment is restored before the folders are removed.
        runtime.reset();
        fs::remove_all(base);
    }
    // This process's runtime folder is the program's, to see its instance lock.
    void ShareRuntimeFolder() { runtime.emplace("XDG_RUNTIME_DIR", (base / "run").string()); }

    // Runs the program; true when it ended by itself within the time.
    bool RunsAndEnds(const fs::path& program, int ms, int* exitCode) {
        // Start may take up to 10 s. A program still running after ms is killed and given 5 s to
        // end, and its exit code is read either way.
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(program.string()), {});
        if (!p.waitForStarted(10000)) return false;
        const bool ended = p.waitForFinished(ms);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        *exitCode = p.exitCode();
        return ended;
    }

    fs::path base;
    QProcessEnvironment env;
    std::optional<corvane::testsupport::ScopedEnv> runtime;
};

// This process holds the viewer's instance in the program's runtime folder. The program must
// therefore see another viewer and end with 0 within 20 s.
TEST_F(ViewerProgram, SecondViewerEndsAtOnce) {
    ShareRuntimeFolder();
    corvane::CSingleInstance first(corvane::kViewerInstanceName);
    ASSERT_TRUE(first.TryAcquire());
    int code = -1;
    EXPECT_TRUE(RunsAndEnds(fs::path(CORVANE_BIN_DIR) / "Corvane_Main", 20000, &code));
    EXPECT_EQ(code, 0);
    first.Release();
}

// A copy of the program in a folder of its own, with nothing beside it; it must end by itself with
// 0.
TEST_F(ViewerProgram, WithoutImageLibraryEndsSilently) {
    // A program folder with the program alone.
    const fs::path folder = base / "bin";
    fs::create_directories(folder);
    fs::copy_file(fs::path(CORVANE_BIN_DIR) / "Corvane_Main", folder / "Corvane_Main");
    int code = -1;
    EXPECT_TRUE(RunsAndEnds(folder / "Corvane_Main", 20000, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(ViewerProgram, RunsUntilClosedAndHoldsTheInstance) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString((fs::path(CORVANE_BIN_DIR) / "Corvane_Main").string()), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // From here this process looks for the instance in the program's runtime folder; the program
    // itself already runs with env.
    ShareRuntimeFolder();
    QElapsedTimer t;
    t.start();
    bool running = false;
    // Checks for up to 20 s, waiting at most 50 ms between checks, and stops early if the program
    // ends.
    while (!running && t.elapsed() < 20000 && p.state() == QProcess::Running) {
        running = corvane::CSingleInstance::IsRunning(corvane::kViewerInstanceName);
        if (!running) p.waitForFinished(50);
    }
    EXPECT_TRUE(running);
    EXPECT_EQ(p.state(), QProcess::Running);
    // The program is asked to end first, and killed only if it has not ended within 10 s.
    p.terminate();
    p.waitForFinished(10000);
    if (p.state() != QProcess::NotRunning) p.kill();
    p.waitForFinished(5000);
}

}  // namespace
