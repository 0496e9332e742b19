#include "platform/sys/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using corvane::ResolveNoCase;

class ResolveNoCaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("corvane_paths_" + std::to_string(::getpid()));
        fs::create_directories(root / "SETTING");
        std::ofstream(root / "SETTING" / "Setup.cfg") << "x";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(ResolveNoCaseTest, MatchesExistingComponentsInAnyCase) {
    const auto p = ResolveNoCase(root, u"setting\\setup.cfg");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, root / "SETTING" / "Setup.cfg");
}

TEST_F(ResolveNoCaseTest, KeepsMissingTailAsWritten) {
    const auto p = ResolveNoCase(root, u"setting/New/file.bin");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, root / "SETTING" / "New" / "file.bin");
}

TEST_F(ResolveNoCaseTest, RefusesPathsLeavingTheRoot) {
    for (const char16_t* bad : {u"../etc/passwd", u"SETTING\\..\\..\\x", u"/etc/passwd", u"\\x", u"C:\\x"})
        EXPECT_FALSE(ResolveNoCase(root, bad)) << CString(bad).ToUtf8();
}

TEST(Paths, ConfigFolderFollowsXdg) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdgtest", 1);
    EXPECT_EQ(corvane::ConfigFolder(), fs::path("/tmp/xdgtest/corvane"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(corvane::ConfigFolder().filename(), "corvane");
}

TEST(Paths, RuntimeFolderIsPrivateEvenWhenTheTmpNameIsTaken) {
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
    EXPECT_EQ(got, home / ".cache" / "corvane-run");
    EXPECT_EQ(fs::status(got).permissions() & fs::perms::group_all, fs::perms::none);

    // Once the shared name is private again it is preferred.
    fs::permissions(shared, fs::perms::owner_all);
    EXPECT_EQ(corvane::RuntimeFolder(), shared);

    ::unsetenv("TMPDIR");
    fs::remove_all(base);
    if (!savedHome.empty()) ::setenv("HOME", savedHome.c_str(), 1);
    if (!savedXdg.empty()) ::setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1);
}
