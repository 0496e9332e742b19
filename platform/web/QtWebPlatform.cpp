// The web platform over Qt WebEngine: an off-the-record profile per environment, a
// QWebEngineView per controller, placed as a child widget of the parent window.

#include "platform/web/ScriptQueue.h"
#include "platform/web/WebEngineSetup.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebView.h"
#include "platform/win/CWnd.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace corvane::web {
namespace {

// Runs fn on the UI thread after the current message, as the browser's completions do.
void PostToUiThread(std::function<void()> fn) {
    // Queued on the application object, so fn runs from the event loop after the caller returns,
    // never inside this call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// IWebView over one QWebEngineView: the page's load signals drive the ScriptQueue, so scripts
// asked for during a navigation wait until loadFinished, which then also reports success or
// failure to the navigation handler.
class QtWebView final : public IWebView {
public:
    explicit QtWebView(QWebEngineView* view) : m_view(view), m_scripts(view->page()) {
        // The view is the connection context, so these connections end when the view is deleted.
        QObject::connect(view->page(), &QWebEnginePage::loadStarted, view, [this] { m_scripts.NavigationStarted(); });
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, view, [this](bool ok) {
            m_scripts.NavigationFinished();
            if (m_navigationCompleted) {
                auto handler = m_navigationCompleted;   // the handler may replace itself
                handler(ok ? TRUE : FALSE);
            }
        });
    }

    // Marks the navigation as started before load(), so a script run right after Navigate waits
    // for the new document instead of reaching the old one; loadStarted sets the same flag again.
    HRESULT Navigate(const CString& url) override {
        if (!m_view) return E_UNEXPECTED;
        // NavigationUrl gives an invalid QUrl for empty text and for schemes other than file, http
        // and https, which become E_INVALIDARG.
        const QUrl target = NavigationUrl(url);
        if (!target.isValid()) return E_INVALIDARG;
        m_scripts.NavigationStarted();
        m_view->page()->load(target);
        return S_OK;
    }

    // m_view is a QPointer, so this is E_UNEXPECTED once the view has been deleted.
    HRESULT ExecuteScript(const CString& script, ScriptCompleted completed) override {
        if (!m_view) return E_UNEXPECTED;
        m_scripts.Run(script.ToQString(), std::move(completed));
        return S_OK;
    }

    // Empty when the page has no URL yet.
    CString GetSource() const override {
        if (!m_view) return {};
        const QUrl url = m_view->page()->url();
        return url.isEmpty() ? CString() : CString(url.toString());
    }

    void SetNavigationCompleted(NavigationCompleted handler) override { m_navigationCompleted = std::move(handler); }

private:
    QPointer<QWebEngineView> m_view;
    ScriptQueue m_scripts;
    NavigationCompleted m_navigationCompleted;
};

class QtWebController final : public IWebController {
public:
    // Builds the view at once on the calling thread; it starts at zero size, and SetBounds later
    // sets its size and visibility.
    QtWebController(std::shared_ptr<WebProfile> profile, QWidget* parent) : m_profile(std::move(profile)) {
        auto* view = new QWebEngineView(parent);   // owned by the parent widget, deleted by us first
        // The page is a child of the view and is deleted with it; it uses the profile, which
        // m_profile keeps alive until the view is gone.
        auto* page = new QWebEnginePage(m_profile->Profile(), view);
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setGeometry(0, 0, 0, 0);
        view->show();
        m_view = view;
        m_webView = std::make_shared<QtWebView>(view);
    }

    ~QtWebController() override {
        // If this was the last reference, the QtWebView goes here and its ScriptQueue completes
        // waiting scripts with E_ABORT while the view still exists.
        m_webView.reset();
        delete m_view.data();   // before the profile goes
    }

    HRESULT SetBounds(const RECT& bounds) override {
        if (!m_view) return E_UNEXPECTED;
        const CRect r(bounds);
        // Negative widths or heights are clamped to 0, a rectangle that IsRectEmpty reports as
        // empty hides the view, and m_bounds keeps the rectangle exactly as given.
        m_view->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
        m_view->setVisible(!r.IsRectEmpty());
        m_bounds = bounds;
        return S_OK;
    }

    RECT GetBounds() const override { return m_bounds; }
    // FALSE once the view is deleted, or after SetBounds with an empty rectangle.
    BOOL IsVisible() const override { return m_view && !m_view->isHidden() ? TRUE : FALSE; }
    std::shared_ptr<IWebView> GetWebView() const override { return m_webView; }

private:
    std::shared_ptr<WebProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    std::shared_ptr<QtWebView> m_webView;
    RECT m_bounds{};
};

class QtWebEnvironment final : public IWebEnvironment, public std::enable_shared_from_this<QtWebEnvironment> {
public:
    explicit QtWebEnvironment(std::shared_ptr<WebProfile> profile) : m_profile(std::move(profile)) {}

    // The parent is checked now and again when the posted task runs, since the window can go in
    // between; on S_OK, completed is called later from the event loop, with E_ABORT and no
    // controller if the window went.
    HRESULT CreateController(HWND parent, ControllerCompleted completed) override {
        CWnd* wnd = CWnd::FromHandle(parent);
        if (!wnd || !wnd->GetQWidget()) return E_INVALIDARG;
        // shared_from_this keeps this environment and its profile alive until the task runs; it
        // works because environments are made by make_shared.
        PostToUiThread([self = shared_from_this(), parent, completed = std::move(completed)] {
            CWnd* w = CWnd::FromHandle(parent);   // the window may have gone meanwhile
            if (!w || !w->GetQWidget()) {
                if (completed) completed(E_ABORT, nullptr);
                return;
            }
            auto controller = std::make_shared<QtWebController>(self->m_profile, w->GetQWidget());
            if (completed) completed(S_OK, controller);
        });
        return S_OK;
    }

private:
    std::shared_ptr<WebProfile> m_profile;
};

class QtWebPlatform final : public IWebPlatform {
public:
    HRESULT Probe() override { return ProbeWebEngine(); }

    // A failed probe is returned at once; otherwise the process environment is prepared and the
    // environment is made in a posted task, so completed never runs inside this call.
    HRESULT CreateEnvironment(const WebEnvironmentOptions& options, EnvironmentCompleted completed) override {
        const HRESULT hr = ProbeWebEngine();
        if (Failed(hr)) return hr;
        PrepareWebEngineProcess();
        PostToUiThread([options, completed = std::move(completed)] {
            // options is captured by value, so the caller's object need not outlive the call; each
            // environment gets its own profile.
            auto environment = std::make_shared<QtWebEnvironment>(WebProfile::Create(options.documentStartScript));
            if (completed) completed(S_OK, environment);
        });
        return S_OK;
    }
};

}  // namespace

// One platform object for the process, built on first use; it holds no state.
IWebPlatform& DefaultWebPlatform() {
    static QtWebPlatform platform;
    return platform;
}

}  // namespace corvane::web
