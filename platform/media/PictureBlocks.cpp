#include "platform/media/PictureBlocks.h"

#include "platform/media/Gst.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// The sanitizer sees only its own allocator's blocks: a block kept here is marked off-limits
// for it, so that a read or write through a pointer to a block already given back is reported.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_POISON_KEPT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_POISON_KEPT_BLOCKS 1
#endif
#endif
#ifdef CORVANE_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace corvane::media {
namespace {

struct Block {
    void* base = nullptr;
    std::size_t capacity = 0;
};

// The whole capacity either way: a memory may grow into its block up to its end, and a block
// comes back for a picture of another size. Unpoisoned before it is unmapped too, so that a
// later mapping at its address starts clean.
void MarkKept([[maybe_unused]] const Block& block)
{
#ifdef CORVANE_POISON_KEPT_BLOCKS
    ASAN_POISON_MEMORY_REGION(block.base, block.capacity);
#endif
}

void MarkInUse([[maybe_unused]] const Block& block)
{
#ifdef CORVANE_POISON_KEPT_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block.base, block.capacity);
#endif
}

void Unmap(const Block& block)
{
    MarkInUse(block);
    munmap(block.base, block.capacity);
}

std::size_t PageSize()
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

class BlockStore {
public:
    // A kept block that fits without wasting more than an eighth of it, or a fresh mapping.
    Block Take(std::size_t bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            auto best = m_kept.end();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (it->capacity >= bytes && it->capacity - bytes <= it->capacity / 8 &&
                    (best == m_kept.end() || it->capacity < best->capacity))
                    best = it;
            if (best != m_kept.end()) {
                const Block block = *best;
                *best = m_kept.back();
                m_kept.pop_back();
                m_keptBytes -= block.capacity;
                MarkInUse(block);
                return block;
            }
        }
        const std::size_t capacity = (bytes + PageSize() - 1) / PageSize() * PageSize();
        void* base = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return base == MAP_FAILED ? Block{} : Block{base, capacity};
    }

    void Give(const Block& block)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_keptBytes + block.capacity <= kKeptPictureBytes) {
                // Marked before it joins the store, where another thread may take it at once.
                MarkKept(block);
                m_kept.push_back(block);
                m_keptBytes += block.capacity;
                return;
            }
        }
        Unmap(block);
    }

    void Release()
    {
        std::vector<Block> released;
        {
            std::lock_guard lock(m_mutex);
            released.swap(m_kept);
            m_keptBytes = 0;
        }
        for (const Block& b : released)
            Unmap(b);
    }

    std::size_t KeptBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_keptBytes;
    }

private:
    std::mutex m_mutex;
    std::vector<Block> m_kept;
    std::size_t m_keptBytes = 0;
};

// Never destroyed: buffers may be freed while the process exits.
BlockStore& Store()
{
    static BlockStore* const store = new BlockStore();
    return *store;
}

struct Kept {
    Block block;
};

void GiveBack(gpointer data)
{
    std::unique_ptr<Kept> kept(static_cast<Kept*>(data));
    Store().Give(kept->block);
}

GstAllocator* g_system = nullptr;   // GStreamer's own, for small blocks

}  // namespace
}  // namespace corvane::media

extern "C" {

struct CorvanePictureAllocator {
    GstAllocator parent;
};
struct CorvanePictureAllocatorClass {
    GstAllocatorClass parent_class;
};

G_DEFINE_TYPE(CorvanePictureAllocator, corvane_picture_allocator, GST_TYPE_ALLOCATOR)

static GstMemory* corvane_picture_allocator_alloc(GstAllocator*, gsize size, GstAllocationParams* params)
{
    using namespace corvane::media;
    GstAllocationParams none;
    gst_allocation_params_init(&none);
    const GstAllocationParams& p = params ? *params : none;
    const gsize total = p.prefix + size + p.padding;
    // A mapping is page-aligned: any smaller alignment holds.
    if (total < kPictureBlockBytes || p.align >= PageSize())
        return gst_allocator_alloc(g_system, size, params);
    const Block block = Store().Take(total);
    if (!block.base)
        return gst_allocator_alloc(g_system, size, params);
    auto* data = static_cast<guint8*>(block.base);
    if (p.prefix && (p.flags & GST_MEMORY_FLAG_ZERO_PREFIXED))
        std::memset(data, 0, p.prefix);
    if (p.padding && (p.flags & GST_MEMORY_FLAG_ZERO_PADDED))
        std::memset(data + p.prefix + size, 0, p.padding);
    return gst_memory_new_wrapped(p.flags, data, block.capacity, p.prefix, size,
                                  std::make_unique<Kept>(Kept{block}).release(), &GiveBack);
}

static void corvane_picture_allocator_class_init(CorvanePictureAllocatorClass* klass)
{
    GST_ALLOCATOR_CLASS(klass)->alloc = corvane_picture_allocator_alloc;
}

static void corvane_picture_allocator_init(CorvanePictureAllocator* self)
{
    // Its memories are GStreamer's system memory wrapping a block.
    GST_ALLOCATOR(self)->mem_type = GST_ALLOCATOR_SYSMEM;
}

}  // extern "C"

namespace corvane::media {

void KeepPictureBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!EnsureGstreamer())
            return;
        g_system = gst_allocator_find(GST_ALLOCATOR_SYSMEM);
        if (!g_system)
            return;
        gst_allocator_set_default(
            GST_ALLOCATOR(gst_object_ref_sink(g_object_new(corvane_picture_allocator_get_type(), nullptr))));
    });
}

void ReleaseKeptPictureBlocks() { Store().Release(); }

std::size_t KeptPictureBytes() { return Store().KeptBytes(); }

}  // namespace corvane::media
