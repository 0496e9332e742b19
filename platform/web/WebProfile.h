#pragma once
// An off-the-record browser profile: nothing is kept on disk, pages may not open windows or
// run plug-ins, and local pages may load remote pictures (map tiles).

#include "platform/sys/CString.h"

#include <QWebEngineProfile>

#include <memory>

namespace corvane::web {

class WebProfile {
public:
    // startScript (may be empty) runs in every document before the page's own scripts.
    static std::shared_ptr<WebProfile> Create(const CString& startScript);
    ~WebProfile();
    WebProfile(const WebProfile&) = delete;
    WebProfile& operator=(const WebProfile&) = delete;

    QWebEngineProfile* Profile() const { return m_profile.get(); }

private:
    WebProfile() = default;
    std::unique_ptr<QWebEngineProfile> m_profile;
};

}  // namespace corvane::web
