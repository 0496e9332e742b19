// The hosts over the real browser: few and quick.

#include "tests/platform/web/WebTestSupport.h"

#include "viewer/ids/ViewerIds.h"
#include "viewer/map/DebugOutput.h"
#include "viewer/map/MapScripts.h"
#include "viewer/map/WebForm.h"
#include "viewer/map/WebViewHost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using corvane::webtest::RunScript;
using corvane::webtest::WaitFor;
using namespace corvane::web;

namespace {

class LiveMapTest : public ::testing::Test {
protected:
    // The browser application is set up once for the suite, before any host is made.
    static void SetUpTestSuite() { corvane::webtest::EnsureWebApplication(); }
    void SetUp() override {
        // Each test gets a fresh visible 800 by 600 popup to parent the host's windows.
        ASSERT_TRUE(dialog.Create(CString(), CString("dlg"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
    }
    CWnd dialog;
};

// The coordinates are in ddmm.mmmm form: a latitude of 3730.5 is 37 degrees 30.5 minutes,
// 37.508333.
CGPSData LiveFix(double lat, double lon) {
    CGPSData g;
    g.latitude = lat;
    g.longitude = lon;
    g.valid = 1;
    return g;
}

}  // namespace

TEST_F(LiveMapTest, HostLoadsThePageAndRunsTheViewerCalls) {
    CWebViewHost host(&dialog);
    host.SetTileUrlTemplate(CString("http://127.0.0.1:9/{z}/{x}/{y}.png"));
    host.Create();
    host.Navigate(CString(CORVANE_BIN_DIR "/mapView_kor.htm"));
    // Controller creation is asynchronous, so WaitFor pumps events until the host has its web
    // view.
    ASSERT_TRUE(WaitFor([&] { return host.HasWebView() == TRUE; }));
    IWebView& view = *host.GetController()->GetWebView();

    // The host's initialize() ran in the page it loaded.
    EXPECT_EQ(CString("true"), RunScript(view, CString("mapState().ready")).json);
    EXPECT_TRUE(view.GetSource().ToQString().endsWith(QStringLiteral("/mapView_kor.htm")));

    // 3731.0 becomes 37.516667 and 12703.0 becomes 127.05. The middle fix is the one MoveToScript
    // centres on.
    const std::vector<CGPSData> fixes = {LiveFix(3730.5, 12702.0), LiveFix(3731.0, 12703.0), LiveFix(3731.5, 12704.0)};
    for (const CString& s : {corvane::map::InitializeScript(), corvane::map::RemovePolyLineScript(),
                             corvane::map::RemovePointScript(), corvane::map::MoveToOriginScript(),
                             corvane::map::AddTrackScript(fixes), corvane::map::MoveToScript(fixes[1])}) {
        host.ExecuteScript(s);
    }
    // The calls above ran while the map had no area; shown, it is centred on the position.
    host.Resize(RECT{400, 50, 780, 330});
    // The centre is [longitude, latitude] = [127.05, 37.516667] within 1e-4, at zoom 16. The wait
    // allows up to 10000 ms.
    EXPECT_TRUE(WaitFor([&] {
        return RunScript(view, CString("var c = mapState().center; "
                                       "Math.abs(c[0] - 127.05) < 1e-4 && Math.abs(c[1] - 37.516667) < 1e-4 && "
                                       "mapState().zoom === 16")).json == CString("true");
    }, 10000)) << "timed out waiting for the shown map to centre on the position";
    const auto state = RunScript(view, CString("JSON.stringify([mapState().tracks, mapState().point])"));
    // The value is a quoted JSON string because JSON.stringify already returned a string. It holds
    // one track of three [lon, lat] pairs, then the point.
    EXPECT_EQ(CString("\"[[[[127.033333,37.508333],[127.05,37.516667],[127.066667,37.525]]],[127.05,37.516667]]\""),
              state.json);
    // Exactly one red path is drawn in the overlay pane: the track added with "red".
    EXPECT_EQ(CString("1"), RunScript(view, CString("document.querySelectorAll('.leaflet-overlay-pane path[stroke=red]').length")).json);
}

TEST_F(LiveMapTest, WebFormPublishesTheScriptObjectAndCancelsExecuteAddresses) {
    std::vector<CString> debugLines;
    auto previous = corvane::map::SetDebugOutputSink([&](const CString& s) { debugLines.push_back(s); });

    JSObject object;
    // The count starts at one before the form publishes the object.
    object.AddRef();
    WebformDispatchImpl handler(&object);
    WebForm form(&handler);
    // The last two values are used as width and height: width 0 and height 200 from top 320 give
    // the bottom of 520 checked below.
    ASSERT_TRUE(form.create(&dialog, RECT{0, 320, 0, 200}, IDC_WEBFORM, TRUE));
    ASSERT_TRUE(form.HasBrowser());
    CRect rc;
    form.GetWindowRect(&rc);
    dialog.ScreenToClient(&rc);
    EXPECT_EQ(CRect(0, 320, 0, 520), rc);
    EXPECT_EQ(0, form.GetBrowser()->GetWidth());   // a zero-width host keeps the browser at zero width
    EXPECT_EQ(static_cast<int>(IDC_WEBFORM), form.GetDlgCtrlID());

    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("w.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><form><input name='a' value='first'><input name='b' value='second'></form></body></html>");
    page.close();
    const CString url(page.fileName());
    // LPARAM points to a CString, not a character buffer. Right after the message the flags are
    // exactly kLoading.
    form.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&url));
    EXPECT_EQ(WebForm::kLoading, form.GetFlags());
    // The loading flag clears when the page has loaded. The "AddCustomObject" line, waited for
    // next, marks the object as published.
    ASSERT_TRUE(WaitFor([&] { return (form.GetFlags() & WebForm::kLoading) == 0; }));
    ASSERT_TRUE(WaitFor([&] {
        return std::find(debugLines.begin(), debugLines.end(), CString("AddCustomObject\n")) != debugLines.end();
    }));

    // window.Vovidiv answers its five names; format leaves its line, others fail in the page.
    form.ExecScript("window.Vovidiv.format(); window.Vovidiv.reset();");
    // There are three lines: AddCustomObject, then format's and reset's output in the order they
    // were called.
    ASSERT_TRUE(WaitFor([&] { return debugLines.size() >= 3; }));
    EXPECT_EQ(CString("DISPID_USER_FORMAT\nDISPID_USER_FORMAT\nDISPID_USER_FORMAT\n"), debugLines[debugLines.size() - 2]);
    EXPECT_EQ(CString("DISPID_USER_RESET\nDISPID_USER_RESET\nDISPID_USER_RESET\n"), debugLines.back());
    std::string value = "unset";
    // The try/catch turns the failed call into the error's name, so an unknown member reports
    // TypeError.
    form.CallScriptFunction("eval", "(function(){try{window.Vovidiv.foo();return 'no';}catch(e){return e.name;}})()",
                            [&](const std::string& v) { value = v; });
    ASSERT_TRUE(WaitFor([&] { return value != "unset"; }));
    EXPECT_EQ("TypeError", value);

    // Form values: the value read last is the first element's.
    value = "unset";
    // elements[1] is changed, yet the collected value is "first", because the first element's
    // value is read last.
    form.ExecScriptAndCollectFormValues("document.forms[0].elements[1].value = 'changed';",
                                        [&](const std::string& v) { value = v; });
    ASSERT_TRUE(WaitFor([&] { return value != "unset"; }));
    EXPECT_EQ("first", value);

    // An EXECUTE:// address is cancelled; the page stays.
    form.ExecScript("location.href = 'execute://run/';");
    // A cancelled navigation raises no event to wait for, so events are pumped for 150 ms before
    // the address is checked.
    corvane::wintest::ProcessEvents(150);
    EXPECT_TRUE(form.GetBrowser()->GetLocationURL().ToQString().endsWith(QStringLiteral("/w.htm")));

    // Resizing the host forwards the size to the browser.
    form.MoveWindow(0, 320, 250, 200, TRUE);
    EXPECT_EQ(250, form.GetBrowser()->GetWidth());
    EXPECT_EQ(200, form.GetBrowser()->GetHeight());

    form.DestroyWindow();
    // Destroying the window drops the browser.
    EXPECT_FALSE(form.HasBrowser());
    // The previous sink is restored because the lambda refers to this test's local vector.
    corvane::map::SetDebugOutputSink(previous);
}
