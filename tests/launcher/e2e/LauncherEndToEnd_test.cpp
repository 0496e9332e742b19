/*
 * Runs the whole launcher through the LauncherRun fixture against a local test server, using a
 * card whose setup.cfg names a QA20 camera on firmware V1.02.05 with region 12 and database
 * 2.03.04. Each Run takes a script of answers to the launcher's questions in order, and a part
 * such as yes@4000 or cancel@800 gives a delay. Tests compare the server's request log, the card
 * listing taken in SetUp, the stub log of started programs and the log of dialogs and boxes. These
 * must match what the database, firmware and viewer steps do, in that order.
 */
#include "LauncherRun.h"
#include "platform/sys/DeviceInfoMessage.h"
#include "platform/sys/SingleInstance.h"

#include <thread>

namespace fs = std::filesystem;
using namespace launchertest;
using corvane::testserver::Fault;
using corvane::testserver::Response;

namespace {

// A stub installer that only logs its argument count to the stub log, so Started can tell it apart
// from the viewer.
const std::string kInstaller = "#!/bin/sh\necho \"installer args=$#\" >> \"$CORVANE_STUB_LOG\"\n";
const std::string kFirmwarePrompt =
    "box yesno yes|New version of QA20(1.03.00) firmware is now available. Do you want to upgrade now?";
const std::string kFailureBox = "box ok ok|Failed to download updates";

// Folder entries and files in SETTING and update, all matching CRCs.
std::string Package() {
    return MakeZip({{"SETTING/", ""}, {"SETTING/fw.bin", "FIRMWARE-IMAGE"}, {"update/", ""}, {"update/boot.bin", "BOOT"}});
}

class LauncherEndToEnd : public LauncherRun {
protected:
    void SetUp() override {
        LauncherRun::SetUp();
        if (HasFatalFailure()) return;
        SetupCfg(card, "QA20", "V1.02.05", 0x02030400u, 12);   // database 2.03.04 on the card
        cardBefore = Listing(card);
    }
    // The stub log line written when the viewer itself starts: no arguments, run in bin.
    std::string ViewerLine() const { return "viewer args=0 cwd=" + bin.string(); }
    std::vector<std::string> cardBefore;
};

}  // namespace

TEST_F(LauncherEndToEnd, FullChainUpdatesDatabaseFirmwareAndViewer) {
    // Newer than the card's 2.03.04, so the database is fetched.
    ServeDatabase("\x02\x03\x05", 12);
    ServeFirmware("1.03.00", Package());
    ServeViewer("1.5.3", kInstaller);
    // The answers go to the firmware question, then the viewer question.
    EXPECT_EQ(Run("yes,yes"), 0);

    const auto log = server.Requests();
    // The database is asked for twice, then the firmware version service with model_region and the
    // card's version, then the package and its signature, then a report; the viewer follows the
    // same pattern. The viewer report names the corvane model but still the camera's firmware
    // version.
    const std::vector<std::string> expected = {
        "/vovidiv/driveinfo/12/gardelpoint.dx2",
        "/vovidiv/driveinfo/12/gardelpoint.dx2",
        "/link/VoviDiv/GetFirmVer.asp?ModelNm=QA20_12&FileType=zip&CurFirmVer=V1.02.05",
        "/fw/package.zip",
        "/fw/package.zip.sig",
        "/link/VoviDiv/SetLog.asp?ModelNm=QA20_12&ReqFirmVer=1.03.00&RCode=TRUE&RMsg=OK&CurFirmVer=V1.02.05",
        "/link/VoviDiv/GetViewerVer.asp?ModelNm=CorvaneViewer",
        "/setup.bin",
        "/setup.bin.sig",
        "/link/VoviDiv/SetLog.asp?ModelNm=corvane&ReqFirmVer=1.5.3&RCode=TRUE&RMsg=OK&CurFirmVer=V1.02.05",
    };
    ASSERT_EQ(log.size(), expected.size()) << server.LogText();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].method, "GET");
        EXPECT_EQ(log[i].target, expected[i]) << i;
    }
    // The first database request asks for bytes 4 to 6 only, the version after the four-byte
    // header; the second fetches the whole file.
    EXPECT_EQ(log[0].Header("Range").value_or(""), "bytes=4-6");
    EXPECT_FALSE(log[1].Header("Range"));

    EXPECT_EQ(Read(card / "driveinfo" / "gardelpoint.dx2").substr(0, 7), "GDX2\x02\x03\x05");
    EXPECT_EQ(Read(card / "SETTING" / "fw.bin"), "FIRMWARE-IMAGE");
    EXPECT_EQ(Read(card / "update" / "boot.bin"), "BOOT");
    // QA20's marker, dlver, records the version just installed.
    EXPECT_EQ(Read(card / "SETTING" / "dlver"), "1.03.00");
    // Only package contents, the marker, the database and setup.cfg: no package copy or temporary
    // file.
    EXPECT_EQ(Listing(card), (std::vector<std::string>{"SETTING", "SETTING/dlver", "SETTING/fw.bin", "SETTING/setup.cfg",
                                                       "driveinfo", "driveinfo/gardelpoint.dx2", "update",
                                                       "update/boot.bin"}));
    // The verified installer runs instead of the viewer.
    EXPECT_EQ(Started(1), (std::vector<std::string>{"installer args=0"}));
    EXPECT_EQ(Read(bin / "setup"), kInstaller);
    // The database run's dialog is never shown; the others are.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "download dialog", kFirmwarePrompt, "download dialog", "download dialog shown",
                              "box yesno yes|New version of Corvane(1.5.3) is now available. Do you want to upgrade now?",
                              "download dialog", "download dialog shown"}));
}

TEST_F(LauncherEndToEnd, ServerDownStartsViewerOnceAndAsksNothingMore) {
    {   // a port where nobody listens
        // The server is destroyed at the end of the block, so its address now has no listener.
        corvane::testserver::TestHttpServer gone;
        versionServiceUrl = downloadServerUrl = gone.BaseUrl();
    }
    EXPECT_EQ(Run("yes,yes"), 0);
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
    // A server that cannot be reached gives no question and no failure box.
    EXPECT_TRUE(LogLines().empty());

    // The version service fails the firmware request: the viewer request never comes.
    versionServiceUrl = downloadServerUrl = server.BaseUrl();
    Response broken;
    broken.fault = Fault::CloseAtOnce;
    // The firmware version request gets its connection closed at once.
    server.SetResponse("/link/VoviDiv/GetFirmVer.asp", broken);
    ServeViewer("9.9.9", kInstaller);
    // Cleared so Started sees only this run.
    std::filesystem::remove(stubLog);
    EXPECT_EQ(Run("yes,yes"), 0);
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
    EXPECT_EQ(Count("GetFirmVer"), 1u);
    EXPECT_EQ(Count("GetViewerVer"), 0u) << server.LogText();
    EXPECT_EQ(Count("SetLog"), 0u);
    // No report, no viewer question, and the card as before.
    EXPECT_EQ(Listing(card), cardBefore);
}

TEST_F(LauncherEndToEnd, EachSwitchOff) {
    ServeDatabase("\x02\x03\x05", 12);
    ServeFirmware("1.03.00", Package());
    ServeViewer("1.5.3", kInstaller);
    // Switches are firmware, database, viewer. Each database check takes two requests here,
    // because the served version is newer than the card's.
    const struct { Switches s; std::size_t db, fw, viewer; } cases[] = {
        {{true, false, true}, 0, 1, 1},
        {{false, true, true}, 2, 0, 1},
        {{true, true, false}, 2, 1, 0},
        {{false, false, false}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "switches fw " << c.s.firmware << " db " << c.s.safetyDb << " viewer " << c.s.viewer);
        server.ClearRequests();
        fs::remove(stubLog);
        // Each pass starts from the same card.
        fs::remove_all(card / "driveinfo");
        Brand(c.s);
        EXPECT_EQ(Run("no,no"), 0);   // both prompts answered No
        EXPECT_EQ(Count("/driveinfo/"), c.db) << server.LogText();
        EXPECT_EQ(Count("GetFirmVer"), c.fw);
        EXPECT_EQ(Count("GetViewerVer"), c.viewer);
        // Both answers are No, so no package, no installer and no report are fetched or sent.
        EXPECT_EQ(Count("/fw/") + Count("/setup.bin") + Count("SetLog"), 0u);
        // The viewer starts once whatever the switches.
        EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
    }
}

TEST_F(LauncherEndToEnd, AnswerNoDownloadsNothing) {
    ServeFirmware("1.03.00", Package());
    ServeViewer("1.5.3", kInstaller);
    EXPECT_EQ(Run("no,no"), 0);
    EXPECT_EQ(Count("/fw/") + Count("/setup.bin") + Count("SetLog"), 0u) << server.LogText();
    EXPECT_EQ(Count("GetViewerVer"), 1u);
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
    EXPECT_EQ(Listing(card), cardBefore);
    // Exactly the two questions, and no dialogs.
    EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(LauncherEndToEnd, CancelDuringFirmwareDownload) {
    Brand({true, false, true});
    ServeFirmware("1.03.00", Package());
    Response slow;
    // At 20000 bytes per second, 400000 bytes take about 20 s.
    slow.body = std::string(400000, 'p');   // arrives over about 20 s unless cancelled
    slow.bytesPerSecond = 20000;
    server.SetResponse("/fw/package.zip", slow);
    // The viewer step makes no offer, so the script's cancel applies to the firmware download.
    ServeViewer("1.0", kInstaller);   // older than the installed viewer: no offer
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("yes,cancel@800"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
    // A cancelled download is reported as RMsg=None, not as a failure.
    EXPECT_EQ(Count("SetLog.asp?ModelNm=QA20_12&ReqFirmVer=1.03.00&RCode=FALSE&RMsg=None&CurFirmVer=V1.02.05"), 1u)
        << server.LogText();
    EXPECT_EQ(Listing(card), cardBefore);
    EXPECT_FALSE(fs::exists(bin / "__TempUpdate"));
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "download cancelled"), lines.end());
    // A cancel logs the cancel but shows no failure box.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), kFailureBox), lines.end());
}

TEST_F(LauncherEndToEnd, BadInstallerSignatureIsNeverStarted) {
    Brand({false, false, true});
    // With false as the last argument, the installer is served without a valid signature and must
    // fail verification.
    ServeViewer("1.5.3", kInstaller, false);
    // yes to the viewer question, ok to the failure box.
    EXPECT_EQ(Run("yes,ok"), 0);
    EXPECT_EQ(Count("SetLog.asp?ModelNm=corvane&ReqFirmVer=1.5.3&RCode=FALSE&RMsg=Fail"), 1u) << server.LogText();
    // The fallback start is the viewer, and the rejected installer is not kept in bin.
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));   // the viewer, not the installer
    EXPECT_FALSE(fs::exists(bin / "setup"));
    EXPECT_FALSE(fs::exists(bin / "__TempUpdate"));
    EXPECT_EQ(LogLines().back(), kFailureBox);
}

TEST_F(LauncherEndToEnd, RefusedFirmwarePackagesLeaveCardAsItWas) {
    Brand({true, false, false});
    const struct { std::string package; bool signature; const char* what; } cases[] = {
        {MakeZip({{"SETTING/fw.bin", "new"}, {"../../../outside.bin", "x"}}), true, "traversal entry"},
        {MakeZip({{"SETTING/fw.bin", "new"}, {"update/boot.bin", "BOOT", 0x1234u}}), true, "bad CRC"},
        {Package(), false, "bad signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.ClearRequests();
        // Clears the dialog log so each case's lines start fresh.
        fs::remove(testLog);
        ServeFirmware("1.03.00", c.package, c.signature);
        EXPECT_EQ(Run("yes,ok"), 0);
        EXPECT_EQ(Count("RCode=FALSE&RMsg=Fail"), 1u) << server.LogText();
        // Each refusal leaves no marker, no new files and no package copy.
        EXPECT_EQ(Listing(card), cardBefore);   // no marker, no files, no package copy
        const auto all = Listing(base);
        // No file named outside.bin appears anywhere in the listing of base.
        EXPECT_EQ(std::find(all.begin(), all.end(), "outside.bin"), all.end());
        EXPECT_EQ(LogLines(), (std::vector<std::string>{kFirmwarePrompt, "download dialog", "download dialog shown",
                                                        kFailureBox}));
    }
}

TEST_F(LauncherEndToEnd, DatabaseNeedsPartialContentAndNewerVersion) {
    Brand({false, true, false});
    // The server answers 200 with the whole body even though a range was asked for.
    Response whole;   // 200 with the whole file instead of 206
    whole.body = std::string("GDX2\x09\x09\x09", 7) + std::string(64, 'D');
    whole.fault = Fault::IgnoreRange;
    server.SetResponse("/vovidiv/driveinfo/12/gardelpoint.dx2", whole);
    EXPECT_EQ(Run(""), 0);
    // One request and nothing written: the whole body is refused even though its version bytes, 09
    // 09 09, are newer.
    EXPECT_EQ(Count("/driveinfo/"), 1u) << server.LogText();
    EXPECT_FALSE(fs::exists(card / "driveinfo"));

    server.ClearRequests();
    // Equal to the card's database: the range request alone settles it.
    ServeDatabase("\x02\x03\x04", 12);   // the same as the card's
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Count("/driveinfo/"), 1u);
    EXPECT_FALSE(fs::exists(card / "driveinfo"));
}

TEST_F(LauncherEndToEnd, Qc30RegionRules) {
    Brand({true, false, false});
    // Remainder up to 7: the support question only.
    SetupCfg(card, "QC30", "1.02.05", 0, -1);
    ServeFirmware("9.00.00", Package());
    EXPECT_EQ(Run("no"), 0);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "box yesno no|Not available for automatic firmware update with this firmware. Will you "
                              "visit our firmware update web site?."}));
    // The support question was answered No, and no package was asked for.
    EXPECT_EQ(Count("/fw/"), 0u);

    // 8..16: the region comes from the version; the report names it.
    fs::remove(testLog);
    server.ClearRequests();
    SetupCfg(card, "QC30", "1.12.10", 0, -1);
    ServeFirmware("1.00.11", Package());
    EXPECT_EQ(Run("yes"), 0);
    // The version service is asked with the bare model; the report adds the region taken from the
    // version, 12.
    EXPECT_EQ(Count("GetFirmVer.asp?ModelNm=QC30&"), 1u) << server.LogText();
    EXPECT_EQ(Count("SetLog.asp?ModelNm=QC30_12&ReqFirmVer=1.00.11&RCode=TRUE&RMsg=OK&CurFirmVer=1.12.10"), 1u);
    // QC30 is not among the dlver2 models, so its marker is dlver.
    EXPECT_EQ(Read(card / "SETTING" / "dlver"), "1.00.11");
}

TEST_F(LauncherEndToEnd, Qd10AndQd20GetNoDatabase) {
    Brand({false, true, false});
    ServeDatabase("\x09\x09\x09", 12);
    // Only the exact names QD10 and QD20 skip the database; lower-case qd20 makes both database
    // requests.
    const struct { const char* model; std::size_t requests; } cases[] = {{"QD10", 0}, {"QD20", 0}, {"qd20", 2}};
    for (const auto& c : cases) {
        server.ClearRequests();
        fs::remove_all(card / "driveinfo");
        SetupCfg(card, c.model, "1.0", 0, 12);
        EXPECT_EQ(Run(""), 0);
        EXPECT_EQ(Count("/driveinfo/12/"), c.requests) << c.model;
        EXPECT_EQ(fs::exists(card / "driveinfo" / "gardelpoint.dx2"), c.requests > 0) << c.model;
    }
}

TEST_F(LauncherEndToEnd, ViewerAlreadyRunning) {
    ServeFirmware("1.03.00", Package());
    // Holding the viewer's single-instance name makes the launcher do nothing at all.
    corvane::CSingleInstance viewer(corvane::kViewerInstanceName);
    ASSERT_TRUE(viewer.TryAcquire());
    EXPECT_EQ(Run("yes,yes"), 0);
    EXPECT_TRUE(server.Requests().empty()) << server.LogText();
    EXPECT_TRUE(Started(0).empty());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(LauncherEndToEnd, DeviceInfoFromViewerReplacesTheCard) {
    Brand({true, false, false});
    ServeFirmware("1.03.00", Package());
    const fs::path other = base / "other card";
    fs::create_directories(other / "setting");
    std::atomic<bool> sent{false};
    std::thread viewer([&] {
        // Once the firmware question is up (the script answers it after 4 s), the viewer reports
        // a different camera and card.
        if (!server.WaitForRequests(1, std::chrono::seconds(20))) return;
        // Lets the firmware question come up before the new device info arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Version, model, card root and region of the camera the viewer now reports.
        sent = corvane::SendDeviceInfoToLauncher({"1.02.00", "QA30", other.string(), 7});
    });
    EXPECT_EQ(Run("yes@4000"), 0);
    viewer.join();
    EXPECT_TRUE(sent);
    // The report names the reported camera: QA30 with region 7 and version 1.02.00.
    EXPECT_EQ(Count("SetLog.asp?ModelNm=QA30_7&ReqFirmVer=1.03.00&RCode=TRUE&RMsg=OK&CurFirmVer=1.02.00"), 1u)
        << server.LogText();
    // The other card has only a lower-case setting folder, and the package's SETTING entries land
    // in it.
    EXPECT_EQ(Read(other / "setting" / "fw.bin"), "FIRMWARE-IMAGE");   // into the existing folder
    EXPECT_EQ(Read(other / "setting" / "dlver2"), "1.03.00");   // QA30's marker
    // The original card is untouched.
    EXPECT_EQ(Listing(card), cardBefore);
}

// The viewer sends the "no card" form when it starts without a card and when it closes. One that
// arrives while the firmware question is up leaves nothing to install on: after Yes nothing is
// fetched or written, on the card or in the launcher's working folder, and the run is a failure.
TEST_F(LauncherEndToEnd, NoCardFromViewerDuringTheQuestionInstallsNothing) {
    Brand({true, false, false});
    ServeFirmware("1.03.00", Package());
    // The launcher inherits the test's working folder: make it a scratch one for this run.
    struct WorkingFolder {
        explicit WorkingFolder(const fs::path& p) : previous(fs::current_path()) { fs::current_path(p); }
        ~WorkingFolder() { fs::current_path(previous); }
        fs::path previous;
    };
    const fs::path scratch = base / "working folder";
    fs::create_directories(scratch);
    std::atomic<bool> sent{false};
    {
        const WorkingFolder cwd(scratch);
        std::thread viewer([&] {
            // The firmware request is the first; the launcher handles the message once its event
            // loop runs again, inside the question (answered after 4 s).
            if (server.WaitForRequests(1, std::chrono::seconds(20)))
                sent = corvane::SendDeviceInfoToLauncher({"", "", "", 0});
        });
        // Yes is answered after 4 s, after the empty device info has arrived.
        EXPECT_EQ(Run("yes@4000"), 0);
        viewer.join();
    }
    EXPECT_TRUE(sent);
    EXPECT_EQ(Count("/fw/package.zip"), 0u) << server.LogText();
    EXPECT_EQ(Count("SetLog.asp"), 1u);
    // The failure report tells of the camera the user agreed to update.
    EXPECT_EQ(Count("SetLog.asp?ModelNm=QA20_12&ReqFirmVer=1.03.00&RCode=FALSE&RMsg=Fail&CurFirmVer=V1.02.05"), 1u)
        << server.LogText();
    // The empty device info is logged before the question; after Yes only the failure box follows.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"device info |||0", kFirmwarePrompt, kFailureBox}));
    EXPECT_TRUE(Listing(scratch).empty());
    EXPECT_EQ(Listing(card), cardBefore);
    EXPECT_FALSE(fs::exists(bin / "__TempUpdate"));
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
}

TEST_F(LauncherEndToEnd, CancelledViewerUpdateKeepsThisRunsFirmware) {
    Brand({true, false, true});
    ServeFirmware("1.03.00", Package());
    ServeViewer("1.5.3", kInstaller);
    Response slow;
    slow.body = std::string(400000, 'i');
    slow.bytesPerSecond = 20000;
    server.SetResponse("/setup.bin", slow);
    EXPECT_EQ(Run("yes,yes,cancel@800"), 0);
    EXPECT_EQ(Count("SetLog.asp?ModelNm=QA20_12&ReqFirmVer=1.03.00&RCode=TRUE&RMsg=OK"), 1u) << server.LogText();
    EXPECT_EQ(Count("SetLog.asp?ModelNm=corvane&ReqFirmVer=1.5.3&RCode=FALSE&RMsg=None"), 1u);
    // The viewer run's clean-up touches only what the viewer run created.
    EXPECT_EQ(Read(card / "SETTING" / "fw.bin"), "FIRMWARE-IMAGE");
    EXPECT_EQ(Read(card / "update" / "boot.bin"), "BOOT");
    EXPECT_EQ(Read(card / "SETTING" / "dlver"), "1.03.00");
    EXPECT_FALSE(fs::exists(bin / "setup"));
    EXPECT_FALSE(fs::exists(bin / "__TempUpdate"));
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));
}

TEST_F(LauncherEndToEnd, NoCardAsksOnlyForTheViewerAndNoLibraryEndsSilently) {
    // Served, but no card means none of the database, firmware or viewer offers may apply.
    ServeDatabase("\x09\x09\x09", 12);
    ServeFirmware("1.03.00", Package());
    ServeViewer("1.0", kInstaller);
    const fs::path empty = base / "empty";
    fs::create_directories(empty);
    // The card search is pointed at an empty folder, so no card is found and only the viewer
    // version is asked for.
    EXPECT_EQ(Run("yes,yes", {{"CORVANE_CARD_ROOTS", empty.string()}}), 0);
    EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /link/VoviDiv/GetViewerVer.asp?ModelNm=CorvaneViewer"}));
    EXPECT_EQ(Started(1), (std::vector<std::string>{ViewerLine()}));

    server.ClearRequests();
    fs::remove(stubLog);
    // Without VmImage.rcc in bin the launcher makes no request, starts nothing and shows nothing.
    fs::remove(bin / "VmImage.rcc");
    EXPECT_EQ(Run("yes,yes"), 0);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Started(0).empty());
    EXPECT_TRUE(LogLines().empty());
}
