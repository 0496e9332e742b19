#pragma once
// The playback manager's trace lines, shared by its source files.

#include "common/brand/Trace.h"
#include "platform/sys/CString.h"

namespace corvane::playback {

inline void Trace(const CString& line) { DebugTrace(line); }

template <typename... Args>
void TraceF(const char* format, const Args&... args)
{
    DebugTrace(CString::Formatted(CString(format), args...));
}

}  // namespace corvane::playback
