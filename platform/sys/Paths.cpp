#include "platform/sys/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace corvane {

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

CString ProgramFolderText() {
    CString s = FromPath(ProgramFolder());
    if (s.IsEmpty() || s.Right(1) != "/") s += u'/';
    return s;
}

fs::path ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg) / "corvane";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "corvane";
}

fs::path RuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/') {
        struct stat st{};
        if (::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return fs::path(xdg);
    }
    fs::path dir = fs::path("/tmp") / ("corvane-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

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
    if (!relative.IsEmpty() && (relative[0] == u'/' || relative[0] == u'\\')) return std::nullopt;
    if (relative.GetLength() >= 2 && relative[1] == u':') return std::nullopt;
    fs::path cur = root;
    bool exists = true;
    for (const CString& part : SplitPathComponents(relative)) {
        if (part == "..") return std::nullopt;
        if (part == ".") continue;
        if (exists) {
            std::error_code ec;
            const fs::path exact = cur / ToPath(part);
            if (fs::exists(fs::symlink_status(exact, ec))) { cur = exact; continue; }
            bool found = false;
            for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
                if (FromPath(it->path().filename()).CompareNoCase(part) == 0) {
                    cur = it->path();
                    found = true;
                    break;
                }
            }
            if (found) continue;
            exists = false;
        }
        cur /= ToPath(part);
    }
    return cur;
}

fs::path ToPath(const CString& text) { return fs::path(text.ToUtf8()); }

CString FromPath(const fs::path& path) { return CString(path.string()); }

}  // namespace corvane
