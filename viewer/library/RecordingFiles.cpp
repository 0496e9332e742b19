/*
 * Holds the file helpers behind the viewer's save and delete commands, built on POSIX calls and
 * std::filesystem. CopyRecordingFile first checks that the source is a regular file and differs
 * from the target. It then streams the source into a hidden temporary beside the target through
 * CopyContents and renames that into place only when every step succeeded; otherwise it unlinks
 * the temporary.
 */
#include "viewer/library/RecordingFiles.h"

#include "platform/sys/Paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace corvane::viewer {

namespace {

// Copies in to out in 1 MiB chunks until read returns 0. A short write is resumed from the byte
// where it stopped, and any read or write error returns FALSE with errno as the failing call left
// it.
bool CopyContents(int in, int out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w == 0) errno = ENOSPC;   // nothing written, nothing said: the disk is full
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

bool CopyRecordingFile(const CString& source, const CString& target, std::error_code* error) {
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(target);
    std::error_code ec;
    const auto fail = [error](std::error_code why) {
        if (error) *error = why;
        return false;
    };
    const auto failErrno = [&fail] { return fail(std::error_code(errno, std::generic_category())); };
    // A source that is not a regular file, with no error from the check itself, is reported as
    // no_such_file_or_directory rather than as an empty code.
    if (!fs::is_regular_file(from, ec)) return fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    if (IsSameRecordingFile(source, target)) return fail(std::make_error_code(std::errc::file_exists));

    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failErrno();
    // For the target /card/a.mp4 the template is /card/.a.mp4.part-XXXXXX. mkostemp replaces the
    // six X's, so the temporary sits in the target's own directory.
    std::string tmpl = (to.parent_path() / ("." + to.filename().string() + ".part-XXXXXX")).string();
    const int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
        const int why = errno;
        ::close(in);
        return fail(std::error_code(why, std::generic_category()));
    }
    // The first failure is the one to tell.
    int why = 0;
    const auto step = [&why](bool ok) {
        if (!ok && why == 0) why = errno != 0 ? errno : EIO;
    };
    // errno is cleared first so that step reports a failure that set no errno as EIO.
    errno = 0;
    step(CopyContents(in, out));
    step(::fchmod(out, 0644) == 0);   // as a new file would be, not the temporary's 0600
    step(::fsync(out) == 0);
    ::close(in);
    step(::close(out) == 0);
    // The rename happens only after the copy, chmod, fsync and both closes have all succeeded.
    if (why == 0) step(::rename(tmpl.c_str(), to.c_str()) == 0);
    if (why == 0) return true;
    ::unlink(tmpl.c_str());
    return fail(std::error_code(why, std::generic_category()));
}

bool IsSameRecordingFile(const CString& a, const CString& b) {
    const fs::path pa = ToPath(a), pb = ToPath(b);
    std::error_code ec;
    if (fs::equivalent(pa, pb, ec) && !ec) return true;   // device and inode
    const fs::path ra = fs::weakly_canonical(pa, ec);
    if (ec) return false;
    const fs::path rb = fs::weakly_canonical(pb, ec);
    return !ec && ra == rb;
}

bool RecordingFileExists(const CString& path) {
    std::error_code ec;
    return fs::is_regular_file(ToPath(path), ec) && !ec;
}

bool DeleteRecordingFile(const CString& path) {
    const fs::path p = ToPath(path);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return false;
    return fs::remove(p, ec) && !ec;
}

}  // namespace corvane::viewer
