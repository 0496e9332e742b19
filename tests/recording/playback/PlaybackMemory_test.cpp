// Memory that closed recordings freed goes back to the system once the player is idle, while
// a recording plays on and after the last is closed. Each check hands the player memory the
// test freed itself, held the way a decoder thread holds it, so the verdict does not depend
// on what the decoders happened to keep.

#include "PlaybackTestEnv.h"

#include "platform/media/Gst.h"
#include "platform/media/PictureBlocks.h"
#include "tests/support/FixtureCache.h"
#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace corvane::testing;
using corvane::testsupport::ResidentKb;

namespace {

constexpr long kFreedKb = 75 * 1024;

// A thread allocates 75 MB in blocks below the mapping threshold in an arena of its own and
// frees all but the last, which keeps the arena's top: only a hand-back returns the rest.
// Returns the block kept, for the caller to free.
[[maybe_unused]] void* HoldFreedMemoryInAnArena()
{
    constexpr std::size_t kBlock = 96 * 1024;
    void* last = nullptr;
    std::thread([&] {
        std::vector<void*> blocks;
        for (long kb = 0; kb < kFreedKb; kb += kBlock / 1024) {
            blocks.push_back(std::malloc(kBlock));
            std::memset(blocks.back(), 1, kBlock);
        }
        last = blocks.back();
        blocks.pop_back();
        for (void* b : blocks)
            std::free(b);
    }).join();
    return last;
}

// 1280x720 pictures: each takes a picture-sized block. Made once a build for all the tests of
// this program (each runs in a process of its own), apart from the other media fixtures, which
// these tests do not need.
const std::string& HdPair()
{
    static std::string front;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string err;
        const std::filesystem::path folder = corvane::testsupport::CachedFixture(
            "hd-pair",
            [](const std::filesystem::path& dir, std::string* why) {
                recgen::Mp4Options hd;
                hd.width = 1280;
                hd.height = 720;
                hd.fps = 5;
                hd.text = false;
                std::string made, rear;
                return recgen::WriteMp4Pair(dir.string(), "REC", recgen::MakeDrive(1718100000, 2), hd, {}, &made,
                                            &rear, why);
            },
            &err);
        if (folder.empty())
            throw std::runtime_error("hd pair: " + err);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().ends_with("_F.mp4"))
                front = entry.path().string();
        if (front.empty())
            throw std::runtime_error("hd pair: no front file in " + folder.string());
    });
    return front;
}

void OpenAndShow(Player& p, const std::string& path)
{
    p.mainPane.presented = p.subPane.presented = 0;
    ASSERT_TRUE(p.Open(path)) << path;
    ASSERT_EQ(p.mgr.Play(), corvane::media::S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0 && p.subPane.presented > 0; }, 8000))
        << "first pictures of " << path;
}

// Waits for the memory the test freed to go back; kB still held above `base` when it does not.
[[maybe_unused]] long HeldAfterHandBack(long base)
{
    WaitUntil([&] { return ResidentKb() - base < 16 * 1024 && corvane::media::KeptPictureBytes() == 0; }, 5000);
    return ResidentKb() - base;
}

}  // namespace

// Blocks in the event loop as the viewer does, so that a posted call runs the moment it
// arrives, until the condition holds (checked every millisecond) or the time is up.
bool WaitBlockingInEventLoop(const std::function<bool()>& condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer tick;
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    tick.start(1);
    loop.exec();
    return condition();
}

// The test prepares what it frees only once the player has handed back on its own, and then
// nothing in the player can hand back until the test asks (a seek, a closing): the verdict
// does not depend on how fast the machine prepares.
TEST(PlaybackMemory, IdlePlayerHandsBackWhatWasFreedWhilePlayingAndOnceClosed)
{
#ifdef CORVANE_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
#else
    Player p;
    // The second opening frees the first one's pictures while it plays.
    ASSERT_NO_FATAL_FAILURE(OpenAndShow(p, HdPair()));
    ASSERT_NO_FATAL_FAILURE(OpenAndShow(p, HdPair()));
    // Paused, the recording stays open: its end would close it and hand back on its own time.
    ASSERT_EQ(p.mgr.Pause(), corvane::media::S_OK);
    ASSERT_TRUE(WaitBlockingInEventLoop([&] { return p.mgr.IsMemoryHandedBack(); }, 5000))
        << "the hand-back after the opening";

    long base = ResidentKb();
    void* kept = HoldFreedMemoryInAnArena();
    ASSERT_GT(ResidentKb() - base, kFreedKb * 4 / 5) << "the freed blocks were handed back already";
    p.mgr.SetPosition(0);   // a seek: the player hands back once idle again
    EXPECT_LT(HeldAfterHandBack(base), 16 * 1024) << "kB not handed back after a seek while open";
    EXPECT_EQ(corvane::media::KeptPictureBytes(), 0u) << "bytes of pictures kept while open";
    std::free(kept);

    ASSERT_TRUE(WaitBlockingInEventLoop([&] { return p.mgr.IsMemoryHandedBack(); }, 5000))
        << "the hand-back after the seek";
    base = ResidentKb();
    kept = HoldFreedMemoryInAnArena();
    ASSERT_GT(ResidentKb() - base, kFreedKb * 4 / 5) << "the freed blocks were handed back already";
    p.mgr.Close();
    EXPECT_LT(HeldAfterHandBack(base), 16 * 1024) << "kB not handed back after closing";
    EXPECT_EQ(corvane::media::KeptPictureBytes(), 0u) << "bytes of pictures kept after closing";
    std::free(kept);
#endif
}

// Every closing is followed by a hand-back once the player is idle: the closed graph is
// collected however its stop and the collection interleave, and nothing is kept after it.
// The stopping task is held right after it asked for its collection until that collection
// has begun, so the collection always runs before the task returns: the order a busy machine
// may produce, every run.
TEST(PlaybackMemory, EveryClosingIsHandedBackOnceIdle)
{
    // Declared before the player, which waits for its stopping tasks when it goes.
    std::atomic<int> collectionsBeforeClosing{0};
    std::atomic<bool> collectionRanFirst{true};
    Player p;
    p.mgr.SetStoppingTaskHook([&] {
        QDeadlineTimer deadline(5000);
        while (p.mgr.CollectionsBegun() <= collectionsBeforeClosing && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (p.mgr.CollectionsBegun() <= collectionsBeforeClosing)
            collectionRanFirst = false;
    });
    for (int round = 0; round < 4; ++round) {
        ASSERT_NO_FATAL_FAILURE(OpenAndShow(p, HdPair()));
        collectionsBeforeClosing = std::numeric_limits<int>::max();   // the task waits until it is known
        p.mgr.Close();
        // The collection the stopping task asks for can only run once this thread runs events.
        collectionsBeforeClosing = p.mgr.CollectionsBegun();
        EXPECT_FALSE(p.mgr.IsMemoryHandedBack()) << "round " << round << ": handed back beside the closing";
        ASSERT_TRUE(WaitBlockingInEventLoop([&] { return p.mgr.IsMemoryHandedBack(); }, 5000))
            << "round " << round << ": no hand-back within 5 s of closing";
        EXPECT_EQ(corvane::media::KeptPictureBytes(), 0u) << "round " << round;
        EXPECT_TRUE(collectionRanFirst) << "round " << round << ": the stopping task's collection never began";
    }
    p.mgr.SetStoppingTaskHook({});
}

// Picture blocks kept when a recording is closed serve the next opening (a closed graph often
// frees its own only after the next one has allocated); they go back once the player is idle.
TEST(PlaybackMemory, PictureBlocksKeptOutlastAClosingAndGoBackOnceIdle)
{
    Player p;
    ASSERT_NO_FATAL_FAILURE(OpenAndShow(p, HdPair()));
    ASSERT_TRUE(WaitBlockingInEventLoop([&] { return p.mgr.IsMemoryHandedBack(); }, 5000));
    // A picture freed late, as a graph closed before this one frees it.
    gst_memory_unref(gst_allocator_alloc(nullptr, 1920 * 1080 * 3 / 2, nullptr));
    const std::size_t kept = corvane::media::KeptPictureBytes();
    ASSERT_GT(kept, 0u);
    p.mgr.Close();
    EXPECT_GE(corvane::media::KeptPictureBytes(), kept) << "the closing gave back blocks the next opening would take";
    ASSERT_TRUE(WaitBlockingInEventLoop([&] { return p.mgr.IsMemoryHandedBack(); }, 5000));
    EXPECT_EQ(corvane::media::KeptPictureBytes(), 0u) << "bytes still kept once the player was idle";
}
