#pragma once
// The embedded browser, created the way the map host expects it: an environment, then a
// controller placed in a parent window, then the controller's web view. Both creations
// complete asynchronously: the completion handler runs later on the UI thread, never inside
// the creating call. Everything here is UI-thread only.
//
// The interfaces let the map host run on a replaceable platform (tests give it fakes);
// DefaultWebPlatform() is the Qt WebEngine one.

#include "platform/sys/CString.h"
#include "platform/web/WebResult.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>

namespace corvane::web {

class IWebView;

// Result of a script: its value as JSON text ("null" for undefined or an error).
using ScriptCompleted = std::function<void(HRESULT result, const CString& resultJson)>;
// A navigation ended: TRUE when the document loaded.
using NavigationCompleted = std::function<void(BOOL success)>;

class IWebView {
public:
    virtual ~IWebView() = default;
    // Loads an absolute local file path, a file:// URL or an http(s):// URL.
    // E_INVALIDARG for anything else (the current document stays).
    virtual HRESULT Navigate(const CString& url) = 0;
    // Runs script in the page. While a navigation is under way the script waits and runs in
    // the new document once it has loaded (in the order given), so a call right after
    // Navigate reaches the page it was meant for. The handler (may be empty) runs on the UI
    // thread; scripts still waiting when the view goes away complete with E_ABORT.
    virtual HRESULT ExecuteScript(const CString& script, ScriptCompleted completed) = 0;
    // The URL of the current document (empty before the first navigation).
    virtual CString GetSource() const = 0;
    virtual void SetNavigationCompleted(NavigationCompleted handler) = 0;
};

class IWebController {
public:
    virtual ~IWebController() = default;
    // Bounds in the parent window's client coordinates; an empty rectangle hides the view.
    virtual HRESULT SetBounds(const RECT& bounds) = 0;
    virtual RECT GetBounds() const = 0;
    virtual BOOL IsVisible() const = 0;
    virtual std::shared_ptr<IWebView> GetWebView() const = 0;
};

using ControllerCompleted = std::function<void(HRESULT result, std::shared_ptr<IWebController> controller)>;

class IWebEnvironment {
public:
    virtual ~IWebEnvironment() = default;
    // Makes a controller whose view is a child of the parent window, at an empty rectangle
    // and visible. Returns E_INVALIDARG (and never calls back) when the parent is not a
    // window; otherwise S_OK and the handler runs later with the outcome.
    virtual HRESULT CreateController(HWND parent, ControllerCompleted completed) = 0;
};

using EnvironmentCompleted = std::function<void(HRESULT result, std::shared_ptr<IWebEnvironment> environment)>;

struct WebEnvironmentOptions {
    // Scripts every document of the environment gets before its own scripts run.
    CString documentStartScript;
};

class IWebPlatform {
public:
    virtual ~IWebPlatform() = default;
    // The capability probe (see ProbeWebEngine).
    virtual HRESULT Probe() = 0;
    // A failure returned here is final and the handler is never called; on S_OK the handler
    // runs later on the UI thread.
    virtual HRESULT CreateEnvironment(const WebEnvironmentOptions& options, EnvironmentCompleted completed) = 0;
};

// The Qt WebEngine platform (one per process).
IWebPlatform& DefaultWebPlatform();

}  // namespace corvane::web
