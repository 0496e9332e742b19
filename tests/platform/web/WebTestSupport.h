#pragma once
// Shared by the web tests: the application with WebEngine switches, a host window, and
// waiting for asynchronous results.

#include "platform/web/WebEngineSetup.h"
#include "platform/web/WebView.h"
#include "platform/win/CWnd.h"
#include "platform/win/testing/TestApp.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <ostream>

namespace corvane::webtest {

inline void EnsureWebApplication() {
    corvane::web::PrepareWebEngineProcess();
    corvane::wintest::EnsureApplication();
}

// Runs events until done() holds or the time runs out; returns done().
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) corvane::wintest::ProcessEvents(5);
    return done();
}

inline std::unique_ptr<CWnd> MakeHostWindow(int cx = 640, int cy = 480) {
    auto wnd = std::make_unique<CWnd>();
    const RECT rc{0, 0, cx, cy};
    if (!wnd->Create(CString(), CString("host"), WS_POPUP | WS_VISIBLE, rc, nullptr, 0)) return nullptr;
    return wnd;
}

struct ScriptResult {
    bool done = false;
    corvane::web::HRESULT hr = corvane::web::E_FAIL;
    CString json;
};

// Runs a script and waits for its result.
inline ScriptResult RunScript(corvane::web::IWebView& view, const CString& script) {
    auto r = std::make_shared<ScriptResult>();
    view.ExecuteScript(script, [r](corvane::web::HRESULT hr, const CString& json) {
        r->done = true;
        r->hr = hr;
        r->json = json;
    });
    WaitFor([&] { return r->done; });
    return *r;
}

}  // namespace corvane::webtest
