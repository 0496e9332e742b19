// A sanitizer report of a program that a test starts fails the test program, however the test
// treats that program's end (tests/support/TestEnvironment.cpp): a test program whose child has
// a fault, and which drops the child's status and output, fails and prints the child's report.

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

struct FaultRow {
    const char* name;
    const char* kind;       // of the planted fault
    const char* reported;   // in the child's report
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class SanitizerReports : public ::testing::TestWithParam<FaultRow> {};

TEST_P(SanitizerReports, OfAChildFailTheTestProgramThatStartedIt) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "only sanitizer builds report";
#else
    const FaultRow& row = GetParam();
    std::string folder = (fs::temp_directory_path() / "corvane-sanitizer-probe-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const fs::path output = fs::path(folder) / "output.txt";
    ChildOptions o;
    o.argv = {CORVANE_SANITIZER_PROBE};
    o.output = output;
    o.deadline = std::chrono::seconds(20);
    // A test program of its own, as CTest starts one: not reporting into this program's files.
    o.environment = {{"CORVANE_PLANTED_FAULT", row.kind},
                     {"CORVANE_SANITIZER_CHILD_REPORTS", std::nullopt},
                     {"ASAN_OPTIONS", ""},
                     {"UBSAN_OPTIONS", ""}};
    const auto run = RunChild(o);
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    const std::string seen = text.str();
    fs::remove_all(folder);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1) << "the probe passed: the report was lost";
    EXPECT_NE(seen.find("a program started by the tests reported to the sanitizer"), std::string::npos)
        << "the probe passed: the report was lost";
    EXPECT_NE(seen.find(row.reported), std::string::npos) << "not printed: " << row.reported;
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SanitizerReports,
    ::testing::Values(FaultRow{"UseAfterFree", "use-after-free", "ERROR: AddressSanitizer: heap-use-after-free"},
                      FaultRow{"SignedOverflow", "overflow", "runtime error: Signed integer overflow: 2147483647 + 1"},
                      FaultRow{"Leak", "leak", "ERROR: LeakSanitizer: detected memory leaks"}),
    [](const ::testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

}  // namespace
