#pragma once
// Diagnostic lines of the recording readers. They are discarded unless a sink is installed
// (the viewer installs its trace function; tests install a collector).

#include "platform/sys/CString.h"

#include <functional>

namespace corvane::recording {

using TraceSink = std::function<void(const CString&)>;

// Installs sink (empty: discard) and returns the previous one. Not for use while readers run.
TraceSink SetTraceSink(TraceSink sink);
void Trace(const CString& line);
// Whether a sink is installed, so hot paths can skip building lines nobody reads.
bool TraceEnabled();

}  // namespace corvane::recording
