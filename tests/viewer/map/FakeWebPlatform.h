/*
 * Stands in for the web platform in host tests. CreateEnvironment stores its completion instead of
 * running it, and Complete later runs that completion with a FakeEnvironment, then runs whatever
 * controller completion the host stored there. The FakeWebView and FakeController made by Complete
 * share the platform's BrowserLog, so navigations, scripts and bounds land in one ordered list.
 * Probe and CreateEnvironment return the HRESULTs the test sets, and a failed createResult returns
 * before the completion is stored, which leaves pending empty.
 */
#pragma once
// A web platform whose completions the test delivers by hand, recording what the host asks
// of the browser.

#include "platform/web/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace corvane::maptest {

using namespace corvane::web;

struct BrowserLog {
    std::vector<std::string> calls;   // "navigate:<url>", "script:<text>", "bounds:l,t,r,b"
};

class FakeWebView : public IWebView {
public:
    explicit FakeWebView(std::shared_ptr<BrowserLog> log) : m_log(std::move(log)) {}
    HRESULT Navigate(const CString& url) override {
        m_log->calls.push_back("navigate:" + url.ToQString().toStdString());
        // The navigation is logged before this result is returned, so a refused navigation still
        // shows up in the log.
        return navigateResult;
    }
    HRESULT ExecuteScript(const CString& script, ScriptCompleted) override {
        m_log->calls.push_back("script:" + script.ToQString().toStdString());
        // The completion callback is dropped, so a script never reports a result; only the text is
        // recorded.
        return S_OK;
    }
    CString GetSource() const override { return {}; }
    void SetNavigationCompleted(NavigationCompleted) override {}
    HRESULT navigateResult = S_OK;

private:
    std::shared_ptr<BrowserLog> m_log;
};

class FakeController : public IWebController {
public:
    // The view gets the same log, so its navigate and script entries appear in order with this
    // controller's bounds entries.
    explicit FakeController(std::shared_ptr<BrowserLog> log) : m_log(log), m_view(std::make_shared<FakeWebView>(log)) {}
    HRESULT SetBounds(const RECT& r) override {
        m_bounds = r;
        m_log->calls.push_back("bounds:" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                               std::to_string(r.right) + "," + std::to_string(r.bottom));
        return S_OK;
    }
    RECT GetBounds() const override { return m_bounds; }
    BOOL IsVisible() const override { return TRUE; }
    std::shared_ptr<IWebView> GetWebView() const override { return m_view; }
    std::shared_ptr<FakeWebView> View() const { return m_view; }

private:
    std::shared_ptr<BrowserLog> m_log;
    std::shared_ptr<FakeWebView> m_view;
    RECT m_bounds{};
};

class FakeEnvironment : public IWebEnvironment {
public:
    HRESULT CreateController(HWND parent, ControllerCompleted completed) override {
        requestedParent = parent;
        // The completion is kept, not run; either Complete or the test calls it to deliver a
        // controller.
        pending = std::move(completed);
        return S_OK;
    }
    HWND requestedParent = nullptr;
    ControllerCompleted pending;
};

class FakeWebPlatform : public IWebPlatform {
public:
    HRESULT Probe() override { return probeResult; }
    HRESULT CreateEnvironment(const WebEnvironmentOptions& o, EnvironmentCompleted completed) override {
        options = o;
        ++environmentRequests;
        // environmentRequests counts refused calls too. A failure returns here and leaves pending
        // as it was.
        if (Failed(createResult)) return createResult;
        pending = std::move(completed);
        return S_OK;
    }

    // Delivers the environment, then the controller.
    std::shared_ptr<FakeController> Complete() {
        auto env = std::make_shared<FakeEnvironment>();
        // Moving the completion out empties pending before the call, so a completion that makes a
        // new request stores it in an empty slot. Complete needs a stored completion to call.
        auto p = std::move(pending);
        p(S_OK, env);
        auto controller = std::make_shared<FakeController>(log);
        auto c = std::move(env->pending);
        // If the host's environment callback asked for no controller, the controller is still
        // returned but the host never sees it.
        if (c) c(S_OK, controller);
        return controller;
    }

    HRESULT probeResult = S_OK;
    HRESULT createResult = S_OK;
    int environmentRequests = 0;
    WebEnvironmentOptions options;
    EnvironmentCompleted pending;
    std::shared_ptr<BrowserLog> log = std::make_shared<BrowserLog>();
};

}  // namespace corvane::maptest
