/*
 * Tests the free functions for the settings tool on a card. ExistingSettingTool resolves the
 * tool's path from camera information and accepts only an existing file inside the card.
 * StartVerifiedTool checks the tool against its .sig file and a public key, copies it to a run
 * folder and starts the copy through a ProgramStarter. Recorder supplies a starter that captures
 * program path, arguments, working folder, file bytes and permission bits instead of running
 * anything. The last test uses the real StartDetachedProgram on a script whose name holds a shell
 * separator.
 */
#include "Fixtures.h"

#include "platform/win/testing/TestApp.h"
#include "viewer/settingsdl/SettingTool.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

using namespace settingsdl;
namespace fs = std::filesystem;

namespace {

struct StartCall {
    fs::path program;
    std::vector<std::string> args;
    fs::path workDir;
    std::string bytes;
    unsigned mode = 0;
};

// calls is captured by reference, so the vector must outlive every use of the returned starter;
// succeed sets what the starter reports.
ProgramStarter Recorder(std::vector<StartCall>& calls, bool succeed = true) {
    return [&calls, succeed](const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
        // st is zero-initialised, so a stat that fails records mode 0.
        struct stat st {};
        ::stat(program.c_str(), &st);
        // Masking with 07777 keeps the permission bits and the setuid, setgid and sticky bits,
        // dropping the file-type bits.
        calls.push_back({program, args, workDir, sdltest::ReadFile(program), st.st_mode & 07777u});
        return succeed;
    };
}

}  // namespace

TEST(SettingTool, PathStaysOnTheCard) {
    sdltest::Card card;
    sdltest::WriteFile(card.setting / "QC50_Setting.exe", "tool");
    fs::create_directories(card.Scratch() / "elsewhere");
    sdltest::WriteFile(card.Scratch() / "elsewhere" / "tool", "x");
    // LINK is a folder link at the card root that points to a folder outside the card.
    fs::create_directory_symlink(card.Scratch() / "elsewhere", card.root / "LINK");
    const struct { const char* path; bool found; } cases[] = {
        {"SETTING/QC50_Setting.exe", true},
        {"setting\\qc50_setting.EXE", true},   // FAT: any letter case, either separator
        {"SETTING/missing.exe", false},
        {"../elsewhere/tool", false},
        {"SETTING/../../elsewhere/tool", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"LINK/tool", false},
        {"SETTING", false},   // a folder
        {"", false},
    };
    for (const auto& c : cases) {
        // Each case's path reaches ExistingSettingTool through the camera information built by
        // card.Info.
        const auto tool = ExistingSettingTool(card.Info(c.path));
        EXPECT_EQ(tool.has_value(), c.found) << c.path;
        if (tool) {
            // A found tool is returned as the real SETTING path, whatever letter case and
            // separators the description used.
            EXPECT_EQ(*tool, card.setting / "QC50_Setting.exe") << c.path;
        }
    }
    CameraInfo noCard = card.Info();
    // An empty card root or a missing description each give no tool, even though the file exists.
    noCard.cardRoot.Empty();
    EXPECT_FALSE(ExistingSettingTool(noCard));
    CameraInfo noDescription = card.Info();
    noDescription.hasDescription = false;
    EXPECT_FALSE(ExistingSettingTool(noDescription));
}

TEST(SettingTool, StartsOnlyAVerifiedCopy) {
    sdltest::Card card;
    sdltest::TestKey key, otherKey;
    const fs::path tool = card.setting / "QC50_Setting.exe";
    const fs::path run = card.Scratch() / "run";
    const std::string body = "#!/bin/sh\nexit 0\n";
    sdltest::WriteFile(tool, body);

    std::vector<StartCall> calls;
    // No signature, a wrong one, one by another key, no key configured: never started, each
    // reported as what it is.
    EXPECT_EQ(StartVerifiedTool(tool, card.setting, key.PublicKey(), run, Recorder(calls)), ToolStart::NotSigned);
    // 64 filler bytes as a signature; this fails the check just as a signature made with another
    // key does.
    sdltest::WriteFile(tool.string() + ".sig", std::string(64, 'x'));
    EXPECT_EQ(StartVerifiedTool(tool, card.setting, key.PublicKey(), run, Recorder(calls)), ToolStart::SignatureFails);
    sdltest::WriteFile(tool.string() + ".sig", otherKey.Sign(body));
    EXPECT_EQ(StartVerifiedTool(tool, card.setting, key.PublicKey(), run, Recorder(calls)), ToolStart::SignatureFails);
    sdltest::WriteFile(tool.string() + ".sig", key.Sign(body));
    // With an empty key the result is NoKey, even though the signature is now right.
    EXPECT_EQ(StartVerifiedTool(tool, card.setting, "", run, Recorder(calls)), ToolStart::NoKey);
    // None of the four refusals reached the starter.
    EXPECT_TRUE(calls.empty());

    ASSERT_EQ(StartVerifiedTool(tool, card.setting, key.PublicKey(), run, Recorder(calls)), ToolStart::Started);
    ASSERT_EQ(calls.size(), 1u);
    // The copy in the run folder is what starts, with no arguments, SETTING as working folder and
    // mode 0700, meaning read, write and execute for the owner only.
    EXPECT_EQ(calls[0].program, run / "QC50_Setting.exe");
    EXPECT_EQ(calls[0].bytes, body);
    EXPECT_TRUE(calls[0].args.empty());
    EXPECT_EQ(calls[0].workDir, card.setting);
    EXPECT_EQ(calls[0].mode, 0700u);

    // A start that fails is reported as such.
    EXPECT_EQ(StartVerifiedTool(tool, card.setting, key.PublicKey(), run, Recorder(calls, false)), ToolStart::StartFailed);
}

TEST(SettingTool, DetachedStartRunsTheProgramWithoutAShell) {
    corvane::wintest::EnsureApplication();
    sdltest::Card card;
    sdltest::TestKey key;
    const fs::path marker = card.Scratch() / "ran";
    // A name a shell would split into two commands.
    const fs::path tool = card.setting / "setup; touch injected";
    // The script writes its working folder into the marker, which shows both that it ran and where
    // it ran.
    const std::string body = "#!/bin/sh\npwd > '" + marker.string() + "'\n";
    sdltest::WriteFile(tool, body);
    sdltest::WriteFile(tool.string() + ".sig", key.Sign(body));
    const fs::path run = card.Scratch() / "run";
    ASSERT_EQ(StartVerifiedTool(tool, card.setting, key.PublicKey(), run, StartDetachedProgram), ToolStart::Started);
    // Polls every 20 ms for up to 10 s, because the detached program runs on its own and the start
    // returns without waiting for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sdltest::ReadFile(marker).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sdltest::ReadFile(marker), card.setting.string() + "\n");   // its own folder as working folder
    // No injected file exists in either folder, so the name was passed whole rather than split by
    // a shell.
    EXPECT_FALSE(fs::exists(card.setting / "injected"));
    EXPECT_FALSE(fs::exists(run / "injected"));
}
