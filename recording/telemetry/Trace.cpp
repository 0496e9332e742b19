/*
 * Holds one process-wide sink behind a mutex. Trace calls the sink with the mutex held, so a sink
 * must not call Trace or SetTraceSink, which would lock the same std::mutex again.
 */
#include "recording/telemetry/Trace.h"

#include <mutex>

namespace corvane::recording {

namespace {
std::mutex g_mutex;
TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}
}  // namespace

TraceSink SetTraceSink(TraceSink sink) {
    std::lock_guard lock(g_mutex);
    std::swap(Sink(), sink);
    return sink;
}

bool TraceEnabled() {
    std::lock_guard lock(g_mutex);
    return static_cast<bool>(Sink());
}

void Trace(const CString& line) {
    std::lock_guard lock(g_mutex);
    if (Sink()) Sink()(line);
}

}  // namespace corvane::recording
