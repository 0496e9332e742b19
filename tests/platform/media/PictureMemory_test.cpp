#include "platform/media/PictureMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

using namespace corvane::media;

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_OWN_ALLOCATOR 1
#endif
#endif

TEST(PictureMemory, AFreedPictureStaysWithTheProcessForTheNext)
{
#ifdef CORVANE_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
#else
    KeepPictureMemory();
    KeepPictureMemory();   // once per process; a second call changes nothing
    constexpr std::size_t kPicture = 1920 * 1088 * 3 / 2;   // one 1080p I420 picture
    const std::size_t heldBefore = mallinfo2().hblkhd;
    for (int round = 0; round < 3; ++round) {
        void* picture = std::malloc(kPicture);
        ASSERT_NE(picture, nullptr);
        std::memset(picture, round, kPicture);
        // Not a mapping of its own, which freeing would hand back to the system ...
        EXPECT_EQ(mallinfo2().hblkhd, heldBefore) << round;
        std::free(picture);
        // ... and what is freed stays free in the heap for the next picture.
        const struct mallinfo2 after = mallinfo2();
        EXPECT_GE(after.fordblks, kPicture) << round;
    }
#endif
}
