// A graph's start (its preroll) on a machine too busy to run the streaming threads in time is
// slow, not failed; a start that moves no data at all still fails, after the stall limit.

#include "MediaFixtures.h"
#include "Mp4Graph.h"

#include "platform/media/Decoders.h"
#include "platform/media/FilterGraph.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace corvane::media;
using namespace std::chrono_literals;
using corvane::testing::Fixtures;
using corvane::testing::Mp4Graph;
using corvane::testing::WaitUntil;

namespace {

// Holds the buffers on their way into a pad. Slowed: each for a while, as a streaming thread
// that a busy machine hardly runs. Stuck: the first for good, as a source that stopped
// answering, until the pipeline stops (which flushes the pad) or the hold is released; it is
// released after `giveUp` at the latest, so that a graph waiting on without a limit ends.
class HeldBuffers {
public:
    struct Slowed { std::chrono::milliseconds each; };
    struct Stuck { std::chrono::milliseconds giveUp; };

    HeldBuffers(GstPad* pad, Slowed slowed) : m_pad(GST_PAD(gst_object_ref(pad))), m_each(slowed.each)
    {
        m_probe = gst_pad_add_probe(m_pad, GST_PAD_PROBE_TYPE_BUFFER, &HeldBuffers::OnSlowed, this, nullptr);
    }
    HeldBuffers(GstPad* pad, Stuck stuck) : m_pad(GST_PAD(gst_object_ref(pad)))
    {
        m_probe = gst_pad_add_probe(m_pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER),
                                    &HeldBuffers::OnStuck, this, nullptr);
        m_watchdog = std::thread([this, giveUp = stuck.giveUp] {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, giveUp, [this] { return m_released; })) {
                lock.unlock();
                Release();
            }
        });
    }
    ~HeldBuffers()
    {
        Release();
        if (m_watchdog.joinable())
            m_watchdog.join();
        gst_object_unref(m_pad);
    }
    HeldBuffers(const HeldBuffers&) = delete;
    HeldBuffers& operator=(const HeldBuffers&) = delete;

    void Release()
    {
        std::lock_guard lock(m_mutex);
        if (m_released)
            return;
        m_released = true;
        gst_pad_remove_probe(m_pad, m_probe);   // lets a blocked buffer go
        m_changed.notify_all();
    }
    int Held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    static GstPadProbeReturn OnSlowed(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        auto* me = static_cast<HeldBuffers*>(self);
        std::unique_lock lock(me->m_mutex);
        ++me->m_held;
        me->m_changed.wait_for(lock, me->m_each, [me] { return me->m_released; });
        return GST_PAD_PROBE_OK;
    }
    static GstPadProbeReturn OnStuck(GstPad*, GstPadProbeInfo*, gpointer self)
    {
        auto* me = static_cast<HeldBuffers*>(self);
        std::lock_guard lock(me->m_mutex);
        ++me->m_held;
        return GST_PAD_PROBE_OK;   // the pad stays blocked
    }

    GstPad* m_pad;
    std::chrono::milliseconds m_each{0};
    gulong m_probe = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    int m_held = 0;
    std::thread m_watchdog;
};

class GraphStart : public ::testing::Test {
protected:
    // One recording at 10 pictures a second; its decoder runs three frame threads, so three
    // pictures go in before the first comes out.
    void SetUp() override
    {
        DecoderFilter::OverrideUsableProcessors(16);
        ASSERT_EQ(g.Build(Fixtures().single, {}, false), S_OK);
        g.graph.SetPrerollStallForTesting(kStallMs);
    }
    void TearDown() override { DecoderFilter::OverrideUsableProcessors(0); }
    GstPad* DecoderInput() const { return g.dec1->InputPad(*g.dec1->InputPin(0)); }

    static constexpr int kStallMs = 1000;
    Mp4Graph g;
};

}  // namespace

TEST_F(GraphStart, AStartThatKeepsMovingIsWaitedForBeyondTheStallLimit)
{
    HeldBuffers held(DecoderInput(), HeldBuffers::Slowed{400ms});   // three pictures: beyond the limit in all
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(g.graph.Pause(), S_OK);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(took, std::chrono::milliseconds(kStallMs)) << held.Held() << " pictures held";
    held.Release();
    EXPECT_TRUE(WaitUntil([&] { return g.pane1.presented > 0; })) << "no first picture";
    GraphEvent event;
    EXPECT_EQ(g.graph.GetEvent(event, 0), E_ABORT) << event.text;
}

TEST_F(GraphStart, AStartThatMovesNothingFailsAfterTheStallLimitAndSaysSo)
{
    HeldBuffers held(DecoderInput(), HeldBuffers::Stuck{std::chrono::milliseconds(kStallMs + 4000)});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(g.graph.Pause(), E_FAIL);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(held.Held(), 1);
    EXPECT_GE(took, std::chrono::milliseconds(kStallMs));
    EXPECT_LT(took, std::chrono::milliseconds(kStallMs + 4000)) << "waited until the hold was given up";
    GraphEvent event;
    ASSERT_EQ(g.graph.GetEvent(event, 0), S_OK);
    EXPECT_EQ(event.code, EC_ERRORABORT);
    EXPECT_EQ(event.text, "the media did not start in time");
}
