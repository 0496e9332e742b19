/*
 * Builds the decoder filters of the playback graph. Each one is a bin whose two ghost pads are
 * pointed at a queue, parser and decoder chain when the graph connects its input, and the upstream
 * pin's codec chooses that chain. Create refuses a filter when the factories for the codecs it
 * will be fed are not installed. CheckInput admits only the codecs of the filter's role,
 * PrepareInput builds, sizes and links the chain, and ReleaseInput tears it down. Video decoders
 * with a max-threads property get a thread count from the processors this process may use, capped
 * once the stream's frame rate is known.
 */
#include "platform/media/Decoders.h"

#include "platform/media/ReadAhead.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <sched.h>

namespace corvane::media {
namespace {

// CheckInput goes by this list, not by ChainFor, so a codec that has a chain can still be refused:
// HEVC has one, yet the AVI video decoder takes only H.264.
std::vector<Codec> AcceptedCodecs(DecoderRole role)
{
    switch (role) {
    case DecoderRole::Mp4Video: return {Codec::H264, Codec::HEVC};
    case DecoderRole::AviVideo: return {Codec::H264};
    case DecoderRole::Mp4Audio: return {Codec::AAC, Codec::PCM, Codec::MP3};
    case DecoderRole::AviAudio:
        return {Codec::PCM, Codec::ALaw, Codec::MuLaw, Codec::AdpcmIma, Codec::AdpcmMs, Codec::MP3, Codec::AAC};
    }
    return {};
}

bool IsVideo(DecoderRole role) { return role == DecoderRole::Mp4Video || role == DecoderRole::AviVideo; }

const char* RoleName(DecoderRole role)
{
    switch (role) {
    case DecoderRole::Mp4Video: return "MP4 video decoder";
    case DecoderRole::AviVideo: return "H.264 video decoder";
    case DecoderRole::Mp4Audio: return "MP4 audio decoder";
    case DecoderRole::AviAudio: return "audio wrapper";
    }
    return "decoder";
}

// A decoder with frame threads gives its first picture only once each thread has a frame:
// that many frames of stream must be read before the first picture and kept read ahead while
// playing. A quarter of a second of pictures is the most worth holding back; at low frame
// rates fewer threads decode fast enough anyway.
constexpr double kThreadedSpanSeconds = 0.25;
constexpr int kMostThreads = 16;   // what the decoders choose at most on their own

std::atomic<int> g_processorOverride{0};

// Event probe on the decoder's sink pad, whose data carries the thread budget fixed when the chain
// was built. Only the caps event is used, since it carries the frame rate; a missing, zero or
// negative framerate leaves fps at 0, which keeps the whole budget.
GstPadProbeReturn OnDecoderCaps(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    int num = 0, den = 0;
    double fps = 0.0;
    if (caps && gst_caps_get_size(caps) > 0 &&
        gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate", &num, &den) && num > 0 && den > 0)
        fps = static_cast<double>(num) / den;
    const int threads = DecoderFilter::ThreadsForRate(GPOINTER_TO_INT(data), fps);
    GstElement* decoder = GST_ELEMENT(gst_pad_get_parent(pad));
    if (decoder) {
        g_object_set(decoder, "max-threads", threads, nullptr);
        gst_object_unref(decoder);
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

// The first element is always the queue, which PrepareInput sizes; PCM needs nothing after it. A
// codec without a case gives an empty list, which PrepareInput refuses.
std::vector<std::string> DecoderFilter::ChainFor(Codec codec)
{
    switch (codec) {
    case Codec::H264: return {"queue", "h264parse", "avdec_h264"};
    case Codec::HEVC: return {"queue", "h265parse", "avdec_h265"};
    case Codec::AAC: return {"queue", "aacparse", "avdec_aac"};
    case Codec::PCM: return {"queue"};
    case Codec::MP3: return {"queue", "mpegaudioparse", "avdec_mp3"};
    case Codec::ALaw: return {"queue", "alawdec"};
    case Codec::MuLaw: return {"queue", "mulawdec"};
    case Codec::AdpcmIma: return {"queue", "avdec_adpcm_ima_wav"};
    case Codec::AdpcmMs: return {"queue", "avdec_adpcm_ms"};
    default: return {};
    }
}

DecoderFilter::DecoderFilter(DecoderRole role) : Filter(RoleName(role)), m_role(role)
{
    m_sink = AddGhostPad("sink", GST_PAD_SINK);
    m_src = AddGhostPad("src", GST_PAD_SRC);
    const StreamKind kind = IsVideo(role) ? StreamKind::Video : StreamKind::Audio;
    AddPin(PinDirection::Input, "Input", MediaType{kind, Codec::None});
    AddPin(PinDirection::Output, "Output", MediaType{kind, Codec::Raw});
}

std::shared_ptr<DecoderFilter> DecoderFilter::Create(DecoderRole role, const std::vector<Codec>& required,
                                                     CreateError* error)
{
    // Collects the factory names of every required codec, so that one check reports all of them at
    // once.
    std::vector<std::string> needed;
    for (Codec c : required)
        for (auto& e : ChainFor(c))
            needed.push_back(e);
    auto missing = MissingElements(needed);
    if (!missing.empty()) {
        if (error) {
            error->code = REGDB_E_CLASSNOTREG;
            error->missingElements = missing;
        }
        return nullptr;
    }
    return std::shared_ptr<DecoderFilter>(new DecoderFilter(role));
}

// Example: 12 usable processors shared by 3 decoders give 4 each; 2 processors for 4 decoders give
// 0, raised to 1; 64 processors for one decoder are cut to 16. A decoders value below 1 counts as
// 1.
int DecoderFilter::ThreadsFor(int decoders)
{
    return std::clamp(UsableProcessors() / std::max(decoders, 1), 1, kMostThreads);
}

// Example: a budget of 8 at 24 pictures a second gives ceil(6.0), so 6; at 30000/1001 (about
// 29.97) ceil(7.49) is 8, so 8 stays; at 2 pictures a second ceil(0.5) gives 1.
int DecoderFilter::ThreadsForRate(int threads, double fps)
{
    if (fps > 0.0)
        threads = std::min(threads, static_cast<int>(std::ceil(fps * kThreadedSpanSeconds)));
    return std::clamp(threads, 1, kMostThreads);
}

void DecoderFilter::OverrideUsableProcessors(int count) { g_processorOverride = std::max(count, 0); }

int DecoderFilter::UsableProcessors()
{
    // The processors this process may run on, not all the machine has (GLib counts those):
    // frame threads beyond them only hold the first picture back.
    if (const int forced = g_processorOverride; forced > 0)
        return forced;
    // The mask of the calling thread (pid 0). When the call fails or the mask is empty, the
    // machine's count from GLib is used.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0 && CPU_COUNT(&mask) > 0)
        return CPU_COUNT(&mask);
    return static_cast<int>(g_get_num_processors());
}

bool DecoderFilter::Accepts(Codec codec) const
{
    const auto accepted = AcceptedCodecs(m_role);
    return std::find(accepted.begin(), accepted.end(), codec) != accepted.end();
}

HRESULT DecoderFilter::CheckInput(const Pin& in, const Pin& upstream) const
{
    if (HRESULT hr = Filter::CheckInput(in, upstream); Failed(hr))
        return hr;
    return Accepts(upstream.Type().codec) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT DecoderFilter::PrepareInput(Pin&, const Pin& upstream)
{
    // Any earlier chain is removed first, so a new connection does not leave two chains in the
    // bin.
    ClearChain();
    std::vector<GstElement*> elements;
    for (const auto& factory : ChainFor(upstream.Type().codec))
        elements.push_back(MakeElement(factory.c_str()));
    const bool complete = !elements.empty() &&
                          std::none_of(elements.begin(), elements.end(), [](GstElement* e) { return e == nullptr; });
    if (!complete) {
        for (GstElement* e : elements)
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return REGDB_E_CLASSNOTREG;
    }
    // The queue is bounded by bytes alone, since a buffer limit of 0 lifts the count: 64 MiB for
    // video and 4 MiB for audio.
    g_object_set(elements.front(), "max-size-buffers", 0u, "max-size-bytes",
                 IsVideo(m_role) ? 64u * 1024 * 1024 : 4u * 1024 * 1024, nullptr);
    if (!AddChain(elements)) {
        // Every element exists here, so AddChain failed while linking, after adding them all;
        // putting them in m_chain lets ClearChain set them to NULL and remove them.
        m_chain = elements;   // all in the bin now
        ClearChain();
        return VFW_E_CANNOT_CONNECT;
    }
    m_chain = elements;
    WatchReadAhead(upstream.Owner().Element(), m_chain.front(), m_chain.back());
    // The probe's budget is fixed now: the SetThreads value, else the share of a single decoder. A
    // later SetThreads therefore applies only to the next connection.
    if (IsVideo(m_role) && g_object_class_find_property(G_OBJECT_GET_CLASS(m_chain.back()), "max-threads")) {
        GstPad* decoderIn = gst_element_get_static_pad(m_chain.back(), "sink");
        gst_pad_add_probe(decoderIn, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnDecoderCaps,
                          GINT_TO_POINTER(m_threads > 0 ? m_threads : ThreadsFor(1)), nullptr);
        gst_object_unref(decoderIn);
    }
    GstPad* in = gst_element_get_static_pad(m_chain.front(), "sink");
    GstPad* out = gst_element_get_static_pad(m_chain.back(), "src");
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_sink), in);
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_src), out);
    gst_object_unref(in);
    gst_object_unref(out);
    return S_OK;
}

void DecoderFilter::ReleaseInput(Pin&) { ClearChain(); }

void DecoderFilter::ClearChain()
{
    // Targets are cleared before the elements leave the bin, so the ghost pads do not stand for
    // removed pads; each element goes to NULL before it is removed.
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_sink), nullptr);
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_src), nullptr);
    for (GstElement* e : m_chain) {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_bin), e);
    }
    m_chain.clear();
}

}  // namespace corvane::media
