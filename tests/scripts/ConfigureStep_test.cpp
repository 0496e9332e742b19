// The README's run and test commands configure a build folder only when it is not configured
// yet (or when options are given): the build itself runs CMake again when a CMake file changed.
// The scripts run for real, with stand-ins for cmake, ctest and the package query on the path.

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::testsupport::ChildOptions;
using corvane::testsupport::RunChild;

namespace {

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteProgram(const fs::path& program, const std::string& body) {
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(program, fs::perms::owner_all);
}

enum class Folder { Fresh, Configured, CacheOnly };

struct ConfigureCase {
    const char* name;
    const char* script;
    Folder folder;
    const char* cmakeArgs;    // CORVANE_CMAKE_ARGS; nullptr: unset
    bool configures;
};

class ConfigureStep : public ::testing::TestWithParam<ConfigureCase> {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "corvane-configure-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        base = t;
        const std::string log = (base / "calls.txt").string();
        // Each stand-in notes its arguments; every package counts as installed.
        WriteProgram(base / "path" / "cmake", "echo \"cmake $*\" >> '" + log + "'");
        WriteProgram(base / "path" / "ctest", "echo \"ctest\" >> '" + log + "'");
        WriteProgram(base / "path" / "dpkg-query", "printf 'install ok installed'");
        WriteProgram(base / "build" / "bin" / "Corvane_Main", "echo \"viewer\" >> '" + log + "'");
        WriteProgram(base / "build" / "bin" / "make_demo_card", "mkdir -p \"$1\"");
        fs::create_directories(base / "config");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path base;
};

TEST_P(ConfigureStep, ConfiguresOnlyWhatIsNotConfigured) {
    const ConfigureCase& c = GetParam();
    const fs::path build = base / "build";
    if (c.folder != Folder::Fresh) std::ofstream(build / "CMakeCache.txt") << "# cache\n";
    if (c.folder == Folder::Configured) std::ofstream(build / "build.ninja") << "# rules\n";

    ChildOptions o;
    o.argv = {"/bin/bash", (fs::path(CORVANE_SOURCE_DIR) / "scripts" / c.script).string()};
    o.folder = base;
    o.output = base / "output.txt";
    o.deadline = std::chrono::seconds(8);
    o.environment = {
        {"PATH", (base / "path").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
        {"BUILD_DIR", build.string()},
        {"CORVANE_CMAKE_ARGS", c.cmakeArgs ? std::optional<std::string>(c.cmakeArgs) : std::nullopt},
        {"XDG_CONFIG_HOME", (base / "config").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"CORVANE_CARD_ROOTS", std::nullopt},
    };
    const auto run = RunChild(o);
    ASSERT_TRUE(run.started);
    const std::string seen = "calls:\n" + Text(base / "calls.txt") + "output:\n" + Text(base / "output.txt");
    ASSERT_FALSE(run.timedOut) << seen;
    EXPECT_EQ(run.exitCode, 0) << seen;

    std::vector<std::string> calls;
    std::istringstream lines(Text(base / "calls.txt"));
    for (std::string line; std::getline(lines, line);) {
        // The build runs on as many jobs as there are processors: the number is not the point.
        if (line.rfind("cmake --build ", 0) == 0) line = line.substr(0, line.rfind(' '));
        calls.push_back(line);
    }
    std::vector<std::string> expected;
    if (c.configures) {
        std::string configure = "cmake -S . -B " + build.string() + " -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo";
        if (c.cmakeArgs) configure += std::string(" ") + c.cmakeArgs;
        expected.push_back(configure);
    }
    expected.push_back("cmake --build " + build.string() + " -j");
    expected.push_back(std::string(c.script) == "run.sh" ? "viewer" : "ctest");
    EXPECT_EQ(calls, expected) << seen;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ConfigureStep,
    ::testing::Values(ConfigureCase{"RunFresh", "run.sh", Folder::Fresh, nullptr, true},
                      ConfigureCase{"RunConfigured", "run.sh", Folder::Configured, nullptr, false},
                      // A configure that stopped before it wrote the build rules is done again.
                      ConfigureCase{"RunCacheOnly", "run.sh", Folder::CacheOnly, nullptr, true},
                      ConfigureCase{"TestFresh", "test.sh", Folder::Fresh, nullptr, true},
                      ConfigureCase{"TestConfigured", "test.sh", Folder::Configured, nullptr, false},
                      ConfigureCase{"TestConfiguredNoOptions", "test.sh", Folder::Configured, "", false},
                      ConfigureCase{"TestConfiguredWithOptions", "test.sh", Folder::Configured,
                                    "-DCORVANE_SANITIZE=ON", true}),
    [](const ::testing::TestParamInfo<ConfigureCase>& info) { return std::string(info.param.name); });

}  // namespace
