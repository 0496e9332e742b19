#pragma once
// CWebViewHost: the map browser of the main dialog. Creation is asynchronous: Create starts
// it, and the environment and controller arrive later on the UI thread. Until then a URL
// asked for is remembered (the last one) and navigated once the browser exists, followed at
// once by "initialize()"; scripts asked for before are dropped. When no browser can be made
// a fallback window takes the map area.

#include "platform/web/WebView.h"
#include "platform/win/CWnd.h"
#include "viewer/map/AlternativeWebView.h"

#include <memory>

class CWebViewHost {
public:
    using HRESULT = corvane::web::HRESULT;

    explicit CWebViewHost(CWnd* parent, corvane::web::IWebPlatform& platform = corvane::web::DefaultWebPlatform());
    ~CWebViewHost();
    CWebViewHost(const CWebViewHost&) = delete;
    CWebViewHost& operator=(const CWebViewHost&) = delete;

    // Where map tiles come from (a usable template, else the default); before Create.
    // Without a call the setting of corvane.ini is used.
    void SetTileUrlTemplate(const CString& tileTemplate);

    void Create();
    void Navigate(const CString& url);
    void ExecuteScript(const CString& script);
    void Resize(const RECT& rect);

    HRESULT OnEnvironmentCreated(HRESULT result, std::shared_ptr<corvane::web::IWebEnvironment> environment);
    HRESULT OnControllerCreated(HRESULT result, std::shared_ptr<corvane::web::IWebController> controller);
    // The notice in place of the browser (once; a later call keeps the first reason).
    void CreateFallbackWindow(CAlternativeWebView::Reason reason = CAlternativeWebView::Reason::StartFailed);

    // State, for the dialog's layout and for tests.
    BOOL HasWebView() const { return m_webView != nullptr; }
    const CString& GetPendingUrl() const { return m_strPendingUrl; }
    CAlternativeWebView& GetFallbackWindow() { return m_wndFallback; }
    corvane::web::IWebController* GetController() const { return m_controller.get(); }

private:
    CWnd* m_pParent;
    CString m_strPendingUrl;
    CAlternativeWebView m_wndFallback;
    std::shared_ptr<corvane::web::IWebEnvironment> m_environment;
    std::shared_ptr<corvane::web::IWebController> m_controller;
    std::shared_ptr<corvane::web::IWebView> m_webView;
    corvane::web::IWebPlatform& m_platform;
    CString m_strTileUrl;
    // Completions that arrive after the host is gone find this expired.
    std::shared_ptr<CWebViewHost*> m_self;
};
