// The script that gives the X-server entries of a CTest run one virtual X server: started once
// (the fixture's set-up), each entry's command run on it, ended once (the clean-up). Each entry
// must find the server as fresh as one of its own; a window manager asked for lives exactly as
// long as its entry; a server is never left running behind the run that started it; and starting
// it leaves nothing holding CTest's output open.

#include "tests/support/ChildProcess.h"
#include "tests/support/FindProgram.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::testsupport::ChildOptions;
using corvane::testsupport::ChildRun;
using corvane::testsupport::FindProgram;
using corvane::testsupport::PollUntil;
using corvane::testsupport::ReadFile;
using corvane::testsupport::RunChild;

namespace {

const std::string kScript = CORVANE_SOURCE_DIR "/cmake/x-server.sh";

class XServerScript : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb = FindProgram("Xvfb").string();
        xprop = FindProgram("xprop").string();
        if (xvfb.empty() || xprop.empty()) GTEST_SKIP() << "needs Xvfb and xprop (scripts/install-deps.sh installs them)";
        std::string t = (fs::temp_directory_path() / "corvane-x-server-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        base = t;
        folder = base / "server";
    }
    void TearDown() override {
        if (base.empty()) return;
        Script({"stop", folder.string()});
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    std::vector<std::string> Server() const { return {xvfb, "-screen", "0", "640x480x24", "-nolisten", "tcp"}; }

    // The script with these arguments; its output lands in base/<n>.txt, read into *output.
    ChildRun Script(std::vector<std::string> args, std::string* output = nullptr) {
        ChildOptions o;
        o.argv = {kScript};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.output = base / (std::to_string(++runs) + ".txt");
        o.deadline = std::chrono::seconds(40);
        const ChildRun run = RunChild(o);
        if (output) *output = ReadFile(o.output);
        return run;
    }
    ::testing::AssertionResult Start() {
        std::vector<std::string> args{"start", folder.string()};
        const std::vector<std::string> server = Server();
        args.insert(args.end(), server.begin(), server.end());
        std::string said;
        const ChildRun run = Script(args, &said);
        if (run.exitCode == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "start ended with " << run.exitCode << ":\n" << said;
    }
    // start with the test's server from `sh -c <shell>`, where "$0" is the script and "$@" are
    // start's arguments: the shell is the run that started the server. Its output in *output.
    ChildRun StartFrom(const std::string& shell, std::string* output) {
        std::vector<std::string> args{"/bin/sh", "-c", shell, kScript, "start", folder.string()};
        const std::vector<std::string> server = Server();
        args.insert(args.end(), server.begin(), server.end());
        ChildOptions o;
        o.argv = args;
        o.output = base / "starter.txt";
        o.deadline = std::chrono::seconds(20);
        const ChildRun run = RunChild(o);
        *output = ReadFile(o.output);
        return run;
    }
    // A command run on the server as an entry's, through sh -c; its status, and its output in
    // *output.
    int Run(const std::string& command, std::string* output = nullptr, bool manager = false) {
        std::vector<std::string> args{"run", folder.string()};
        if (manager) args.push_back("--window-manager");
        args.insert(args.end(), {"/bin/sh", "-c", command});
        return Script(args, output).exitCode;
    }
    std::string Display() const {
        std::string number;
        std::ifstream(folder / "display") >> number;
        return number;
    }
    // Whether nothing holds the server's lock: the keeper and the server have both ended.
    bool Ended() const {
        const int fd = ::open((folder / "lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return true;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }
    bool Accepts(const std::string& display) {
        ChildOptions o;
        o.argv = {xprop, "-display", ":" + display, "-root", "-len", "0"};
        o.deadline = std::chrono::seconds(20);
        return RunChild(o).exitCode == 0;
    }

    std::string xvfb, xprop;
    fs::path base, folder;
    int runs = 0;
};

TEST_F(XServerScript, RunsEachCommandOnTheServerAndGivesItsStatus) {
    ASSERT_TRUE(Start());
    const std::string display = Display();
    ASSERT_FALSE(display.empty());
    std::string said;
    EXPECT_EQ(Run("echo \"on $DISPLAY\"; xprop -root -len 0 >/dev/null && exit 3", &said), 3) << said;
    EXPECT_NE(said.find("on :" + display), std::string::npos) << said;
    // Through skips-as-skips.sh: a run that passed with a test skipped is a skip.
    EXPECT_EQ(Run("printf '[  PASSED  ] 0 tests.\\n[  SKIPPED ] 1 test, listed below:\\n'"), 77);
}

// A root property is what a window manager, or a test playing one, leaves on the server: the
// next entry must not see it.
TEST_F(XServerScript, EachEntryFindsTheServerAsFreshAsANewOne) {
    ASSERT_TRUE(Start());
    const std::string set = "xprop -root -f CORVANE_MARK 8s -set CORVANE_MARK left";
    std::string seen;
    ASSERT_EQ(Run(set + " && xprop -root CORVANE_MARK", &seen), 0) << seen;
    ASSERT_EQ(Run("xprop -root CORVANE_MARK", &seen), 0);
    EXPECT_EQ(seen.find("left"), std::string::npos) << "the entry before left this on the server:\n" << seen;
}

TEST_F(XServerScript, AWindowManagerAskedForLivesAsLongAsItsEntry) {
    if (FindProgram("openbox").empty()) GTEST_SKIP() << "needs openbox (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(Start());
    std::string said;
    ASSERT_EQ(Run("kill -0 \"$CORVANE_TEST_WINDOW_MANAGER\" && echo \"manager $CORVANE_TEST_WINDOW_MANAGER\"", &said, true), 0)
        << "no window manager ran beside the command:\n" << said;
    const auto at = said.find("manager ");
    ASSERT_NE(at, std::string::npos) << said;
    const pid_t manager = std::stoi(said.substr(at + 8));
    EXPECT_TRUE(::kill(manager, 0) != 0 && errno == ESRCH) << "the window manager outlived its entry";
    EXPECT_EQ(Run("test -z \"${CORVANE_TEST_WINDOW_MANAGER-}\""), 0) << "an entry that asked for none was told of one";
    // Nothing of it is left on the server for the next entry.
    ASSERT_EQ(Run("xprop -root _NET_SUPPORTING_WM_CHECK", &said), 0);
    EXPECT_NE(said.find("no such atom"), std::string::npos) << said;
}

TEST_F(XServerScript, StopEndsTheServer) {
    ASSERT_TRUE(Start());
    const std::string display = Display();
    ASSERT_TRUE(Accepts(display));
    ASSERT_EQ(Script({"stop", folder.string()}).exitCode, 0);
    EXPECT_TRUE(Ended()) << "stop returned before the server ended";
    EXPECT_FALSE(Accepts(display)) << "the server still takes clients";
    EXPECT_EQ(Run("true"), 1) << "an entry ran with no server";
}

// A run stopped before its clean-up (CTest killed) leaves no server behind: the keeper ends it
// with the process that ran start.
TEST_F(XServerScript, TheServerEndsWithTheRunThatStartedIt) {
    std::string said;
    ASSERT_EQ(StartFrom("\"$0\" \"$@\"", &said).exitCode, 0) << said;
    const std::string display = Display();
    ASSERT_FALSE(display.empty());
    EXPECT_TRUE(PollUntil([&] { return Ended(); }, 10000)) << "the server outlived the run that started it by 10 s";
    EXPECT_FALSE(Accepts(display));
}

// CTest reads a test's output until it closes: a server that kept it open would hold the
// set-up entry until its time-out.
TEST_F(XServerScript, StartLeavesNothingHoldingItsOutput) {
    std::string said;
    const ChildRun run = StartFrom("\"$0\" \"$@\" 2>&1 | cat", &said);
    EXPECT_FALSE(run.timedOut) << "the output of start stayed open";
    EXPECT_EQ(run.exitCode, 0) << said;
}

TEST_F(XServerScript, StartEndsAServerAnEarlierRunLeftBehind) {
    ASSERT_TRUE(Start());
    const std::string first = Display();
    ASSERT_TRUE(Start());
    const std::string second = Display();
    // The new server takes the old one's number only once that one has gone.
    EXPECT_TRUE(second == first || !Accepts(first)) << "the server of the run before still runs beside the new one";
    EXPECT_TRUE(Accepts(second));
}

TEST_F(XServerScript, StartFailsAtOnceWhenTheServerCannotStart) {
    std::string said;
    const auto began = std::chrono::steady_clock::now();
    const ChildRun run = Script({"start", folder.string(), xvfb, "-no-such-option"}, &said);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10)) << "start waited out its time-out";
    EXPECT_EQ(run.exitCode, 1) << said;
    EXPECT_NE(said.find("did not start"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(folder / "display"));
}

}  // namespace
