#pragma once
// Developer diagnostics of the browser hosts: lines for a debugger, not the program's trace.
// They go to Qt's debug channel "corvane.browserhost" (off by default); a test may take them.

#include "platform/sys/CString.h"

#include <functional>

namespace corvane::map {

void DebugOutput(const CString& text);
// Replaces where the lines go (empty: Qt's debug channel); returns the previous sink.
std::function<void(const CString&)> SetDebugOutputSink(std::function<void(const CString&)> sink);

}  // namespace corvane::map
