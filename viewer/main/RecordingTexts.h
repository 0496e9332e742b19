#pragma once
// What the viewer says about a recording file, in the user's language.

#include "platform/sys/CString.h"

namespace corvane::viewer {

// A recording that is no longer where it was found (deleted, or its card taken out), named by
// its file name.
CString GoneRecordingText(const CString& path);

// The title of the partner file that plays beside the recording at path, as its row would be
// named in the list; empty when no partner rule applies to the name.
CString PartnerTitle(const CString& path);

}  // namespace corvane::viewer
