/*
 * Tests the path helpers. ResolveNoCase maps a path with either kind of separator onto existing
 * entries under a root, ignoring case, and refuses paths that leave the root. IsPathGone reports a
 * path as gone only when nothing exists there, even when access is denied. The tests also cover
 * how ConfigFolder and RuntimeFolder are chosen from the environment.
 */
#include "platform/sys/Paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace fs = std::filesystem;
using corvane::ResolveNoCase;

class ResolveNoCaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A per-process folder holding SETTING/Setup.cfg, removed again in TearDown.
        root = fs::temp_directory_path() / ("corvane_paths_" + std::to_string(::getpid()));
        fs::create_directories(root / "SETTING");
        std::ofstream(root / "SETTING" / "Setup.cfg") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(ResolveNoCaseTest, MatchesExistingComponentsInAnyCase) {
    // Backslashes count as separators, and each part matches the existing entry regardless of
    // case.
    const auto p = ResolveNoCase(root, u"setting\\setup.cfg");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, root / "SETTING" / "Setup.cfg");
}

TEST_F(ResolveNoCaseTest, KeepsMissingTailAsWritten) {
    // The existing SETTING part takes its on-disk case, while the missing New/file.bin parts are
    // kept as written.
    const auto p = ResolveNoCase(root, u"setting/New/file.bin");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, root / "SETTING" / "New" / "file.bin");
}

TEST_F(ResolveNoCaseTest, RefusesPathsLeavingTheRoot) {
    // Covers a parent escape, a .. inside the path, a slash-rooted path, a backslash-rooted path
    // and a drive-letter path.
    for (const char16_t* bad : {u"../etc/passwd", u"SETTING\\..\\..\\x", u"/etc/passwd", u"\\x", u"C:\\x"})
        EXPECT_FALSE(ResolveNoCase(root, bad)) << CString(bad).ToUtf8();
}

// The same folder, asked whether a path still leads to something.
class PathGone : public ResolveNoCaseTest {};

TEST_F(PathGone, OnlyAPathThatLeadsToNothingIsGone) {
    const fs::path file = root / "SETTING" / "Setup.cfg";
    fs::create_symlink(file, root / "link");
    fs::create_symlink(root / "nothing", root / "dangling");
    const fs::path locked = root / "locked.cfg";
    std::ofstream(locked) << "x";
    // Removing all permissions makes the file unreadable to a non-root user, yet it still exists.
    fs::permissions(locked, fs::perms::none);
    const struct {
        const char* what;
        fs::path path;
        bool gone;
    } rows[] = {
        {"a file", file, false},
        {"a link to a file", root / "link", false},
        {"a file that may not be read", locked, false},
        {"a folder", root / "SETTING", false},
        {"no path at all", fs::path(), false},
        {"a missing file", root / "SETTING" / "gone.mp4", true},
        {"a file in a missing folder", root / "cont_rec" / "gone.mp4", true},
        {"a link to nothing", root / "dangling", true},
        {"a file below a file", file / "gone.mp4", true},
    };
    for (const auto& row : rows) EXPECT_EQ(corvane::IsPathGone(row.path), row.gone) << row.what;
}

// A file is not gone because the folder it is in may not be searched: it is still there.
TEST_F(PathGone, AFileInAFolderThatMayNotBeSearchedIsNotGone) {
    const fs::path folder = root / "SETTING";
    const fs::path file = folder / "Setup.cfg";
    // Whether the path is gone, asked as someone the folder is closed to: 0 not gone, 1 gone,
    // 2 and above when the folder was not closed after all.
    const auto ask = [&file] {
        struct stat st{};
        if (::stat(file.c_str(), &st) == 0) return 2;
        if (errno != EACCES) return 3;
        return corvane::IsPathGone(file) ? 1 : 0;
    };
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::none);
        const int answer = ask();
        // Access is restored before the check so that TearDown can remove the folder even if the
        // expectation fails.
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(answer, 0);
        return;
    }
    // Root may search any folder: another user asks.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 4 means the child could not drop to the other user.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(4);
        ::_exit(ask());
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Paths, ConfigFolderFollowsXdg) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdgtest", 1);
    // The folder is the corvane subfolder of XDG_CONFIG_HOME.
    EXPECT_EQ(corvane::ConfigFolder(), fs::path("/tmp/xdgtest/corvane"));
    ::unsetenv("XDG_CONFIG_HOME");
    // Without the variable, some fallback is used that still ends in corvane.
    EXPECT_EQ(corvane::ConfigFolder().filename(), "corvane");
}

TEST(Paths, RuntimeFolderIsPrivateEvenWhenTheTmpNameIsTaken) {
    // HOME and XDG_RUNTIME_DIR are saved here and restored at the end.
    const char* oldXdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const fs::path base = fs::temp_directory_path() / ("corvane_rt_" + std::to_string(::getpid()));
    const fs::path home = base / "home";
    const fs::path tmp = base / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);

    // Another party left the shared name open to everyone: it must not be used.
    const fs::path shared = tmp / ("corvane-" + std::to_string(::getuid()));
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);

    const fs::path got = corvane::RuntimeFolder();
    EXPECT_NE(got, shared);
    // The world-open shared folder is passed over for HOME/.cache/corvane-run, which is created
    // with no group permissions.
    EXPECT_EQ(got, home / ".cache" / "corvane-run");
    EXPECT_EQ(fs::status(got).permissions() & fs::perms::group_all, fs::perms::none);

    // Once the shared name is private again it is preferred.
    fs::permissions(shared, fs::perms::owner_all);
    // Once the shared folder is owner-only again, RuntimeFolder returns it.
    EXPECT_EQ(corvane::RuntimeFolder(), shared);

    ::unsetenv("TMPDIR");
    fs::remove_all(base);
    // Each variable is restored only if it had a non-empty value before.
    if (!savedHome.empty()) ::setenv("HOME", savedHome.c_str(), 1);
    if (!savedXdg.empty()) ::setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1);
}
