#include "platform/media/PictureMemory.h"

#include <malloc.h>

#include <mutex>

namespace corvane::media {

void KeepPictureMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Blocks up to a 4K picture come from the heap, not from a mapping of their own that
        // is unmapped when freed; the heap's free top goes back to the system only beyond
        // what a pair of recordings in play holds.
        constexpr int kLargestHeapBlock = 16 * 1024 * 1024;
        constexpr int kFreeTopKept = 64 * 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, kFreeTopKept);
    });
}

}  // namespace corvane::media
