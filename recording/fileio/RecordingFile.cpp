/*
 * Opens a recording read-only, keeps its size from fstat, and serves positioned reads clamped to
 * that size, so no read goes past the size seen at open.
 */
#include "recording/fileio/RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvane::recording {

RecordingFile::RecordingFile(const std::filesystem::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    struct stat st {};
    const bool known = ::fstat(m_fd, &st) == 0;
    // Anything but a regular file is refused; a directory or device that fstat did describe
    // reports EISDIR.
    if (!known || !S_ISREG(st.st_mode)) {
        m_error = known ? EISDIR : errno;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = static_cast<uint64_t>(st.st_size);
}

RecordingFile::~RecordingFile() {
    if (m_fd >= 0) ::close(m_fd);
}

size_t RecordingFile::ReadSome(uint64_t offset, void* buf, size_t n) const {
    if (m_fd < 0 || offset >= m_size) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, m_size - offset));
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(m_fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried; a zero or failed read ends the loop, so a short count
        // means end of file or an error.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

}  // namespace corvane::recording
