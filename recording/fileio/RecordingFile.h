#pragma once
// A recording file opened for reading: its length, taken once, and positioned reads that stop
// at it. Reads go straight to the file; ReadAhead serves a walk through it in large blocks.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace corvane::recording {

class RecordingFile {
public:
    // Not open (Error() tells why) when the path cannot be opened or is not a regular file.
    explicit RecordingFile(const std::filesystem::path& path);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; }
    uint64_t Size() const { return m_size; }

    // Up to n bytes at offset; the count read (0 past the end or on an error).
    size_t ReadSome(uint64_t offset, void* buf, size_t n) const;
    bool ReadExact(uint64_t offset, void* buf, size_t n) const { return ReadSome(offset, buf, n) == n; }

private:
    int m_fd = -1;
    int m_error = 0;
    uint64_t m_size = 0;
};

}  // namespace corvane::recording
