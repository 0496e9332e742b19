#include "common/brand/Trace.h"

#include <mutex>

namespace {

// The trace's file would be "Corvane.log" in the program folder; nothing opens it.
struct TraceState {
    std::mutex lock;
    CString folder;
    const char16_t* fileName = u"Corvane.log";
};

TraceState& State() {
    static TraceState state;
    return state;
}

}  // namespace

BOOL DebugTrace(const CString& line) {
    (void)line;
    return TRUE;
}

BOOL OpenTraceLog() { return TRUE; }

BOOL CloseTraceLog() { return TRUE; }

void SetTraceFolder(const CString& folder) {
    TraceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.folder = folder;
}
