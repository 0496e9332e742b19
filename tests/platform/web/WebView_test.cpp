/*
 * Drives the web layer in a real WebEngine: URL filtering, process switches and JSON conversion of
 * script results. It then covers a controller in a host window that navigates, runs scripts and
 * takes bounds, the map page's viewer calls, WebBrowser's published objects and vetoed
 * navigations, and external links. WebViewTest builds environment, controller and view through
 * their asynchronous callbacks and checks that each completion arrives only after the creating
 * call has returned. NavigateAndWait and RunScript spin the event loop until their callback fires.
 */
#include "WebTestSupport.h"

#include "platform/web/ExternalUrl.h"
#include "platform/web/ScriptQueue.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/QtMessages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace corvane::web;
using corvane::webtest::RunScript;
using corvane::webtest::ScriptResult;
using corvane::webtest::WaitFor;

namespace {

class WebViewTest : public ::testing::Test {
protected:
    // Runs once for the whole fixture, so the process switches are in place before the application
    // and the first browser exist.
    static void SetUpTestSuite() { corvane::webtest::EnsureWebApplication(); }

    // Environment and controller in a shown host window, through the asynchronous path.
    void MakeController(const WebEnvironmentOptions& options = {}) {
        // Failures here use ASSERT, which only leaves this helper; callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too.
        host = corvane::webtest::MakeHostWindow();
        ASSERT_TRUE(host);
        bool envCalledInside = false;
        // inside is true only while CreateEnvironment is running, so a callback that records true
        // was called synchronously.
        bool inside = true;
        HRESULT envResult = E_FAIL;
        ASSERT_EQ(S_OK, DefaultWebPlatform().CreateEnvironment(options, [&](HRESULT hr, std::shared_ptr<IWebEnvironment> e) {
            envCalledInside = inside;
            envResult = hr;
            environment = std::move(e);
        }));
        inside = false;
        ASSERT_TRUE(WaitFor([&] { return environment != nullptr; }));
        EXPECT_FALSE(envCalledInside) << "the completion must come later, not within the call";
        EXPECT_EQ(S_OK, envResult);

        bool ctlCalledInside = false;
        // The same flag is set back to true to catch a synchronous controller completion in the
        // same way.
        inside = true;
        ASSERT_EQ(S_OK, environment->CreateController(host->GetSafeHwnd(), [&](HRESULT hr, std::shared_ptr<IWebController> c) {
            ctlCalledInside = inside;
            EXPECT_EQ(S_OK, hr);
            controller = std::move(c);
        }));
        inside = false;
        ASSERT_TRUE(WaitFor([&] { return controller != nullptr; }));
        EXPECT_FALSE(ctlCalledInside);
        view = controller->GetWebView();
        ASSERT_TRUE(view);
    }

    bool NavigateAndWait(const CString& url) {
        bool finished = false;
        BOOL ok = FALSE;
        view->SetNavigationCompleted([&](BOOL success) {
            finished = true;
            ok = success;
        });
        // A URL that Navigate refuses fails at once, without waiting for a completion that would
        // never come.
        if (Failed(view->Navigate(url))) return false;
        const bool done = WaitFor([&] { return finished; });
        // The handler captures this frame's locals by reference, so it is removed before they go
        // out of scope.
        view->SetNavigationCompleted(nullptr);
        // True only if the completion came within WaitFor's bound and reported success.
        return done && ok;
    }

    // Released in reverse order of creation: the view goes before its controller and environment,
    // and the host window goes last.
    void TearDown() override {
        view.reset();
        controller.reset();
        environment.reset();
        host.reset();
    }

    std::unique_ptr<CWnd> host;
    std::shared_ptr<IWebEnvironment> environment;
    std::shared_ptr<IWebController> controller;
    std::shared_ptr<IWebView> view;
};

// The file lives only as long as dir, so callers keep the QTemporaryDir alive while the page is
// used.
CString WritePage(QTemporaryDir& dir, const char* name, const char* html) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    f.open(QIODevice::WriteOnly);
    f.write(html);
    f.close();
    return CString(f.fileName());
}

}  // namespace

TEST(WebSetupTest, NavigationTargets) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Absolute paths and file, http and https URLs are accepted, with a scheme in any letter case.
    // Relative names, empty text and other schemes are refused.
    const Case cases[] = {
        {"/opt/corvane/mapView.htm", true},
        {"file:///opt/corvane/mapView.htm", true},
        {"https://example.org/a", true},
        {"HTTP://example.org/", true},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"mapView.htm", false},
        {"", false},
        {"ftp://example.org/x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, NavigationUrl(CString(c.text)).isValid()) << c.text;
    }
    // A bare absolute path becomes exactly the file URL that QUrl::fromLocalFile gives.
    EXPECT_EQ(QUrl::fromLocalFile(QStringLiteral("/opt/corvane/mapView.htm")), NavigationUrl(CString("/opt/corvane/mapView.htm")));
}

TEST(WebSetupTest, ProcessSwitchesAndProbe) {
    corvane::webtest::EnsureWebApplication();
    // Read after EnsureWebApplication, so it holds what process setup wrote into the variable.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    EXPECT_TRUE(flags.contains("--disable-background-networking"));
    EXPECT_TRUE(flags.contains("--disable-gpu"));   // CORVANE_TEST runs
    if (::geteuid() == 0) {
        EXPECT_TRUE(flags.contains("--no-sandbox"));
    }
    corvane::web::PrepareWebEngineProcess();   // a second call adds nothing
    EXPECT_EQ(flags, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    EXPECT_EQ(S_OK, ProbeWebEngine());
}

TEST(WebSetupTest, ScriptResultsAsJson) {
    EXPECT_EQ(CString("null"), ScriptResultToJson(QVariant()));
    EXPECT_EQ(CString("3"), ScriptResultToJson(QVariant(3)));
    // Strings come back as JSON strings, with an inner quote escaped; an empty QVariant becomes
    // null.
    EXPECT_EQ(CString("\"a\\\"b\""), ScriptResultToJson(QVariant(QStringLiteral("a\"b"))));
    EXPECT_EQ(CString("true"), ScriptResultToJson(QVariant(true)));
}

TEST_F(WebViewTest, PageLoadsAndScriptsReturn) {
    ASSERT_NO_FATAL_FAILURE(MakeController());
    // A null window with a null callback is refused with E_INVALIDARG, and so is a javascript URL,
    // matching NavigationUrl's rules.
    EXPECT_EQ(E_INVALIDARG, environment->CreateController(nullptr, nullptr));
    EXPECT_EQ(E_INVALIDARG, view->Navigate(CString("javascript:1")));

    QTemporaryDir dir;
    const CString page = WritePage(dir, "p.htm", "<html><body><script>var answer = 41;</script></body></html>");
    ASSERT_TRUE(NavigateAndWait(page));
    // The source ends in the file name because the local path was turned into a file URL.
    EXPECT_TRUE(view->GetSource().ToQString().endsWith(QStringLiteral("/p.htm")));

    // The page sets answer to 41, so answer + 1 comes back as the JSON number 42.
    ScriptResult r = RunScript(*view, CString("answer + 1"));
    EXPECT_EQ(S_OK, r.hr);
    EXPECT_EQ(CString("42"), r.json);
    r = RunScript(*view, CString("document.title = 'x' + answer; document.title"));
    EXPECT_EQ(CString("\"x41\""), r.json);
    r = RunScript(*view, CString("navigator.userAgent.indexOf('Corvane/') > 0"));
    EXPECT_EQ(CString("true"), r.json);
    {
        // The page reports its error on the console, as a browser does.
        const corvane::testsupport::ExpectQtMessage uncaught(QtCriticalMsg, "undefinedFunction is not defined");
        r = RunScript(*view, CString("undefinedFunction()"));   // an error is no crash, no result
        EXPECT_EQ(CString("null"), r.json);
        // The console message can arrive after the result, so it is awaited with its own 5-second
        // bound.
        EXPECT_TRUE(WaitFor([&] { return uncaught.Count() > 0; }, 5000)) << "the console message of the error";
    }

    // A script asked for right after a navigation runs in the new document.
    const CString second = WritePage(dir, "q.htm", "<html><body><script>var answer = 7;</script></body></html>");
    ASSERT_EQ(S_OK, view->Navigate(second));
    // Navigate is not awaited here; the queued script must see q.htm's answer of 7 and give 14,
    // not 82 from p.htm's 41.
    r = RunScript(*view, CString("answer * 2"));
    EXPECT_EQ(CString("14"), r.json);

    // Bounds follow the host's client coordinates; an empty rectangle hides the view.
    EXPECT_EQ(S_OK, controller->SetBounds(RECT{10, 20, 210, 170}));
    // The width is right minus left: 210 - 10 = 200.
    EXPECT_EQ(200, CRect(controller->GetBounds()).Width());
    EXPECT_TRUE(controller->IsVisible());
    EXPECT_EQ(S_OK, controller->SetBounds(RECT{}));
    EXPECT_FALSE(controller->IsVisible());
}

TEST_F(WebViewTest, MapPageOffersTheViewerCallsAndDrawsATrack) {
    // Tiles from a closed local port: every tile fails, the page must carry on.
    WebEnvironmentOptions options;
    // mapState().tiles, checked further down, shows the page took this template from the start
    // script.
    options.documentStartScript = CString("window.CORVANE_TILE_URL = 'http://127.0.0.1:9/{z}/{x}/{y}.png';");
    ASSERT_NO_FATAL_FAILURE(MakeController(options));
    ASSERT_EQ(S_OK, controller->SetBounds(RECT{0, 0, 400, 300}));
    ASSERT_TRUE(NavigateAndWait(CString(CORVANE_BIN_DIR "/mapView.htm")));

    // Each of the five names the viewer calls must exist on window as a function.
    ScriptResult r = RunScript(*view, CString(
        "['initialize','removePolyLine','removePoint','MapMoveToAuto','addPolyLine']"
        ".map(function(n){return typeof window[n];}).join(',')"));
    EXPECT_EQ(CString("\"function,function,function,function,function\""), r.json);
    EXPECT_EQ(CString("true"), RunScript(*view, CString("initialize()")).json);
    EXPECT_EQ(CString("\"http://127.0.0.1:9/{z}/{x}/{y}.png\""), RunScript(*view, CString("mapState().tiles")).json);

    // The calls exactly as the viewer makes them.
    RunScript(*view, CString("addPolyLine('127.033333,37.508333|127.040000,37.510000|127.050000,37.512000',\"red\",4,0.5)"));
    // Reads the one drawn path's stroke, width and opacity, and requires its d attribute to be
    // longer than 4 characters, so the three points made a real line.
    r = RunScript(*view, CString(
        "(function(){var p=document.querySelectorAll('.leaflet-overlay-pane path');"
        "return p.length + ':' + (p.length ? p[0].getAttribute('stroke') + ':' + p[0].getAttribute('stroke-width') + ':' +"
        " p[0].getAttribute('stroke-opacity') + ':' + (p[0].getAttribute('d').length > 4) : '');})()"));
    EXPECT_EQ(CString("\"1:red:4:0.5:true\""), r.json);

    // Coordinates go in as strings; the stored point comes back as the numbers [127.04,37.51].
    RunScript(*view, CString("MapMoveToAuto('127.040000','37.510000',-1)"));
    r = RunScript(*view, CString("JSON.stringify(mapState().point)"));
    EXPECT_EQ(CString("\"[127.04,37.51]\""), r.json);
    // The centre is compared within 1e-6 rather than exactly.
    r = RunScript(*view, CString("var c=mapState().center; Math.abs(c[0]-127.04)<1e-6 && Math.abs(c[1]-37.51)<1e-6"));
    EXPECT_EQ(CString("true"), r.json);

    RunScript(*view, CString("removePolyLine()"));
    RunScript(*view, CString("removePoint()"));
    // After both removals no path is left and the point is null.
    r = RunScript(*view, CString("document.querySelectorAll('.leaflet-overlay-pane path').length + ':' + (mapState().point === null)"));
    EXPECT_EQ(CString("\"0:true\""), r.json);

    // Bad arguments change nothing and throw nothing.
    r = RunScript(*view, CString("[addPolyLine('x,y|1000,1000','red',4,0.5), MapMoveToAuto('abc','1',-1), "
                                 "MapMoveToAuto('0','0',-1)].join(',')"));
    // Each call returns whether it accepted its input. Non-numeric text and the 1000,1000 pair are
    // rejected, while 0,0 is a valid position.
    EXPECT_EQ(CString("\"false,false,true\""), r.json);
    // The rejected addPolyLine added no track, since removePolyLine had already cleared the
    // earlier one.
    EXPECT_EQ(CString("0"), RunScript(*view, CString("mapState().tracks.length")).json);
}

TEST_F(WebViewTest, BrowserPublishesObjectsAndVetoesNavigations) {
    // WebBrowser makes its own view, so of the fixture's members only the host window is used;
    // TearDown still releases it.
    host = corvane::webtest::MakeHostWindow();
    ASSERT_TRUE(host);
    std::vector<CString> asked;
    int documents = 0;
    WebBrowserEvents events;
    // Every navigation is reported here, and returning TRUE vetoes it; in this test only URLs on
    // the closed local port are vetoed.
    events.beforeNavigate = [&](const CString& url) {
        asked.push_back(url);
        return url.ToQString().startsWith(QStringLiteral("http://127.0.0.1:9/")) ? TRUE : FALSE;
    };
    events.documentComplete = [&] { ++documents; };
    auto browser = WebBrowser::Create(host->GetSafeHwnd(), 300, 200, TRUE, events);
    ASSERT_TRUE(browser);
    EXPECT_EQ(300, browser->GetWidth());

    std::vector<CString> calls;
    // Publishes window.Obj with methods format and log; each call from the page passes the method
    // name to the callback.
    ASSERT_EQ(S_OK, browser->PublishObject(CString("Obj"), {CString("format"), CString("log")},
                                           [&](const CString& m) { calls.push_back(m); }));
    QTemporaryDir dir;
    const CString page = WritePage(dir, "b.htm", "<html><body>b</body></html>");
    ASSERT_EQ(S_OK, browser->Navigate(page));
    ASSERT_TRUE(WaitFor([&] { return documents == 1; }));

    // Like RunScript, but through WebBrowser::ExecScript; the HRESULT is ignored.
    auto run = [&](const char* script) {
        bool done = false;
        CString json;
        browser->ExecScript(CString(script), [&](HRESULT, const CString& j) {
            done = true;
            json = j;
        });
        WaitFor([&] { return done; });
        return json;
    };
    EXPECT_EQ(CString("\"ok\""), run("window.Obj.format(); 'ok'"));
    // An unpublished method throws TypeError in the page and never reaches the callback, so calls
    // holds only format.
    EXPECT_EQ(CString("\"TypeError\""), run("try { window.Obj.foo(); 'no' } catch (e) { e.name }"));
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
    EXPECT_EQ(std::vector<CString>{CString("format")}, calls);

    // A vetoed navigation leaves the document where it is.
    run("location.href = 'http://127.0.0.1:9/x'; 1");
    // asked holds the b.htm load plus the vetoed navigation, so two entries show the veto was
    // consulted.
    ASSERT_TRUE(WaitFor([&] { return asked.size() >= 2; }));
    // Extra event time lets a navigation that slipped through show up before the location is
    // checked.
    corvane::wintest::ProcessEvents(100);
    EXPECT_TRUE(browser->GetLocationURL().ToQString().endsWith(QStringLiteral("/b.htm")));
    EXPECT_EQ(CString("\"b\""), run("document.body.textContent"));

    // Scripts asked for after a vetoed Navigate still run.
    ASSERT_EQ(S_OK, browser->Navigate(CString("http://127.0.0.1:9/y")));
    // The vetoed Navigate still returned S_OK, and the script queued after it runs in b.htm.
    EXPECT_EQ(CString("\"b\""), run("document.body.textContent"));
}

namespace {
// Installs itself as the URL opener for its lifetime and puts the previous opener back on
// destruction, recording each URL that OpenExternalUrl hands on.
class RecordingOpener : public corvane::web::IUrlOpener {
public:
    RecordingOpener() : m_previous(corvane::web::SetUrlOpener(this)) {}
    ~RecordingOpener() override { corvane::web::SetUrlOpener(m_previous); }
    BOOL Open(const CString& url) override {
        opened.push_back(url);
        return TRUE;
    }
    std::vector<CString> opened;

private:
    corvane::web::IUrlOpener* m_previous;
};
}  // namespace

TEST(ExternalUrlTest, OnlyWebAddressesAreOpened) {
    RecordingOpener opener;
    EXPECT_TRUE(OpenExternalUrl(CString("https://example.org/a#b")));
    EXPECT_TRUE(OpenExternalUrl(CString("http://example.org/")));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "", "mailto:a@b.c"}) {
        EXPECT_FALSE(OpenExternalUrl(CString(bad))) << bad;
    }
    // Only the two web addresses reached the opener, in call order and with the fragment kept.
    EXPECT_EQ((std::vector<CString>{CString("https://example.org/a#b"), CString("http://example.org/")}), opener.opened);
}
