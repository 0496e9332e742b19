/*
 * Hosts an embedded browser in a child window and connects it to the viewer. Navigations come in
 * through Navigate or WM_SETTEXT, and browser events come back through three lambdas bound in
 * EmbedBrowser. Decisions about navigations go to the handler given at construction. m_flags
 * tracks loading, so Navigate can tell its parent when a document completed during the call
 * itself. Script results come back as JSON that the helpers below accept only when it decodes to a
 * single string.
 */
#include "viewer/map/WebForm.h"

#include "platform/web/WebEngineSetup.h"
#include "platform/win/MessageBox.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace corvane::web;

namespace {

// Converts to UTF-8 bytes, whatever the name says; FromAnsi reads them back as UTF-8.
std::string ToAnsi(const CString& s) { return s.ToQString().toUtf8().toStdString(); }
CString FromAnsi(const std::string& s) { return CString(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))); }

QString JsonString(const std::string& s) {
    const QByteArray json = QJsonDocument(QJsonArray{QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))})
                                .toJson(QJsonDocument::Compact);
    // Same bracket-cutting trick: the result is a quoted JSON string literal of the UTF-8 text.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The text a script result JSON stands for; empty for anything but a string.
std::string TextOfResult(const CString& json) {
    // Wrapping the result in brackets lets a bare value such as "abc" parse as a one-element
    // array. null, numbers, objects and malformed text all give an empty text.
    const QByteArray wrapped = "[" + json.ToQString().toUtf8() + "]";
    const QJsonArray a = QJsonDocument::fromJson(wrapped).array();
    if (a.size() != 1 || !a[0].isString()) return {};
    return a[0].toString().toUtf8().toStdString();
}

}  // namespace

// DestroyWindow runs OnDestroy, which releases the browser.
WebForm::~WebForm() { DestroyWindow(); }

BOOL WebForm::create(CWnd* parent, const RECT& rect, int id, BOOL scrollBarsAllowed) {
    m_id = id;
    m_scrollBars = scrollBarsAllowed;
    const CString className = AfxRegisterWndClass(0);
    // The window text is an address that is never loaded (only WM_SETTEXT navigates).
    return CreateEx(0, className, CString("about:blank"), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                    rect.right, rect.bottom, parent, static_cast<UINT>(id), this);
}

int WebForm::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // EmbedBrowser may leave m_browser empty, which is why every member below checks it first.
    EmbedBrowser();
    // Without OpenGL no browser can be made at all; the map's notice already says so, and a
    // box at every start would stop a viewer that otherwise works.
    if (!m_browser && corvane::web::ProbeOpenGL() != corvane::web::E_NO_OPENGL)
        MessageBox(GetSafeHwnd(), CString("web->ibrowser is NULL"), CString("WM_CREATE"), MB_OK);
    // Creation succeeds even without a browser, so create still returns TRUE.
    return 0;
}

void WebForm::EmbedBrowser() {
    CRect client;
    GetClientRect(&client);
    WebBrowserEvents events;
    // The lambdas capture this. The browser that holds them is released in OnDestroy, before the
    // base window is torn down.
    events.beforeNavigate = [this](const CString& url) { return OnBeforeNavigate(url); };
    events.navigateComplete = [this](const CString& url) { OnNavigateComplete(url); };
    events.documentComplete = [this] { OnDocumentComplete(); };
    m_browser = WebBrowser::Create(GetSafeHwnd(), client.Width(), client.Height(), m_scrollBars, std::move(events));
}

void WebForm::OnDestroy() {
    CloseBrowser();
    CWnd::OnDestroy();
}

void WebForm::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (m_browser) m_browser->SetSize(cx, cy);
}

void WebForm::OnPaint() {
    CPaintDC dc(this);
    // Whatever the browser does not cover shows as white.
    dc.FillSolidRect(dc.PaintRect(), RGB(255, 255, 255));
}

LRESULT WebForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && lParam) {
        const CString& text = *reinterpret_cast<const CString*>(lParam);
        // The navigation starts before the base handler stores the text as the window caption.
        Navigate(text);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void WebForm::Navigate(const CString& url) {
    // Both bits are set first. If OnDocumentComplete fires inside the browser call, it clears
    // kLoading, and the check just after sees that.
    m_flags = kLoading | kInNavigate;
    if (m_browser) m_browser->Navigate(url);
    // A document that completed within the call is reported to the parent here.
    if (m_browser && (m_flags & kLoading) == 0) {
        if (CWnd* parent = GetParent()) {
            // The message carries the control id in the low word, kNotifyLoaded in the high word
            // and this window's handle in lParam. A document that completes later is not reported
            // from here.
            parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(m_id), kNotifyLoaded),
                                reinterpret_cast<LPARAM>(GetSafeHwnd()));
        }
    }
    m_flags &= ~kInNavigate;
}

void WebForm::GoBack() {
    if (m_browser) m_browser->GoBack();
}

void WebForm::GoForward() {
    if (m_browser) m_browser->GoForward();
}

void WebForm::Refresh(BOOL completely) {
    if (m_browser) m_browser->Refresh(completely);
}

void WebForm::CloseBrowser() { m_browser.reset(); }

void WebForm::SetRect(const RECT& rect) { MoveWindow(rect, TRUE); }

void WebForm::ExecScript(const std::string& text) {
    if (m_browser) m_browser->ExecScript(FromAnsi(text), nullptr);
}

void WebForm::ExecScriptAndCollectFormValues(const std::string& text, std::function<void(const std::string&)> done) {
    if (!m_browser) {
        // Without a browser the callback runs at once, inside this call, with an empty text.
        if (done) done({});
        return;
    }
    m_browser->ExecScript(FromAnsi(text), nullptr);
    // Each element that has a value overwrites v. The result is therefore the first such element
    // of the last form that has one; a page without any gives an empty text.
    static const char* const kCollect =
        "(function(){var v='';for(var f=0;f<document.forms.length;f++){var e=document.forms[f].elements;"
        "for(var i=e.length-1;i>=0;i--){if('value' in e[i])v=String(e[i].value);}}return v;})()";
    m_browser->ExecScript(CString(kCollect), [done = std::move(done)](HRESULT, const CString& json) {
        if (done) done(TextOfResult(json));
    });
}

void WebForm::CallScriptFunction(const std::string& name, const std::string& argument,
                                 std::function<void(const std::string&)> done) {
    if (!m_browser) {
        if (done) done({});
        return;
    }
    // Name and argument are JSON-encoded, so a name like a'b is looked up as window["a'b"] rather
    // than spliced in as code. A missing function or a non-string result returns null, which
    // TextOfResult turns into an empty text.
    const QString script =
        QStringLiteral("(function(){var f=window[%1];if(typeof f!=='function')return null;"
                       "var r=f(%2);return typeof r==='string'?r:null;})()")
            .arg(JsonString(name), JsonString(argument));
    m_browser->ExecScript(CString(script), [done = std::move(done)](HRESULT, const CString& json) {
        if (done) done(TextOfResult(json));
    });
}

BOOL WebForm::OnBeforeNavigate(const CString& url) {
    const std::string text = ToAnsi(url);
    // An empty address, or no handler, lets the navigation proceed.
    if (text.empty() || !m_handler) return FALSE;
    // Starting at FALSE means a handler that never sets the flag lets the navigation go on.
    BOOL cancel = FALSE;
    m_handler->BeforeNavigate(text, &cancel);
    return cancel;
}

void WebForm::OnNavigateComplete(const CString& url) {
    if (m_handler) m_handler->NavigateComplete(ToAnsi(url), this);
}

void WebForm::OnDocumentComplete() { m_flags &= ~kLoading; }

HRESULT AddCustomObject(WebForm* form, JSObject* object, const CString& name) {
    if (!form || !object || !form->GetBrowser()) return E_UNEXPECTED;
    std::vector<CString> methods;
    // The published method list comes from JSObject::Methods(), not from the object passed in.
    for (const JSObject::Method& m : JSObject::Methods()) methods.emplace_back(m.name);
    return form->GetBrowser()->PublishObject(name, methods, [object](const CString& method) {
        std::vector<DISPID> ids;
        // Each call from the page looks up its name again and invokes the first id returned. A
        // name that does not resolve does nothing.
        if (object->GetIDsOfNames({method}, ids) == S_OK) object->Invoke(ids[0], DISPATCH_METHOD);
    });
}
