// The README's run command, run as a user would: scripts/run.sh (on the build at hand, without
// installing or building) from another folder, with the viewer on the offscreen platform
// checking its own run (see viewer/main/RunCheck.h); the configure step of the run and test
// commands; and the wait of the package set-up for another package manager run.

#include "tests/support/ChildProcess.h"
#include "tests/support/ChildSanitizerOptions.h"
#include "tests/support/FixtureCache.h"
#include "tests/support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::testsupport::ChildSanitizerOptions;
using corvane::testsupport::ChildOptions;
using corvane::testsupport::RunChild;

namespace {

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

class RunScript : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "corvane-runscript-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        base = t;
        fs::create_directories(base / "config");
        fs::create_directories(base / "run");
        fs::permissions(base / "run", fs::perms::owner_all);
        fs::create_directories(base / "elsewhere");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    struct CheckedRun {
        corvane::testsupport::ChildRun run;
        std::vector<std::string> lines;   // the viewer's run-check report
        std::string seen;                 // the report and the output, for failure messages
    };
    // Runs argv with the viewer's run check, settings and runtime folder of this test, and
    // the given variables on top.
    CheckedRun RunChecked(std::vector<std::string> argv,
                          const std::map<std::string, std::optional<std::string>>& environment) {
        const fs::path report = base / "report.txt", output = base / "output.txt";
        ChildOptions o;
        o.argv = std::move(argv);
        o.folder = base / "elsewhere";
        o.output = output;
        o.deadline = std::chrono::seconds(25);
        o.environment = {
            {"XDG_CONFIG_HOME", (base / "config").string()},
            {"XDG_RUNTIME_DIR", (base / "run").string()},
            {"CORVANE_TEST", "1"},
            {"CORVANE_RUN_CHECK", report.string()},
            {"WAYLAND_DISPLAY", std::nullopt},
            // Sanitizer builds: the viewer's browser engine frees with a mismatched size and keeps
            // caches until exit, neither of it ours (the test programs suppress the same).
            {"ASAN_OPTIONS", ChildSanitizerOptions("new_delete_type_mismatch=0:detect_leaks=0")},
        };
        for (const auto& [name, value] : environment) o.environment[name] = value;
        CheckedRun r;
        r.run = RunChild(o);
        r.lines = Lines(report);
        r.seen = "report:\n" + Text(report) + "output:\n" + Text(output);
        return r;
    }
    fs::path base;
};

TEST_F(RunScript, ShowsTheDemoCardPlaysAPairAndCloses) {
    const fs::path source = fs::path(CORVANE_SOURCE_DIR);
    // The build folder as the README names it: relative to the repository.
    const fs::path buildDir = fs::path(CORVANE_BUILD_DIR).lexically_proximate(source);
    ASSERT_TRUE(buildDir.is_relative()) << buildDir;
    const auto [run, lines, seen] =
        RunChecked({"/bin/bash", (source / "scripts" / "run.sh").string(), "--prebuilt"},
                   {{"BUILD_DIR", buildDir.string()},
                    {"QT_QPA_PLATFORM", "offscreen"},
                    {"CORVANE_CARD_ROOTS", std::nullopt},
                    {"DISPLAY", std::nullopt}});
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << "run.sh and the viewer did not end within 25 s\n" << seen;
    EXPECT_EQ(run.exitCode, 0) << seen;
    for (const auto& line : lines) EXPECT_FALSE(StartsWith(line, "timeout ")) << seen;

    // The demo card was found by its absolute path, and the settings file was seeded.
    const fs::path card = fs::weakly_canonical(fs::path(CORVANE_BUILD_DIR) / "demo-card");
    ASSERT_FALSE(lines.empty()) << seen;
    ASSERT_TRUE(StartsWith(lines[0], "card /")) << seen;
    std::string root = lines[0].substr(5);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    EXPECT_EQ(fs::path(root), card) << seen;
    EXPECT_TRUE(fs::exists(base / "config" / "corvane" / "corvane.ini"));

    // Each category of the demo card lists its recordings; a pair plays with a speed; it closes.
    ASSERT_GE(lines.size(), 10u) << seen;
    std::set<int> categories;
    for (std::size_t i = 1; i <= 6; ++i) {
        ASSERT_TRUE(StartsWith(lines[i], "list ")) << seen;
        std::istringstream fields(lines[i].substr(5));
        int category = -1, count = -1;
        std::string first;
        fields >> category >> count >> first;
        categories.insert(category);
        EXPECT_GT(count, 0) << lines[i];
        EXPECT_FALSE(first.empty()) << lines[i];
        if (category == 0) {
            EXPECT_TRUE(StartsWith(first, "REC_")) << lines[i];
        }
    }
    EXPECT_EQ(categories, (std::set<int>{0, 1, 2, 3, 4, 5})) << seen;
    EXPECT_TRUE(StartsWith(lines[7], "playing REC_")) << seen;
    EXPECT_NE(lines[7].find(" sources 2 paired 1"), std::string::npos) << seen;
    ASSERT_TRUE(StartsWith(lines[8], "speed ")) << seen;
    EXPECT_GE(std::stoi(lines[8].substr(6)), 0) << seen;
    ASSERT_GE(lines.size(), 12u) << seen;
    EXPECT_TRUE(StartsWith(lines[9], "pictures ")) << seen;
    EXPECT_TRUE(StartsWith(lines[10], "map ")) << seen;
    EXPECT_EQ(lines[11], "closed") << seen;
}

// Where the display offers no OpenGL (a remote X display without GLX), the viewer runs without
// the map's browser: it plays a pair with pictures in both panes, the map area holds the
// notice, a line on standard error says why, and it closes normally.
TEST_F(RunScript, RunsWithoutOpenGLAndShowsTheMapNotice) {
    corvane::testsupport::VirtualXServer server;
    std::string error;
    const std::string display = server.Start("1280x1024x24", {}, &error);
    ASSERT_FALSE(display.empty()) << error;
    // The viewer as run.sh starts it, on a demo card (made once a build: the viewer only reads
    // it) and settings of this test's own.
    const fs::path bin = fs::path(CORVANE_BUILD_DIR) / "bin";
    const fs::path maker = bin / "make_demo_card";
    const fs::path cards = corvane::testsupport::CachedFixture(
        "demo-card",
        [&](const fs::path& folder, std::string* why) {
            ChildOptions make;
            make.argv = {maker.string(), (folder / "card").string()};
            make.deadline = std::chrono::seconds(120);
            if (RunChild(make).exitCode == 0) return true;
            *why = "make_demo_card failed";
            return false;
        },
        &error, {maker});
    ASSERT_FALSE(cards.empty()) << error;
    fs::create_directories(base / "config" / "corvane");
    fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "resources" / "corvane.ini", base / "config" / "corvane" / "corvane.ini");
    const auto [run, lines, seen] = RunChecked({(bin / "Corvane_Main").string()},
                                               {{"CORVANE_CARD_ROOTS", (cards / "card").string()},
                                                {"DISPLAY", display},
                                                {"QT_QPA_PLATFORM", "xcb"},
                                                {"QT_XCB_GL_INTEGRATION", "none"}});
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << "the viewer did not end within 25 s\n" << seen;
    EXPECT_EQ(run.exitCode, 0) << seen;
    for (const auto& line : lines) EXPECT_FALSE(StartsWith(line, "timeout ")) << seen;
    ASSERT_EQ(lines.size(), 12u) << seen;
    EXPECT_NE(lines[7].find(" sources 2 paired 1"), std::string::npos) << seen;
    std::istringstream pictures(lines[9].substr(std::min<std::size_t>(lines[9].size(), 9)));
    std::uint64_t main = 0, sub = 0;
    pictures >> main >> sub;
    EXPECT_TRUE(StartsWith(lines[9], "pictures ") && main > 0 && sub > 0) << seen;
    EXPECT_EQ(lines[10], "map notice no-opengl") << seen;
    EXPECT_EQ(lines[11], "closed") << seen;
    EXPECT_NE(seen.find("the map is not shown: this display offers no OpenGL"), std::string::npos) << seen;
}

}  // namespace

namespace {

// Writes an executable shell stand-in with the given body.
void WriteProgram(const fs::path& program, const std::string& body) {
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(program, fs::perms::owner_all);
}

// Writes an executable stand-in that leaves a mark when started.
void WriteMarkingProgram(const fs::path& program, const fs::path& mark) {
    WriteProgram(program, "touch '" + mark.string() + "'");
}

TEST_F(RunScript, RefusesABuildFolderWhosePathHoldsTheCardSeparator) {
    // A built folder in every other respect: its programs only mark that they ran.
    const fs::path buildDir = base / "cards:here" / "build";
    const fs::path started = base / "started";
    WriteMarkingProgram(buildDir / "bin" / "Corvane_Main", started);
    WriteMarkingProgram(buildDir / "bin" / "make_demo_card", started);
    const fs::path output = base / "output.txt";
    ChildOptions o;
    o.argv = {"/bin/bash", (fs::path(CORVANE_SOURCE_DIR) / "scripts" / "run.sh").string(), "--prebuilt"};
    o.folder = base / "elsewhere";
    o.output = output;
    o.deadline = std::chrono::seconds(10);
    o.environment = {
        {"BUILD_DIR", buildDir.string()},
        {"XDG_CONFIG_HOME", (base / "config").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"CORVANE_CARD_ROOTS", std::nullopt},
    };
    const auto run = RunChild(o);
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << Text(output);
    EXPECT_NE(run.exitCode, 0) << Text(output);
    EXPECT_NE(Text(output).find("holds a ':'"), std::string::npos) << Text(output);
    // Refused before it changed anything or started a program.
    EXPECT_FALSE(fs::exists(started));
    EXPECT_FALSE(fs::exists(buildDir / "demo-card"));
    EXPECT_FALSE(fs::exists(base / "config" / "corvane"));
}

enum class Folder { Fresh, Configured, CacheOnly };

struct ConfigureCase {
    const char* name;
    const char* script;
    Folder folder;
    const char* cmakeArgs;    // CORVANE_CMAKE_ARGS; nullptr: unset
    bool configures;
};

// The README's run and test commands configure a build folder only when it is not configured
// yet (or when options are given): the build itself runs CMake again when a CMake file changed.
// The scripts run for real, with stand-ins for cmake, ctest and the package query on the path.
class ConfigureStep : public RunScript, public ::testing::WithParamInterface<ConfigureCase> {
protected:
    void SetUp() override {
        RunScript::SetUp();
        if (HasFatalFailure()) return;
        const std::string log = (base / "calls.txt").string();
        // Each stand-in notes its arguments; every package counts as installed.
        WriteProgram(base / "path" / "cmake", "echo \"cmake $*\" >> '" + log + "'");
        WriteProgram(base / "path" / "ctest", "echo \"ctest\" >> '" + log + "'");
        WriteProgram(base / "path" / "dpkg-query", "printf 'install ok installed'");
        WriteProgram(base / "build" / "bin" / "Corvane_Main", "echo \"viewer\" >> '" + log + "'");
        WriteProgram(base / "build" / "bin" / "make_demo_card", "mkdir -p \"$1\"");
    }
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

struct LockCase {
    const char* name;
    int lockedTries;      // tries of apt-get that fail on a lock before it gets it
    const char* otherError;   // instead, the first try fails for this reason; nullptr: none
    int exitCode;
    std::vector<std::string> calls;
    std::vector<std::string> said;      // in the output
    std::vector<std::string> notSaid;
};

// scripts/install-deps.sh while another apt or dpkg run holds a package lock, with a stand-in
// apt-get on the path that fails on the lock for a number of tries, as apt-get does, and a
// bound of one second.
class PackageLock : public RunScript, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PackageLock, IsWaitedForUpToTheBound) {
    const LockCase& c = GetParam();
    const std::string log = (base / "calls.txt").string(), tries = (base / "tries.txt").string();
    WriteProgram(base / "path" / "dpkg-query", "for a; do p=$a; done; [ \"$p\" = xauth ] && exit 1; printf 'install ok installed'");
    WriteProgram(base / "path" / "sudo", "exec \"$@\"");
    WriteProgram(base / "path" / "apt-get",
                 "echo \"apt-get $*\" >> '" + log + "'\n"
                 "n=$(($(cat '" + tries + "' 2>/dev/null || echo 0) + 1)); echo $n > '" + tries + "'\n"
                 "[ \"$1\" = update ] && echo 'Reading package lists...'\n"
                 "if [ -n \"$FAKE_OTHER_ERROR\" ]; then echo \"E: $FAKE_OTHER_ERROR\" >&2; exit 100; fi\n"
                 "if [ $n -le $FAKE_LOCKED_TRIES ]; then\n"
                 "  echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)' >&2\n"
                 "  echo 'E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?' >&2\n"
                 "  exit 100\n"
                 "fi");
    ChildOptions o;
    o.argv = {"/bin/bash", (fs::path(CORVANE_SOURCE_DIR) / "scripts" / "install-deps.sh").string()};
    o.folder = base;
    o.output = base / "output.txt";
    o.deadline = std::chrono::seconds(10);
    o.environment = {
        {"PATH", (base / "path").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
        {"CORVANE_APT_LOCK_WAIT", "1"},
        {"FAKE_LOCKED_TRIES", std::to_string(c.lockedTries)},
        {"FAKE_OTHER_ERROR", c.otherError ? c.otherError : ""},
    };
    const auto run = RunChild(o);
    ASSERT_TRUE(run.started);
    const std::string output = Text(base / "output.txt");
    const std::string seen = "calls:\n" + Text(base / "calls.txt") + "output:\n" + output;
    ASSERT_FALSE(run.timedOut) << seen;
    EXPECT_EQ(run.exitCode, c.exitCode) << seen;
    // The tries after the first are the script's own: their count depends on the time.
    std::vector<std::string> calls;
    for (const std::string& line : Lines(base / "calls.txt"))
        if (calls.empty() || calls.back() != line) calls.push_back(line);
    EXPECT_EQ(calls, c.calls) << seen;
    for (const std::string& text : c.said) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << seen;
    for (const std::string& text : c.notSaid) EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << seen;
}

const std::string kUpdate = "apt-get update";
const std::string kInstall = "apt-get install -y --no-install-recommends xauth";
const std::string kWaiting = "another apt or dpkg run holds a package lock; waiting for it, up to 1 s";
const std::string kHolder = "Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)";
const std::string kGaveUp = "gave up after waiting 1 s for the package lock";

INSTANTIATE_TEST_SUITE_P(
    Scripts, PackageLock,
    ::testing::Values(
        // A try that failed on the lock shows none of its own output: the script says what it waits for.
        LockCase{"LetGoWithinTheBound", 1, nullptr, 0, {kUpdate, kInstall}, {kWaiting, kHolder},
                 {kGaveUp, "E: Could not get lock", "E: Unable to acquire"}},
        LockCase{"HeldPastTheBound", 1000, nullptr, 1, {kUpdate}, {kWaiting, kHolder, kGaveUp},
                 {"Reading package lists"}},
        LockCase{"NoLockNoWait", 0, nullptr, 0, {kUpdate, kInstall}, {"Reading package lists"}, {kWaiting}},
        // Any other failure ends the script at once.
        LockCase{"OtherFailure", 0, "Unable to locate package xauth", 100, {kUpdate},
                 {"E: Unable to locate package xauth"}, {kWaiting}}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

struct CiCase {
    const char* name;
    int plainStatus;       // of the test command
    int sanitizerStatus;   // of the sanitizer test command
};

// .ci/run, run for real from a copy of the repository whose scripts/test.sh is a stand-in: both
// test commands run, the sanitizer one in its own build folder even when the first failed, and
// CI fails when either did.
class CiRun : public RunScript, public ::testing::WithParamInterface<CiCase> {};

TEST_P(CiRun, RunsBothTestCommandsAndFailsWhenEitherFails) {
    const CiCase& c = GetParam();
    const fs::path repo = base / "repo";
    fs::create_directories(repo / ".ci");
    fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / ".ci" / "run", repo / ".ci" / "run");
    const std::string log = (base / "calls.txt").string();
    WriteProgram(repo / "scripts" / "test.sh",
                 "echo \"test.sh BUILD_DIR=${BUILD_DIR-unset} CORVANE_CMAKE_ARGS=${CORVANE_CMAKE_ARGS-unset}\" >> '" + log + "'\n"
                 "case \"${CORVANE_CMAKE_ARGS-}\" in *SANITIZE*) exit $SANITIZER_STATUS ;; *) exit $PLAIN_STATUS ;; esac");
    ChildOptions o;
    o.argv = {"/bin/bash", (repo / ".ci" / "run").string()};
    o.folder = base / "elsewhere";
    o.output = base / "output.txt";
    o.deadline = std::chrono::seconds(10);
    o.environment = {
        {"BUILD_DIR", std::nullopt},
        {"CORVANE_CMAKE_ARGS", std::nullopt},
        {"PLAIN_STATUS", std::to_string(c.plainStatus)},
        {"SANITIZER_STATUS", std::to_string(c.sanitizerStatus)},
    };
    const auto run = RunChild(o);
    const std::string seen = "output:\n" + Text(base / "output.txt");
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << seen;
    EXPECT_EQ(run.exitCode, c.plainStatus == 0 && c.sanitizerStatus == 0 ? 0 : 1) << seen;
    EXPECT_EQ(Lines(base / "calls.txt"),
              (std::vector<std::string>{"test.sh BUILD_DIR=unset CORVANE_CMAKE_ARGS=unset",
                                        "test.sh BUILD_DIR=build-asan CORVANE_CMAKE_ARGS=-DCORVANE_SANITIZE=ON"}))
        << seen;
}

INSTANTIATE_TEST_SUITE_P(Scripts, CiRun,
                         ::testing::Values(CiCase{"BothPass", 0, 0}, CiCase{"TestsFail", 1, 0},
                                           CiCase{"SanitizerTestsFail", 0, 1}, CiCase{"BothFail", 1, 2}),
                         [](const ::testing::TestParamInfo<CiCase>& info) { return std::string(info.param.name); });

}  // namespace
