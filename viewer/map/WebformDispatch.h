#pragma once
// Navigation-event handlers of the IE host. URLs are 8-bit text (UTF-8 here).

#include "platform/win/WinTypes.h"

#include <optional>
#include <string>

class WebForm;
class JSObject;

class WebformDispatchHandler {
public:
    virtual ~WebformDispatchHandler() = default;
    // Before a navigation; cancel = TRUE stops it. Default: go on.
    virtual void BeforeNavigate(const std::string& /*url*/, BOOL* cancel) { *cancel = FALSE; }
    // Not called by the host.
    virtual void UrlNotice(const std::string& /*url*/) {}
    // A navigation reached its document.
    virtual void NavigateComplete(const std::string& /*url*/, WebForm* /*form*/) {}
};

// Cancels "EXECUTE://" navigations and publishes the script object on every page.
class WebformDispatchImpl : public WebformDispatchHandler {
public:
    explicit WebformDispatchImpl(JSObject* object) : m_object(object) {}

    void BeforeNavigate(const std::string& url, BOOL* cancel) override;
    void NavigateComplete(const std::string& url, WebForm* form) override;

    // The command of an "EXECUTE://" address (the scheme compared without regard to case;
    // one trailing "/" dropped); nothing for other addresses. Commands are not carried out.
    static std::optional<std::string> ExecuteCommand(const std::string& url);

private:
    JSObject* m_object;   // not owned
};
