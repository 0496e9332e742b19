/*
 * Runs a playback graph of filters inside one GStreamer pipeline. Filters are added and their pins
 * connected while stopped. Run and Pause preroll first: they detach or lock the filters that data
 * cannot reach, set PAUSED, wait as long as DataFlow sees data moving, then apply a start position
 * or rate stored earlier. Positions are in 100-ns units and stay on a seek's target while a
 * flushing seek settles, or while that target lies past every last picture. Bus messages are
 * handled on the posting thread and become events, queued under a mutex for GetEvent and the
 * notify window.
 */
#include "platform/media/FilterGraph.h"

#include "platform/media/AudioRenderer.h"
#include "platform/media/DataFlow.h"

#include <gst/base/gstbasesink.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace corvane::media {
namespace {

// How long Pause waits for sinks to wake; after it, the pause goes ahead anyway.
constexpr int kSinkWakeTimeoutMs = 500;
// How often a state change that is still going on is checked for data moving.
constexpr GstClockTime kStallCheckMs = 50;

// A sink set to PLAYING wakes its streaming thread from the preroll wait, but only that
// thread, once it runs, marks the sink as no longer prerolled. A pause before then finds the
// sink "prerolled" and so does not make it preroll again: its thread goes on rendering against
// the running clock while the pipeline says PAUSED.
bool StillWaking(GstBaseSink* sink)
{
    // The preroll fields belong to the preroll lock and the state to the object lock, so each is
    // read under its own lock and never under both at once.
    GST_BASE_SINK_PREROLL_LOCK(sink);
    const bool waking = sink->have_preroll && !sink->need_preroll && !sink->eos;
    GST_BASE_SINK_PREROLL_UNLOCK(sink);
    GST_OBJECT_LOCK(sink);
    const bool playing = GST_STATE(sink) == GST_STATE_PLAYING;
    GST_OBJECT_UNLOCK(sink);
    return waking && playing;
}

std::vector<GstBaseSink*> BaseSinks(GstElement* pipeline)
{
    std::vector<GstBaseSink*> sinks;
    // Recursive, so sinks inside filter bins are found; each sink kept is referenced, for the
    // caller to release.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    for (bool done = false; !done;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            if (auto* element = g_value_get_object(&item); GST_IS_BASE_SINK(element))
                sinks.push_back(GST_BASE_SINK(gst_object_ref(element)));
            g_value_reset(&item);
            break;
        // The pipeline changed during the walk, so what was collected is released and the walk
        // starts over.
        case GST_ITERATOR_RESYNC:
            for (GstBaseSink* s : sinks)
                gst_object_unref(s);
            sinks.clear();
            gst_iterator_resync(it);
            break;
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return sinks;
}

// Waits, up to a bound, until every playing sink's thread has left its preroll wait.
void WaitForSinksAwake(GstElement* pipeline)
{
    const auto sinks = BaseSinks(pipeline);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSinkWakeTimeoutMs);
    // Polls every 200 microseconds; with no sinks, or none waking, it returns at once.
    while (std::any_of(sinks.begin(), sinks.end(), StillWaking) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (GstBaseSink* s : sinks)
        gst_object_unref(s);
}

}  // namespace

FilterGraph::FilterGraph()
{
    EnsureGstreamer();
    m_pipeline = gst_pipeline_new(nullptr);
    gst_object_ref_sink(m_pipeline);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    // A sync handler runs on whichever thread posts the message, which is why events are queued
    // under m_eventMutex.
    gst_bus_set_sync_handler(bus, &FilterGraph::OnBusMessage, this, nullptr);
    gst_object_unref(bus);
}

FilterGraph::~FilterGraph()
{
    // Window posts end first, then the pipeline stops before the handler is cleared, so no message
    // reaches a graph being torn down; filters go from the back, each disconnected first.
    SetNotifyWindow(nullptr, 0, 0);
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    while (!m_filters.empty())
        RemoveFilter(*m_filters.back());
    gst_object_unref(m_pipeline);
}

bool FilterGraph::Contains(const Filter& filter) const
{
    return std::any_of(m_filters.begin(), m_filters.end(), [&](const auto& f) { return f.get() == &filter; });
}

HRESULT FilterGraph::AddFilter(const std::shared_ptr<Filter>& filter, const std::string& name)
{
    if (!filter)
        return E_POINTER;
    // S_FALSE when already in this graph, E_INVALIDARG when in another, E_FAIL when the pipeline
    // refuses the bin.
    if (filter->m_graph)
        return filter->m_graph == this ? S_FALSE : E_INVALIDARG;
    if (!gst_bin_add(GST_BIN(m_pipeline), filter->m_bin))
        return E_FAIL;
    filter->m_graph = this;
    filter->m_name = name;
    m_filters.push_back(filter);
    return S_OK;
}

HRESULT FilterGraph::RemoveFilter(Filter& filter)
{
    if (!Contains(filter))
        return VFW_E_NOT_IN_GRAPH;
    for (int i = 0; i < filter.InputPinCount(); ++i)
        Disconnect(*filter.InputPin(i));
    for (int i = 0; i < filter.OutputPinCount(); ++i)
        Disconnect(*filter.OutputPin(i));
    // Unlocked first, so that NULL reaches a filter locked idle as well; a detached bin is already
    // out of the pipeline.
    gst_element_set_locked_state(filter.m_bin, FALSE);
    gst_element_set_state(filter.m_bin, GST_STATE_NULL);
    if (!filter.m_detached)
        gst_bin_remove(GST_BIN(m_pipeline), filter.m_bin);
    filter.m_detached = false;
    filter.m_graph = nullptr;
    // Erase last: this may drop the final reference to the filter.
    auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const auto& f) { return f.get() == &filter; });
    // The copy holds the filter until the return, so the erase cannot destroy it mid-function; the
    // caller's reference may be invalid afterwards.
    auto keep = *it;
    m_filters.erase(it);
    return S_OK;
}

HRESULT FilterGraph::Connect(Pin& out, Pin& in)
{
    if (out.Direction() != PinDirection::Output || in.Direction() != PinDirection::Input)
        return E_INVALIDARG;
    if (!Contains(out.Owner()) || !Contains(in.Owner()))
        return VFW_E_NOT_IN_GRAPH;
    if (m_state != GraphState::Stopped)
        return VFW_E_WRONG_STATE;
    if (out.m_peer || in.m_peer)
        return VFW_E_ALREADY_CONNECTED;
    Filter& downstream = in.Owner();
    // The downstream filter checks, then builds its input, then the upstream side links; a failed
    // link undoes the build, and peers are recorded only after every step succeeds.
    if (HRESULT hr = downstream.CheckInput(in, out); Failed(hr))
        return hr;
    if (HRESULT hr = downstream.PrepareInput(in, out); Failed(hr))
        return hr;
    if (HRESULT hr = out.Owner().LinkOutput(out, in); Failed(hr)) {
        downstream.ReleaseInput(in);
        return hr;
    }
    out.m_peer = &in;
    in.m_peer = &out;
    return S_OK;
}

HRESULT FilterGraph::Disconnect(Pin& pin)
{
    Pin* peer = pin.m_peer;
    if (!peer)
        return S_FALSE;
    // Works from either end: the output's owner unlinks before the input's owner releases what
    // PrepareInput built.
    Pin& out = pin.Direction() == PinDirection::Output ? pin : *peer;
    Pin& in = pin.Direction() == PinDirection::Output ? *peer : pin;
    out.Owner().UnlinkOutput(out);
    in.Owner().ReleaseInput(in);
    out.m_peer = nullptr;
    in.m_peer = nullptr;
    return S_OK;
}

HRESULT FilterGraph::Abort() { return S_OK; }

// ---------------------------------------------------------------------------------------

// Waits for the state change under way. A busy machine makes it slow, not stuck: it fails
// only once no data has moved for the stall limit.
HRESULT FilterGraph::WaitForState()
{
    // Only pads that exist now are counted. Example: each check waits 50 ms, so if
    // m_prerollStallMs were 2000, forty checks in a row with an unchanged count would fail it; any
    // change restarts the stall time.
    const DataFlow flow(m_pipeline);
    std::uint64_t moved = flow.Count();
    auto lastMove = std::chrono::steady_clock::now();
    for (;;) {
        const GstStateChangeReturn r = gst_element_get_state(m_pipeline, nullptr, nullptr, kStallCheckMs * GST_MSECOND);
        if (r == GST_STATE_CHANGE_FAILURE)
            return E_FAIL;
        // Both SUCCESS and NO_PREROLL end the wait.
        if (r != GST_STATE_CHANGE_ASYNC)
            return S_OK;
        const auto now = std::chrono::steady_clock::now();
        if (const std::uint64_t count = flow.Count(); count != moved) {
            moved = count;
            lastMove = now;
        } else if (now - lastMove >= std::chrono::milliseconds(m_prerollStallMs)) {
            QueueEvent(GraphEvent{EC_ERRORABORT, E_FAIL, 0, "the media did not start in time"});
            return E_FAIL;
        }
    }
}

void FilterGraph::LockIdleFilters()
{
    // A filter takes part when data can reach it: a source with a connected output, or a
    // filter fed through a connected input. Any other would keep the pipeline from ever
    // prerolling (a sink nobody feeds) or fail it (a demuxer with no linked pad).
    std::vector<const Filter*> active;
    auto isActive = [&](const Filter* f) { return std::find(active.begin(), active.end(), f) != active.end(); };
    // Repeats until a pass adds nothing, so list order does not matter. With a renderer listed
    // first, the first pass marks source, demuxer and decoder, and the second marks the renderer.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& f : m_filters) {
            if (isActive(f.get()))
                continue;
            bool fed = false;
            // A filter without inputs counts as a source and is active once any output is
            // connected; any other filter needs a connected input whose peer is active.
            if (f->InputPinCount() == 0) {
                for (int i = 0; i < f->OutputPinCount() && !fed; ++i)
                    fed = f->OutputPin(i)->ConnectedTo() != nullptr;
            } else {
                for (int i = 0; i < f->InputPinCount() && !fed; ++i) {
                    const Pin* peer = f->InputPin(i)->ConnectedTo();
                    fed = peer && isActive(&peer->Owner());
                }
            }
            if (fed) {
                active.push_back(f.get());
                changed = true;
            }
        }
    }
    for (const auto& f : m_filters) {
        if (isActive(f.get()))
            continue;
        bool connected = false;
        for (int i = 0; i < f->InputPinCount() && !connected; ++i)
            connected = f->InputPin(i)->ConnectedTo() != nullptr;
        for (int i = 0; i < f->OutputPinCount() && !connected; ++i)
            connected = f->OutputPin(i)->ConnectedTo() != nullptr;
        // Filters with no connection leave the pipeline and are marked detached. Connected but
        // unfed ones stay in it, locked in NULL so that pipeline state changes pass them by.
        if (!connected) {
            // Out of the pipeline while it runs, so that its end of stream does not wait for it.
            gst_element_set_state(f->m_bin, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(m_pipeline), f->m_bin);
            f->m_detached = true;
        } else {
            gst_element_set_locked_state(f->m_bin, TRUE);
            gst_element_set_state(f->m_bin, GST_STATE_NULL);
        }
    }
}

void FilterGraph::ReattachIdleFilters()
{
    // Every filter is unlocked, including one locked by StopFilterNow, and detached bins rejoin
    // the pipeline.
    for (const auto& f : m_filters) {
        gst_element_set_locked_state(f->m_bin, FALSE);
        if (f->m_detached) {
            gst_bin_add(GST_BIN(m_pipeline), f->m_bin);
            f->m_detached = false;
        }
    }
}

HRESULT FilterGraph::EnsurePrerolled()
{
    if (m_prerolled)
        return S_OK;
    LockIdleFilters();
    // Error events counted before the attempt, so a failure the bus already reported is not queued
    // twice.
    const std::uint64_t errorsBefore = ErrorsQueued();
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        Failed(WaitForState())) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        ReattachIdleFilters();
        // The failure always reaches the event queue, so that the owner stops and says so.
        if (ErrorsQueued() == errorsBefore)
            QueueEvent(GraphEvent{EC_ERRORABORT, E_FAIL, 0, "the media could not be started"});
        return E_FAIL;
    }
    m_prerolled = true;
    // A start position or rate stored while stopped needs a seek on the prerolled pipeline;
    // m_prerolled is set first and stays set if that seek fails.
    if (m_pendingStart > 0 || m_rate != 1.0) {
        if (Failed(DoSeek(m_pendingStart)) || Failed(WaitForState()))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT FilterGraph::Run()
{
    if (HRESULT hr = EnsurePrerolled(); Failed(hr))
        return hr;
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    m_state = GraphState::Running;
    return S_OK;
}

HRESULT FilterGraph::Pause()
{
    if (HRESULT hr = EnsurePrerolled(); Failed(hr))
        return hr;
    // Only when leaving Running, as StillWaking explains, so that the pause makes every sink
    // preroll again.
    if (m_state == GraphState::Running)
        WaitForSinksAwake(m_pipeline);
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    m_state = GraphState::Paused;
    return S_OK;
}

HRESULT FilterGraph::Stop()
{
    // A later run continues where this one stopped.
    std::int64_t position = 0;
    // The position is read only when prerolled; otherwise m_pendingStart keeps its value. Example:
    // stopped at 15,000,000 (1.5 s), the next preroll seeks there.
    if (m_prerolled && Succeeded(GetCurrentPosition(position)))
        m_pendingStart = position;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    ReattachIdleFilters();
    m_prerolled = false;
    m_seekInFlight = false;
    m_heldPosition = -1;
    m_state = GraphState::Stopped;
    return S_OK;
}

HRESULT FilterGraph::StopFilterNow(Filter& filter)
{
    if (!Contains(filter))
        return VFW_E_NOT_IN_GRAPH;
    // Locked, so pipeline state changes leave it in NULL until ReattachIdleFilters or RemoveFilter
    // unlocks it.
    gst_element_set_locked_state(filter.m_bin, TRUE);
    gst_element_set_state(filter.m_bin, GST_STATE_NULL);
    return S_OK;
}

// ---------------------------------------------------------------------------------------

HRESULT FilterGraph::GetDuration(std::int64_t& duration) const
{
    // The longest filter duration; if every filter reports -1, the result is E_NOTIMPL.
    std::int64_t longest = -1;
    for (const auto& f : m_filters)
        longest = std::max(longest, f->Duration());
    if (longest < 0)
        return E_NOTIMPL;
    duration = longest;
    return S_OK;
}

HRESULT FilterGraph::GetCurrentPosition(std::int64_t& position)
{
    // Before preroll, the place the next preroll will seek to.
    if (!m_prerolled) {
        position = m_pendingStart;
        return S_OK;
    }
    if (m_seekInFlight) {
        // A zero-timeout check: while the flushing seek's state change is still async, the target
        // is reported instead of a query.
        const GstStateChangeReturn r = gst_element_get_state(m_pipeline, nullptr, nullptr, 0);
        if (r == GST_STATE_CHANGE_ASYNC) {
            position = m_seekTarget;   // the flushing seek has not settled yet
            return S_OK;
        }
        m_seekInFlight = false;
    }
    gint64 pos = 0;
    // Nanoseconds to 100-ns units: 1,500,000,000 becomes 15,000,000. A failed query keeps the
    // previous value.
    if (gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &pos) && pos >= 0)
        m_lastPosition = pos / 100;
    // After a seek past every last picture, the target is held until the pipeline's position
    // reaches it; then the hold clears.
    if (m_heldPosition >= 0 && m_lastPosition < m_heldPosition) {
        position = m_heldPosition;
        return S_OK;
    }
    m_heldPosition = -1;
    position = m_lastPosition;
    return S_OK;
}

std::int64_t FilterGraph::LastPicture() const
{
    std::int64_t latest = -1;
    for (const auto& f : m_filters)
        latest = std::max(latest, f->LastPicture());
    return latest;
}

HRESULT FilterGraph::DoSeek(std::int64_t position)
{
    // The sources place each stream on its own picture of that place, or on its last one when
    // it ended before (an accurate seek past a stream's last picture would find none, and its
    // pane would keep the one from before the seek). Past every stream's last picture the
    // panes all stand on their last ones while the time keeps the place asked for.
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // 100-ns units times 100 give nanoseconds; a stop type of NONE leaves the stop position as it
    // was.
    GstEvent* seek = gst_event_new_seek(m_rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                        static_cast<gint64>(position) * 100, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    // The seqnum is read before sending, since sending takes the event; filters get it first, so
    // they can place their streams.
    const std::uint32_t seqnum = gst_event_get_seqnum(seek);
    for (const auto& f : m_filters)
        f->PrepareSeek(seqnum, position);
    if (!gst_element_send_event(m_pipeline, seek))
        return E_FAIL;
    const std::int64_t last = LastPicture();
    m_seekTarget = position;
    m_lastPosition = position;
    // Example: with the last picture at 9,000,000, a seek to 12,000,000 holds 12,000,000, and a
    // seek to 5,000,000 clears the hold.
    m_heldPosition = last >= 0 && position > last ? position : -1;
    m_seekInFlight = true;
    return S_OK;
}

HRESULT FilterGraph::SetPositions(std::int64_t current)
{
    // Negative positions become 0; before preroll the value is only stored.
    current = std::max<std::int64_t>(current, 0);
    if (!m_prerolled) {
        m_pendingStart = current;
        return S_OK;
    }
    return DoSeek(current);
}

HRESULT FilterGraph::SetRate(double rate)
{
    // The negated test also refuses NaN. A new rate is applied by seeking to the current position,
    // and the previous rate is restored if that fails.
    if (!(rate > 0.0))
        return E_INVALIDARG;
    const double previous = m_rate;
    m_rate = rate;
    if (!m_prerolled || rate == previous)
        return S_OK;
    std::int64_t position = 0;
    GetCurrentPosition(position);
    if (Failed(DoSeek(position))) {
        m_rate = previous;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT FilterGraph::GetRate(double& rate) const
{
    rate = m_rate;
    return S_OK;
}

HRESULT FilterGraph::put_Volume(long volume)
{
    HRESULT hr = E_NOTIMPL;
    // Every audio renderer gets the volume and the last one's result is returned, E_NOTIMPL when
    // there is none.
    for (const auto& f : m_filters)
        if (auto* audio = dynamic_cast<AudioRenderer*>(f.get()))
            hr = audio->put_Volume(volume);
    return hr;
}

HRESULT FilterGraph::get_Volume(long& volume) const
{
    // Reads the first audio renderer only.
    for (const auto& f : m_filters)
        if (auto* audio = dynamic_cast<AudioRenderer*>(f.get()))
            return audio->get_Volume(volume);
    return E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------

HRESULT FilterGraph::SetNotifyWindow(INotifyWindow* window, MessageId message, MessageLParam lParam)
{
    std::lock_guard lock(m_eventMutex);
    m_notify = window;
    m_notifyMessage = message;
    m_notifyParam = lParam;
    return S_OK;
}

std::uint64_t FilterGraph::ErrorsQueued()
{
    std::lock_guard lock(m_eventMutex);
    return m_errorsQueued;
}

void FilterGraph::QueueEvent(GraphEvent event)
{
    std::lock_guard lock(m_eventMutex);
    // Error aborts are counted for EnsurePrerolled; the window message is posted under the lock,
    // with wParam 0 and the registered lParam.
    if (event.code == EC_ERRORABORT)
        ++m_errorsQueued;
    m_events.push_back(std::move(event));
    m_eventReady.notify_all();
    if (m_notify)
        m_notify->PostToWindow(m_notifyMessage, 0, m_notifyParam);
}

HRESULT FilterGraph::GetEvent(GraphEvent& event, int timeoutMs)
{
    std::unique_lock lock(m_eventMutex);
    // A negative timeout counts as 0, a poll; E_ABORT when nothing arrives in time. Events come
    // out in the order they were queued.
    if (!m_eventReady.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                               [this] { return !m_events.empty(); }))
        return E_ABORT;
    event = std::move(m_events.front());
    m_events.pop_front();
    return S_OK;
}

GstBusSyncReply FilterGraph::OnBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* self = static_cast<FilterGraph*>(data);
    // End of stream becomes EC_COMPLETE, and an error becomes EC_ERRORABORT with the source
    // element's name before its text. Every message, handled or not, is dropped, so none goes on
    // to the bus queue.
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        self->QueueEvent(GraphEvent{EC_COMPLETE, S_OK, 0, {}});
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::string text = error && error->message ? error->message : "playback error";
        if (GST_MESSAGE_SRC(message))
            text = std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " + text;
        if (error)
            g_error_free(error);
        g_free(debug);
        self->QueueEvent(GraphEvent{EC_ERRORABORT, E_FAIL, 0, std::move(text)});
        break;
    }
    default:
        break;
    }
    // Dropping a message is ours to free; each one holds its source element, and so the pipeline.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace corvane::media
