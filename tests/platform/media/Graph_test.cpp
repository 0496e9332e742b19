/*
 * Tests the media graph built from sources, decoders and renderers: preroll on Pause, seeks and
 * rate changes kept in step across two panes, end of stream, and failing files. Most tests build
 * through Mp4Graph and watch TestPane objects that record the times of presented pictures. Others
 * wire filters by hand to check connection rules and the AVI splitter's pins. The rest read
 * settings that DecoderFilter and the renderer put on their GStreamer elements: how far the queues
 * read ahead, the volume factor, and how many decoding threads each decoder gets.
 */
#include "GstTestUtil.h"
#include "MediaFixtures.h"
#include "Mp4Graph.h"
#include "TestPane.h"

#include "platform/media/AudioRenderer.h"
#include "platform/media/Decoders.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/Sources.h"
#include "platform/media/VideoRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <sched.h>

using namespace corvane::media;
using corvane::testing::Fixtures;
using corvane::testing::Mp4Graph;
using corvane::testing::TestPane;
using corvane::testing::WaitUntil;

namespace {

// Times are in 100-nanosecond units, so one second is 10,000,000.
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::int64_t kFrame = kSecond / 10;   // the fixtures run at 10 frames a second

// A notify window that counts what it receives.
class CountingWindow : public QueuedNotifyWindow {
public:
    int received = 0;
    // Counts messages handled on a thread other than the application's main thread.
    int offThread = 0;
    MessageId lastMessage = 0;

protected:
    MessageResult WindowProc(MessageId message, MessageWParam, MessageLParam) override
    {
        ++received;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offThread;
        lastMessage = message;
        return 0;
    }
};

// True when a and b differ by at most tolerance, in either direction.
bool Near(std::int64_t a, std::int64_t b, std::int64_t tolerance) { return std::llabs(a - b) <= tolerance; }

}  // namespace

TEST(FilterGraph, PausePrerollsBothPanesAtTheStart)
{
    Mp4Graph g;
    ASSERT_EQ(g.Build(Fixtures().pairFront, Fixtures().pairRear), S_OK);
    ASSERT_EQ(g.graph.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return g.pane1.presented > 0 && g.pane2.presented > 0; }));
    EXPECT_EQ(g.pane1.LastTime(), 0);
    EXPECT_EQ(g.pane2.LastTime(), 0);
    EXPECT_EQ(g.pane1.last.Width(), 160);
    std::int64_t duration = 0;
    ASSERT_EQ(g.graph.GetDuration(duration), S_OK);
    // The fixture must last 5 s, give or take a fifth of a second.
    EXPECT_TRUE(Near(duration, 5 * kSecond, kSecond / 5)) << duration;
}

TEST(FilterGraph, PanesStayTogetherAfterSeeksAndRateChanges)
{
    Mp4Graph g;
    ASSERT_EQ(g.Build(Fixtures().pairFront, Fixtures().pairRear), S_OK);
    ASSERT_EQ(g.graph.Run(), S_OK);
    // Playback runs at least three frames first, so the seek below starts from a graph that has
    // been playing.
    ASSERT_TRUE(WaitUntil([&] { return g.pane1.LastTime() >= 3 * kFrame && g.pane2.LastTime() >= 3 * kFrame; }));

    // An accurate seek while paused: both panes show the frame at the new position.
    ASSERT_EQ(g.graph.Pause(), S_OK);
    ASSERT_EQ(g.graph.SetPositions(2 * kSecond), S_OK);
    std::int64_t pos = 0;
    ASSERT_EQ(g.graph.GetCurrentPosition(pos), S_OK);
    EXPECT_EQ(pos, 2 * kSecond);
    // An accurate seek must land exactly on 2 s in both panes, not on a nearby key picture.
    ASSERT_TRUE(WaitUntil([&] { return g.pane1.LastTime() == 2 * kSecond && g.pane2.LastTime() == 2 * kSecond; }))
        << g.pane1.LastTime() << " " << g.pane2.LastTime();

    // Twice the rate: playback continues from there at 2x in both panes.
    ASSERT_EQ(g.graph.SetRate(2.0), S_OK);
    double rate = 0;
    ASSERT_EQ(g.graph.GetRate(rate), S_OK);
    EXPECT_EQ(rate, 2.0);
    ASSERT_EQ(g.graph.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] {
        return g.pane1.LastTime() >= 4 * kSecond && g.pane1.last.Rate() == 2.0 && g.pane2.last.Rate() == 2.0;
    }));
    corvane::testing::ProcessEventsFor(50);
    // The panes may drift apart by at most two frames (0.2 s) while running at 2x.
    EXPECT_TRUE(Near(g.pane1.LastTime(), g.pane2.LastTime(), 2 * kFrame))
        << g.pane1.LastTime() << " " << g.pane2.LastTime();
    for (std::size_t i = 1; i < g.pane1.times.size(); ++i) {
        // Only pairs whose earlier picture is at or past the seek target are checked, so pictures
        // shown before the seek are not compared.
        if (g.pane1.times[i - 1] >= 2 * kSecond) {
            EXPECT_GE(g.pane1.times[i], g.pane1.times[i - 1]);   // never backwards after the seek
        }
    }
}

TEST(FilterGraph, EndOfStreamQueuesCompleteAndNotifies)
{
    Mp4Graph g;
    ASSERT_EQ(g.Build(Fixtures().shortClip, {}), S_OK);
    CountingWindow window;
    g.graph.SetNotifyWindow(&window, 1030, 0);
    ASSERT_EQ(g.graph.SetPositions(15 * kFrame), S_OK);   // stored until the graph runs
    ASSERT_EQ(g.graph.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return window.received > 0; }, 5000));
    EXPECT_EQ(window.lastMessage, 1030u);
    // Counts messages handled off the main thread; it must stay 0 even though end of stream is
    // raised on a streaming thread.
    EXPECT_EQ(window.offThread, 0);   // posted from a streaming thread, handled on the UI thread
    GraphEvent ev;
    ASSERT_EQ(g.graph.GetEvent(ev, 0), S_OK);
    EXPECT_EQ(ev.code, EC_COMPLETE);
    // After the single EC_COMPLETE is taken, the queue is empty, and GetEvent with no wait returns
    // E_ABORT.
    EXPECT_EQ(g.graph.GetEvent(ev, 0), E_ABORT);
    EXPECT_GE(g.pane1.LastTime(), 19 * kFrame);
    ASSERT_FALSE(g.pane1.times.empty());
    EXPECT_GE(g.pane1.times.front(), 15 * kFrame);   // the stored start position was used
}

TEST(FilterGraph, BrokenFileReportsAnErrorInsteadOfPlaying)
{
    // The file goes bad after it was opened, as when the card is pulled.
    const std::string copy = Fixtures().dir + "/broken.mp4";
    // The fixture is copied, with overwrite so reruns work, because the copy is truncated below.
    std::filesystem::copy_file(Fixtures().single, copy, std::filesystem::copy_options::overwrite_existing);
    Mp4Graph g;
    ASSERT_EQ(g.Build(copy, {}, false), S_OK);
    // Truncating to 64 bytes after Build means the failure appears only once the graph starts to
    // read.
    std::filesystem::resize_file(copy, 64);
    CountingWindow window;
    g.graph.SetNotifyWindow(&window, 1030, 0);
    // Run itself fails, and the EC_ERRORABORT event carries a non-empty message.
    EXPECT_TRUE(Failed(g.graph.Run()));
    ASSERT_TRUE(WaitUntil([&] { return window.received > 0; }));
    GraphEvent ev;
    ASSERT_EQ(g.graph.GetEvent(ev, 0), S_OK);
    EXPECT_EQ(ev.code, EC_ERRORABORT);
    EXPECT_FALSE(ev.text.empty());
}

TEST(FilterGraph, ConnectionRulesAndDisconnect)
{
    Mp4Graph g;
    corvane::testing::EnsureApp();
    auto src = Mp4Source::Create();
    auto audioDec = DecoderFilter::Create(DecoderRole::Mp4Audio, {Codec::AAC});
    auto video = DecoderFilter::Create(DecoderRole::Mp4Video, {Codec::H264});
    g.graph.AddFilter(src, "src");
    g.graph.AddFilter(audioDec, "adec");
    ASSERT_EQ(src->Load(Fixtures().noAudio), S_OK);
    // The text track is not audio.
    EXPECT_EQ(g.graph.Connect(*src->OutputPin(1), *audioDec->InputPin(0)), VFW_E_TYPE_NOT_ACCEPTED);
    // A filter outside the graph cannot be connected.
    EXPECT_EQ(g.graph.Connect(*src->OutputPin(0), *video->InputPin(0)), VFW_E_NOT_IN_GRAPH);
    g.graph.AddFilter(video, "vdec");
    ASSERT_EQ(g.graph.Connect(*src->OutputPin(0), *video->InputPin(0)), S_OK);
    EXPECT_EQ(src->OutputPin(0)->ConnectedTo(), video->InputPin(0));
    EXPECT_EQ(g.graph.Connect(*src->OutputPin(0), *video->InputPin(0)), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(g.graph.Disconnect(*src->OutputPin(0)), S_OK);
    // Disconnecting the output also freed the input, so disconnecting that end now returns
    // S_FALSE.
    EXPECT_EQ(g.graph.Disconnect(*video->InputPin(0)), S_FALSE);
    EXPECT_EQ(video->InputPin(0)->ConnectedTo(), nullptr);
    // Removing a filter drops its connections.
    ASSERT_EQ(g.graph.Connect(*src->OutputPin(0), *video->InputPin(0)), S_OK);
    EXPECT_EQ(g.graph.RemoveFilter(*src), S_OK);
    EXPECT_EQ(video->InputPin(0)->ConnectedTo(), nullptr);
    // A second removal finds the filter gone and returns VFW_E_NOT_IN_GRAPH.
    EXPECT_EQ(g.graph.RemoveFilter(*src), VFW_E_NOT_IN_GRAPH);
}

TEST(FilterGraph, AviSplitterPinsFollowTheFileAndFeedTwoPanes)
{
    corvane::testing::EnsureApp();
    FilterGraph graph;
    auto file = FileSource::Create();
    auto split = AviSplitter::Create();
    graph.AddFilter(file, "file");
    graph.AddFilter(split, "split");
    ASSERT_EQ(file->Load(Fixtures().avi2), S_OK);
    ASSERT_EQ(graph.Connect(*file->OutputPin(0), *split->InputPin(0)), S_OK);
    // The pins exist only once the file is connected: two video pins, then audio, then text.
    ASSERT_EQ(split->OutputPinCount(), 4);
    EXPECT_EQ(split->OutputPin(0)->Type().kind, StreamKind::Video);
    EXPECT_EQ(split->OutputPin(1)->Type().kind, StreamKind::Video);
    EXPECT_EQ(split->OutputPin(2)->Type().kind, StreamKind::Audio);
    EXPECT_EQ(split->OutputPin(3)->Type().kind, StreamKind::Text);

    TestPane panes[2];
    std::shared_ptr<DecoderFilter> decs[2];
    std::shared_ptr<VideoRenderer> rens[2];
    for (int i = 0; i < 2; ++i) {
        decs[i] = DecoderFilter::Create(DecoderRole::AviVideo, {Codec::H264});
        rens[i] = VideoRenderer::Create();
        graph.AddFilter(decs[i], "dec" + std::to_string(i));
        graph.AddFilter(rens[i], "ren" + std::to_string(i));
        rens[i]->SetVideoClippingWindow(&panes[i]);
        ASSERT_EQ(graph.Connect(*split->OutputPin(i), *decs[i]->InputPin(0)), S_OK);
        ASSERT_EQ(graph.Connect(*decs[i]->OutputPin(0), *rens[i]->InputPin(0)), S_OK);
    }
    auto wrapper = DecoderFilter::Create(DecoderRole::AviAudio, {Codec::PCM});
    auto audio = AudioRenderer::Create();
    graph.AddFilter(wrapper, "wrap");
    graph.AddFilter(audio, "audio");
    // The PCM wrapper accepts only the audio pin and rejects the text pin.
    EXPECT_EQ(graph.Connect(*split->OutputPin(3), *wrapper->InputPin(0)), VFW_E_TYPE_NOT_ACCEPTED);
    ASSERT_EQ(graph.Connect(*split->OutputPin(2), *wrapper->InputPin(0)), S_OK);
    ASSERT_EQ(graph.Connect(*wrapper->OutputPin(0), *audio->InputPin(0)), S_OK);

    ASSERT_EQ(graph.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return panes[0].LastTime() >= kSecond && panes[1].LastTime() >= kSecond; }));
    // The panes fed from the two video streams stay within two frames of each other.
    EXPECT_TRUE(Near(panes[0].LastTime(), panes[1].LastTime(), 2 * kFrame));
}

// How far a decoder's queue lets the demuxer read ahead.
GstClockTime ReadAhead(const DecoderFilter& decoder)
{
    GstClockTime limit = 0;
    // Only the first queue element found inside the decoder is read; a decoder without one gives
    // 0.
    GstIterator* it = gst_bin_iterate_all_by_element_factory_name(GST_BIN(decoder.Element()), "queue");
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        g_object_get(g_value_get_object(&item), "max-size-time", &limit, nullptr);
        g_value_unset(&item);
    }
    gst_iterator_free(it);
    return limit;
}

TEST(FilterGraph, DemuxerReadsFarAheadOnlyOncePicturesFollowTheFirst)
{
    // Reading seconds ahead at full speed would take the processors the first pictures need.
    Mp4Graph g;
    ASSERT_EQ(g.Build(Fixtures().pairFront, Fixtures().pairRear), S_OK);
    const std::vector<const DecoderFilter*> decoders{g.dec1.get(), g.dec2.get(), g.audioDec.get()};
    ASSERT_EQ(g.graph.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return g.pane1.presented > 0 && g.pane2.presented > 0; }));
    // While only the first pictures are being made, each queue holds at most one second.
    for (const DecoderFilter* d : decoders)
        EXPECT_EQ(ReadAhead(*d), GST_SECOND) << d->Name();

    ASSERT_EQ(g.graph.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return g.pane1.LastTime() >= 3 * kFrame && g.pane2.LastTime() >= 3 * kFrame; }));
    ASSERT_TRUE(WaitUntil([&] {
        // Once playback runs past the first pictures, every queue is raised to four seconds.
        return std::all_of(decoders.begin(), decoders.end(), [](auto* d) { return ReadAhead(*d) == 4 * GST_SECOND; });
    })) << ReadAhead(*g.dec1) << " " << ReadAhead(*g.dec2) << " " << ReadAhead(*g.audioDec);

    // A seek flushes the queues: a little again until the picture after the target's.
    ASSERT_EQ(g.graph.Pause(), S_OK);
    ASSERT_EQ(g.graph.SetPositions(2 * kSecond), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return g.pane1.LastTime() == 2 * kSecond && g.pane2.LastTime() == 2 * kSecond; }));
    // The flushing seek puts the limit back to one second until pictures follow again.
    EXPECT_EQ(ReadAhead(*g.dec1), GST_SECOND);
    EXPECT_EQ(ReadAhead(*g.dec2), GST_SECOND);
    ASSERT_EQ(g.graph.Run(), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return ReadAhead(*g.dec1) == 4 * GST_SECOND && ReadAhead(*g.dec2) == 4 * GST_SECOND; }));
}

TEST(FilterGraph, MissingDecoderFailsCreationWithItsPackage)
{
    // HiddenElement hides the named element factory, as on a machine without it.
    corvane::testing::HiddenElement hidden("avdec_h265");
    ASSERT_TRUE(hidden.Hidden());
    CreateError error;
    EXPECT_FALSE(DecoderFilter::Create(DecoderRole::Mp4Video, {Codec::HEVC}, &error));
    // Creation fails with REGDB_E_CLASSNOTREG and lists the missing element, which
    // PackagesForElements maps to the package that provides it.
    EXPECT_EQ(error.code, REGDB_E_CLASSNOTREG);
    ASSERT_EQ(error.missingElements, std::vector<std::string>{"avdec_h265"});
    EXPECT_EQ(PackagesForElements(error.missingElements), std::vector<std::string>{"gstreamer1.0-libav"});
    // H.264 recordings do not need it.
    EXPECT_TRUE(DecoderFilter::Create(DecoderRole::Mp4Video, {Codec::H264}));
}

TEST(FilterGraph, VolumeGoesToTheAudioRenderer)
{
    Mp4Graph g;
    ASSERT_EQ(g.Build(Fixtures().single, {}), S_OK);
    // The volume element inside the renderer carries the amplitude factor.
    GstElement* volume = nullptr;
    // Only the first volume element inside the renderer is used.
    GstIterator* it = gst_bin_iterate_all_by_element_factory_name(GST_BIN(g.audio->Element()), "volume");
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it, &item) == GST_ITERATOR_OK)
        volume = GST_ELEMENT(g_value_get_object(&item));
    ASSERT_NE(volume, nullptr);
    struct Case { long volume; double linear; };
    // Volume is in hundredths of a decibel, mapped to a factor of 10^(volume/2000). So -2000 gives
    // 0.1, -602 about 0.5, and -10000 gives silence (0.0). get_Volume must return the value that
    // was set.
    for (const Case c : {Case{0, 1.0}, Case{-2000, 0.1}, Case{-602, 0.5}, Case{-10000, 0.0}}) {
        ASSERT_EQ(g.graph.put_Volume(c.volume), S_OK);
        double v = -1;
        g_object_get(volume, "volume", &v, nullptr);
        EXPECT_NEAR(v, c.linear, 0.001) << c.volume;
        long back = 1;
        EXPECT_EQ(g.graph.get_Volume(back), S_OK);
        EXPECT_EQ(back, c.volume);
    }
    // The GValue keeps the reference to the element that volume borrows, so it is released only
    // after the loop.
    g_value_unset(&item);
    gst_iterator_free(it);
    // Positive values are out of range.
    EXPECT_EQ(g.graph.put_Volume(1), E_INVALIDARG);
    FilterGraph empty;
    // A graph with no audio renderer answers E_NOTIMPL.
    EXPECT_EQ(empty.put_Volume(0), E_NOTIMPL);
}

TEST(DecoderFilter, ThreadsShareTheProcessorsThisProcessMayRunOn)
{
    // A process pinned to a few processors of a larger machine: the decoders share those few.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> cpus;
    // Gathers the processors this process may run on now, so each case pins a subset of them.
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &allowed))
            cpus.push_back(i);
    ASSERT_FALSE(cpus.empty());
    struct Case { int pinned; int decoders; int threads; };
    for (const Case c : {Case{1, 1, 1}, Case{1, 2, 1}, Case{2, 1, 2}, Case{2, 2, 1}}) {
        // Cases that need more processors than are allowed are skipped.
        if (c.pinned > static_cast<int>(cpus.size()))
            continue;
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (int i = 0; i < c.pinned; ++i)
            CPU_SET(cpus[i], &mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof(mask), &mask), 0);
        EXPECT_EQ(DecoderFilter::UsableProcessors(), c.pinned);
        // The expected counts split the pinned processors among the decoders, with at least one
        // each: for example, 1 processor for 2 decoders still gives 1 thread.
        EXPECT_EQ(DecoderFilter::ThreadsFor(c.decoders), c.threads) << c.pinned << " processors, " << c.decoders;
        // The original mask is restored after each case, so the next case and later tests run on
        // every allowed processor.
        ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    }
    EXPECT_EQ(DecoderFilter::UsableProcessors(), static_cast<int>(cpus.size()));
}

TEST(DecoderFilter, FrameThreadsHoldBackAtMostAQuarterSecondOfPictures)
{
    // A decoder with n frame threads shows its first picture after n frames: at low frame
    // rates that is seconds of stream, and a few threads decode such streams fast enough.
    struct Case { int processors; int decoders; double fps; int threads; };
    for (const Case c : {Case{64, 1, 1.0, 1}, Case{16, 1, 5.0, 2}, Case{16, 1, 10.0, 3}, Case{8, 1, 30.0, 8},
                         Case{64, 1, 60.0, 15}, Case{16, 2, 60.0, 8}, Case{64, 1, 0.0, 16}, Case{1, 1, 60.0, 1}}) {
        DecoderFilter::OverrideUsableProcessors(c.processors);
        EXPECT_EQ(DecoderFilter::UsableProcessors(), c.processors);
        EXPECT_EQ(DecoderFilter::ThreadsForRate(DecoderFilter::ThreadsFor(c.decoders), c.fps), c.threads)
            << c.processors << " processors, " << c.decoders << " decoders, " << c.fps << " fps";
    }
    // Passing 0 ends the override, so tests that follow see the real processor count.
    DecoderFilter::OverrideUsableProcessors(0);
}
