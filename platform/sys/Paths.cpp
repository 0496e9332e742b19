/*
 * Finds the program's folders and maps card-relative paths onto the Linux file system.
 * ProgramFolder reads the /proc/self/exe link. RuntimeFolder picks XDG_RUNTIME_DIR, or else a
 * per-uid folder under the temporary directory, or else one under ~/.cache; the local-message
 * socket and the single-instance lock live there. ResolveNoCase walks a relative path with either
 * separator, matching each component case-insensitively until one is missing. CString text
 * converts to and from paths as UTF-8.
 */
#include "platform/sys/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace corvane {

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the working directory is used instead. On a failure there as
    // well, current_path gives an empty path.
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

CString ProgramFolderText() {
    CString s = FromPath(ProgramFolder());
    // An empty folder text becomes "/".
    if (s.IsEmpty() || s.Right(1) != "/") s += u'/';
    return s;
}

bool IsPathGone(const fs::path& path) {
    struct stat st{};
    // An empty path is never reported as gone.
    if (path.empty()) return false;
    if (::stat(path.c_str(), &st) == 0) return false;
    // errno is read right after the failing stat. Other errors such as EACCES mean something may
    // still be there.
    return errno == ENOENT || errno == ENOTDIR;
}

fs::path ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used; a relative one falls through to HOME.
    if (xdg && *xdg == '/') return fs::path(xdg) / "corvane";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "corvane";
}

namespace {

// A folder we may keep sockets and locks in: a real directory (not a link), ours, closed to others.
bool IsPrivateFolder(const fs::path& dir) {
    struct stat st{};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

bool MakePrivateFolder(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(dir);
}

}  // namespace

fs::path RuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/') {
        struct stat st{};
        // The folder named by XDG_RUNTIME_DIR must be a directory owned by this user.
        if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return fs::path(xdg);
    }
    // A shared temporary name can be taken by another user first; then fall back to the home folder.
    std::error_code ec;
    fs::path tmpRoot = fs::temp_directory_path(ec);
    if (ec) tmpRoot = "/tmp";
    // Example: uid 1000 with the default temporary directory gives /tmp/corvane-1000.
    const fs::path tmp = tmpRoot / ("corvane-" + std::to_string(::getuid()));
    // An existing folder is accepted only when it is a real directory owned by this user with no
    // group or other bits.
    if (MakePrivateFolder(tmp)) return tmp;
    const char* home = std::getenv("HOME");
    const fs::path cache = fs::path(home && *home ? home : "/") / ".cache";
    ::mkdir(cache.c_str(), 0700);
    const fs::path own = cache / "corvane-run";
    MakePrivateFolder(own);
    return own;
}

// Both separators split the text, and runs of separators yield no empty parts. Example: "\a//b\"
// gives a and b.
std::vector<CString> SplitPathComponents(const CString& relative) {
    std::vector<CString> parts;
    CString cur;
    for (int i = 0; i < relative.GetLength(); ++i) {
        const char16_t c = relative[i];
        if (c == u'\\' || c == u'/') {
            if (!cur.IsEmpty()) parts.push_back(cur);
            cur.Empty();
        } else {
            cur += c;
        }
    }
    if (!cur.IsEmpty()) parts.push_back(cur);
    return parts;
}

std::optional<fs::path> ResolveNoCase(const fs::path& root, const CString& relative) {
    // A leading separator, or a drive letter (a second character of ':'), marks the path as
    // absolute, and such a path is refused.
    if (!relative.IsEmpty() && (relative[0] == u'/' || relative[0] == u'\\')) return std::nullopt;
    if (relative.GetLength() >= 2 && relative[1] == u':') return std::nullopt;
    fs::path cur = root;
    bool exists = true;
    for (const CString& part : SplitPathComponents(relative)) {
        // A ".." anywhere is refused, even if later components would lead back inside root.
        if (part == "..") return std::nullopt;
        if (part == ".") continue;
        if (exists) {
            std::error_code ec;
            const fs::path exact = cur / ToPath(part);
            // An exact match is tried first, without listing the folder. symlink_status counts a
            // dangling link as present.
            if (fs::exists(fs::symlink_status(exact, ec))) { cur = exact; continue; }
            bool found = false;
            // Otherwise the first directory entry whose name matches ignoring case is taken. The
            // directory's iteration order decides between several such names.
            for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
                if (FromPath(it->path().filename()).CompareNoCase(part) == 0) {
                    cur = it->path();
                    found = true;
                    break;
                }
            }
            if (found) continue;
            // From the first missing component on, the rest are appended as written, since nothing
            // below it can exist to match.
            exists = false;
        }
        cur /= ToPath(part);
    }
    return cur;
}

fs::path ToPath(const CString& text) { return fs::path(text.ToUtf8()); }

CString FromPath(const fs::path& path) { return CString(path.string()); }

}  // namespace corvane
