#pragma once
// Recordings are written beside their target as "<path>.part" and renamed into place, so a
// failed run leaves no half-written recording.

#include <filesystem>
#include <string>
#include <system_error>

namespace recgen {

// Renames the finished part file to path; on failure removes it and says why in error.
inline bool CommitPartFile(const std::string& part, const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        if (error) *error = "cannot rename to " + path + ": " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace recgen
