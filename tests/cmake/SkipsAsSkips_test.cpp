// The script that an entry of several tests on the X server runs through: CTest reads its status,
// 77 as skipped (the entry's SKIP_RETURN_CODE). A run that passed with a test skipped is a skip; a
// failure stays a failure, also beside a skip; and a command that ends with 77 by itself must not
// pass as a skip. Stand-ins print what a GoogleTest program prints and end as it does.

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using corvane::testsupport::ChildOptions;
using corvane::testsupport::RunChild;

namespace {

const char* const kPassed =
    "[==========] 2 tests from 1 test suite ran. (5 ms total)\n"
    "[  PASSED  ] 2 tests.\n";
const char* const kSkipped =
    "[ RUN      ] Suite.Skips\n"
    "[  SKIPPED ] Suite.Skips (0 ms)\n"
    "[==========] 2 tests from 1 test suite ran. (5 ms total)\n"
    "[  PASSED  ] 1 test.\n"
    "[  SKIPPED ] 1 test, listed below:\n"
    "[  SKIPPED ] Suite.Skips\n";
const char* const kFailedBesideSkips =
    "[==========] 3 tests from 1 test suite ran. (5 ms total)\n"
    "[  PASSED  ] 0 tests.\n"
    "[  SKIPPED ] 2 tests, listed below:\n"
    "[  SKIPPED ] Suite.Skips\n"
    "[  SKIPPED ] Suite.SkipsToo\n"
    "[  FAILED  ] 1 test, listed below:\n"
    "[  FAILED  ] Suite.Fails\n";

struct Case {
    const char* name;
    const char* output;   // what the stand-in prints
    int status;           // and ends with
    int expected;         // what CTest is given
};

class SkipsAsSkips : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "corvane-skips-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        base = t;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path base;
};

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The run's output for a failure message. CTest takes an entry whose output holds GoogleTest's
// skip mark as skipped, so the mark is shown in other letters: a failure must not read as a skip.
std::string Shown(std::string text) {
    for (auto at = text.find("SKIPPED"); at != std::string::npos; at = text.find("SKIPPED", at))
        text.replace(at, 7, "Skipped");
    return text;
}

TEST_P(SkipsAsSkips, GivesCTestTheStatusItReads) {
    const Case& c = GetParam();
    const fs::path printed = base / "printed.txt", output = base / "output.txt";
    std::ofstream(printed) << c.output;
    ChildOptions o;
    o.argv = {CORVANE_SOURCE_DIR "/cmake/skips-as-skips.sh", "/bin/sh", "-c", "cat \"$0\"; exit \"$1\"",
              printed.string(), std::to_string(c.status)};
    o.output = output;
    o.deadline = std::chrono::seconds(20);
    const auto run = RunChild(o);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << "the script did not end within 20 s";
    const std::string seen = Text(output);
    EXPECT_EQ(run.exitCode, c.expected) << Shown(seen);
    EXPECT_TRUE(seen.find(c.output) != std::string::npos) << "the command's output is not passed on:\n" << Shown(seen);
}

INSTANTIATE_TEST_SUITE_P(Commands, SkipsAsSkips,
                         ::testing::Values(Case{"Passes", kPassed, 0, 0},
                                           Case{"PassesWithASkip", kSkipped, 0, 77},
                                           Case{"FailsBesideASkip", kFailedBesideSkips, 1, 1},
                                           Case{"EndsOtherwiseBesideASkip", kFailedBesideSkips, 2, 2},
                                           Case{"EndsWith77ByItself", kPassed, 77, 1},
                                           Case{"EndsWith77BesideASkip", kSkipped, 77, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
