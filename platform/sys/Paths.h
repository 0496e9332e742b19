#pragma once
// Places on Linux: the program folder, the per-user config and runtime folders,
// and case-insensitive resolution of card paths (FAT cards are case-insensitive).

#include "platform/sys/CString.h"

#include <filesystem>
#include <optional>

namespace corvane {

// Folder of the running executable.
std::filesystem::path ProgramFolder();
// The same as text, always ending in "/" (callers append file names directly).
CString ProgramFolderText();

// $XDG_CONFIG_HOME/corvane, or ~/.config/corvane. Not created here.
std::filesystem::path ConfigFolder();
// $XDG_RUNTIME_DIR; else $TMPDIR/corvane-<uid> (default /tmp) when it is a private folder of ours;
// else ~/.cache/corvane-run. Created 0700 when missing.
std::filesystem::path RuntimeFolder();

// Joins a relative path written with "\" or "/" separators to root, matching each component
// case-insensitively against what exists. Components that do not exist are kept as written,
// so the result can name a file still to be created. Returns nothing when the relative path
// is absolute or has a ".." component (it would leave root).
std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& root, const CString& relative);

// Splits "a\b/c" into its non-empty components.
std::vector<CString> SplitPathComponents(const CString& relative);

// Whether nothing is at the path any more: it, or a folder on the way to it, does not exist (a
// link that leads nowhere counts as nothing). A file that is there but may not be read, or
// that sits in a folder that may not be searched, is not gone.
bool IsPathGone(const std::filesystem::path& path);

// UTF-8 file path <-> CString.
std::filesystem::path ToPath(const CString& text);
CString FromPath(const std::filesystem::path& path);

}  // namespace corvane
