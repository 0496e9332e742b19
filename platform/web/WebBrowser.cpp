/*
 * Builds a WebBrowser at once as a QWebEngineView child of the host's widget, with a BrowserPage
 * that passes navigation requests to beforeNavigate and console messages back to the browser.
 * Scripts go through a ScriptQueue driven by the page's load signals. A published object is a page
 * script whose methods log a tagged JSON message to the console; OnConsoleMessage checks the
 * browser's random tag and hands the method name to that object's onCall.
 */
#include "platform/web/WebBrowser.h"

#include "platform/web/ScriptQueue.h"
#include "platform/web/WebEngineSetup.h"
#include "platform/web/WebProfile.h"
#include "platform/win/CWnd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUuid>

#include <algorithm>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace corvane::web {

class BrowserPage final : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent, WebBrowser* owner) : QWebEnginePage(profile, parent), m_owner(owner) {}

protected:
    // Returning false cancels the navigation. An empty URL text is allowed without asking, and the
    // type and main-frame flag are ignored, so frame navigations are asked about too.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (m_owner->m_events.beforeNavigate) {
            const QString text = url.toString();
            if (!text.isEmpty() && m_owner->m_events.beforeNavigate(CString(text))) return false;
        }
        return true;
    }

    // Level, line and source are dropped; only the text can carry a call from a published object.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
        m_owner->OnConsoleMessage(message);
    }

private:
    WebBrowser* m_owner;
};

namespace {

// Wrapped in an array because QJsonDocument holds only arrays and objects, then the brackets cut
// off: the string ab gives "ab" with quotes.
QString JsonText(const QJsonValue& v) {
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// The script that defines window[name]: data only is spliced in, as JSON.
QString PublishScript(const QString& tag, const QString& name, const std::vector<CString>& methods) {
    QJsonArray names;
    for (const CString& m : methods) names.append(m.ToQString());
    // tag and name go in as JSON string literals and names as a JSON array, so quotes in them
    // cannot end a literal. Each method posts, through setTimeout, the tag followed by [object,
    // method] as JSON, such as tag + ["ext","save"]; the object has no prototype and is frozen.
    return QStringLiteral(
               "(function(){var tag=%1,obj=%2,names=%3,o=Object.create(null);"
               "names.forEach(function(n){o[n]=function(){"
               "setTimeout(function(){console.debug(tag+JSON.stringify([obj,n]));},0);};});"
               "Object.freeze(o);window[obj]=o;})();")
        .arg(JsonText(tag), JsonText(name), QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
}

}  // namespace

std::unique_ptr<WebBrowser> WebBrowser::Create(HWND host, int cx, int cy, BOOL scrollBars, WebBrowserEvents events) {
    CWnd* wnd = CWnd::FromHandle(host);
    if (!wnd || !wnd->GetQWidget()) return nullptr;
    if (Failed(ProbeWebEngine())) return nullptr;

    std::unique_ptr<WebBrowser> b(new WebBrowser());
    b->m_events = std::move(events);
    // A fresh uuid per browser, as in corvane-call:<uuid>:, so ordinary console output is not read
    // as a call.
    b->m_callTag = QStringLiteral("corvane-call:") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char(':');
    b->m_profile = WebProfile::Create(CString());
    auto* view = new QWebEngineView(wnd->GetQWidget());
    // The page keeps a raw pointer to b; ~WebBrowser deletes the view, and the page with it,
    // before b's members go.
    auto* page = new BrowserPage(b->m_profile->Profile(), view, b.get());
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scrollBars != FALSE);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setGeometry(0, 0, std::max(0, cx), std::max(0, cy));
    view->show();
    b->m_view = view;
    b->m_scripts = std::make_unique<ScriptQueue>(page);

    WebBrowser* self = b.get();
    // The view is the connection context, so these lambdas, which hold the raw self, stop once
    // ~WebBrowser deletes the view.
    QObject::connect(page, &QWebEnginePage::loadStarted, view, [self] { self->m_scripts->NavigationStarted(); });
    QObject::connect(page, &QWebEnginePage::loadFinished, view, [self, page](bool ok) {
        self->m_scripts->NavigationFinished();
        // navigateComplete only for a successful load; documentComplete after every load, failed
        // ones too.
        if (ok && self->m_events.navigateComplete) self->m_events.navigateComplete(CString(page->url().toString()));
        if (self->m_events.documentComplete) self->m_events.documentComplete();
    });
    return b;
}

WebBrowser::~WebBrowser() {
    // The queue goes first, completing waiting scripts with E_ABORT while the page still exists;
    // then the view, before the profile it uses.
    m_scripts.reset();
    delete m_view.data();   // before the profile goes
}

HRESULT WebBrowser::Navigate(const CString& url) {
    if (!m_view) return E_UNEXPECTED;
    const QUrl target = NavigationUrl(url);
    if (!target.isValid()) return E_INVALIDARG;
    // Set before load(), so a script sent right after Navigate waits for the new document.
    m_scripts->NavigationStarted();
    m_view->page()->load(target);
    return S_OK;
}

void WebBrowser::GoBack() {
    if (m_view) m_view->page()->triggerAction(QWebEnginePage::Back);
}

void WebBrowser::GoForward() {
    if (m_view) m_view->page()->triggerAction(QWebEnginePage::Forward);
}

void WebBrowser::Refresh(BOOL completely) {
    if (m_view) m_view->page()->triggerAction(completely ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void WebBrowser::SetSize(int cx, int cy) {
    if (m_view) m_view->resize(std::max(0, cx), std::max(0, cy));
}

int WebBrowser::GetWidth() const { return m_view ? m_view->width() : 0; }
int WebBrowser::GetHeight() const { return m_view ? m_view->height() : 0; }

CString WebBrowser::GetLocationURL() const {
    if (!m_view) return {};
    const QUrl url = m_view->page()->url();
    return url.isEmpty() ? CString() : CString(url.toString());
}

HRESULT WebBrowser::ExecScript(const CString& script, ScriptCompleted completed) {
    if (!m_view) return E_UNEXPECTED;
    m_scripts->Run(script.ToQString(), std::move(completed));
    return S_OK;
}

HRESULT WebBrowser::PublishObject(const CString& name, const std::vector<CString>& methods,
                                  std::function<void(const CString&)> onCall) {
    if (!m_view) return E_UNEXPECTED;
    if (name.IsEmpty()) return E_INVALIDARG;
    const QString objName = name.ToQString();
    const QString source = PublishScript(m_callTag, objName, methods);

    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    const QString scriptName = QStringLiteral("corvane-object:") + objName;
    // Removing any earlier script of this name means that publishing again replaces the object in
    // later documents instead of defining it twice.
    for (const QWebEngineScript& old : scripts.find(scriptName)) scripts.remove(old);
    QWebEngineScript script;
    script.setName(scriptName);
    script.setSourceCode(source);
    // Injected at document creation in the main frame only, so the object exists before the page's
    // own scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);

    // One entry per object name: publishing ext again replaces its handler and keeps the entry's
    // place.
    auto it = std::find_if(m_published.begin(), m_published.end(), [&](const Published& p) { return p.name == objName; });
    if (it == m_published.end()) {
        m_published.push_back({objName, std::move(onCall)});
    } else {
        it->onCall = std::move(onCall);
    }
    // The document already loaded gets it now.
    m_view->page()->runJavaScript(source, QWebEngineScript::MainWorld);
    return S_OK;
}

void WebBrowser::OnConsoleMessage(const QString& message) {
    if (!message.startsWith(m_callTag)) return;
    // Invalid JSON gives an empty array, which the size check below drops.
    const QJsonDocument doc = QJsonDocument::fromJson(message.mid(m_callTag.size()).toUtf8());
    const QJsonArray call = doc.array();
    // Exactly two strings are required, as tag + ["ext","save"]; any other message is ignored.
    if (call.size() != 2 || !call[0].isString() || !call[1].isString()) return;
    const QString obj = call[0].toString();
    // Matched by object name only; the method name reaches onCall as the page sent it.
    for (const Published& p : m_published) {
        if (p.name == obj && p.onCall) {
            auto onCall = p.onCall;   // the handler may publish again
            onCall(CString(call[1].toString()));
            return;
        }
    }
}

}  // namespace corvane::web
