#include "MediaFixtures.h"

#include "platform/media/Gst.h"
#include "platform/media/PictureBlocks.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

using namespace corvane::media;

namespace {

constexpr gsize kPicture = 1920 * 1080 * 3 / 2;   // a 1080p I420 picture

GstAllocationParams PictureParams()
{
    GstAllocationParams params;
    gst_allocation_params_init(&params);
    params.align = 63;
    params.prefix = 64;
    params.padding = 128;
    params.flags = static_cast<GstMemoryFlags>(GST_MEMORY_FLAG_ZERO_PREFIXED | GST_MEMORY_FLAG_ZERO_PADDED);
    return params;
}

// The whole block of a memory, prefix and padding included.
guint8* BlockOf(GstMemory* mem, gsize& bytes)
{
    GstMapInfo info;
    EXPECT_TRUE(gst_memory_map(mem, &info, GST_MAP_READ));
    guint8* base = info.data - mem->offset;
    bytes = mem->maxsize;
    gst_memory_unmap(mem, &info);
    return base;
}

bool Mapped(const void* address)
{
    unsigned char resident = 0;
    return mincore(const_cast<void*>(address), static_cast<size_t>(sysconf(_SC_PAGESIZE)), &resident) == 0 ||
           errno != ENOMEM;
}

class PictureBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureGstreamer());
        KeepPictureBlocks();
        ReleaseKeptPictureBlocks();
    }
    void TearDown() override { ReleaseKeptPictureBlocks(); }
};

}  // namespace

TEST_F(PictureBlocks, AFreedPictureBlockServesTheNextAndGoesBackOnRequest)
{
    GstAllocationParams params = PictureParams();
    GstMemory* first = gst_allocator_alloc(nullptr, kPicture, &params);
    ASSERT_NE(first, nullptr);
    gsize bytes = 0;
    guint8* block = BlockOf(first, bytes);
    ASSERT_GE(bytes, params.prefix + kPicture + params.padding);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    std::memset(block, 0xff, bytes);   // a decoder wrote all over it
    gst_memory_unref(first);
    EXPECT_EQ(KeptPictureBytes(), bytes);

    // The next picture of that size gets the same pages, its prefix and padding zeroed again.
    GstMemory* second = gst_allocator_alloc(nullptr, kPicture, &params);
    gsize secondBytes = 0;
    ASSERT_EQ(BlockOf(second, secondBytes), block);
    EXPECT_EQ(KeptPictureBytes(), 0u);
    EXPECT_EQ(second->offset, params.prefix);
    EXPECT_EQ(second->size, kPicture);
    for (gsize i = 0; i < params.prefix; ++i)
        ASSERT_EQ(block[i], 0) << "prefix byte " << i;
    for (gsize i = 0; i < params.padding; ++i)
        ASSERT_EQ(block[params.prefix + kPicture + i], 0) << "padding byte " << i;
    gst_memory_unref(second);

    ASSERT_TRUE(Mapped(block));
    ReleaseKeptPictureBlocks();
    EXPECT_EQ(KeptPictureBytes(), 0u);
    EXPECT_FALSE(Mapped(block)) << "the kept block is still mapped";
}

TEST_F(PictureBlocks, SmallBlocksAreNotKeptAndTheKeptAreBounded)
{
    GstMemory* small = gst_allocator_alloc(nullptr, 640 * 360 * 3 / 2, nullptr);
    ASSERT_NE(small, nullptr);
    gst_memory_unref(small);
    EXPECT_EQ(KeptPictureBytes(), 0u);

    // A block of another size is not handed out for a picture: it would waste most of it.
    GstMemory* twice = gst_allocator_alloc(nullptr, 2 * kPicture, nullptr);
    gsize twiceBytes = 0;
    guint8* twiceBlock = BlockOf(twice, twiceBytes);
    gst_memory_unref(twice);
    GstMemory* one = gst_allocator_alloc(nullptr, kPicture, nullptr);
    gsize oneBytes = 0;
    EXPECT_NE(BlockOf(one, oneBytes), twiceBlock);
    gst_memory_unref(one);
    ReleaseKeptPictureBlocks();

    std::vector<GstMemory*> many;
    const std::size_t count = kKeptPictureBytes / kPicture + 4;
    for (std::size_t i = 0; i < count; ++i)
        many.push_back(gst_allocator_alloc(nullptr, kPicture, nullptr));
    for (GstMemory* m : many)
        gst_memory_unref(m);
    EXPECT_LE(KeptPictureBytes(), kKeptPictureBytes);
    EXPECT_GT(KeptPictureBytes(), kKeptPictureBytes - 2 * kPicture);
}

// Buffers of a decoder's pool, shared and copied as elements do, come and go through it.
TEST_F(PictureBlocks, BuffersSharedAndCopiedStayIntact)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, kPicture, nullptr);
    ASSERT_NE(buffer, nullptr);
    gst_buffer_memset(buffer, 0, 0x5a, kPicture);
    GstBuffer* part = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_MEMORY, 100, 1000);
    GstBuffer* copy = gst_buffer_copy_deep(buffer);
    gst_buffer_unref(buffer);   // the part still shares its block
    EXPECT_EQ(KeptPictureBytes(), 0u);
    guint8 bytes[1000];
    ASSERT_EQ(gst_buffer_extract(part, 0, bytes, sizeof bytes), sizeof bytes);
    for (guint8 b : bytes)
        ASSERT_EQ(b, 0x5a);
    gst_buffer_unref(part);
    EXPECT_GT(KeptPictureBytes(), 0u);
    ASSERT_EQ(gst_buffer_extract(copy, kPicture - sizeof bytes, bytes, sizeof bytes), sizeof bytes);
    for (guint8 b : bytes)
        ASSERT_EQ(b, 0x5a);
    gst_buffer_unref(copy);
}

// A stale pointer into a block already given back: the sanitizer reports a read through it,
// as it does for its own allocator's blocks. Handed out again, for a picture of another size,
// the block may be used to its end.
TEST_F(PictureBlocks, AnAccessToAKeptBlockIsReportedByTheSanitizer)
{
#ifndef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "only the sanitizer build checks accesses to kept blocks";
#else
    // Forked at the access: a fresh start of the program would start GStreamer again.
    GTEST_FLAG_SET(death_test_style, "fast");
    constexpr gsize kBlock = 2 * 1024 * 1024;
    GstMemory* mem = gst_allocator_alloc(nullptr, kBlock, nullptr);
    ASSERT_NE(mem, nullptr);
    gsize bytes = 0;
    guint8* block = BlockOf(mem, bytes);
    std::memset(block, 0x5a, bytes);
    gst_memory_unref(mem);
    ASSERT_EQ(KeptPictureBytes(), bytes) << "the freed block was not kept";
    volatile guint8* stale = block;
    EXPECT_DEATH((void)stale[kBlock / 2], "use-after-poison");

    GstAllocationParams params = PictureParams();
    GstMemory* again = gst_allocator_alloc(nullptr, kBlock - 64 * 1024, &params);
    ASSERT_NE(again, nullptr);
    gsize againBytes = 0;
    ASSERT_EQ(BlockOf(again, againBytes), block);
    std::memset(block, 0, againBytes);
    gst_memory_unref(again);
#endif
}

#undef UNDER_ADDRESS_SANITIZER  // the program's other files are compiled in the same unit
