#pragma once
// WebForm: a child window ("WebformClass") that embeds a browser, reports its navigations
// to a handler (which may cancel them) and publishes script objects on its pages. The main
// dialog keeps one at zero width and never navigates it.

#include "platform/web/WebBrowser.h"
#include "platform/win/CWnd.h"
#include "viewer/map/JSObject.h"
#include "viewer/map/WebformDispatch.h"

#include <functional>
#include <memory>
#include <string>

class WebForm : public CWnd {
public:
    using HRESULT = corvane::web::HRESULT;

    // Loading and in-navigate bits of the flags.
    static constexpr int kLoading = 0x1;
    static constexpr int kInNavigate = 0x2;
    // High word of the WM_COMMAND posted when a navigation completed within its own call.
    static constexpr unsigned kNotifyLoaded = 3;

    explicit WebForm(WebformDispatchHandler* handler) : m_handler(handler) {}
    ~WebForm() override;

    // The rectangle's four numbers are x, y, width and height. TRUE when the window exists
    // (with or without a browser).
    BOOL create(CWnd* parent, const RECT& rect, int id, BOOL scrollBarsAllowed);

    void Navigate(const CString& url);
    void GoBack();
    void GoForward();
    void Refresh(BOOL completely);
    void CloseBrowser();
    void SetRect(const RECT& rect);
    // Runs 8-bit script text in the page.
    void ExecScript(const std::string& text);
    // Runs the text, then reads the "value" of the form elements (form by form, within a form
    // from the last element to the first) and hands over the value read last.
    void ExecScriptAndCollectFormValues(const std::string& text, std::function<void(const std::string&)> done);
    // Calls the page's function of that name with one text argument; hands over its result
    // when it is a text, else an empty text. Name and argument reach the page as data.
    void CallScriptFunction(const std::string& name, const std::string& argument,
                            std::function<void(const std::string&)> done);

    BOOL HasBrowser() const { return m_browser != nullptr; }
    corvane::web::WebBrowser* GetBrowser() const { return m_browser.get(); }
    int GetFlags() const { return m_flags; }

    // The browser's events.
    BOOL OnBeforeNavigate(const CString& url);   // TRUE cancels
    void OnNavigateComplete(const CString& url);
    void OnDocumentComplete();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;

private:
    void EmbedBrowser();

    int m_flags = 0;
    int m_id = 0;
    BOOL m_scrollBars = TRUE;
    WebformDispatchHandler* m_handler;   // not owned
    std::unique_ptr<corvane::web::WebBrowser> m_browser;
};

// Publishes the object on the form's current page and its later ones as window.<name>.
// E_UNEXPECTED without a browser.
corvane::web::HRESULT AddCustomObject(WebForm* form, JSObject* object, const CString& name);
