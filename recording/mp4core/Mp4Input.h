#pragma once
// An FFmpeg input over a file that we open ourselves. The file name never reaches FFmpeg's
// protocol layer (a card file named "pipe:..." or "concat:..." is just a file), nested opens
// are refused, only the MP4 family of demuxers is tried, and the read buffer is small so that
// a reader that needs a few samples does not pull in the media data around them. While the
// demuxer reads on through the file, its reads are served from large blocks read ahead; while
// it reads the file's header, it gets one pass over the file at most.

#include "platform/sys/CString.h"
#include "recording/fileio/ReadAhead.h"
#include "recording/fileio/RecordingFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>

struct AVFormatContext;
struct AVIOContext;

namespace corvane::recording {

class Mp4Input {
public:
    ~Mp4Input();
    Mp4Input(const Mp4Input&) = delete;
    Mp4Input& operator=(const Mp4Input&) = delete;

    // Null when the file cannot be opened or is not of the MP4 family.
    static std::unique_ptr<Mp4Input> Open(const std::filesystem::path& path, int bufferSize = 4096);
    static std::unique_ptr<Mp4Input> Open(const CString& path, int bufferSize = 4096);

    AVFormatContext* Context() const { return m_ctx; }
    int64_t FileSize() const { return m_size; }

    // The recording test of the MP4 probe on this input, apart from the picture size, which
    // only matters where pictures are stored: a demuxer of the MP4 family, codec parameters on
    // every stream, and H.264 or HEVC for every video stream.
    bool IsRecording() const;

    // n bytes at pos straight from the file (bypassing the demuxer's buffer); false when the
    // file holds fewer.
    bool ReadAt(int64_t pos, void* buf, size_t n);

private:
    static int Read(void* opaque, uint8_t* buf, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    explicit Mp4Input(const std::filesystem::path& path) : m_file(path), m_ahead(m_file) {}

    RecordingFile m_file;
    ReadAhead m_ahead;
    int64_t m_size = 0;
    int64_t m_pos = 0;
    int64_t m_headerBudget = -1;  // bytes the demuxer may still read while opening; -1: no limit
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_ctx = nullptr;
};

}  // namespace corvane::recording
