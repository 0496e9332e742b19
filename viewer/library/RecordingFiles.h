#pragma once
// Copying and deleting recording files for the viewer's save and delete commands.

#include "platform/sys/CString.h"

#include <system_error>

namespace corvane::viewer {

// Copies a recording to target, replacing a file there. The copy is written beside the target
// and renamed into place, so a failure leaves the target as it was and nothing else behind.
// Copying a file onto itself does nothing (and reports FALSE) instead of destroying it. On a
// failure, error (when given) says why, in the system's terms.
bool CopyRecordingFile(const CString& source, const CString& target, std::error_code* error = nullptr);

// Whether two paths name the same file: the same file on the same device (whatever links,
// hard links or a card's case-insensitive file system lead to it), or the same path once
// resolved. Paths of which neither exists are the same only when they resolve alike.
bool IsSameRecordingFile(const CString& a, const CString& b);

// Whether a recording file is there to be read (a regular file, or a link to one).
bool RecordingFileExists(const CString& path);

// Deletes a recording file. Only a regular file or a link is removed (a link, not its target);
// FALSE when there is nothing such to delete or it cannot be deleted.
bool DeleteRecordingFile(const CString& path);

}  // namespace corvane::viewer
