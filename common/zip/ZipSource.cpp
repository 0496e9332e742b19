/*
 * Reads an archive's bytes from one of two backings, chosen by whether m_fd is negative: a
 * descriptor read through pread at m_start plus the logical position, or a caller's memory block.
 * Seek only stores the logical position, and Read advances it by what it returned, so each read
 * starts where the last one ended unless Seek moved it. Descriptor reads of at most 512 bytes are
 * served from one 4096-byte window, which is refilled whenever a request does not fit wholly
 * inside it. Larger reads go straight to the descriptor. The ReadU* helpers build little-endian
 * numbers on top of Read.
 */
#include "common/zip/ZipSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::zip {

// The current position becomes the archive's start, so all later offsets are relative to where the
// caller left the descriptor. On failure an owned descriptor is closed here, because no object
// will exist to close it.
std::unique_ptr<ZipSource> ZipSource::FromFile(int fd, bool owned) {
    const off_t pos = ::lseek(fd, 0, SEEK_CUR);
    if (pos < 0) {
        if (owned) ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ZipSource> s(new ZipSource);
    s->m_fd = fd;
    s->m_owned = owned;
    s->m_start = static_cast<std::uint64_t>(pos);
    return s;
}

std::unique_ptr<ZipSource> ZipSource::FromMemory(const void* data, std::size_t length) {
    std::unique_ptr<ZipSource> s(new ZipSource);
    s->m_data = static_cast<const unsigned char*>(data);
    // A null block counts as empty whatever length was passed, so Read never touches it.
    s->m_length = data ? length : 0;
    return s;
}

ZipSource::~ZipSource() {
    // Only an owned descriptor is closed; a caller's descriptor stays open.
    if (m_owned && m_fd >= 0) ::close(m_fd);
}

std::size_t ZipSource::Read(void* buffer, std::size_t n) {
    if (m_fd < 0) {
        // Seek accepts any offset, so a position past the end yields zero bytes rather than an
        // underflowed count.
        const std::size_t left = m_pos < m_length ? m_length - m_pos : 0;
        const std::size_t k = n < left ? n : left;
        if (k) std::memcpy(buffer, m_data + m_pos, k);
        m_pos += k;
        return k;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    const std::uint64_t offset = m_start + m_pos;
    std::size_t done = 0;
    // Requests of kWindowSize / 8 = 512 bytes or fewer use the window; e.g. a 4-byte field at
    // offset 5000 is copied without a system call when the window was filled at 4096 with 4096
    // bytes.
    if (n <= kWindowSize / 8) {
        // The window is refilled from the requested offset whenever the whole request is not
        // inside it; an empty window holds no non-empty request, so the first such read always
        // fills it.
        if (!(offset >= m_windowOffset && offset + n <= m_windowOffset + m_windowLength)) {
            if (!m_window) m_window = std::make_unique<unsigned char[]>(kWindowSize);
            m_windowOffset = offset;
            m_windowLength = ReadFile(m_window.get(), offset, kWindowSize);
        }
        const std::uint64_t inWindow = offset - m_windowOffset;
        // Near the end of the file the refill can return fewer bytes than asked, so avail caps the
        // copy; e.g. 4 bytes requested with 2 left in the file gives 2, and a failed refill gives
        // 0.
        const std::size_t avail = offset >= m_windowOffset && inWindow < m_windowLength
                                      ? m_windowLength - static_cast<std::size_t>(inWindow)
                                      : 0;
        done = n < avail ? n : avail;
        if (done) std::memcpy(out, m_window.get() + inWindow, done);
    } else {
        // Larger reads bypass the window and leave it as it was.
        done = ReadFile(out, offset, n);
    }
    m_pos += done;
    return done;
}

// pread leaves the descriptor's own position alone, which matters for a caller's descriptor.
std::size_t ZipSource::ReadFile(unsigned char* out, std::uint64_t offset, std::size_t n) {
    std::size_t done = 0;
    // Loops because pread may return fewer bytes than asked; an interrupted call is retried, end
    // of file returns the short count, and any other failure sets m_error and returns what was
    // read so far.
    while (done < n) {
        const ssize_t r = ::pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            m_error = true;
            break;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

bool ZipSource::Seek(std::uint64_t offset) {
    // Any offset is accepted, including one past the end; Read then returns 0.
    m_pos = offset;
    return true;
}

bool ZipSource::ReadU8(std::uint32_t& value) {
    unsigned char b = 0;
    if (Read(&b, 1) != 1) return false;
    value = b;
    return true;
}

bool ZipSource::ReadU16(std::uint32_t& value) {
    unsigned char b[2];
    if (Read(b, 2) != 2) return false;
    // Little-endian: the bytes 0x34, 0x12 give 0x1234. On a short read value is left untouched.
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8;
    return true;
}

bool ZipSource::ReadU32(std::uint32_t& value) {
    unsigned char b[4];
    if (Read(b, 4) != 4) return false;
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
}

std::uint64_t ZipSource::Size() const {
    // A memory source's size is its length.
    if (m_fd < 0) return m_length;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return 0;
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (!S_ISREG(st.st_mode)) {
        // Block devices report no size through fstat.
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        // The size becomes the offset lseek reports for the end, or 0 on failure. The descriptor
        // is then moved back to m_start, because this lseek moves the descriptor's shared
        // position.
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        ::lseek(m_fd, static_cast<off_t>(m_start), SEEK_SET);
    }
    // Sizes count from the archive's start; a start at or past the end gives 0.
    return size > m_start ? size - m_start : 0;
}

}  // namespace corvane::zip
