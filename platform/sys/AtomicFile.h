#pragma once
// Replacing a file's content so that readers see either the old or the whole new content:
// the bytes go to a temporary file in the same folder, which is then renamed over the target.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace corvane {

// Writes bytes to path. The file keeps its permission bits when it existed (else 0644 less
// the umask). False when any step fails; the old file is then untouched and no temporary
// file is left behind.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace corvane
