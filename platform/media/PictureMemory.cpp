/*
 * Sets glibc malloc once per process so freed picture-sized blocks and free arena tops go back to
 * the system, and trims every arena's free pages on request.
 */
#include "platform/media/PictureMemory.h"

#include <malloc.h>

#include <mutex>

namespace corvane::media {

void ReturnPictureMemoryPromptly()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int kMappedBlock = 1024 * 1024;   // a 720p picture is larger
        constexpr int kFreeTopKept = 1024 * 1024;
        mallopt(M_MMAP_THRESHOLD, kMappedBlock);
        mallopt(M_TRIM_THRESHOLD, kFreeTopKept);
    });
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace corvane::media
