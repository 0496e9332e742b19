#include "platform/media/Decoders.h"

#include <algorithm>
#include <atomic>

#include <sched.h>

namespace corvane::media {
namespace {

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

// How far the demuxer may read ahead of a chain's decoder. While the first pictures are
// decoded only a little: filling seconds of room at full speed takes the processors they
// need. Once pictures follow the first (the first was taken: the graph plays) the room grows
// a few times faster than playback moves on, up to seconds, so that a slow card does not
// starve playback and the filling never comes in one burst that would make pictures late.
// A little again after each flush.
constexpr guint64 kStartReadAhead = 1 * GST_SECOND;
constexpr guint64 kReadAhead = 4 * GST_SECOND;
constexpr guint64 kGrowthPerPlayed = 3;
constexpr guint64 kGrowthStep = GST_SECOND / 10;

struct ReadAhead {
    // Weak: the probe sits on a pad of the chain's last element, which may be the queue.
    GWeakRef queue;
    std::atomic<GstClockTime> first{GST_CLOCK_TIME_NONE};   // the first picture after a flush
    std::atomic<guint64> limit{kStartReadAhead};
};

void SetReadAhead(ReadAhead& r, guint64 time)
{
    r.limit = time;
    if (gpointer queue = g_weak_ref_get(&r.queue)) {
        g_object_set(queue, "max-size-time", time, nullptr);
        g_object_unref(queue);
    }
}

GstPadProbeReturn OnChainOutput(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* r = static_cast<ReadAhead*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        if (r->limit >= kReadAhead)
            return GST_PAD_PROBE_OK;
        const GstClockTime pts = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
        if (!GST_CLOCK_TIME_IS_VALID(pts)) {
            SetReadAhead(*r, kReadAhead);
        } else if (!GST_CLOCK_TIME_IS_VALID(r->first)) {
            r->first = pts;
        } else {
            const guint64 played = pts > r->first ? pts - r->first : 0;
            const guint64 wanted = std::min(kReadAhead, kStartReadAhead + kGrowthPerPlayed * played);
            if (wanted >= r->limit + kGrowthStep || wanted == kReadAhead)
                SetReadAhead(*r, wanted);
        }
    } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
        r->first = GST_CLOCK_TIME_NONE;
        SetReadAhead(*r, kStartReadAhead);
    }
    return GST_PAD_PROBE_OK;
}

void WatchReadAhead(GstElement* queue, GstElement* last)
{
    auto* r = new ReadAhead;
    g_weak_ref_init(&r->queue, queue);
    GstPad* out = gst_element_get_static_pad(last, "src");
    gst_pad_add_probe(out, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
                      &OnChainOutput, r, [](gpointer data) {
                          auto* r = static_cast<ReadAhead*>(data);
                          g_weak_ref_clear(&r->queue);
                          delete r;
                      });
    gst_object_unref(out);
}

}  // namespace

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

int DecoderFilter::ThreadsFor(int decoders)
{
    constexpr int kMostThreads = 16;   // what the decoders choose at most on their own
    return std::clamp(UsableProcessors() / std::max(decoders, 1), 1, kMostThreads);
}

int DecoderFilter::UsableProcessors()
{
    // The processors this process may run on, not all the machine has (GLib counts those):
    // frame threads beyond them only hold the first picture back.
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
    // Room for a decoder that holds back several pictures before its first output (it must
    // not stall the demuxer while the other stream waits to preroll); the demuxer must not
    // read far ahead of what is shown.
    g_object_set(elements.front(), "max-size-buffers", 0u, "max-size-time", kStartReadAhead, "max-size-bytes",
                 IsVideo(m_role) ? 64u * 1024 * 1024 : 4u * 1024 * 1024, nullptr);
    if (!AddChain(elements)) {
        m_chain = elements;   // all in the bin now
        ClearChain();
        return VFW_E_CANNOT_CONNECT;
    }
    m_chain = elements;
    WatchReadAhead(m_chain.front(), m_chain.back());
    // Frame threads hold back pictures until each has one: more threads than processors
    // only delay the first picture.
    if (m_threads > 0 && IsVideo(m_role) && g_object_class_find_property(G_OBJECT_GET_CLASS(m_chain.back()), "max-threads"))
        g_object_set(m_chain.back(), "max-threads", m_threads, nullptr);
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
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_sink), nullptr);
    gst_ghost_pad_set_target(GST_GHOST_PAD(m_src), nullptr);
    for (GstElement* e : m_chain) {
        gst_element_set_state(e, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_bin), e);
    }
    m_chain.clear();
}

}  // namespace corvane::media
