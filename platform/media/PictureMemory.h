#pragma once
// Memory of decoded pictures, kept in the process from one recording to the next.

namespace corvane::media {

// Once per process: memory freed by a closed recording (its decoders' pictures and tables)
// stays with the process for the next one instead of going back to the system, which would
// hand it out again as fresh pages to be faulted in and zeroed (some 30 MB per 1080p pair).
void KeepPictureMemory();

}  // namespace corvane::media
