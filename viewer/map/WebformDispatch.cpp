#include "viewer/map/WebformDispatch.h"

#include "viewer/map/DebugOutput.h"
#include "viewer/map/WebForm.h"

#include <cctype>

std::optional<std::string> WebformDispatchImpl::ExecuteCommand(const std::string& url) {
    static constexpr char kPrefix[] = "EXECUTE://";
    constexpr size_t n = sizeof(kPrefix) - 1;
    if (url.size() < n) return std::nullopt;
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(url[i])) != kPrefix[i]) return std::nullopt;
    }
    std::string command = url.substr(n);
    if (!command.empty() && command.back() == '/') command.pop_back();
    return command;
}

void WebformDispatchImpl::BeforeNavigate(const std::string& url, BOOL* cancel) {
    *cancel = ExecuteCommand(url) ? TRUE : FALSE;
}

void WebformDispatchImpl::NavigateComplete(const std::string&, WebForm* form) {
    if (form) AddCustomObject(form, m_object, CString("Vovidiv"));
    corvane::map::DebugOutput(CString("AddCustomObject\n"));
}
