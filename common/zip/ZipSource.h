#pragma once
// The byte source under an archive: a file descriptor or a caller's memory block.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvane::zip {

class ZipSource {
public:
    // A descriptor; the archive starts at its current position. Returns null when that position
    // cannot be read (a pipe or socket: the archive must be seekable). Closes fd when owned.
    static std::unique_ptr<ZipSource> FromFile(int fd, bool owned);
    // A memory block that stays owned by the caller.
    static std::unique_ptr<ZipSource> FromMemory(const void* data, std::size_t length);

    ~ZipSource();
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    // Reads up to n bytes at the current position; returns the bytes read. A failed file read
    // sets the error flag.
    std::size_t Read(void* buffer, std::size_t n);
    // Moves to an offset from the archive's start.
    bool Seek(std::uint64_t offset);
    // Little-endian numbers; false when a byte cannot be read.
    bool ReadU8(std::uint32_t& value);
    bool ReadU16(std::uint32_t& value);
    bool ReadU32(std::uint32_t& value);

    // Length from the archive's start.
    std::uint64_t Size() const;
    std::uint64_t StartOffset() const { return m_start; }
    void ClearStartOffset() { m_start = 0; }
    bool Error() const { return m_error; }

private:
    ZipSource() = default;

    std::size_t ReadFile(unsigned char* out, std::uint64_t offset, std::size_t n);

    int m_fd = -1;
    bool m_owned = false;
    std::uint64_t m_start = 0;
    const unsigned char* m_data = nullptr;
    std::size_t m_length = 0;
    std::uint64_t m_pos = 0;
    bool m_error = false;
    // Small reads (record fields, one byte at a time) are served from one cached window.
    static constexpr std::size_t kWindowSize = 4096;
    std::unique_ptr<unsigned char[]> m_window;
    std::uint64_t m_windowOffset = 0;
    std::size_t m_windowLength = 0;
};

}  // namespace corvane::zip
