// The browser's start: the Chromium switches of the process, and a first browser that is made
// while its helper processes are still on their way.

#include "platform/web/WebEngineSetup.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ChildSanitizerOptions.h"

#include <gtest/gtest.h>

#include <QLibraryInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using corvane::web::BrowserProcessTraits;
using corvane::web::ChromiumSwitches;
using corvane::web::ChromiumSwitchesFor;

namespace {

struct SwitchCase {
    const char* flags;
    BrowserProcessTraits traits;
    const char* expected;
};

// Without the sandbox no zygote is started; with it Chromium needs its zygote.
TEST(BrowserStart, SwitchesFollowTheSandbox) {
    const SwitchCase cases[] = {
        {"", {}, "--disable-background-networking"},
        {"", {.root = true}, "--disable-background-networking --no-sandbox --no-zygote"},
        {"", {.sandboxOffByEnvironment = true}, "--disable-background-networking --no-zygote"},
        {"--no-sandbox", {}, "--no-sandbox --disable-background-networking --no-zygote"},
        {"--no-sandboxes", {}, "--no-sandboxes --disable-background-networking"},
        {"", {.noGpu = true}, "--disable-background-networking --disable-gpu"},
        // Given switches stay, once each.
        {"  --lang=de   --no-zygote --disable-gpu ", {.root = true, .noGpu = true},
         "--lang=de --no-zygote --disable-gpu --disable-background-networking --no-sandbox"},
    };
    for (const SwitchCase& c : cases) {
        EXPECT_EQ(QByteArray(c.expected), ChromiumSwitches(c.flags, c.traits)) << "flags: '" << c.flags << "'";
    }
}

struct EnvironmentCase {
    const char* name;
    bool root;
    std::map<std::string, std::string> environment;
    const char* expected;
};

// From what the process is run as and with to its switches: the sandbox stays unless root runs
// the process or the environment turns it off.
TEST(BrowserStart, SwitchesFollowTheUserAndTheEnvironment) {
    const EnvironmentCase cases[] = {
        {"user", false, {}, "--disable-background-networking"},
        {"user, sandbox off", false, {{"QTWEBENGINE_DISABLE_SANDBOX", "1"}}, "--disable-background-networking --no-zygote"},
        {"user, sandbox off by any word", false, {{"QTWEBENGINE_DISABLE_SANDBOX", "yes"}},
         "--disable-background-networking --no-zygote"},
        {"user, variable empty", false, {{"QTWEBENGINE_DISABLE_SANDBOX", ""}}, "--disable-background-networking"},
        {"user, variable 0", false, {{"QTWEBENGINE_DISABLE_SANDBOX", "0"}}, "--disable-background-networking"},
        {"root", true, {}, "--disable-background-networking --no-sandbox --no-zygote"},
        {"root, variable 0", true, {{"QTWEBENGINE_DISABLE_SANDBOX", "0"}},
         "--disable-background-networking --no-sandbox --no-zygote"},
        {"user, test run on X",
         false,
         {{"CORVANE_TEST", "1"}, {"QT_QPA_PLATFORM", "xcb"}, {"QTWEBENGINE_CHROMIUM_FLAGS", " --lang=de "}},
         "--lang=de --disable-background-networking --disable-gpu"},
        {"user, offscreen, sandbox off",
         false,
         {{"QT_QPA_PLATFORM", "offscreen"}, {"QTWEBENGINE_DISABLE_SANDBOX", "1"}},
         "--disable-background-networking --disable-gpu --no-zygote"},
        {"user on X", false, {{"QT_QPA_PLATFORM", "xcb"}, {"CORVANE_TEST", "0"}}, "--disable-background-networking"},
    };
    for (const EnvironmentCase& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(std::string(c.expected), ChromiumSwitchesFor(c.root, lookup).toStdString()) << c.name;
    }
}

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first browser of a process is made while the helper that renders its pages has not
// started: its making does not wait on the UI thread for the helper to come up (seconds on a
// busy machine). The page then loads through that helper.
TEST(BrowserStart, FirstBrowserDoesNotWaitForItsHelper) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path base = dir.path().toStdString();
    const fs::path gate = base / "gate", helper = base / "helper", page = base / "page.html";
    const fs::path realHelper =
        QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath).toStdString() + "/QtWebEngineProcess";
    ASSERT_TRUE(fs::exists(realHelper)) << realHelper;
    // The helper waits until the gate is there, as a helper does on a machine that is too busy.
    std::ofstream(helper) << "#!/bin/sh\n"
                          << "while [ ! -e '" << gate.string() << "' ]; do sleep 0.01; done\n"
                          << "exec '" << realHelper.string() << "' \"$@\"\n";
    fs::permissions(helper, fs::perms::owner_all);
    std::ofstream(page) << "<html><body>probe</body></html>\n";

    corvane::testsupport::ChildOptions o;
    o.argv = {FIRST_BROWSER_PROBE, gate.string(), page.string()};
    o.output = base / "output.txt";
    o.deadline = std::chrono::seconds(25);
    o.environment = {
        {"QTWEBENGINEPROCESS_PATH", helper.string()},
        // Also without root: the sandbox decides whether a zygote is needed.
        {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"CORVANE_TEST", "1"},
        {"ASAN_OPTIONS", corvane::testsupport::ChildSanitizerOptions("new_delete_type_mismatch=0:detect_leaks=0")},
    };
    const auto run = corvane::testsupport::RunChild(o);
    const std::string output = Text(base / "output.txt");
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut) << output;
    EXPECT_NE(output.find("made before its helper started: yes"), std::string::npos)
        << "making the first browser waited for its helper process\n" << output;
    EXPECT_NE(output.find("page loaded: yes"), std::string::npos) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
}

}  // namespace
