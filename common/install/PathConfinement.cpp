#include "common/install/PathConfinement.h"

namespace fs = std::filesystem;

namespace corvane::install {

namespace {

// Walks rel from root; the walk stops at the first missing component, as nothing below it exists.
bool RelativeCrossesLink(const fs::path& root, const fs::path& rel) {
    std::error_code ec;
    fs::path cur = root;
    for (const fs::path& part : rel) {
        if (part == "." || part.empty()) continue;
        if (part == "..") return true;
        cur /= part;
        const fs::file_status st = fs::symlink_status(cur, ec);
        if (fs::is_symlink(st)) return true;
        if (!fs::exists(st)) return false;
    }
    return false;
}

}  // namespace

bool PathCrossesLink(const fs::path& root, const fs::path& path) {
    return RelativeCrossesLink(root, path.lexically_relative(root));
}

bool PathLeavesRoot(const fs::path& root, const fs::path& path) {
    const fs::path rel = path.lexically_normal().lexically_relative(root.lexically_normal());
    if (rel.empty() || *rel.begin() == "..") return true;
    return RelativeCrossesLink(root, rel);
}

}  // namespace corvane::install
