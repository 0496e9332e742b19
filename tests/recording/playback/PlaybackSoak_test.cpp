// Opening, playing and closing many recordings in a row gives back every pipeline object
// and every file descriptor.

#include "PlaybackTestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

using namespace corvane::testing;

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

int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

struct Step {
    std::string path;
    bool opens;
};

// Opens, plays until both panes that should show a picture have one, and closes.
void Cycle(Player& p, const Step& step, LiveObjects* live)
{
    p.mainPane.presented = 0;
    p.subPane.presented = 0;
    const bool opened = p.Open(step.path);
    ASSERT_EQ(opened, step.opens) << step.path;
    if (live && p.mgr.Graph())
        live->WatchPipeline(p.mgr.Graph()->Pipeline());
    if (opened) {
        ASSERT_EQ(p.mgr.Play(), corvane::media::S_OK) << step.path;
        ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 2; }, 10000)) << "pictures of " << step.path;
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
    // (plug-ins, clock, thread pools) on first use.
    for (const Step& s : kinds)
        ASSERT_NO_FATAL_FAILURE(Cycle(p, s, nullptr));

    const int startFds = OpenDescriptors();
    LiveObjects live;
    for (int i = 0; i < 20; ++i)
        ASSERT_NO_FATAL_FAILURE(Cycle(p, kinds[i % kinds.size()], &live)) << "cycle " << i;

    EXPECT_GT(live.Watched(), 20 * 5);   // the pipelines and their elements were seen
    EXPECT_TRUE(WaitUntil([&] { return live.Alive() == 0; }, 10000))
        << live.Alive() << " of " << live.Watched() << " pipeline objects still alive";
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() <= startFds; }, 10000))
        << "descriptors " << startFds << " -> " << OpenDescriptors();
    // Every failing open told the user.
    std::string boxes;
    for (const auto& b : p.host.boxes)
        boxes += b.ToUtf8() + "\n";
    EXPECT_EQ(p.host.boxes.size(), 6u) << boxes;
}
