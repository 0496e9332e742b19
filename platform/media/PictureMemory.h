#pragma once
// Memory of decoded pictures, given back to the system once a recording no longer needs it.

namespace corvane::media {

// Once per process: blocks of a picture's size are mapped on their own and unmapped when
// freed, and an allocator arena gives back its free top beyond a megabyte. The decoders'
// threads allocate in arenas of their own; by default each arena would keep up to twice the
// largest picture freed so far, and a session of openings would keep tens of megabytes per
// arena for good. (GStreamer's picture buffers are kept for reuse apart: PictureBlocks.h.)
void ReturnPictureMemoryPromptly();

// Hands back the free pages inside every arena as well (what a closed recording freed
// between blocks still in use). Takes milliseconds and each arena's lock in turn, which
// decoder threads then wait for: call it off the UI thread, and not beside an opening.
void ReturnFreedMemory();

}  // namespace corvane::media
