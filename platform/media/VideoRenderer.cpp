/*
 * Builds a per-pane video renderer as the chain videoconvert, an optional videobalance, then
 * appsink, and hands its pictures to the UI thread. The appsink callbacks run on streaming
 * threads: each sample becomes a VideoFrame that replaces the pending one under m_frameMutex, and
 * at most one queued Deliver is outstanding at a time. Deliver runs through m_dispatcher on the UI
 * thread, moves the pending frame to m_current and presents it with the placement built from the
 * destination rectangle, aspect mode and output rectangle. Brightness and contrast go to the
 * videobalance element and are unavailable without it.
 */
#include "platform/media/VideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QMetaObject>

namespace corvane::media {
namespace {
// Fields are min, max, default and step; SetProcAmp rejects a value outside min..max, so
// brightness 1.5 gives E_INVALIDARG.
constexpr ProcAmpRange kBrightnessRange{-1.0f, 1.0f, 0.0f, 0.01f};
constexpr ProcAmpRange kContrastRange{0.0f, 2.0f, 1.0f, 0.01f};
}  // namespace

VideoRenderer::VideoRenderer(GstElement* convert, GstElement* balance, GstElement* sink)
    : Filter("video renderer"), m_balance(balance), m_sink(sink), m_dispatcher(std::make_unique<QObject>())
{
    // Without videobalance the chain skips it, and every process-amplifier query or setter then
    // reports E_NOTIMPL.
    if (balance)
        AddChain({convert, balance, sink});
    else
        AddChain({convert, sink});
    AddGhostPadFor(convert, "sink", GST_PAD_SINK);
    AddPin(PinDirection::Input, "VMR Input0", MediaType{StreamKind::Video, Codec::Raw});

    GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
    // max-lateness is in nanoseconds (20 ms). With max-buffers 1 and drop FALSE the appsink queues
    // one sample and blocks the streaming thread instead of discarding pictures.
    g_object_set(sink, "caps", caps, "sync", TRUE, "qos", TRUE, "max-lateness", G_GINT64_CONSTANT(20000000),
                 "enable-last-sample", FALSE, "max-buffers", 1u, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    // Every element here reads pictures through their video meta (strides of the decoder's
    // own padded frames); saying so at the entry lets the decoder hand its frames over
    // instead of copying each one.
    GstPad* sinkPad = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &VideoRenderer::OnQuery, nullptr, nullptr);
    gst_object_unref(sinkPad);
    GstAppSinkCallbacks callbacks{};
    // Capture-less lambdas convert to the plain function pointers appsink expects, adapting the
    // int-returning statics to GstFlowReturn.
    callbacks.new_preroll = [](GstAppSink* s, gpointer self) { return static_cast<GstFlowReturn>(OnNewPreroll(s, self)); };
    callbacks.new_sample = [](GstAppSink* s, gpointer self) { return static_cast<GstFlowReturn>(OnNewSample(s, self)); };
    // The renderer itself is the user data with no destroy notify, so these callbacks must be
    // cleared before it is destroyed.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
}

VideoRenderer::~VideoRenderer()
{
    // No callback may run once the object is gone.
    gst_element_set_state(m_bin, GST_STATE_NULL);
    // Set to NULL first so streaming has stopped, then an empty callback set leaves appsink
    // holding no pointer to this object.
    GstAppSinkCallbacks none{};
    gst_app_sink_set_callbacks(GST_APP_SINK(m_sink), &none, nullptr, nullptr);
}

std::shared_ptr<VideoRenderer> VideoRenderer::Create(CreateError* error)
{
    // Only these two are required; the names of any that are absent are handed back through error
    // with REGDB_E_CLASSNOTREG.
    auto missing = MissingElements({"videoconvert", "appsink"});
    if (!missing.empty()) {
        if (error) {
            error->code = REGDB_E_CLASSNOTREG;
            error->missingElements = missing;
        }
        return nullptr;
    }
    // Without videobalance the renderer works; it only reports no process amplifier.
    return std::shared_ptr<VideoRenderer>(
        new VideoRenderer(MakeElement("videoconvert"), MakeElement("videobalance"), MakeElement("appsink")));
}

HRESULT VideoRenderer::CheckInput(const Pin& in, const Pin& upstream) const
{
    if (HRESULT hr = Filter::CheckInput(in, upstream); Failed(hr))
        return hr;
    // Accepts only decoded raw pictures, after the base filter's own checks pass.
    return upstream.Type().codec == Codec::Raw ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Runs on allocation queries travelling downstream into videoconvert; adds the video meta API once
// when the query lacks it, and lets every other query pass unchanged.
GstPadProbeReturn VideoRenderer::OnQuery(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION && !gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr))
        gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return GST_PAD_PROBE_OK;
}

int VideoRenderer::OnNewPreroll(GstAppSink* sink, gpointer self)
{
    GstSample* sample = gst_app_sink_pull_preroll(sink);
    if (!sample)
        return GST_FLOW_OK;
    auto* renderer = static_cast<VideoRenderer*>(self);
    // The buffer's address is kept for comparison only, after which the preroll picture is shown
    // so a paused or seeking pane still gets a picture.
    renderer->m_prerollBuffer.store(gst_sample_get_buffer(sample));
    renderer->OnSample(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

int VideoRenderer::OnNewSample(GstAppSink* sink, gpointer self)
{
    GstSample* sample = gst_app_sink_pull_sample(sink);
    // A null pull means end of stream or flushing, so EOS stops the appsink from asking again.
    if (!sample)
        return GST_FLOW_EOS;
    // exchange clears the mark, so only the first sample after a preroll is compared: preroll
    // buffer B, then samples B and C, shows B once and then C.
    auto* renderer = static_cast<VideoRenderer*>(self);
    // The prerolled picture comes again as the first sample when playback starts.
    if (renderer->m_prerollBuffer.exchange(nullptr) != gst_sample_get_buffer(sample))
        renderer->OnSample(sample);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void VideoRenderer::OnSample(GstSample* sample)
{
    // The frame is built before the lock is taken so the streaming thread holds it only for the
    // swap.
    VideoFrame frame = VideoFrame::FromSample(sample);
    std::lock_guard lock(m_frameMutex);
    m_pending = std::move(frame);
    if (m_posted)
        return;   // the UI thread has not taken the last one yet: it takes the newest
    m_posted = true;
    // The dispatcher lives on the UI thread, so the queued call runs Deliver there.
    QMetaObject::invokeMethod(m_dispatcher.get(), [this] { Deliver(); }, Qt::QueuedConnection);
}

void VideoRenderer::Deliver()
{
    {
        std::lock_guard lock(m_frameMutex);
        // Cleared under the lock: a sample arriving after this point posts a new Deliver instead
        // of being left pending.
        m_posted = false;
        // An invalid frame, from a sample FromSample could not read, presents nothing and leaves
        // the current picture in place.
        if (!m_pending.IsValid())
            return;
        m_current = std::move(m_pending);
        m_pending = VideoFrame();
    }
    ++m_presented;
    // Presenting happens outside the lock so painting never blocks the streaming thread.
    if (m_window)
        m_window->PresentVideo(m_current, Placement());
}

HRESULT VideoRenderer::SetVideoClippingWindow(IVideoWindow* window)
{
    m_window = window;
    return S_OK;
}

HRESULT VideoRenderer::SetAspectRatioMode(AspectMode mode)
{
    m_aspect = mode;
    return S_OK;
}

HRESULT VideoRenderer::SetVideoPosition(const QRect& destination)
{
    m_destination = destination;
    return S_OK;
}

HRESULT VideoRenderer::GetVideoPosition(QRect& destination) const
{
    destination = m_destination;
    return S_OK;
}

VideoPlacement VideoRenderer::Placement() const
{
    VideoPlacement p;
    p.destination = m_destination;
    // An empty destination falls back to the whole client area of the window, when there is one.
    if (p.destination.isEmpty() && m_window)
        p.destination = m_window->VideoClientRect();
    p.letterbox = m_aspect == AspectMode::LetterBox;
    // Only left and right of the output rectangle are read: left 1 and right 0 mirror the picture.
    p.mirrored = m_output.left > m_output.right;
    return p;
}

HRESULT VideoRenderer::RepaintVideo()
{
    // Without a window there is nowhere to paint; with a window but no frame yet it succeeds doing
    // nothing.
    if (!m_window)
        return E_UNEXPECTED;
    if (m_current.IsValid())
        m_window->PresentVideo(m_current, Placement());
    return S_OK;
}

HRESULT VideoRenderer::GetProcAmpControlFlags(std::uint32_t& flags) const
{
    flags = m_balance ? (ProcAmp_Brightness | ProcAmp_Contrast) : 0;
    return S_OK;
}

HRESULT VideoRenderer::GetProcAmpControlRange(ProcAmpFlags property, ProcAmpRange& range) const
{
    if (!m_balance)
        return E_NOTIMPL;
    switch (property) {
    case ProcAmp_Brightness: range = kBrightnessRange; return S_OK;
    case ProcAmp_Contrast: range = kContrastRange; return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT VideoRenderer::GetProcAmp(ProcAmpValues& values) const
{
    if (!m_balance)
        return E_NOTIMPL;
    values = m_procAmp;
    return S_OK;
}

HRESULT VideoRenderer::SetProcAmp(std::uint32_t flags, const ProcAmpValues& values)
{
    if (!m_balance)
        return E_NOTIMPL;
    // Only flagged values are checked and stored; an unflagged one keeps its earlier value, and
    // both stored values are written to the element together.
    if (flags & ProcAmp_Brightness) {
        if (values.brightness < kBrightnessRange.minValue || values.brightness > kBrightnessRange.maxValue)
            return E_INVALIDARG;
        m_procAmp.brightness = values.brightness;
    }
    if (flags & ProcAmp_Contrast) {
        if (values.contrast < kContrastRange.minValue || values.contrast > kContrastRange.maxValue)
            return E_INVALIDARG;
        m_procAmp.contrast = values.contrast;
    }
    g_object_set(m_balance, "brightness", static_cast<double>(m_procAmp.brightness), "contrast",
                 static_cast<double>(m_procAmp.contrast), nullptr);
    return S_OK;
}

HRESULT VideoRenderer::GetOutputRect(NormalizedRect& rect) const
{
    rect = m_output;
    return S_OK;
}

// Stored only; it takes effect through Placement at the next delivery or repaint.
HRESULT VideoRenderer::SetOutputRect(const NormalizedRect& rect)
{
    m_output = rect;
    return S_OK;
}

}  // namespace corvane::media
