#pragma once
// The filter graph: one GStreamer pipeline (one clock for every channel) holding the
// filters, with graph building, run/pause/stop, seeking in 100-ns units, rate changes by
// seek, the graph's audio volume and its event queue. Bus messages become events
// (end of stream -> EC_COMPLETE, error -> EC_ERRORABORT); each queued event posts the
// notify message to the notify window, which drains the queue on its own thread.
// Building and control run on one (UI) thread; only the event queue is shared.

#include "platform/media/Filter.h"
#include "platform/media/NotifyWindow.h"

#include <condition_variable>
#include <deque>

namespace corvane::media {

inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_USERABORT = 0x02;
inline constexpr long EC_ERRORABORT = 0x03;
inline constexpr long EC_VIDEO_SIZE_CHANGED = 0x0A;
inline constexpr long EC_PAUSED = 0x0E;
inline constexpr long EC_VMR_RENDERDEVICE_SET = 0x53;

struct GraphEvent {
    long code = 0;
    std::intptr_t param1 = 0;
    std::intptr_t param2 = 0;
    std::string text;   // for EC_ERRORABORT: what failed
};

enum class GraphState { Stopped, Paused, Running };

class FilterGraph {
public:
    FilterGraph();
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Building (while stopped)
    HRESULT AddFilter(const std::shared_ptr<Filter>& filter, const std::string& name);
    HRESULT RemoveFilter(Filter& filter);
    HRESULT Connect(Pin& out, Pin& in);
    HRESULT Disconnect(Pin& pin);   // S_FALSE when it was not connected
    HRESULT Abort();
    std::vector<std::shared_ptr<Filter>> Filters() const { return m_filters; }

    // Control
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    // Stops one filter now, out of the graph's state changes (a sound device freed before the
    // rest of the graph stops); the graph is torn down afterwards.
    HRESULT StopFilterNow(Filter& filter);
    GraphState State() const { return m_state; }

    // Seeking; positions and durations in 100-ns units.
    HRESULT GetDuration(std::int64_t& duration) const;
    HRESULT GetCurrentPosition(std::int64_t& position);
    HRESULT SetPositions(std::int64_t current);   // absolute; the stop position is unchanged
    HRESULT SetRate(double rate);
    HRESULT GetRate(double& rate) const;

    // Audio of the graph's audio renderer; E_NOTIMPL without one.
    HRESULT put_Volume(long volume);
    HRESULT get_Volume(long& volume) const;

    // Events
    HRESULT SetNotifyWindow(INotifyWindow* window, MessageId message, MessageLParam lParam);
    HRESULT GetEvent(GraphEvent& event, int timeoutMs);   // E_ABORT when none arrived in time
    // Queues an event as the pipeline would (also for the graph's own failures).
    void QueueEvent(GraphEvent event);

    GstElement* Pipeline() const { return m_pipeline; }
    // A start (preroll) fails once no data has moved in the pipeline for this long: it is stuck
    // (a card reader that stopped answering). A start that is only slow, on a busy machine, is
    // waited for.
    static constexpr int kPrerollStallMs = 5000;
    // For tests only: a shorter stall limit.
    void SetPrerollStallForTesting(int milliseconds) { m_prerollStallMs = milliseconds; }

private:
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    HRESULT EnsurePrerolled();
    void LockIdleFilters();
    void ReattachIdleFilters();
    HRESULT WaitForState();
    HRESULT DoSeek(std::int64_t position);
    // When the last picture of the video stream that plays longest begins, -1 when not known.
    std::int64_t LastPicture() const;
    bool Contains(const Filter& filter) const;
    std::uint64_t ErrorsQueued();

    GstElement* m_pipeline = nullptr;
    std::vector<std::shared_ptr<Filter>> m_filters;
    GraphState m_state = GraphState::Stopped;
    bool m_prerolled = false;
    int m_prerollStallMs = kPrerollStallMs;
    std::int64_t m_pendingStart = 0;
    std::int64_t m_seekTarget = 0;
    bool m_seekInFlight = false;
    std::int64_t m_lastPosition = 0;
    // A seek past every stream's last picture stands on those pictures and reports the place
    // asked for until playback passes it; -1 otherwise.
    std::int64_t m_heldPosition = -1;
    double m_rate = 1.0;

    std::mutex m_eventMutex;
    std::condition_variable m_eventReady;
    std::deque<GraphEvent> m_events;
    INotifyWindow* m_notify = nullptr;   // guarded by m_eventMutex
    MessageId m_notifyMessage = 0;
    MessageLParam m_notifyParam = 0;
    std::uint64_t m_errorsQueued = 0;   // guarded by m_eventMutex
};

}  // namespace corvane::media
