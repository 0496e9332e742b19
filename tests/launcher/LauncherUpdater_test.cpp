/*
 * Drives CLauncherUpdater through its three checks (safety database, firmware and viewer).
 * FakeHost stands in for dialogs, downloads and program start, and FakeTransport stands in for the
 * version service. Each check is a separate call that posts the message for the next, and RunChain
 * follows those posts the way the message loop would. The card is a temporary folder with a binary
 * setup.cfg written by Card. The tests assert the requests made, the boxes shown, the downloads
 * run, the dlver marker and, where the chain ends, the single viewer start and quit.
 */
#include "FakeTransport.h"
#include "common/config/Config.h"
#include "launcher/LauncherUpdater.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <utility>

namespace fs = std::filesystem;
using namespace launcher;

namespace {

const char* kSvc = "http://svc";
const char* kDb = "http://db";

// Records everything the updater asks of its host. Scripted answers, the download callback and the
// whileAsking hook let a test steer each outcome.
struct FakeHost : ILauncherHost {
    std::deque<int> answers;                 // message-box answers in order (default: No)
    std::vector<CString> boxes;
    std::function<int(const DownloadJob&, DownloadRun&)> download;
    std::function<void()> whileAsking;       // runs while a box is up (its nested loop)
    std::vector<DownloadJob> jobs;
    std::vector<UINT> posted;
    int quits = 0;
    std::vector<fs::path> started;
    std::vector<std::string> opened;

    int MessageBox(const CString& text, BoxKind kind) override {
        boxes.push_back(text);
        // std::exchange clears the hook before it runs, so it fires only for the first box.
        if (whileAsking) std::exchange(whileAsking, nullptr)();
        // Exclamation boxes are plain notices: they return OK without using up a scripted answer.
        if (kind == BoxKind::OkExclamation) return kIdOk;
        if (answers.empty()) return kIdNo;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    int RunDownload(const DownloadJob& job, std::atomic<bool>& cancel, DownloadRun& run) override {
        jobs.push_back(job);
        const int r = download ? download(job, run) : kIdOk;
        // Any result other than OK also raises the cancel flag, so the updater sees the run as
        // cancelled.
        if (r != kIdOk) cancel = true;
        return r;
    }
    void PostStep(UINT m) override { posted.push_back(m); }
    void Quit() override { ++quits; }
    bool StartProgram(const fs::path& p, const std::vector<std::string>& args, const fs::path& dir) override {
        // The viewer must start without arguments and with its own folder as the working
        // directory.
        EXPECT_TRUE(args.empty());
        EXPECT_EQ(dir, p.parent_path());
        started.push_back(p);
        return true;
    }
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
};

// Uses the same layout the card parser reads: model at offset 8, version at 40, database at 224
// and region at 460, the numbers little-endian. The strings are copied whole.
std::vector<std::uint8_t> SetupCfg(const char* model, const char* version, std::uint32_t db, std::int32_t region) {
    std::vector<std::uint8_t> b(764, 0);
    std::memcpy(b.data() + 8, model, std::strlen(model));
    std::memcpy(b.data() + 40, version, std::strlen(version));
    for (int i = 0; i < 4; ++i) b[224 + i] = static_cast<std::uint8_t>(db >> (8 * i));
    for (int i = 0; i < 4; ++i) b[460 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(region) >> (8 * i));
    return b;
}

class UpdaterTest : public ::testing::Test {
protected:
    // Box texts are compared with English strings, so the language is loaded once for the whole
    // suite.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadLanguage(u"english")); }
    void SetUp() override {
        base = fs::temp_directory_path() / ("corvane_updater_" + std::to_string(::getpid()));
        fs::remove_all(base);
        card = base / "card";
        module = base / "bin";
        fs::create_directories(card / "SETTING");
        fs::create_directories(module);
        // Judging by how the tests use them, the switches are firmware, safety database and
        // viewer, and all three start on.
        settings.switches = {true, true, true};
        settings.viewerModel = u"corvane";
        // The addresses are the service, the database and the support page, in that order.
        // Requests are matched against kSvc and kDb.
        settings.addresses = {CString(kSvc), CString(kDb), CString(u"http://web/Support/Download")};
    }
    void TearDown() override { fs::remove_all(base); }

    void Card(const char* model, const char* version, std::uint32_t db, std::int32_t region) {
        const auto b = SetupCfg(model, version, db, region);
        std::ofstream(card / "SETTING" / "setup.cfg", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void Firmware(const std::string& version) {
        // Answers every firmware query with the given version and a zip link on the service host.
        transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/GetFirmVer.asp"] = {
            true, R"({"RCode":"0","RMsg":"","FirmVer":")" + version + R"(","FirmUrl":"http://svc/fw.zip"})"};
    }
    std::unique_ptr<CLauncherUpdater> Make() {
        auto u = std::make_unique<CLauncherUpdater>(host, transport, settings, module);
        // The first root does not exist, so detection has to move on to the real card.
        u->DetectMemoryCard({base / "nocard", card});
        return u;
    }
    // Runs the three steps as the posted messages chain them.
    void RunChain(CLauncherUpdater& u) {
        u.OnCheckSafetyDb();
        // Each step runs only if the previous one posted the next message, so a step that ends the
        // chain stops the run here.
        if (host.posted.empty() || host.posted.back() != WM_LAUNCHER_CHECK_FIRMWARE) return;
        u.OnCheckFirmware();
        if (host.posted.back() != WM_LAUNCHER_CHECK_VIEWER) return;
        u.OnCheckViewer();
    }
    std::string ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path base, card, module;
    LauncherSettings settings;
    FakeHost host;
    FakeTransport transport;
};

}  // namespace

TEST_F(UpdaterTest, FullChainWithFirmwareUpdate) {
    Card("QA20", "V1.02.05", 0x020a0500u, 12);
    // Region 12 selects this database path. Against the card's 0x020a0500 these answer bytes count
    // as newer, so the database is downloaded without any box.
    transport.byPrefix[std::string(kDb) + "/vovidiv/driveinfo/12/gardelpoint.dx2"] = {true, "\x02\x0a\x06"};
    Firmware("1.03.00");
    transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/SetLog.asp"] = {true, ""};
    transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/GetViewerVer.asp"] = {true, R"({"WinViwerVer":"1.0","WinViwerUrl":"u"})"};
    // The single Yes goes to the firmware question, since the database download asks nothing.
    host.answers = {kIdYes};
    host.download = [](const DownloadJob&, DownloadRun& run) {
        run.status = u"OK";
        run.installed = true;
        return kIdOk;
    };
    auto u = Make();
    RunChain(*u);

    // Both downloads target the detected card, with the database first and the firmware second.
    ASSERT_EQ(host.jobs.size(), 2u);
    EXPECT_EQ(host.jobs[0].mode, LAUNCHER_MODE_SAFETYDB);
    EXPECT_EQ(host.jobs[0].url, "http://db/vovidiv/driveinfo/12/gardelpoint.dx2");
    EXPECT_EQ(host.jobs[0].cardRoot, card);
    EXPECT_EQ(host.jobs[1].mode, LAUNCHER_MODE_FIRMWARE);
    EXPECT_EQ(host.jobs[1].url, "http://svc/fw.zip");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], CString(u"New version of QA20(1.03.00) firmware is now available. Do you want to upgrade now?"));
    // After an installed firmware run, the offered version is written to SETTING/dlver.
    EXPECT_EQ(ReadFile(card / "SETTING" / "dlver"), "1.03.00");
    ASSERT_EQ(transport.log.size(), 4u);
    // The model carries the region as _12, and the current version is sent exactly as stored on
    // the card, including its leading V.
    EXPECT_EQ(transport.log[1], "http://svc/link/VoviDiv/GetFirmVer.asp?ModelNm=QA20_12&FileType=zip&CurFirmVer=V1.02.05");
    EXPECT_EQ(transport.log[2],
              "http://svc/link/VoviDiv/SetLog.asp?ModelNm=QA20_12&ReqFirmVer=1.03.00&RCode=TRUE&RMsg=OK&CurFirmVer=V1.02.05");
    EXPECT_EQ(transport.log[3], "http://svc/link/VoviDiv/GetViewerVer.asp?ModelNm=corvane");
    // No installed viewer version: no viewer update; the viewer starts once from its folder.
    EXPECT_EQ(host.started, (std::vector<fs::path>{module / "Corvane_Main"}));
    EXPECT_EQ(host.quits, 1);
}

TEST_F(UpdaterTest, FailedRequestStartsViewerOnceAndEndsChain) {
    Card("QA20", "1.02.05", 0, -1);   // no region: no database request
    auto u = Make();
    RunChain(*u);
    // The firmware query is the only request and has no scripted answer, so it fails. The chain
    // then ends without a viewer query, but the viewer is still started and the launcher quits.
    EXPECT_EQ(transport.log.size(), 1u);
    EXPECT_EQ(transport.Count("GetFirmVer"), 1u);
    EXPECT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.quits, 1);
    EXPECT_EQ(host.posted, (std::vector<UINT>{WM_LAUNCHER_CHECK_FIRMWARE}));

    // Without a card only the viewer request is made, and it is the one that fails.
    FakeHost other;
    FakeTransport none;
    // A second updater with its own host and an empty transport, so nothing answers it.
    CLauncherUpdater v(other, none, settings, module);
    EXPECT_FALSE(v.DetectMemoryCard({base / "nocard"}));
    // All three steps are called directly, and only the viewer step sends a request.
    v.OnCheckSafetyDb();
    v.OnCheckFirmware();
    v.OnCheckViewer();
    EXPECT_EQ(none.log, (std::vector<std::string>{"http://svc/link/VoviDiv/GetViewerVer.asp?ModelNm=corvane"}));
    EXPECT_EQ(other.started.size(), 1u);
    EXPECT_EQ(other.quits, 1);
}

TEST_F(UpdaterTest, DatabaseSkippedForQd10AndQd20Only) {
    // The skip is an exact, case-sensitive match: lower case or a trailing space still asks for
    // the database.
    const struct { const char* model; bool asked; } cases[] = {{"QD10", false}, {"QD20", false}, {"qd10", true}, {"QD10 ", true}};
    for (const auto& c : cases) {
        transport.log.clear();
        Card(c.model, "1.0", 0, 3);
        // Only the database switch is on.
        settings.switches = {false, true, false};
        auto u = Make();
        u->OnCheckSafetyDb();
        EXPECT_EQ(transport.Count("/driveinfo/3/"), c.asked ? 1u : 0u) << c.model;
    }
}

TEST_F(UpdaterTest, SwitchesOffPassStraightOn) {
    Card("QA20", "1.0", 0, 3);
    settings.switches = {false, false, false};
    auto u = Make();
    RunChain(*u);
    // With every switch off no request goes out, yet the viewer is still started and the launcher
    // quits.
    EXPECT_TRUE(transport.log.empty());
    EXPECT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(UpdaterTest, FirmwareOutcomes) {
    // Each row holds the answer to the firmware question, what the download dialog returns, and
    // whether the install finished. It also holds the expected report text, whether dlver is
    // written and whether a failure box follows.
    const struct {
        int answer, dialog;
        bool installed;
        const char* report;   // nullptr: no report
        bool marker, failureBox;
    } cases[] = {
        {kIdNo, kIdOk, false, nullptr, false, false},
        {kIdYes, kIdOk, true, "RCode=TRUE&RMsg=OK", true, false},
        {kIdYes, kIdCancel, false, "RCode=FALSE&RMsg=None", false, false},
        {kIdYes, DOWNLOAD_RESULT_FAILED, false, "RCode=FALSE&RMsg=Fail", false, true},
        {kIdYes, -1, false, "RCode=FALSE", false, true},            // the dialog could not run
        {kIdYes, kIdCancel, true, "RCode=TRUE&RMsg=OK", true, false},  // cancel after the install finished
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " dialog " << c.dialog << " installed " << c.installed);
        fs::remove(card / "SETTING" / "dlver");
        // Host, log and marker are reset so that no row sees another row's state.
        host = FakeHost();
        transport.log.clear();
        Card("QA20", "1.02.05", 0, -1);
        Firmware("1.03.00");
        transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/SetLog.asp"] = {true, ""};
        host.answers = {c.answer};
        const fs::path leftover = card / "new.bin";
        // The download creates new.bin and lists it as created, so the test can see whether a run
        // that did not install removes its files.
        host.download = [&](const DownloadJob&, DownloadRun& run) {
            std::ofstream(leftover) << "x";
            run.created = {leftover};
            run.installed = c.installed;
            // status becomes the report's RMsg, giving OK, Fail or None as the table expects.
            run.status = c.installed ? u"OK" : (c.dialog == DOWNLOAD_RESULT_FAILED ? u"Fail" : u"None");
            return c.dialog;
        };
        auto u = Make();
        u->OnCheckFirmware();
        // Whatever the outcome, the firmware step posts the viewer check next.
        EXPECT_EQ(host.posted, (std::vector<UINT>{WM_LAUNCHER_CHECK_VIEWER}));
        EXPECT_EQ(transport.Count("SetLog"), c.report ? 1u : 0u);
        if (c.report) {
            EXPECT_EQ(transport.Count(c.report), 1u) << transport.log.back();
        }
        EXPECT_EQ(fs::exists(card / "SETTING" / "dlver"), c.marker);
        // One box is the question, and a failed or unrun dialog adds the failure notice.
        EXPECT_EQ(host.boxes.size(), c.failureBox ? 2u : 1u);
        if (c.failureBox) {
            EXPECT_EQ(host.boxes.back(), CString(u"Failed to download updates"));
        }
        if (c.answer == kIdYes) {
            EXPECT_EQ(fs::exists(leftover), c.installed);   // a cancelled run's files go
        }
        fs::remove(leftover);
    }
}

TEST_F(UpdaterTest, Qc30Rules) {
    settings.switches = {true, false, false};
    transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/SetLog.asp"] = {true, ""};
    // Remainder up to 7: the support question, never an update; Yes opens the support page.
    Card("QC30", "1.02.05", 0, -1);
    Firmware("9.00.00");
    host.answers = {kIdYes};
    auto u = Make();
    u->OnCheckFirmware();
    ASSERT_EQ(host.boxes.size(), 1u);
    // On a QC30 with version 1.02.05 the card gets the support question instead of an update
    // offer, even though 9.00.00 is offered. Yes opens the third address, and no download runs.
    EXPECT_EQ(host.boxes[0], CString(kQc30NotAutomaticText));
    EXPECT_EQ(host.opened, (std::vector<std::string>{"http://web/Support/Download"}));
    EXPECT_TRUE(host.jobs.empty());

    // 8..16: the region comes out of the version and names the model in the report.
    host = FakeHost();
    transport.log.clear();
    Card("QC30", "1.12.10", 0, -1);
    Firmware("1.00.11");
    host.answers = {kIdYes};
    host.download = [](const DownloadJob&, DownloadRun& run) {
        run.status = u"OK";
        run.installed = true;
        return kIdOk;
    };
    u = Make();
    u->OnCheckFirmware();
    EXPECT_EQ(host.jobs.size(), 1u);
    // The region is read from version 1.12.10 as 12 and replaces the card's -1, so the report
    // names QC30_12.
    EXPECT_EQ(u->m_nRegionCode, 12);
    EXPECT_EQ(transport.Count("SetLog.asp?ModelNm=QC30_12&"), 1u) << transport.log.back();
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(UpdaterTest, DeviceInfoReplacesCardValues) {
    Card("QA20", "1.0", 0x01000000, 5);
    auto u = Make();
    const fs::path other = base / "other card";
    fs::create_directories(other);
    // The fields are version, model, card root and region, and the model matches the card's.
    u->ApplyDeviceInfo({"1.2.3.4", "QA20", other.string(), 9});
    EXPECT_EQ(u->m_strDevVersion, CString(u".3.4"));
    EXPECT_EQ(u->m_strUsbPath, other);
    EXPECT_EQ(u->m_nRegionCode, 9);
    EXPECT_TRUE(u->m_bCardFound);
    // Device info carries no database version, so the one read from the card stays.
    EXPECT_EQ(u->m_dwCardDbVersion, 0x01000000u);
    // The "no card" form, or a root that is not a folder, leaves no card to write to.
    for (const std::string& root : {std::string(), std::string("relative/x"), (base / "missing").string()}) {
        auto w = Make();
        w->ApplyDeviceInfo({"1.0", "QB10", root, -1});
        EXPECT_FALSE(w->m_bCardFound) << root;
        EXPECT_TRUE(w->m_strUsbPath.empty());
        transport.log.clear();
        settings.switches = {true, false, false};
        w->OnCheckFirmware();
        EXPECT_TRUE(transport.log.empty());
    }
}

TEST_F(UpdaterTest, NoCardDuringTheFirmwareQuestionIsAFailedRun) {
    settings.switches = {true, false, false};
    Card("QA20", "1.02.05", 0, 12);
    Firmware("1.03.00");
    transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/SetLog.asp"] = {true, ""};
    host.answers = {kIdYes};
    auto u = Make();
    // The hook runs while the firmware question is up and passes the empty "no card" form, so the
    // Yes answer finds no card to install on.
    host.whileAsking = [&] { u->ApplyDeviceInfo({}); };   // the viewer's "no card" form
    u->OnCheckFirmware();
    EXPECT_TRUE(host.jobs.empty());
    ASSERT_EQ(host.boxes.size(), 2u);
    // The second box is the language's IDS_STRING134 text. The run is reported as a failure, but
    // the chain still goes on to the viewer.
    EXPECT_EQ(host.boxes[1], GetLangText(u"IDS_STRING134"));
    EXPECT_EQ(transport.Count("SetLog.asp"), 1u);
    // The report names the camera and versions the question was about.
    EXPECT_EQ(transport.Count("SetLog.asp?ModelNm=QA20_12&ReqFirmVer=1.03.00&RCode=FALSE&RMsg=Fail&CurFirmVer=1.02.05"), 1u)
        << transport.log.back();
    EXPECT_FALSE(fs::exists(card / "SETTING" / "dlver"));
    EXPECT_EQ(host.posted, (std::vector<UINT>{WM_LAUNCHER_CHECK_VIEWER}));
}

TEST_F(UpdaterTest, DescriptionDuringRunWaitsUntilTheStepIsDone) {
    settings.switches = {true, false, false};
    Card("QA20", "1.02.05", 0, -1);
    Firmware("1.03.00");
    transport.byPrefix[std::string(kSvc) + "/link/VoviDiv/SetLog.asp"] = {true, ""};
    host.answers = {kIdYes};
    const fs::path other = base / "other";
    fs::create_directories(other);
    auto u = Make();
    host.download = [&](const DownloadJob& job, DownloadRun& run) {
        // The new description arrives mid-download, and the job must still hold the old card root.
        u->ApplyDeviceInfo({"2.0", "QA30", other.string(), 4});   // arrives inside the progress dialog
        EXPECT_EQ(job.cardRoot, card);
        run.status = u"OK";
        run.installed = true;
        return kIdOk;
    };
    u->OnCheckFirmware();
    // Report and marker name the camera and card the run installed on...
    EXPECT_EQ(transport.Count("SetLog.asp?ModelNm=QA20&ReqFirmVer=1.03.00&RCode=TRUE&RMsg=OK&CurFirmVer=1.02.05"), 1u)
        << transport.log.back();
    EXPECT_EQ(ReadFile(card / "SETTING" / "dlver"), "1.03.00");
    // Nothing is written under the new root.
    EXPECT_FALSE(fs::exists(other / "setting"));
    // ...and the description counts from then on.
    EXPECT_EQ(u->m_strDevName, CString(u"QA30"));
    EXPECT_EQ(u->m_strUsbPath, other);
    EXPECT_EQ(u->m_nRegionCode, 4);
}
