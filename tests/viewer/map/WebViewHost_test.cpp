/*
 * Drives CWebViewHost against FakeWebPlatform. Each asynchronous completion happens only when the
 * test calls it, and the BrowserLog shows the exact navigate, script and bounds calls that reached
 * the browser. The fixture gives each test a visible parent dialog, a fresh platform and
 * TestMessageBoxes that record message boxes instead of showing them. The tests cover navigations
 * and scripts issued before the controller exists, the tile start script, resizing, the fallback
 * window and its notice when start-up fails, and completions that arrive after the host is gone.
 */
#include "FakeWebPlatform.h"

#include "platform/web/ExternalUrl.h"
#include "platform/win/testing/TestApp.h"
#include "tests/platform/web/WebTestSupport.h"
#include "platform/win/testing/TestDialogs.h"
#include "common/config/Config.h"
#include "viewer/map/WebViewHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace corvane::maptest;
using ::testing::ElementsAre;

namespace {

// Installs itself as the URL opener for its lifetime and restores the previous opener when
// destroyed, so it must not outlive an opener installed after it.
class RecordingOpener : public IUrlOpener {
public:
    RecordingOpener() : m_previous(SetUrlOpener(this)) {}
    ~RecordingOpener() override { SetUrlOpener(m_previous); }
    // Records the address instead of opening it, and reports success.
    BOOL Open(const CString& url) override {
        opened.push_back(url);
        return TRUE;
    }
    std::vector<CString> opened;

private:
    IUrlOpener* m_previous;
};

class WebViewHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::webtest::EnsureWebApplication();
        ASSERT_TRUE(dialog.Create(CString(), CString("dlg"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0));
    }

    CWnd dialog;
    FakeWebPlatform platform;
    corvane::wintest::TestMessageBoxes boxes;
};

}  // namespace

TEST_F(WebViewHostTest, OnlyTheLastEarlyUrlIsLoadedOnceThenInitialized) {
    CWebViewHost host(&dialog, platform);
    host.Create();
    // Create requests the environment at once; a stored completion shows the request is
    // outstanding.
    ASSERT_TRUE(platform.pending);
    host.Navigate(CString("/opt/corvane/mapView.htm"));
    // The second address replaces the first, so only the last one is loaded.
    host.Navigate(CString("/opt/corvane/mapView_kor.htm"));
    host.ExecuteScript(CString("removePoint()"));   // no browser yet: dropped
    // Nothing reaches the browser before the controller arrives, and the early script is not
    // replayed.
    EXPECT_TRUE(platform.log->calls.empty());
    EXPECT_FALSE(host.HasWebView());

    platform.Complete();
    EXPECT_TRUE(host.HasWebView());
    EXPECT_TRUE(host.GetPendingUrl().IsEmpty());
    // The stored address is loaded first, then the host runs initialize(), and the pending address
    // is cleared.
    EXPECT_THAT(platform.log->calls, ElementsAre("navigate:/opt/corvane/mapView_kor.htm", "script:initialize()"));

    // Later navigations go straight through, without an initialize() of the host's own.
    platform.log->calls.clear();
    host.Navigate(CString("/opt/corvane/mapView.htm"));
    host.ExecuteScript(CString("MapMoveToAuto('0','0',-1)"));
    EXPECT_THAT(platform.log->calls, ElementsAre("navigate:/opt/corvane/mapView.htm", "script:MapMoveToAuto('0','0',-1)"));
    EXPECT_TRUE(boxes.Shown().empty());
    // A successful start shows no message box and creates no fallback window.
    EXPECT_FALSE(host.GetFallbackWindow().GetSafeHwnd());
}

TEST_F(WebViewHostTest, ControllerWithoutPendingUrlAndFailedFirstNavigation) {
    {
        CWebViewHost host(&dialog, platform);
        host.Create();
        platform.Complete();
        EXPECT_TRUE(platform.log->calls.empty());   // nothing to load, no initialize()
    }
    // A navigation refused at once skips the initialize().
    FakeWebPlatform second;
    CWebViewHost host(&dialog, second);
    host.Create();
    host.Navigate(CString("nonsense"));
    auto env = std::make_shared<FakeEnvironment>();
    // The completions are delivered by hand so the view can be set to refuse navigation before the
    // controller reaches the host.
    second.pending(S_OK, env);
    auto controller = std::make_shared<FakeController>(second.log);
    controller->View()->navigateResult = E_INVALIDARG;
    env->pending(S_OK, controller);
    // The refused navigation is logged, but no initialize() follows it.
    EXPECT_THAT(second.log->calls, ElementsAre("navigate:nonsense"));
}

TEST_F(WebViewHostTest, ControllerIsRequestedForTheDialogAndGetsTheTileSetting) {
    CWebViewHost host(&dialog, platform);
    host.SetTileUrlTemplate(CString("https://tiles.example.org/{z}/{x}/{y}.png"));
    host.Create();
    // The start script is built during Create, so the template has to be set before Create is
    // called.
    EXPECT_EQ(CString("window.CORVANE_TILE_URL = \"https://tiles.example.org/{z}/{x}/{y}.png\";"),
              platform.options.documentStartScript);
    auto env = std::make_shared<FakeEnvironment>();
    platform.pending(S_OK, env);
    // The controller is requested with the dialog's window as its parent.
    EXPECT_EQ(dialog.GetSafeHwnd(), env->requestedParent);

    // An unusable template falls back to the default.
    CWebViewHost other(&dialog, platform);
    other.SetTileUrlTemplate(CString("https://x.org/{z}/{x}/{y}.png');alert(1);('"));
    other.Create();
    // The same platform is reused, so the options now hold the second Create's start script: the
    // default template.
    EXPECT_EQ(CString("window.CORVANE_TILE_URL = \"https://tile.openstreetmap.org/{z}/{x}/{y}.png\";"),
              platform.options.documentStartScript);
}

TEST_F(WebViewHostTest, ResizeMovesTheBrowser) {
    CWebViewHost host(&dialog, platform);
    // With neither a controller nor a fallback window, the rectangle is ignored and nothing is
    // logged.
    host.Resize(RECT{1, 2, 3, 4});   // nothing exists yet: nothing happens
    host.Create();
    platform.Complete();
    host.Resize(RECT{420, 60, 780, 330});
    // An empty rectangle is passed to the browser as zeros, not skipped.
    host.Resize(RECT{});
    EXPECT_THAT(platform.log->calls, ElementsAre("bounds:420,60,780,330", "bounds:0,0,0,0"));
}

TEST_F(WebViewHostTest, MissingRuntimeShowsTheFallbackQuietly) {
    // The English texts are loaded so the notice contents below can be matched.
    ASSERT_TRUE(LoadLanguage(u"english"));
    RecordingOpener opener;
    // A missing runtime reported by CreateEnvironment leads to the fallback window without a
    // message box.
    platform.createResult = E_RUNTIME_NOT_FOUND;
    CWebViewHost host(&dialog, platform);
    host.Create();
    EXPECT_TRUE(boxes.Shown().empty());
    CAlternativeWebView& fallback = host.GetFallbackWindow();
    ASSERT_TRUE(fallback.GetSafeHwnd());
    EXPECT_EQ(&dialog, fallback.GetParent());
    EXPECT_TRUE(fallback.IsWindowVisible());

    // The notice names what is missing on this system, not another platform's runtime.
    EXPECT_EQ(CAlternativeWebView::Reason::RuntimeMissing, fallback.GetReason());
    const CString notice = fallback.NoticeText();
    EXPECT_NE(-1, notice.Find(u"Qt WebEngine")) << notice.ToUtf8();
    EXPECT_NE(-1, notice.Find(u"libqt6webenginecore6-bin")) << notice.ToUtf8();
    EXPECT_EQ(-1, notice.Find(u"WebView2")) << notice.ToUtf8();

    // Scripts and navigations go nowhere; Resize moves the notice over the map area.
    host.Navigate(CString("/opt/corvane/mapView.htm"));
    host.ExecuteScript(CString("initialize()"));
    // The notice is moved to exactly this rectangle, in the dialog's client coordinates.
    host.Resize(RECT{420, 60, 780, 330});
    CRect rc;
    fallback.GetWindowRect(&rc);
    dialog.ScreenToClient(&rc);
    EXPECT_EQ(CRect(420, 60, 780, 330), rc);
    // The window is painted and events are processed before the surface image is read.
    fallback.UpdateWindow();
    corvane::wintest::ProcessEvents();

    // The notice is drawn in white within the 10-pixel margin.
    const QImage& img = fallback.GetSurfaceImage();
    int white = 0, whiteInMargin = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // A pixel counts as white when all four channels, alpha included, are above 200.
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 && qAlpha(p) > 200) {
                ++white;
                // The margin is the outer 10 pixels on each side.
                if (x < 10 || y < 10 || x >= img.width() - 10 || y >= img.height() - 10) ++whiteInMargin;
            }
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(0, whiteInMargin);

    // A click opens nothing and changes nothing: there is no download to offer here.
    fallback.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(50, 50));
    fallback.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    corvane::wintest::ProcessEvents();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(fallback.IsWindowVisible());

    host.Resize(RECT{});
    fallback.GetWindowRect(&rc);
    EXPECT_TRUE(rc.IsRectEmpty());
    // No navigation, script or bounds call reached the browser at any point.
    EXPECT_TRUE(platform.log->calls.empty());
}

TEST_F(WebViewHostTest, FailuresShowTheFallbackAndTheirNotices) {
    struct Case {
        const char* what;
        HRESULT probe;
        HRESULT create;
        const char* box;   // nullptr: no message box
    };
    // A failing probe or a refused environment shows a message box with the text given. A missing
    // runtime or missing OpenGL shows the notice only.
    const Case cases[] = {
        {"probe fails", E_FAIL, S_OK,
         "Attempting to create WebView using DComp Visual is not supported.\r\nDComp device creation failed.\r\n"
         "Current OS may not support DComp.\r\nCreate with Windowless DComp Visual Failed"},
        {"environment refused", S_OK, E_FAIL, "Failed to create webview environment"},
        {"runtime missing at the probe", E_RUNTIME_NOT_FOUND, E_RUNTIME_NOT_FOUND, nullptr},
        {"no OpenGL", E_NO_OPENGL, S_OK, nullptr},
    };
    // NoOpenGL comes from the probe. Otherwise, RuntimeMissing applies only when CreateEnvironment
    // returned E_RUNTIME_NOT_FOUND. Any other failure is StartFailed. For example, the third
    // case's probe reports the runtime missing, yet it still makes one environment request.
    const auto reasonOf = [](const Case& c) {
        if (c.probe == E_NO_OPENGL) return CAlternativeWebView::Reason::NoOpenGL;
        return c.create == E_RUNTIME_NOT_FOUND ? CAlternativeWebView::Reason::RuntimeMissing
                                               : CAlternativeWebView::Reason::StartFailed;
    };
    for (const Case& c : cases) {
        // This is declared for each case, so every case counts its message boxes from zero.
        corvane::wintest::TestMessageBoxes local;
        FakeWebPlatform p;
        p.probeResult = c.probe;
        p.createResult = c.create;
        CWebViewHost host(&dialog, p);
        host.Create();
        EXPECT_TRUE(host.GetFallbackWindow().GetSafeHwnd()) << c.what;
        EXPECT_EQ(reasonOf(c), host.GetFallbackWindow().GetReason()) << c.what;
        if (c.box) {
            ASSERT_EQ(1u, local.Shown().size()) << c.what;
            EXPECT_EQ(CString(c.box), local.Shown()[0].text) << c.what;
        } else {
            EXPECT_TRUE(local.Shown().empty()) << c.what;
        }
        // A probe that fails for a reason of its own starts no browser.
        EXPECT_EQ(c.probe == E_FAIL || c.probe == E_NO_OPENGL ? 0 : 1, p.environmentRequests) << c.what;
    }
}

TEST_F(WebViewHostTest, FailedCompletionsShowTheFallback) {
    {
        CWebViewHost host(&dialog, platform);
        host.Create();
        // A failed environment completion with no environment also leads to the fallback window.
        platform.pending(E_FAIL, nullptr);
        EXPECT_TRUE(host.GetFallbackWindow().GetSafeHwnd());
    }
    {
        FakeWebPlatform p;
        CWebViewHost host(&dialog, p);
        host.Create();
        auto env = std::make_shared<FakeEnvironment>();
        p.pending(S_OK, env);
        env->pending(S_OK, nullptr);   // success without a controller
        EXPECT_TRUE(host.GetFallbackWindow().GetSafeHwnd());
        EXPECT_FALSE(host.HasWebView());
        // The test requires only that this call returns while no web view exists.
        host.ExecuteScript(CString("initialize()"));
    }
    // Failed completions show no message box.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WebViewHostTest, CompletionAfterTheHostIsGoneIsIgnored) {
    auto host = std::make_unique<CWebViewHost>(&dialog, platform);
    host->Create();
    host->Navigate(CString("/opt/corvane/mapView.htm"));
    // The host is destroyed while its environment request and stored address are still pending.
    host.reset();
    platform.Complete();   // must not reach the deleted host
    // The stored address is never loaded once the host is gone.
    EXPECT_TRUE(platform.log->calls.empty());
}
