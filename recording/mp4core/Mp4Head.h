#pragma once
// What the first bytes of a file say about it being of the MP4 family, before FFmpeg is asked.
// FFmpeg's probe tries every demuxer it has on buffers of up to a megabyte, which costs as much
// as reading a large file once; a file whose first bytes already rule out the MP4 family
// (zeros, noise, text) is refused here after one small read.

#include <cstddef>
#include <cstdint>

namespace corvane::recording {

// The largest buffer the format probe reads (FFmpeg's default, set on every input we open so
// that the rule below holds).
inline constexpr int kMp4ProbeBytes = 1 << 20;
// Bytes of the head that MayBeMp4 looks at.
inline constexpr size_t kMp4HeadBytes = 16;

// False only when FFmpeg's probe cannot take the file for the MP4 family: its first box reaches
// past every buffer the probe reads (so the probe sees no second box) and its type is none that
// the probe scores. Everything else is left to FFmpeg. head holds the file's first
// min(kMp4HeadBytes, fileSize) bytes.
bool MayBeMp4(const uint8_t* head, size_t n, uint64_t fileSize);

}  // namespace corvane::recording
