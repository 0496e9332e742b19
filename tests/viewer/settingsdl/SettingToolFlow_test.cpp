/*
 * Exercises CSettingToolFlow end to end, starting from OnSettingToolCommand. The command reads
 * camera information through a replaceable reader and first looks for a signed settings tool on
 * the card. Failing that, it reads the url.cfg pointer file, asks the user in a Yes/No box, and
 * downloads the package and its detached signature from a local HTTP test server. It then installs
 * the package on the card and starts the tool. TestMessageBoxes captures the boxes and answers
 * them from a queue, a lambda replaces the program starter and only records what would run, and a
 * ModalScript made by WhenDialog before the command drives the download dialog. Each test checks
 * LastOutcome, LastRefusal, box texts and captions, server requests and a snapshot of the card
 * taken before the command.
 */
#include "Fixtures.h"

#include "common/brand/BrandConfig.h"
#include "common/config/Config.h"
#include "platform/win/testing/TestApp.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/support/ModalScript.h"
#include "tools/testserver/TestHttpServer.h"
#include "viewer/settingsdl/SettingToolFlow.h"

#include <chrono>
#include <functional>
#include <memory>

using namespace settingsdl;
namespace fs = std::filesystem;
using corvane::testserver::Fault;
using corvane::testserver::Response;
using Outcome = CSettingToolFlow::Outcome;

namespace {

// A shell script as the tool's body, so the same bytes could actually run; the flow tests only
// record starts.
const std::string kToolBody = "#!/bin/sh\nexit 0\n";

class FlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        corvane::wintest::EnsureApplication();
        ASSERT_TRUE(LoadLanguage(u"english"));
    }
    void SetUp() override {
        // The global brand config is saved here and restored in TearDown. Tests set a distinct
        // window title so that brand captions can be told apart from the fixed caption.
        savedBrand = g_brandConfig;
        g_brandConfig.strWindowTitle = u"Brand Title";
        ASSERT_TRUE(server.IsRunning());
        info = card.Info();
        // The reader captures this and returns a copy of info on each call, so a test can change
        // info, as NoCard clears it, before running the command.
        previousReader = SetCameraInfoReader([this] { return info; });
        auto& o = flow.Options();
        o.tempFolder = card.Scratch() / "program";
        o.toolRunFolder = card.Scratch() / "run";
        o.publicKey = key.PublicKey();
        o.showDelay = std::chrono::milliseconds(50);
        // Records each start with the program's bytes read at that moment, so tests can compare
        // them with what was signed, and always reports success.
        o.start = [this](const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
            started.push_back({program, workDir, sdltest::ReadFile(program)});
            // The flow never passes arguments to the tool.
            EXPECT_TRUE(args.empty());
            return true;
        };
        // A recording outside SETTING, so the card snapshots also cover files the flow must not
        // touch.
        sdltest::WriteFile(card.root / "DCIM" / "rec.mp4", "video");
    }
    void TearDown() override {
        SetCameraInfoReader(previousReader);
        g_brandConfig = savedBrand;
    }

    // The zip holds the tool, the tool's own signature and a language folder; the zip as a whole
    // is signed separately by the callers of Serve.
    std::string Package(const std::string& tool = kToolBody) const {
        return sdltest::MakeZip({{"QC50_Setting.exe", tool},
                                 {"QC50_Setting.exe.sig", key.Sign(tool)},
                                 {"lang/", ""},
                                 {"lang/en/strings.txt", "strings"}});
    }
    void Serve(const std::string& zip, const std::string& signature) {
        server.SetBytes("/pkg.zip", zip);
        server.SetBytes("/pkg.zip.sig", signature);
        // url.cfg in a sectioned key=value form with CRLF line ends, whose url value points at the
        // test server's package.
        sdltest::WriteFile(card.setting / "url.cfg", "[setting]\r\nurl=" + server.Url("/pkg.zip") + "\r\n");
    }
    void ServeSigned() {
        const std::string zip = Package();
        // The zip's own signature is served beside it as pkg.zip.sig, signed with the fixture key.
        Serve(zip, key.Sign(zip));
    }
    // Acts once on the download dialog when it satisfies the condition; the dialog must get there,
    // and end afterwards, within the deadline.
    void WhenDialog(std::function<bool(CSettingDownloadDlg&)> condition, std::function<void(CSettingDownloadDlg&)> act) {
        // Replaces any earlier script. The condition checks IsWindow first because the flow may
        // not have created the dialog yet when the script polls.
        script = std::make_unique<corvane::testsupport::ModalScript>(std::vector<corvane::testsupport::ModalScript::Step>{
            {"the download dialog in the state the test acts on",
             [this, condition] {
                 CSettingDownloadDlg& dlg = flow.DownloadDialog();
                 return ::IsWindow(dlg.GetSafeHwnd()) && condition(dlg);
             },
             [this, act] { act(flow.DownloadDialog()); }}});
    }
    // True only if a script was set and its single step has run.
    bool Acted() const { return script && script->Finished(); }
    // Besides work folders in SETTING, the downloaded package and its .sig file must be gone from
    // the temp folder.
    bool NoLeftovers() const {
        for (const auto& e : fs::directory_iterator(card.setting))
            if (e.path().filename().string().rfind(".corvane-", 0) == 0) return false;
        std::error_code ec;
        return !fs::exists(card.Scratch() / "program" / kTempDownloadName, ec) &&
               !fs::exists(card.Scratch() / "program" / (std::string(kTempDownloadName) + ".sig"), ec);
    }
    // at() throws when fewer boxes were shown, so a missing box fails the test instead of reading
    // past the end.
    const MessageBoxRequest& Box(std::size_t i) const { return boxes.Shown().at(i); }

    struct Started {
        fs::path program, workDir;
        std::string bytes;
    };

    sdltest::Card card;
    sdltest::TestKey key;
    corvane::testserver::TestHttpServer server;
    corvane::wintest::TestMessageBoxes boxes;
    CameraInfo info;
    CameraInfoReader previousReader;
    BrandConfig savedBrand;
    std::vector<Started> started;
    CSettingToolFlow flow;
    std::unique_ptr<corvane::testsupport::ModalScript> script;
};

}  // namespace

TEST_F(FlowTest, NoCard) {
    // An empty CameraInfo means there is no card, so the flow stops with one box and goes no
    // further.
    info = CameraInfo();
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::NoSettingFiles);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Box(0).text, u"Cannot find setting files on the memory card.");
    EXPECT_EQ(Box(0).caption, u"Corvane");
    // No owner was set with SetOwner, so the box has no owner window.
    EXPECT_EQ(Box(0).owner, nullptr);
}

TEST_F(FlowTest, VerifiedToolOnTheCardStartsAtOnce) {
    ServeSigned();
    sdltest::WriteFile(card.setting / "QC50_Setting.exe", kToolBody);
    sdltest::WriteFile(card.setting / "QC50_Setting.exe.sig", key.Sign(kToolBody));
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::ToolStarted);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].bytes, kToolBody);
    EXPECT_EQ(started[0].workDir, card.setting);
    EXPECT_TRUE(boxes.Shown().empty());
    // A verified tool already on the card is started directly from it with SETTING as its working
    // folder, without any request to the server.
    EXPECT_TRUE(server.Requests().empty()) << server.LogText();   // no network, no pointer file read
}

TEST_F(FlowTest, UnverifiedToolIsNeverStarted) {
    // The signature matches the untampered body, so the check fails on the extra bytes.
    sdltest::WriteFile(card.setting / "QC50_Setting.exe", kToolBody + "tampered");
    sdltest::WriteFile(card.setting / "QC50_Setting.exe.sig", key.Sign(kToolBody));
    // Without a pointer file: why the tool was refused, with the brand caption.
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::ToolNotStarted);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Box(0).text, u"The settings tool on the memory card failed its signature check, so it was not started.");
    EXPECT_EQ(Box(0).caption, u"Brand Title");
    // With one: the same notice, then the download is offered (declined here).
    ServeSigned();
    // Queued before the command; the download offer that follows the refusal box takes this
    // answer.
    boxes.QueueAnswer(IDNO);
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::Declined);
    // One box from the first run, then the refusal and the Yes/No offer from the second run.
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(Box(1).text, Box(0).text);
    EXPECT_EQ(Box(2).caption, u"Notice");
    EXPECT_EQ(Box(2).type, MB_YESNO);
    EXPECT_TRUE(started.empty());
}

TEST_F(FlowTest, EachToolRefusalSaysWhyInTheUsersLanguage) {
    using Refusal = CSettingToolFlow::Refusal;
    const struct {
        const char* name;
        bool signature;       // a signature file beside the tool
        bool tampered;        // the tool differs from what was signed
        const char* keyText;  // null: the test key
        bool startWorks;
        Refusal refusal;
        const char16_t* english;
    } cases[] = {
        {"unsigned tool", false, false, nullptr, true, Refusal::ToolNotSigned,
         u"The settings tool on the memory card is not signed, so it was not started."},
        {"tampered tool", true, true, nullptr, true, Refusal::ToolSignatureFails,
         u"The settings tool on the memory card failed its signature check, so it was not started."},
        {"no usable key", true, false, "not a key", true, Refusal::NoSigningKey,
         u"No signing key is set up for this viewer, so the settings tool and package cannot be checked."},
        {"start fails", true, false, nullptr, false, Refusal::ToolStartFailed,
         u"The settings tool could not be started."},
    };
    // A pointer file is there too: only a tool that might be replaced by a checked package
    // leads on to the download offer (declined here).
    ServeSigned();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path tool = card.setting / "QC50_Setting.exe";
        sdltest::WriteFile(tool, c.tampered ? kToolBody + "x" : kToolBody);
        fs::remove(tool.string() + ".sig");
        if (c.signature) sdltest::WriteFile(tool.string() + ".sig", key.Sign(kToolBody));
        // Every case sets the key, so the unusable key of one case cannot carry over into the
        // next.
        flow.Options().publicKey = c.keyText ? std::string(c.keyText) : key.PublicKey();
        // The recording starter is saved and put back at the end of each case, after the
        // start-fails case has swapped in a starter that reports failure.
        const auto previousStart = flow.Options().start;
        if (!c.startWorks) flow.Options().start = [](const fs::path&, const std::vector<std::string>&, const fs::path&) {
            return false;
        };
        // Only the unsigned and failed-signature refusals go on to the download offer; a missing
        // key or a failed start ends with the refusal box alone.
        const bool offersDownload = c.refusal == Refusal::ToolNotSigned || c.refusal == Refusal::ToolSignatureFails;
        if (offersDownload) boxes.QueueAnswer(IDNO);
        const std::size_t before = boxes.Shown().size();
        flow.OnSettingToolCommand();
        EXPECT_EQ(flow.LastRefusal(), c.refusal);
        // One box per refusal, plus the Yes/No offer where one follows.
        ASSERT_EQ(boxes.Shown().size(), before + (offersDownload ? 2 : 1));
        EXPECT_EQ(Box(before).text, CString(c.english));
        EXPECT_EQ(Box(before).caption, u"Brand Title");
        EXPECT_EQ(flow.LastOutcome(), offersDownload ? Outcome::Declined : Outcome::ToolNotStarted);

        // The same refusal in another language reads in that language.
        ASSERT_TRUE(LoadLanguage(u"german"));
        // RefusalTextKey maps the refusal to the language key of its message, read here in German
        // for the comparison.
        const CString german = GetLangText(CSettingToolFlow::RefusalTextKey(c.refusal));
        if (offersDownload) boxes.QueueAnswer(IDNO);
        flow.OnSettingToolCommand();
        ASSERT_TRUE(LoadLanguage(u"english"));
        flow.Options().start = previousStart;
        EXPECT_FALSE(german.IsEmpty());
        EXPECT_NE(german, CString(c.english));
        // The refusal box is the last box shown or, when an offer followed it, the one before the
        // last.
        EXPECT_EQ(boxes.Shown().at(boxes.Shown().size() - (offersDownload ? 2 : 1)).text, german);
    }
    // Across all cases nothing was started and nothing was fetched, since every offer was
    // declined.
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(server.Requests().empty()) << server.LogText();
}

TEST_F(FlowTest, PointerFileWithoutAnAddress) {
    // Three pointer files that give no usable address: an address without url=, an ftp address,
    // and no address at all.
    const char* texts[] = {"http://127.0.0.1/pkg.zip\r\n", "url=ftp://127.0.0.1/pkg.zip\n", "nothing here\n"};
    for (const char* text : texts) {
        sdltest::WriteFile(card.setting / "url.cfg", text);
        const std::size_t before = boxes.Shown().size();
        flow.OnSettingToolCommand();
        EXPECT_EQ(flow.LastOutcome(), Outcome::NoSettingFiles) << text;
        ASSERT_EQ(boxes.Shown().size(), before + 1) << text;
        EXPECT_EQ(flow.LastRefusal(), CSettingToolFlow::Refusal::NoAddress) << text;
        EXPECT_EQ(boxes.Shown().back().text,
                  u"The download address file on the memory card (url.cfg) holds no download address.");
        EXPECT_EQ(boxes.Shown().back().caption, u"Corvane");
    }
    // None of the three led to any request.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FlowTest, DeclinedPromptDoesNothing) {
    ServeSigned();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, CString(), u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    // SetOwner makes the given window the owner of the prompt, checked below by its handle.
    flow.SetOwner(&owner);
    boxes.QueueAnswer(IDNO);
    const auto before = sdltest::Snapshot(card.root);
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::Declined);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Box(0).text, u"Cannot find the setup file on the memory card.\nDownload Setting.exe file and try again.");
    EXPECT_EQ(Box(0).caption, u"Notice");
    EXPECT_EQ(Box(0).type, MB_YESNO);
    EXPECT_EQ(Box(0).yesText, u"Download");
    EXPECT_EQ(Box(0).noText, u"Cancel");
    EXPECT_EQ(Box(0).owner, owner.GetSafeHwnd());
    // The address is parsed from url.cfg before the prompt, yet nothing is fetched and nothing on
    // the card changes when the user declines.
    EXPECT_EQ(flow.SettingUrl(), CString(server.Url("/pkg.zip")));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
}

TEST_F(FlowTest, AddressWithoutRangeAnswersShowsNoInformation) {
    const std::string zip = Package();
    Response whole;
    whole.body = zip;
    whole.fault = Fault::IgnoreRange;   // 200 instead of 206, although the file could be fetched
    server.SetResponse("/pkg.zip", whole);
    server.SetBytes("/pkg.zip.sig", key.Sign(zip));
    sdltest::WriteFile(card.setting / "url.cfg", "url=" + server.Url("/pkg.zip") + "\n");
    boxes.QueueAnswer(IDYES);
    CString status, notice;
    // The dialog is acted on once it is visible with its Ok button showing, which is the
    // no-information state.
    WhenDialog([](CSettingDownloadDlg& d) { return d.IsWindowVisible() && d.OkButton().IsWindowVisible(); },
               [&](CSettingDownloadDlg& d) {
                   status = d.GetStatusText();
                   notice = d.GetNoticeText();
                   d.OkButton().Click();
               });
    const auto before = sdltest::Snapshot(card.root);
    flow.OnSettingToolCommand();
    EXPECT_TRUE(Acted());
    EXPECT_EQ(flow.LastOutcome(), Outcome::NoInformation);
    EXPECT_EQ(status, u"Could not get the download information.");
    EXPECT_EQ(notice, u"Please check your PC’s internet connection.");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << server.LogText();   // the probe only
    // The probe asks for bytes 4 through 6, three bytes by the inclusive HTTP Range rule. A full
    // 200 answer to it ends the run as no information before the package is fetched.
    EXPECT_EQ(requests[0].Header("Range").value_or(""), "bytes=4-6");
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
    EXPECT_TRUE(started.empty());
}

TEST_F(FlowTest, DownloadInstallsThePackageAndStartsTheTool) {
    ServeSigned();
    boxes.QueueAnswer(IDYES);
    bool wasVisible = false;
    // The script waits for completion and then clicks Ok, which lets the flow go on to start the
    // tool.
    WhenDialog([](CSettingDownloadDlg& d) { return d.ReachedCompletion(); },
               [&](CSettingDownloadDlg& d) {
                   wasVisible = d.IsWindowVisible();
                   d.OkButton().Click();
               });
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::Installed);
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(sdltest::ReadFile(card.setting / "QC50_Setting.exe"), kToolBody);
    EXPECT_EQ(sdltest::ReadFile(card.setting / "lang" / "en" / "strings.txt"), "strings");
    ASSERT_EQ(started.size(), 1u);
    // An installed tool is copied to the run folder and started from there with an empty working
    // folder, unlike a tool started straight from the card.
    EXPECT_EQ(started[0].program, card.Scratch() / "run" / "QC50_Setting.exe");
    EXPECT_EQ(started[0].bytes, kToolBody);
    EXPECT_TRUE(started[0].workDir.empty());
    // A successful download shows no box of its own.
    EXPECT_EQ(boxes.Shown().size(), 1u);   // the prompt only
    EXPECT_TRUE(NoLeftovers());
    // The detached signature is requested exactly once.
    EXPECT_EQ(server.RequestsFor("/pkg.zip.sig").size(), 1u);
}

TEST_F(FlowTest, FailuresLeaveTheCardAsItWasAndSaySo) {
    const std::string zip = Package();
    const struct {
        const char* name;
        std::string signature;
        bool serveSignature;
        std::string zip;
        const char16_t* says;
    } cases[] = {
        {"signature of another key", sdltest::TestKey().Sign(zip), true, zip,
         u"The downloaded settings package failed its signature check, so it was not installed."},
        {"no signature", "", false, zip, u"The downloaded settings package is not signed, so it was not installed."},
        {"signed archive that does not unpack", "", true, std::string("PK\x03\x04") + " broken",
         u"The settings package could not be installed on the memory card. The card was left as it was."},
    };
    // A signature file already on the card must survive every failed install untouched.
    sdltest::WriteFile(card.setting / "QC50_Setting.exe.sig", "stays");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty signature in the case means the zip is signed with the fixture key.
        Serve(c.zip, c.signature.empty() ? key.Sign(c.zip) : c.signature);
        // For the unsigned case the signature is set and then removed, so the server has none to
        // give.
        if (!c.serveSignature) server.Remove("/pkg.zip.sig");
        const auto before = sdltest::Snapshot(card.root);
        boxes.QueueAnswer(IDYES);
        const std::size_t shown = boxes.Shown().size();
        flow.OnSettingToolCommand();
        EXPECT_EQ(flow.LastOutcome(), Outcome::Failed);
        // Two boxes per case: the Yes/No offer, then the failure notice with the Notice caption.
        ASSERT_EQ(boxes.Shown().size(), shown + 2);
        EXPECT_EQ(boxes.Shown().back().text, CString(c.says));
        EXPECT_EQ(boxes.Shown().back().caption, u"Notice");
        EXPECT_EQ(sdltest::Snapshot(card.root), before);
        EXPECT_TRUE(NoLeftovers());
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(FlowTest, CancelStopsTheDownloadAndLeavesNothing) {
    // About 100 s of body at this rate: only a working cancel ends the run soon.
    std::string big = sdltest::MakeZip({{"QC50_Setting.exe", std::string(400000, 'x')}});
    Response slow;
    slow.body = big;
    slow.bytesPerSecond = 4000;
    server.SetResponse("/pkg.zip", slow);
    server.SetBytes("/pkg.zip.sig", key.Sign(big));
    sdltest::WriteFile(card.setting / "url.cfg", "url=" + server.Url("/pkg.zip") + "\n");
    boxes.QueueAnswer(IDYES);
    std::chrono::steady_clock::time_point clicked;
    WhenDialog(
        [this](CSettingDownloadDlg& d) {
            // The dialog is acted on only after the second request, so the click hits a download
            // that is in progress.
            return d.IsWindowVisible() && server.RequestsFor("/pkg.zip").size() >= 2;   // probe, then the download
        },
        [&](CSettingDownloadDlg& d) {
            clicked = std::chrono::steady_clock::now();
            d.CancelButton().Click();
        });
    const auto before = sdltest::Snapshot(card.root);
    flow.OnSettingToolCommand();
    ASSERT_TRUE(Acted());
    // Timed from the click: the whole run must end within 10 s of it, far short of the body's
    // transfer time.
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(10));
    EXPECT_EQ(flow.LastOutcome(), Outcome::Cancelled);
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
    EXPECT_TRUE(NoLeftovers());
    EXPECT_TRUE(started.empty());
    // Only the prompt box: a cancel adds no failure notice.
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(FlowTest, StalledServerTimesOut) {
    const std::string zip = Package();
    Response late;
    late.body = zip;
    late.delay = std::chrono::milliseconds(2500);   // the probe waits it out; the download stalls
    server.SetResponse("/pkg.zip", late);
    server.SetBytes("/pkg.zip.sig", key.Sign(zip));
    sdltest::WriteFile(card.setting / "url.cfg", "url=" + server.Url("/pkg.zip") + "\n");
    // A 1 s stall timeout is shorter than the 2.5 s response delay, so the download gives up and
    // ends as a download failure.
    flow.Options().stallTimeout = std::chrono::seconds(1);
    boxes.QueueAnswer(IDYES);
    const auto before = sdltest::Snapshot(card.root);
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::Failed);
    EXPECT_EQ(flow.LastRefusal(), CSettingToolFlow::Refusal::DownloadFailed);
    EXPECT_EQ(boxes.Shown().back().text,
              u"The settings package could not be downloaded. Please check your PC’s internet connection.");
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
    EXPECT_TRUE(NoLeftovers());
}

TEST_F(FlowTest, ClosingTheCompletedDialogKeepsThePackage) {
    ServeSigned();
    boxes.QueueAnswer(IDYES);
    WhenDialog([](CSettingDownloadDlg& d) { return d.ReachedCompletion(); },
               [](CSettingDownloadDlg& d) { d.SendMessage(WM_CLOSE); });
    flow.OnSettingToolCommand();
    EXPECT_EQ(flow.LastOutcome(), Outcome::KeptAfterClose);
    EXPECT_EQ(sdltest::ReadFile(card.setting / "QC50_Setting.exe"), kToolBody);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(NoLeftovers());
}
