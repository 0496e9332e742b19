// The sanitizer build's leak check sees what our code leaks on GStreamer's streaming threads.
// The record of such a block holds GStreamer and GLib frames beside ours (one from g_malloc, only
// theirs), so the test programs' leak suppressions (tests/support/TestEnvironment.cpp) may name
// what those libraries keep for the life of the process, never the libraries as a whole.

#include "platform/media/Gst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gst/app/gstappsink.h>

#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef UNDER_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

using namespace corvane::media;

namespace {

#ifdef UNDER_ADDRESS_SANITIZER
// Blocks leaked on purpose, one of each kind per callback: from operator new, whose record names
// the callback, and from g_malloc, whose record ends inside GLib and GStreamer (it is told by its
// size). The compiler may not drop an allocation kept in a register this way.
constexpr std::size_t kSampleBlock = 4093, kProbeBlock = 4091;

void Leak(void* block)
{
    asm volatile("" : : "r"(block) : "memory");
}

__attribute__((noinline)) void LeakInSampleCallback()
{
    Leak(std::make_unique<char[]>(64).release());
    Leak(g_malloc(kSampleBlock));
}

__attribute__((noinline)) void LeakInPadProbe()
{
    Leak(std::make_unique<char[]>(48).release());
    Leak(g_malloc(kProbeBlock));
}

std::string DirectLeakOf(std::size_t bytes)
{
    return "Direct leak of " + std::to_string(bytes) + " byte(s) in 1 object(s)";
}

GstFlowReturn OnSample(GstAppSink* sink, gpointer)
{
    GstMiniPtr<GstSample> sample(gst_app_sink_pull_sample(sink));
    LeakInSampleCallback();
    return sample ? GST_FLOW_OK : GST_FLOW_EOS;
}

GstPadProbeReturn OnBuffer(GstPad*, GstPadProbeInfo*, gpointer)
{
    LeakInPadProbe();
    return GST_PAD_PROBE_OK;
}

// Runs one picture through source ! queue ! appsink, whose callbacks leak on the two streaming
// threads (the source's and the queue's), and waits for the end of the stream.
void PlayThroughLeakingCallbacks()
{
    ASSERT_TRUE(EnsureGstreamer());
    GstPtr<GstElement> pipeline(gst_pipeline_new(nullptr));
    GstElement* source = MakeElement("videotestsrc");
    GstElement* queue = MakeElement("queue");
    GstElement* sink = MakeElement("appsink");
    ASSERT_TRUE(source && queue && sink);
    g_object_set(source, "num-buffers", 1, nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, queue, sink, nullptr);
    ASSERT_TRUE(gst_element_link_many(source, queue, sink, nullptr));

    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, nullptr, nullptr);
    GstPtr<GstPad> queueIn(gst_element_get_static_pad(queue, "sink"));
    gst_pad_add_probe(queueIn.get(), GST_PAD_PROBE_TYPE_BUFFER, &OnBuffer, nullptr, nullptr);

    ASSERT_NE(gst_element_set_state(pipeline.get(), GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));
    GstMiniPtr<GstMessage> end(gst_bus_timed_pop_filtered(
        bus.get(), 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    ASSERT_TRUE(end) << "no end of stream within 10 s";
    ASSERT_EQ(GST_MESSAGE_TYPE(end.get()), GST_MESSAGE_EOS) << "the stream failed";
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}
#endif

TEST(StreamingLeak, InACallbackIsReportedByTheSanitizer)
{
#ifndef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "only the sanitizer build checks for leaks";
#else
    // A fresh start of the program: GStreamer's threads do not survive a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    EXPECT_EXIT(
        {
            PlayThroughLeakingCallbacks();
            if (!::testing::Test::HasFatalFailure())
                __lsan_do_leak_check();   // ends the program when it finds a leak
            std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        AllOf(HasSubstr("ERROR: LeakSanitizer: detected memory leaks"), HasSubstr("LeakInSampleCallback"),
              HasSubstr("LeakInPadProbe"), HasSubstr(DirectLeakOf(kSampleBlock)), HasSubstr(DirectLeakOf(kProbeBlock))));
#endif
}

}  // namespace

#undef UNDER_ADDRESS_SANITIZER  // the program's other files are compiled in the same unit
