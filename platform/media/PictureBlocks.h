#pragma once
// Picture-sized blocks that a closed recording gave back, kept for the next opening.
//
// GStreamer allocates its buffers through its default allocator. Blocks of a picture's size
// (a megabyte and more) are mapped on their own so that they never pin an allocator arena,
// and a freed one is kept, up to a bound, for the next block of about its size: an opening
// then decodes into pages that are already there instead of faulting in and zeroing fresh
// ones for every picture of its decoders' pools. Smaller blocks go to GStreamer's own
// allocator. Kept blocks go back to the system on request, without touching any allocator
// arena's lock.

#include <cstddef>

namespace corvane::media {

// Once per process: makes the keeping allocator GStreamer's default.
void KeepPictureBlocks();

// Unmaps every kept block that no buffer uses now.
void ReleaseKeptPictureBlocks();

// Bytes of the blocks kept for reuse (not those in use).
std::size_t KeptPictureBytes();

// Blocks of this size and more are mapped on their own and kept: a 640x360 picture is smaller.
inline constexpr std::size_t kPictureBlockBytes = 1024 * 1024;
// At most this much is kept: what the pools of a 1080p pair's decoders take at the start
// (eight pictures of 3 MB). More kept stays resident while a recording of another size plays.
inline constexpr std::size_t kKeptPictureBytes = 24 * 1024 * 1024;

}  // namespace corvane::media
