// Making and ending the playback manager, closing a graph, stopping the closed graph off
// this thread and handing memory back once the player is idle.
#include "recording/playback/VideoMgr.h"

#include "platform/media/PictureBlocks.h"
#include "platform/media/PictureMemory.h"
#include "recording/playback/PlaybackTrace.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>

using namespace corvane::media;
using namespace corvane::playback;

namespace {

// How long the player stays without an opening, a closing or a seek before memory goes back.
// Openings that follow each other closely (a playlist played through, a user stepping
// through recordings) reuse what the one before freed instead of waiting for a hand-back.
constexpr int kIdleBeforeGiveBackMs = 500;

}  // namespace

CVideoMgr::CVideoMgr()
{
    // The decoders' plug-ins take tens of milliseconds to load: do it before the first opening.
    std::vector<std::string> elements{"filesrc", "qtdemux", "avidemux", "videoconvert", "videobalance", "appsink",
                                      "audioconvert", "audioresample", "volume", "autoaudiosink"};
    for (Codec c : {Codec::H264, Codec::HEVC, Codec::AAC, Codec::PCM})
        for (auto& e : DecoderFilter::ChainFor(c))
            elements.push_back(e);
    PreloadElements(std::move(elements));
    ReturnPictureMemoryPromptly();
    m_pCollector = std::make_unique<QObject>();
    m_pIdle = std::make_unique<QTimer>();
    m_pIdle->setSingleShot(true);
    m_pIdle->setInterval(kIdleBeforeGiveBackMs);
    QObject::connect(m_pIdle.get(), &QTimer::timeout, m_pCollector.get(), [this] { OnIdle(); });
}

struct CVideoMgr::RetiredGraph {
    std::unique_ptr<FilterGraph> graph;   // declared first: outlives its filters
    std::vector<std::shared_ptr<Filter>> filters;
    std::future<void> stopped;
    // Set by the stopping task before it asks for the collection, which may run before the
    // task has returned and made `stopped` ready.
    std::atomic<bool> hasStopped{false};
};

CVideoMgr::~CVideoMgr()
{
    Close();
    CollectRetired(true);
    m_pIdle.reset();
    ReleaseKeptPictureBlocks();
    ReturnMemory(true);
}

bool CVideoMgr::Close()
{
    Trace(CString("Corvane-----> CVideoMgr::Close START"));
    m_state = STATE_STOP;
    MarkBusy();
    CollectRetired(false);
    if (!m_pGraph)
        return false;
    m_pGraph->SetNotifyWindow(nullptr, 0, 0);
    // Picture blocks kept now stay for the next opening: a closed graph stops on a worker
    // and often frees its blocks only after the next one has taken what it needs, so what is
    // kept at a closing is mostly what the graph before freed late, of the next one's sizes.
    // They go back once the player is idle.
    Trace(CString("CVideoMgr::Stopping"));
    Trace(CString("CVideoMgr::Stopped"));
    m_fZoom = 1.0f;
    RetireGraph();
    Trace(CString("Corvane-----> CVideoMgr::OnClose End"));
    m_nVideoStreamCount = 0;
    m_bPaired = false;   // the partner went with the graph
    return true;
}

void CVideoMgr::RetireGraph()
{
    // Stopping a running graph joins its streaming threads and closes its decoders: that
    // takes milliseconds the next opening should not wait for. The panes take no more
    // pictures from it, and its sound device is freed now for the next graph.
    for (VideoRenderer* renderer : {m_pMainRenderer.get(), m_pSubRenderer.get()})
        if (renderer)
            renderer->SetVideoClippingWindow(nullptr);
    if (m_pAudioRenderer)
        m_pGraph->StopFilterNow(*m_pAudioRenderer);

    auto retired = std::make_unique<RetiredGraph>();
    // In the order the filters leave the graph.
    const std::shared_ptr<Filter> filters[] = {m_pMainDecoder, m_pSubDecoder,   m_pAviSplitter,   m_pSource1,
                                               m_pFileSource,  m_pSource2,      m_pAudioWrapper,  m_pAudioDecoder,
                                               m_pAudioRenderer, m_pMainRenderer, m_pSubRenderer};
    for (const auto& f : filters)
        if (f)
            retired->filters.push_back(f);
    m_pMainDecoder.reset();
    m_pSubDecoder.reset();
    m_pAviSplitter.reset();
    m_pSource1.reset();
    m_pFileSource.reset();
    m_pSource2.reset();
    m_pAudioWrapper.reset();
    m_pAudioDecoder.reset();
    m_pAudioRenderer.reset();
    m_pMainRenderer.reset();
    m_pSubRenderer.reset();
    retired->graph = std::move(m_pGraph);

    RetiredGraph* r = retired.get();
    QObject* collector = m_pCollector.get();
    retired->stopped = std::async(std::launch::async, [this, r, collector, hook = m_stoppingTaskHook] {
        r->graph->Stop();
        r->graph->Abort();
        r->hasStopped = true;
        // The manager waits for this task before the collector goes.
        QMetaObject::invokeMethod(collector, [this] { CollectRetired(false); }, Qt::QueuedConnection);
        if (hook)
            hook();
    });
    m_retired.push_back(std::move(retired));
}

void CVideoMgr::CollectRetired(bool wait)
{
    ++m_collectionsBegun;
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        RetiredGraph& r = **it;
        if (!wait && !r.hasStopped) {
            ++it;
            continue;
        }
        r.stopped.wait();   // at most the task's return once it has stopped the graph
        for (const auto& f : r.filters)
            r.graph->RemoveFilter(*f);
        it = m_retired.erase(it);
    }
    if (m_retired.empty() && m_bIdleWaitsForRetired) {
        m_bIdleWaitsForRetired = false;
        OnIdle();
    }
}

void CVideoMgr::MarkBusy()
{
    m_bIdleWaitsForRetired = false;
    if (m_pIdle)
        m_pIdle->start();
}

void CVideoMgr::OnIdle()
{
    // What a closed graph holds is freed once it is collected.
    m_bIdleWaitsForRetired = !m_retired.empty();
    if (m_bIdleWaitsForRetired)
        return;
    ReleaseKeptPictureBlocks();
    ReturnMemory(false);
}

bool CVideoMgr::IsMemoryHandedBack() const
{
    return m_retired.empty() && !m_bIdleWaitsForRetired && !(m_pIdle && m_pIdle->isActive()) &&
           (!m_memoryReturned.valid() ||
            m_memoryReturned.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

void CVideoMgr::ReturnMemory(bool wait)
{
    // Off this thread unless the caller waits anyway. One hand-back at a time; a later one
    // covers what an earlier missed.
    if (m_memoryReturned.valid())
        m_memoryReturned.wait();
    if (wait)
        ReturnFreedMemory();
    else
        m_memoryReturned = std::async(std::launch::async, &ReturnFreedMemory);
}
