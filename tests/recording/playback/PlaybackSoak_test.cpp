// Opening, playing and closing many recordings in a row gives back every pipeline object
// and every file descriptor.

#include "PlaybackTestEnv.h"

#include "platform/media/Decoders.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <string>

using namespace corvane::testing;
using corvane::testsupport::CountComesBackTo;
using corvane::testsupport::OpenDescriptorCount;

namespace {

// Counts the GStreamer objects handed to it that are still alive.
class LiveObjects {
public:
    ~LiveObjects()
    {
        for (GObject* o : m_alive)
            g_object_weak_unref(o, &LiveObjects::Gone, this);
    }

    // The pipeline and every element inside it, at any depth.
    void WatchPipeline(GstElement* pipeline)
    {
        if (!pipeline)
            return;
        Watch(G_OBJECT(pipeline));
        GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
        GValue item = G_VALUE_INIT;
        for (bool done = false; !done;) {
            switch (gst_iterator_next(it, &item)) {
            case GST_ITERATOR_OK:
                Watch(G_OBJECT(g_value_get_object(&item)));
                g_value_reset(&item);
                break;
            case GST_ITERATOR_RESYNC: gst_iterator_resync(it); break;
            default: done = true; break;
            }
        }
        g_value_unset(&item);
        gst_iterator_free(it);
    }
    int Alive() const { return m_count.load(); }
    int Watched() const { return m_watched; }

private:
    void Watch(GObject* o)
    {
        std::lock_guard lock(m_mutex);
        if (m_alive.count(o))
            return;
        m_alive.insert(o);
        ++m_watched;
        ++m_count;
        g_object_weak_ref(o, &LiveObjects::Gone, this);
    }
    static void Gone(gpointer self, GObject* o)
    {
        auto* me = static_cast<LiveObjects*>(self);
        std::lock_guard lock(me->m_mutex);
        me->m_alive.erase(o);
        --me->m_count;
    }

    std::mutex m_mutex;
    std::set<GObject*> m_alive;
    int m_watched = 0;
    std::atomic<int> m_count{0};
};

#ifndef CORVANE_OWN_ALLOCATOR   // resident memory says something only with our own allocator
long ResidentMb() { return corvane::testsupport::ResidentKb() / 1024; }
#endif

struct Step {
    std::string path;
    bool opens;
};

// Opens, plays until the main pane has shown that many pictures and the sub pane (when paired)
// one, and closes.
void Cycle(Player& p, const Step& step, LiveObjects* live, int pictures = 3)
{
    p.mainPane.presented = 0;
    p.subPane.presented = 0;
    const bool opened = p.Open(step.path);
    ASSERT_EQ(opened, step.opens) << step.path;
    if (live && p.mgr.Graph())
        live->WatchPipeline(p.mgr.Graph()->Pipeline());
    if (opened) {
        ASSERT_EQ(p.mgr.Play(), corvane::media::S_OK) << step.path;
        ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented >= pictures; }, 10000))
            << "pictures of " << step.path << ": " << p.mainPane.presented << ", the last at "
            << p.mainPane.LastTime() / 10000 << " ms, state " << p.mgr.GetState();
        if (p.mgr.IsPaired()) {
            ASSERT_TRUE(WaitUntil([&] { return p.subPane.presented > 0; }, 10000)) << "sub picture of " << step.path;
        }
    }
    p.mgr.Close();
    EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
    EXPECT_EQ(p.mgr.Graph(), nullptr);
}

}  // namespace

TEST(PlaybackSoak, TwentyRecordingsGiveBackPipelinesAndDescriptors)
{
    const auto& f = Fixtures();
    const std::string damaged = f.dir + "/REC_2024_09_09_09_09_09_F.mp4";
    {
        static const char kBytes[] = "\0\0\0\x18" "ftypisom\0\0\0\0isomavc1" "\0\0\0\x10" "moovtruncated";
        std::ofstream(damaged, std::ios::binary).write(kBytes, sizeof kBytes - 1);
    }
    const std::vector<Step> kinds = {
        {f.pairFront, true}, {f.avi2, true}, {ExtraFixtures().swapRear, true}, {f.avi1, true},
        {f.single, true},    {damaged, false}, {f.hevcFront, true}, {f.aviSilent, true},
        {f.noAudio, true},   {f.dir + "/REC_2024_09_09_09_09_10_F.mp4", false},
    };

    Player p;
    // Once through every kind first: GStreamer and Qt set up their process-wide parts
    // (plug-ins, clock, thread pools) on first use, which the first picture has made.
    for (const Step& s : kinds)
        ASSERT_NO_FATAL_FAILURE(Cycle(p, s, nullptr, 1));

    const int startFds = OpenDescriptorCount();
    LiveObjects live;
    for (int i = 0; i < 20; ++i)
        ASSERT_NO_FATAL_FAILURE(Cycle(p, kinds[i % kinds.size()], &live)) << "cycle " << i;

    EXPECT_GT(live.Watched(), 20 * 5);   // the pipelines and their elements were seen
    EXPECT_TRUE(CountComesBackTo("the live pipeline objects (of " + std::to_string(live.Watched()) + " watched)",
                                 [&] { return live.Alive(); }, 0, 10000, WaitUntil));
    EXPECT_TRUE(CountComesBackTo("the open descriptors", OpenDescriptorCount, startFds, 10000, WaitUntil));
    // Every failing open told the user.
    std::string boxes;
    for (const auto& b : p.host.boxes)
        boxes += b.ToUtf8() + "\n";
    EXPECT_EQ(p.host.boxes.size(), 6u) << boxes;
}

TEST(PlaybackSoak, LargePicturesOpenedOneAfterAnotherKeepMemoryBoundedAndGiveItBack)
{
#ifdef CORVANE_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
#else
    // 1080p pairs and two-stream AVIs with a 640x360 pair between, decoded by many frame
    // threads (each allocates in a heap arena of its own), as a card played through does.
    const std::string dir = Fixtures().dir + "/large";
    QDir().mkpath(QString::fromStdString(dir + "/small"));
    const auto drive = recgen::MakeDrive(1718000000, 1);
    std::string err, pair, smallPair, rear;
    recgen::Mp4Options hd;
    hd.width = 1920;
    hd.height = 1080;
    hd.text = false;
    recgen::Mp4Options small = hd;
    small.width = 640;
    small.height = 360;
    recgen::AviOptions avi;
    avi.width = 1920;
    avi.height = 1080;
    avi.videoStreams = 2;
    avi.telemetry = recgen::AviTelemetry::None;
    const std::string aviPath = dir + "/EVT_2024_06_10_06_13_20_F.avi";
    ASSERT_TRUE(recgen::WriteMp4Pair(dir, "REC", drive, hd, {}, &pair, &rear, &err)) << err;
    ASSERT_TRUE(recgen::WriteMp4Pair(dir + "/small", "REC", drive, small, {}, &smallPair, &rear, &err)) << err;
    ASSERT_TRUE(recgen::WriteAvi(aviPath, drive, avi, &err)) << err;
    const std::vector<std::string> kinds = {pair, aviPath, smallPair};

    // Opens, waits for the first picture of both panes, closes.
    auto cycle = [](Player& p, const std::string& path) {
        p.mainPane.presented = 0;
        p.subPane.presented = 0;
        ASSERT_TRUE(p.Open(path)) << path;
        ASSERT_EQ(p.mgr.Play(), corvane::media::S_OK) << path;
        ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0 && p.subPane.presented > 0; }, 10000))
            << "first pictures of " << path;
        p.mgr.Close();
    };

    corvane::media::DecoderFilter::OverrideUsableProcessors(16);
    {
        // Process-wide parts (plug-ins, thread pools) are set up on first use.
        Player warmUp;
        for (const std::string& path : kinds)
            ASSERT_NO_FATAL_FAILURE(cycle(warmUp, path));
    }
    const long base = ResidentMb();
    long peak = base;
    std::string trail;
    {
        Player p;
        ASSERT_NO_FATAL_FAILURE(cycle(p, kinds[0]));
        const int startFds = OpenDescriptorCount();
        for (int i = 1; i < 7; ++i) {   // each kind twice more
            ASSERT_NO_FATAL_FAILURE(cycle(p, kinds[i % kinds.size()])) << "cycle " << i;
            const long now = ResidentMb();
            peak = std::max(peak, now);
            trail += std::to_string(now) + " ";
        }
        EXPECT_TRUE(CountComesBackTo("the open descriptors", OpenDescriptorCount, startFds, 10000, WaitUntil));
    }
    corvane::media::DecoderFilter::OverrideUsableProcessors(0);
    const long end = ResidentMb();
    // One open 1080p pair with its decoders needs well under this; what a closed one held
    // does not pile up from one opening to the next.
    EXPECT_LT(peak - base, 200) << "MB over " << base << " MB after each opening: " << trail;
    // Once every recording is closed, what they held is back with the system.
    EXPECT_LT(end - base, 32) << "MB over " << base << " MB after closing; after each opening: " << trail;
#endif
}
