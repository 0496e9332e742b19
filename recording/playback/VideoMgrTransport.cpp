// Transport and audio of the playback manager: run, pause, stop, duration, position,
// seeking, rate and volume.
#include "recording/playback/VideoMgr.h"

#include "common/brand/Trace.h"
#include "recording/playback/PlaybackRules.h"
#include "recording/playback/PlaybackTrace.h"

using namespace corvane::media;
using namespace corvane::playback;

namespace {

// The graph's positions and durations count 100-nanosecond units, as GetPosition100ns returns
// them: kOneSecond is 10,000,000 units, and kTenSeconds and kTenthSecond scale from it.
constexpr std::int64_t kTenSeconds = 100'000'000;
constexpr std::int64_t kOneSecond = 10'000'000;
constexpr std::int64_t kTenthSecond = 1'000'000;

}  // namespace

CVideoMgr::HRESULT CVideoMgr::Play()
{
    Trace("CVideoMgr::Play");
    if (!m_pGraph)
        return E_ABORT;
    const HRESULT hr = m_pGraph->Run();
    // A graph that cannot run reports its error through the event queue; it is not "playing".
    if (Succeeded(hr))
        m_state = STATE_PLAY;
    return hr;
}

CVideoMgr::HRESULT CVideoMgr::Pause()
{
    Trace("CVideoMgr::Pause");
    if (!m_pGraph)
        return E_ABORT;
    const HRESULT hr = m_pGraph->Pause();
    // A failed pause leaves m_state as it was.
    if (Succeeded(hr))
        m_state = STATE_PAUSE;
    return hr;
}

CVideoMgr::HRESULT CVideoMgr::Stop()
{
    Trace("CVideoMgr::Stopping");
    // The state becomes stopped before the graph check, so the manager reads as stopped even
    // without a graph; the zoom resets only when a graph exists.
    m_state = STATE_STOP;
    if (!m_pGraph)
        return E_ABORT;
    Trace("CVideoMgr::Stopped");
    m_fZoom = 1.0f;
    return m_pGraph->Stop();
}

int CVideoMgr::GetDuration()
{
    std::int64_t d = 0;
    if (!m_pGraph || Failed(m_pGraph->GetDuration(d))) {
        Trace("CVideoMgr::GetDuration");
        return 0;
    }
    return DurationSeconds(d);
}

std::int64_t CVideoMgr::GetPosition100ns()
{
    std::int64_t p = 0;
    if (!m_pGraph || Failed(m_pGraph->GetCurrentPosition(p)))
        return 0;
    return p;
}

int CVideoMgr::GetPosition()
{
    if (!m_pGraph) {
        Trace("CVideoMgr::GetPosition");
        return 0;
    }
    // Integer division truncates: 25,900,000 units give 2 seconds.
    return static_cast<int>(GetPosition100ns() / kOneSecond);
}

void CVideoMgr::SeekTo(std::int64_t position)
{
    // Requires m_pGraph; every caller in this file checks it first.
    m_pGraph->SetPositions(position);
    MarkBusy();   // the seek refills the decoders' pools
}

void CVideoMgr::SetPosition(int percent)
{
    std::int64_t d = 0;
    if (m_pGraph && Succeeded(m_pGraph->GetDuration(d)))
        SeekTo(static_cast<std::int64_t>(percent) * d / 100);
    Trace("CVideoMgr::SetPosition");
}

void CVideoMgr::SeekBackwards()
{
    // A stopped manager ignores the seek.
    if (m_state != STATE_PLAY && m_state != STATE_PAUSE)
        return;
    if (m_pGraph) {
        std::int64_t cur = 0;
        // Clamped at the start: from 30,000,000 (three seconds) the seek goes to 0, not below.
        if (Succeeded(m_pGraph->GetCurrentPosition(cur)))
            SeekTo(std::max<std::int64_t>(cur - kTenSeconds, 0));
    }
    Trace("CVideoMgr::SeekBackwards");
}

void CVideoMgr::SeekForwards()
{
    if ((m_state != STATE_PLAY && m_state != STATE_PAUSE) || !m_pGraph)
        return;
    std::int64_t cur = 0, d = 0;
    if (Failed(m_pGraph->GetCurrentPosition(cur)) || Failed(m_pGraph->GetDuration(d)))
        return;
    // With a 600,000,000 duration, any position past 590,000,000 returns without seeking.
    if (cur > d - kOneSecond)
        return;   // within the last second
    std::int64_t next = cur + kTenSeconds;
    // A jump past the end lands a tenth of a second before it: from 550,000,000, next is
    // 650,000,000, so the seek goes to 599,000,000.
    if (next > d)
        next = d - kTenthSecond;
    SeekTo(next);
    Trace("CVideoMgr::SeekForwards");
}

void CVideoMgr::SetVideoSpeed(float rate)
{
    // The rate is stored even when there is no graph or SetRate fails.
    m_fRate = rate;
    if (m_pGraph) {
        const HRESULT hr = m_pGraph->SetRate(static_cast<double>(rate));
        if (hr == S_OK) {
            Trace("SetRate() S_OK");
        } else if (hr == E_INVALIDARG) {
            double inForce = 0;
            m_pGraph->GetRate(inForce);
            Trace("SetRate() E_INVALIDARG");
            TraceF("CVideoMgr::get_Rate(%f)", inForce);
        } else if (hr == E_NOTIMPL) {
            Trace("SetRate() E_NOTIMPL");
        }
    }
    TraceF("CVideoMgr::SetVideoSpeed(%f)", static_cast<double>(rate));
}

void CVideoMgr::SetVolume(int volume)
{
    // Kept even without a graph; the graph gets the value converted by VolumeToAttenuation.
    m_nVolume = volume;
    if (m_pGraph)
        m_pGraph->put_Volume(VolumeToAttenuation(volume));
    TraceF("CVideoMgr::SetVolume(%d)", volume);
}
