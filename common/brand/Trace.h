#pragma once
// The viewer's diagnostic trace. Callers format their lines themselves; the trace takes them
// and, in this build, keeps nothing.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

// Takes one line (a line feed is implied) and discards it. Safe from any thread.
BOOL DebugTrace(const CString& line);

// Called at the viewer's start and end; there is no log to open or close.
BOOL OpenTraceLog();
BOOL CloseTraceLog();

// The main dialog hands the trace its program folder once it knows it. Kept, never read.
void SetTraceFolder(const CString& folder);
