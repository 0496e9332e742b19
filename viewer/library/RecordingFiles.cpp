#include "viewer/library/RecordingFiles.h"

#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace corvane::viewer {

namespace {

bool CopyContents(int in, int out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

bool CopyRecordingFile(const CString& source, const CString& target) {
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(target);
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return false;

    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string tmpl = (to.parent_path() / ("." + to.filename().string() + ".part-XXXXXX")).string();
    const int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = CopyContents(in, out);
    ok = ::fchmod(out, 0644) == 0 && ok;   // as a new file would be, not the temporary's 0600
    ok = ::fsync(out) == 0 && ok;
    ::close(in);
    ok = ::close(out) == 0 && ok;
    if (ok) {
        ok = ::rename(tmpl.c_str(), to.c_str()) == 0;
    }
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

bool DeleteRecordingFile(const CString& path) {
    const fs::path p = ToPath(path);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return false;
    return fs::remove(p, ec) && !ec;
}

}  // namespace corvane::viewer
