/*
 * Replaces a file's content by writing the bytes to a mkstemp temporary file next to the target,
 * setting its mode, syncing it and renaming it over the target. Readers see either the old or the
 * whole new content. On any failure the temporary file is unlinked and the target is left as it
 * was.
 */
#include "platform/sys/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace corvane {

namespace {

// Loops because write may store fewer bytes than asked; an EINTR interruption is retried rather
// than treated as failure.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// umask cannot be read without setting it, so it is set to 0 and at once restored to the value
// that call returned.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    if (path.empty() || !path.has_filename()) return false;
    std::filesystem::path target = path;
    // Write through a symbolic link to the file it names, as opening the path would.
    std::error_code ec;
    // The symbolic link is resolved so that the rename replaces the file it names and leaves the
    // link itself in place.
    if (std::filesystem::is_symlink(target, ec)) {
        const std::filesystem::path resolved = std::filesystem::canonical(target, ec);
        if (!ec) target = resolved;
    }

    // A new file gets 0666 less the umask, as open would give it; an existing file keeps all of
    // its mode bits, including setuid, setgid and sticky.
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        // An existing target that is not a regular file, such as a folder or a device, is refused.
        if (!S_ISREG(st.st_mode)) return false;
        mode = st.st_mode & 07777;
    }

    // The temporary file sits in the target's own folder, so the rename stays on one file system.
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file with mode 0600, so fchmod must run before the content is exposed by
    // the rename.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close can report a late write error, so its result counts even when the earlier steps
    // succeeded.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace corvane
