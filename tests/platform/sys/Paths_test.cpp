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
