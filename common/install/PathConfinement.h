#pragma once
// Checks that a path below a root may be written: no step of it climbs out of the root or goes
// through a symbolic link (a memory card has none, so one there would lead a write elsewhere).

#include <filesystem>

namespace corvane::install {

// Whether a ".." step or an existing symbolic link lies on path below root. path is put
// relative to root as given, without normalising either.
bool PathCrossesLink(const std::filesystem::path& root, const std::filesystem::path& path);

// Whether path is not below root once both are normalised, or a ".." step or an existing
// symbolic link lies on it below root.
bool PathLeavesRoot(const std::filesystem::path& root, const std::filesystem::path& path);

// One of the two checks above: true refuses path.
using PathRefusal = bool (*)(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace corvane::install
