#include "viewer/map/DebugOutput.h"

#include <QDebug>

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
    qDebug().noquote() << text.ToQString();
}

std::function<void(const CString&)> SetDebugOutputSink(std::function<void(const CString&)> sink) {
    auto previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace corvane::map
