#pragma once
// CVideoMgr plays one recording, and with it the recording of the companion channel,
// through one filter graph rendering into the main and the sub video pane. It is owned
// and driven by the main dialog on its UI thread.

#include "platform/media/AudioRenderer.h"
#include "platform/media/Decoders.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/Sources.h"
#include "platform/media/VideoRenderer.h"
#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"
#include "recording/playback/PlaybackHost.h"
#include "recording/playback/VideoMessages.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QObject;
class QTimer;

enum VIDEO_STATE { STATE_STOP = 0, STATE_PLAY = 1, STATE_PAUSE = 2 };

// A window rectangle: right and bottom are exclusive.
struct VideoRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static VideoRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend bool operator==(const VideoRect&, const VideoRect&) = default;
};

class CVideoMgr {
public:
    using HRESULT = corvane::media::HRESULT;

    CVideoMgr();
    ~CVideoMgr();
    CVideoMgr(const CVideoMgr&) = delete;
    CVideoMgr& operator=(const CVideoMgr&) = delete;

    // Set-up
    void SetVideoWindows(corvane::media::IVideoWindow* mainWnd, corvane::media::IVideoWindow* subWnd);
    void SetNotifyWindow(corvane::media::INotifyWindow* wnd);
    void SetHost(corvane::playback::IPlaybackHost* host);   // nullptr: the default host

    // Opening and closing
    bool OnMovieOpen(const CString& path, bool singleMp4, bool singleAvi);
    bool Close();
    HRESULT HandleGraphEvent();
    void ClearSubVideoWindow();
    int GetSourceCount() const;
    int GetVideoStreamCount() const { return m_nVideoStreamCount; }
    bool IsPaired() const { return m_bPaired; }
    bool IsHEVC() const { return m_bHEVC; }
    bool IsMp4Mode() const { return m_bMp4Mode; }
    bool IsAudioSkipped() const { return m_bSkipAudio; }
    bool HasAudioRenderer() const { return !m_bNoAudioRenderer; }
    VIDEO_STATE GetState() const { return m_state; }
    // True once the player has been idle long enough to give back what closed recordings and
    // seeks freed, and that hand-back has finished.
    bool IsMemoryHandedBack() const;
    // Why the last playback stopped on its own, empty when it ended normally.
    CString GetLastPlaybackError() const { return m_strLastError; }
    // Tests only: the hook runs in a closed graph's stopping task right after the task asked
    // for its collection, so a test can let that collection run first, as a busy machine may;
    // the count tells how many collections this thread has begun.
    void SetStoppingTaskHook(std::function<void()> hook) { m_stoppingTaskHook = std::move(hook); }
    int CollectionsBegun() const { return m_collectionsBegun; }

    // Transport
    HRESULT Play();
    HRESULT Pause();
    HRESULT Stop();
    int GetDuration();
    int GetPosition();
    std::int64_t GetPosition100ns();
    void SetPosition(int percent);
    void SeekBackwards();
    void SeekForwards();
    void SetVideoSpeed(float rate);
    float GetVideoSpeed() const { return m_fRate; }

    // Audio
    void SetVolume(int volume);
    int GetVolume() const { return m_nVolume; }

    // Picture
    void SetBrightness(int brightness);
    int GetBrightness() const { return m_nBrightness; }
    bool IsProcAmpSupported();
    void SetProcAmp(float brightness, float contrast);
    HRESULT ApplyProcAmp(float brightness, float contrast, corvane::media::VideoRenderer* renderer);
    void SetMirror(bool mainMirrored, bool subMirrored);
    HRESULT MirrorRenderer(corvane::media::VideoRenderer* renderer, bool mirrored);
    void SetVideoViewSize(float zoom);
    float GetVideoViewSize() const { return m_fZoom; }
    void MoveVideoPosByPercent(int xPercent, int yPercent);
    void MoveVideoPosByPixel(int dx, int dy);
    void ResetSize(bool keepAspect);
    void ReDrawVideo();
    void SetReverseMode(bool on);
    bool GetReverseMode() const { return m_bReverseMode; }

    // The renderers, for the panes' owner and tests.
    corvane::media::VideoRenderer* MainRenderer() const { return m_pMainRenderer.get(); }
    corvane::media::VideoRenderer* SubRenderer() const { return m_pSubRenderer.get(); }
    corvane::media::FilterGraph* Graph() const { return m_pGraph.get(); }
    VideoRect GetMainRect() const { return m_rcMain; }
    VideoRect GetSubRect() const { return m_rcSub; }

private:
    bool BuildGraph(bool mp4);   // throws int
    template <typename T>
    std::shared_ptr<T> CreateFilter(std::shared_ptr<T> filter, const corvane::media::CreateError& error,
                                    const CString& name);
    void AddFilter(const std::shared_ptr<corvane::media::Filter>& filter, const CString& name);   // throws -2
    bool LoadFile(const CString& path);
    void ShowLoadError(const CString& path, HRESULT code);
    void ConnectMP4Graph(corvane::media::Mp4Source* mainSource, corvane::media::Mp4Source* subSource,
                         int audioPin, int streamRequest);   // throws -4
    void ConnectAVIGraph(int streamRequest, int audioPin, int secondVideoPin);   // throws -4
    void ConnectFilter(corvane::media::Filter* from, corvane::media::Filter* to, const CString& step, int n);   // throws -3
    int CountVideoPins();
    // Spreads the processors over the video decoders that will run at once.
    void ShareProcessors(int videoDecoders);
    void SetupVideoRendererSettings(bool subOnly, bool clear);
    // The box adds the note under the error line.
    void ShowError(const CString& text, HRESULT code, bool showBox, const CString& note = CString());
    void ShowCodecPrompt(const std::vector<std::string>& missing);
    static CString PackageHint(const std::vector<std::string>& missing);
    corvane::playback::IPlaybackHost& Host() const;
    void RemoveSource2();
    void RemoveFromGraph(const std::shared_ptr<corvane::media::Filter>& filter);
    corvane::media::VideoRenderer* RendererInMainPane() const;
    corvane::media::IVideoWindow* Window(bool main) const { return main ? m_pMainWnd : m_pSubWnd; }
    VideoRect ClientRect(corvane::media::IVideoWindow* wnd) const;
    void PostNotify(UINT message);
    // A closed graph stops on a worker thread; its filters are released on this thread once
    // it has stopped.
    struct RetiredGraph;
    void RetireGraph();
    void CollectRetired(bool wait);
    void SeekTo(std::int64_t position);
    // Memory that closed recordings freed goes back once the player has been idle for a
    // while: no opening, closing or seek in progress. An opening, a closing or a seek restarts
    // the wait.
    void MarkBusy();
    void OnIdle();
    void ReturnMemory(bool wait);

    // Members in the order of the manager's data model.
    VideoRect m_rcMain;
    VideoRect m_rcSub;
    bool m_bReverseMode = false;
    bool m_bKeepAspect = true;
    bool m_bSkipAudio = false;
    bool m_bNoAudioRenderer = false;
    int m_nVideoStreamCount = 0;
    std::unique_ptr<corvane::media::FilterGraph> m_pGraph;
    std::shared_ptr<corvane::media::Mp4Source> m_pSource1;
    std::shared_ptr<corvane::media::FileSource> m_pFileSource;   // source 1 in AVI mode
    std::shared_ptr<corvane::media::Mp4Source> m_pSource2;
    std::shared_ptr<corvane::media::AviSplitter> m_pAviSplitter;
    std::shared_ptr<corvane::media::VideoRenderer> m_pMainRenderer, m_pSubRenderer;
    std::shared_ptr<corvane::media::DecoderFilter> m_pAudioWrapper;
    std::shared_ptr<corvane::media::DecoderFilter> m_pAudioDecoder;
    std::shared_ptr<corvane::media::AudioRenderer> m_pAudioRenderer;
    std::shared_ptr<corvane::media::DecoderFilter> m_pMainDecoder, m_pSubDecoder;
    corvane::media::IVideoWindow* m_pMainWnd = nullptr;
    corvane::media::IVideoWindow* m_pSubWnd = nullptr;
    corvane::media::INotifyWindow* m_pNotifyWnd = nullptr;
    int m_nBrightness = 50;
    float m_fRate = 1.0f;
    int m_nVolume = 50;
    float m_fZoom = 1.0f;
    VIDEO_STATE m_state = STATE_STOP;
    bool m_bMp4Mode = true;
    bool m_bPaired = false;
    bool m_bHEVC = false;

    corvane::playback::IPlaybackHost* m_pHost = nullptr;
    CString m_strLastError;
    std::unique_ptr<QObject> m_pCollector;   // this thread's context for collecting retired graphs
    std::vector<std::unique_ptr<RetiredGraph>> m_retired;
    std::unique_ptr<QTimer> m_pIdle;
    bool m_bIdleWaitsForRetired = false;
    std::future<void> m_memoryReturned;   // the last hand-back of freed memory
    std::function<void()> m_stoppingTaskHook;
    std::atomic<int> m_collectionsBegun{0};
};
