#include "platform/media/PictureMemory.h"

#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace corvane::media;
using corvane::testsupport::ResidentKb;

TEST(PictureMemory, MemoryFreedByADecoderThreadGoesBackToTheSystem)
{
#ifdef CORVANE_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
#else
    // A decoder thread allocates its tables and pictures in an arena of its own and frees them
    // all but the last, which keeps the arena's top: without a hand-back its freed middle stays.
    constexpr std::size_t kBlock = 96 * 1024;   // below the size the heap would map on its own
    constexpr int kBlocks = 800;                // 75 MB
    std::vector<void*> kept;
    const long before = ResidentKb();
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::malloc(kBlock));
            std::memset(blocks.back(), i, kBlock);
        }
        kept.push_back(blocks.back());
        blocks.pop_back();
        for (void* b : blocks)
            std::free(b);
    }).join();
    const long held = ResidentKb() - before;
    ASSERT_GT(held, 60 * 1024) << "the freed blocks were handed back already";
    ReturnFreedMemory();
    EXPECT_LT(ResidentKb() - before, 8 * 1024) << "held " << held << " kB before the hand-back";
    for (void* b : kept)
        std::free(b);
#endif
}
