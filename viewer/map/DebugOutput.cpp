#include "viewer/map/DebugOutput.h"

#include <QLoggingCategory>

// Off unless asked for (QT_LOGGING_RULES="corvane.browserhost.debug=true"), as a debugger's
// output window would be.
Q_LOGGING_CATEGORY(lcBrowserHost, "corvane.browserhost", QtInfoMsg)

namespace corvane::map {
namespace {
std::function<void(const CString&)>& Sink() {
    static std::function<void(const CString&)> sink;
    return sink;
}
}  // namespace

void DebugOutput(const CString& text) {
    if (Sink()) {
        Sink()(text);
        return;
    }
    qCDebug(lcBrowserHost).noquote() << text.ToQString();
}

std::function<void(const CString&)> SetDebugOutputSink(std::function<void(const CString&)> sink) {
    auto previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace corvane::map
