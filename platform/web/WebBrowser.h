#pragma once
// An embedded browser made at once (no asynchronous set-up), filling a host window: for
// hosts that watch and veto navigations and publish script objects to their pages.
// UI-thread only.

#include "platform/sys/CString.h"
#include "platform/web/WebView.h"
#include "platform/win/WinTypes.h"

#include <QPointer>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::web {

class WebProfile;
class BrowserPage;
class ScriptQueue;

struct WebBrowserEvents {
    // Before every navigation (also of frames); TRUE cancels it.
    std::function<BOOL(const CString& url)> beforeNavigate;
    // A navigation reached its document.
    std::function<void(const CString& url)> navigateComplete;
    // The document finished loading.
    std::function<void()> documentComplete;
};

class WebBrowser {
public:
    // A browser at (0, 0) of the host window's client area with the given size; null when
    // the host is not a window or no browser can be made in this process.
    static std::unique_ptr<WebBrowser> Create(HWND host, int cx, int cy, BOOL scrollBars, WebBrowserEvents events);
    ~WebBrowser();
    WebBrowser(const WebBrowser&) = delete;
    WebBrowser& operator=(const WebBrowser&) = delete;

    // As IWebView::Navigate.
    HRESULT Navigate(const CString& url);
    void GoBack();
    void GoForward();
    void Refresh(BOOL completely);
    void SetSize(int cx, int cy);
    int GetWidth() const;
    int GetHeight() const;
    CString GetLocationURL() const;

    // As IWebView::ExecuteScript (scripts wait for a navigation under way).
    HRESULT ExecScript(const CString& script, ScriptCompleted completed);

    // Publishes window.<name> in the current document and every later one: an object whose
    // methods are exactly the given names; a call of one reaches onCall with the method's
    // name (after the script's current turn), and a call of any other name fails in the
    // page as calling a missing function does. Names are passed to the page as JSON data.
    HRESULT PublishObject(const CString& name, const std::vector<CString>& methods,
                          std::function<void(const CString& method)> onCall);

private:
    WebBrowser() = default;
    friend class BrowserPage;
    void OnConsoleMessage(const QString& message);

    std::shared_ptr<WebProfile> m_profile;
    QPointer<QWebEngineView> m_view;   // a child of the host's widget; deleted by us
    std::unique_ptr<ScriptQueue> m_scripts;
    WebBrowserEvents m_events;
    QString m_callTag;
    struct Published {
        QString name;
        std::function<void(const CString&)> onCall;
    };
    std::vector<Published> m_published;
};

}  // namespace corvane::web
