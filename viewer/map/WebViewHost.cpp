/*
 * Drives the asynchronous creation of the map browser. Create probes the platform and asks for an
 * environment, OnEnvironmentCreated asks that environment for a controller, and
 * OnControllerCreated stores the controller and view and then replays the remembered URL. Any
 * stage that fails, whether at once or in its completion, ends in CreateFallbackWindow instead.
 * The completions hold only a weak copy of m_self, so one that arrives after the host is destroyed
 * does nothing.
 */
#include "viewer/map/WebViewHost.h"

#include "common/config/Config.h"
#include "platform/web/WebEngineSetup.h"
#include "platform/win/MessageBox.h"
#include "viewer/map/MapScripts.h"
#include "viewer/map/MapSettings.h"

#include <cstdio>
#include <string>

using namespace corvane::web;

namespace {

const char* const kProbeFailedText =
    "Attempting to create WebView using DComp Visual is not supported.\r\n"
    "DComp device creation failed.\r\n"
    "Current OS may not support DComp.\r\n"
    "Create with Windowless DComp Visual Failed";
const char* const kEnvironmentFailedText = "Failed to create webview environment";

}  // namespace

CWebViewHost::CWebViewHost(CWnd* parent, IWebPlatform& platform)
    : m_pParent(parent), m_platform(platform), m_self(std::make_shared<CWebViewHost*>(this)) {}

CWebViewHost::~CWebViewHost() {
    // m_self is reset first, so completions still in flight find the host gone. The browser
    // objects are then released: view, controller, environment.
    m_self.reset();
    m_webView.reset();
    m_controller.reset();
    m_environment.reset();
    m_wndFallback.DestroyWindow();
    // The font made in CreateFallbackWindow is released only after the fallback window is gone.
    m_wndFallback.TextFont().DeleteObject();
}

void CWebViewHost::SetTileUrlTemplate(const CString& tileTemplate) {
    // Rejected text falls back to the built-in default, not to the corvane.ini setting.
    m_strTileUrl = corvane::map::IsUsableTileTemplate(tileTemplate) ? tileTemplate : CString(corvane::map::kDefaultTileUrl);
}

void CWebViewHost::Create() {
    // The capability probe. A missing runtime is left to the environment creation below,
    // which reports it the quiet way.
    const HRESULT probe = m_platform.Probe();
    if (probe == E_NO_OPENGL) {
        // Not a fault of the program: the notice says why, with no box to dismiss at each start.
        std::string why;
        // ProbeOpenGL fills in why. A reason X appears as " (X)" after "no OpenGL" in the line
        // below; an empty reason adds nothing.
        ProbeOpenGL(&why);
        std::fprintf(stderr, "Corvane: the map is not shown: this display offers no OpenGL%s%s%s, which the map's browser needs.\n",
                     why.empty() ? "" : " (", why.c_str(), why.empty() ? "" : ")");
        CreateFallbackWindow(CAlternativeWebView::Reason::NoOpenGL);
        return;
    }
    // A missing runtime is let through here, so CreateEnvironment can report it as RuntimeMissing
    // without a message box.
    if (Failed(probe) && probe != E_RUNTIME_NOT_FOUND) {
        CreateFallbackWindow(CAlternativeWebView::Reason::StartFailed);
        AfxMessageBox(CString(kProbeFailedText), MB_OK);
        return;
    }

    WebEnvironmentOptions options;
    options.documentStartScript =
        corvane::map::TileUrlStartScript(m_strTileUrl.IsEmpty() ? corvane::map::TileUrlTemplate() : m_strTileUrl);
    std::weak_ptr<CWebViewHost*> self = m_self;
    const HRESULT hr = m_platform.CreateEnvironment(options, [self](HRESULT result, std::shared_ptr<IWebEnvironment> env) {
        if (auto host = self.lock()) (*host)->OnEnvironmentCreated(result, std::move(env));
    });
    if (Failed(hr)) {
        CreateFallbackWindow(hr == E_RUNTIME_NOT_FOUND ? CAlternativeWebView::Reason::RuntimeMissing
                                                      : CAlternativeWebView::Reason::StartFailed);
        // Only failures other than a missing runtime show a message box.
        if (hr != E_RUNTIME_NOT_FOUND) AfxMessageBox(CString(kEnvironmentFailedText), MB_OK);
    }
}

HRESULT CWebViewHost::OnEnvironmentCreated(HRESULT result, std::shared_ptr<IWebEnvironment> environment) {
    // A failed or empty completion leaves no environment to use: show the notice instead.
    if (Failed(result) || !environment) {
        // Without an argument the notice gives the reason StartFailed.
        CreateFallbackWindow();
        return S_OK;
    }
    m_environment = std::move(environment);
    std::weak_ptr<CWebViewHost*> self = m_self;
    // Without a parent, the controller is asked for with a null window handle.
    const HWND parent = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    const HRESULT hr = m_environment->CreateController(parent, [self](HRESULT r, std::shared_ptr<IWebController> c) {
        if (auto host = self.lock()) (*host)->OnControllerCreated(r, std::move(c));
    });
    if (Failed(hr)) CreateFallbackWindow();
    return S_OK;
}

HRESULT CWebViewHost::OnControllerCreated(HRESULT result, std::shared_ptr<IWebController> controller) {
    // Only exactly S_OK is accepted here, unlike the Failed test used for the environment.
    if (result != S_OK || !controller || !controller->GetWebView()) {
        CreateFallbackWindow();
        return S_OK;
    }
    m_controller = std::move(controller);
    m_webView = m_controller->GetWebView();
    if (!m_strPendingUrl.IsEmpty()) {
        const CString url = m_strPendingUrl;
        // The pending URL is cleared before navigating, so a failed navigation is not retried and
        // GetPendingUrl reads empty afterwards.
        m_strPendingUrl = CString();
        // "initialize()" follows only this replayed navigation, and only when it returned S_OK;
        // later calls to Navigate do not send it.
        if (m_webView->Navigate(url) == S_OK) m_webView->ExecuteScript(corvane::map::InitializeScript(), nullptr);
    }
    return S_OK;
}

void CWebViewHost::Navigate(const CString& url) {
    if (m_webView) {
        m_webView->Navigate(url);
    } else {
        // While there is no view, each call replaces the URL kept by the call before it.
        m_strPendingUrl = url;
    }
}

void CWebViewHost::ExecuteScript(const CString& script) {
    // A script asked for before the view exists is dropped, not queued.
    if (m_webView) m_webView->ExecuteScript(script, nullptr);
}

void CWebViewHost::Resize(const RECT& rect) {
    if (m_controller) {
        m_controller->SetBounds(rect);
    } else if (m_wndFallback.GetSafeHwnd()) {
        m_wndFallback.MoveWindow(rect, TRUE);
    }
}

void CWebViewHost::CreateFallbackWindow(CAlternativeWebView::Reason reason) {
    // Only the first call creates the window. Without a parent, or without a window for that
    // parent, none is made.
    if (m_wndFallback.GetSafeHwnd() || !m_pParent || !m_pParent->GetSafeHwnd()) return;
    m_wndFallback.SetReason(reason);
    LOGFONT lf;
    lf.lfFaceName = GetFontFaceName();
    lf.lfCharSet = static_cast<BYTE>(GetFontValue(CString("DEFAULT_UI_CHARSET")));
    lf.lfHeight = GetFontValue(CString("TEXTSIZE_CORVANE_BTN"));
    lf.lfWeight = FW_NORMAL;
    m_wndFallback.TextFont().DeleteObject();
    m_wndFallback.TextFont().CreateFontIndirect(lf);
    // The window starts with an empty rectangle. Resize later gives it its place, and moves it
    // only while there is no controller.
    m_wndFallback.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, RECT{}, m_pParent, 0);
}
