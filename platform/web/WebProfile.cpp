/*
 * Builds the off-the-record Qt WebEngine profile that web views use, owned through a shared_ptr
 * because the constructor is private and Create is the only way to make one. Create prepares the
 * WebEngine process before any profile exists, then keeps the cache in memory, refuses persistent
 * cookies, turns off spell checking and several page abilities, and installs the optional start
 * script.
 */
#include "platform/web/WebProfile.h"

#include "platform/web/WebEngineSetup.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace corvane::web {

std::shared_ptr<WebProfile> WebProfile::Create(const CString& startScript) {
    PrepareWebEngineProcess();
    std::shared_ptr<WebProfile> p(new WebProfile());
    p->m_profile = std::make_unique<QWebEngineProfile>();   // no storage name: off the record
    QWebEngineProfile* profile = p->m_profile.get();
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    // Tile servers ask clients to name themselves.
    if (!profile->httpUserAgent().contains(QStringLiteral("Corvane/"))) {
        // The token is appended only when the agent lacks it, so it never appears twice.
        profile->setHttpUserAgent(profile->httpUserAgent() + QStringLiteral(" Corvane/1.0"));
    }

    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);

    if (!startScript.IsEmpty()) {
        QWebEngineScript script;
        script.setName(QStringLiteral("corvane-start"));
        script.setSourceCode(startScript.ToQString());
        // DocumentCreation runs the script before the page's own scripts; MainWorld shares globals
        // with the page, and sub-frames do not get it.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        profile->scripts()->insert(script);
    }
    return p;
}

WebProfile::~WebProfile() = default;

}  // namespace corvane::web
