/*
 * Accepts only valid http and https addresses and sends them to the installed IUrlOpener if there
 * is one, otherwise to stderr in test runs, otherwise to the desktop's default handler; any other
 * address gives FALSE before any of these.
 */
#include "platform/web/ExternalUrl.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace corvane::web {
namespace {
IUrlOpener* g_opener = nullptr;
}

IUrlOpener* SetUrlOpener(IUrlOpener* opener) {
    IUrlOpener* previous = g_opener;
    g_opener = opener;
    return previous;
}

BOOL OpenExternalUrl(const CString& url) {
    const QUrl u(url.ToQString(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) return FALSE;
    if (g_opener) return g_opener->Open(url);
    // Any non-empty CORVANE_TEST counts here, even "0", unlike EnvSet in WebEngineSetup.cpp.
    if (const char* t = std::getenv("CORVANE_TEST"); t && *t) {
        std::fprintf(stderr, "open url: %s\n", u.toString().toUtf8().constData());
        return TRUE;
    }
    return QDesktopServices::openUrl(u) ? TRUE : FALSE;
}

}  // namespace corvane::web
