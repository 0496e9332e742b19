#pragma once
// The running program's version as the dotted text of four numbers, read from the version
// record that the build embeds in the program file (see platform/sys/VersionRecord.h).

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <array>
#include <filesystem>

// The program-wide version text: "NOT" until the main dialog stores the version.
extern CString g_strAppVersion;

// "%d.%d.%d.%d" of the running program's version, or "0.0.0.00" when it cannot be read (the
// reason goes to DebugTrace).
CString GetModuleVersionText();

// The running program's version as "%d.%d.%d.%d"; FALSE (and version unchanged) when it cannot
// be read. No trace. The main dialog stores the result in g_strAppVersion.
BOOL ReadModuleVersion(CString& version);

// The raw "FileVersion" text of a program file's record; FALSE when the file has none.
BOOL ReadFileVersionString(const std::filesystem::path& file, CString& fileVersion);

// The four numbers of a FileVersion text: split at "." (runs of dots count as one, leading dots
// are skipped), each part trimmed; the first empty part ends the list; each number is the part's
// leading decimal digits (0 when it starts otherwise); missing numbers are 0.
std::array<int, 4> SplitVersionNumbers(const CString& fileVersion);
// The same numbers as "%d.%d.%d.%d".
CString FormatVersionText(const CString& fileVersion);
