#pragma once
// The video renderer of one pane: videoconvert ! videobalance ! appsink. Decoded frames are
// handed, on the UI thread, to the pane it is clipped to, with the destination rectangle
// (zoom and pan), letterboxing and mirroring the owner set. Brightness and contrast are a
// process amplifier with videobalance's ranges.

#include "platform/media/Filter.h"
#include "platform/media/VideoFrame.h"

#include <QObject>

#include <atomic>

typedef struct _GstAppSink GstAppSink;

namespace corvane::media {

enum class AspectMode { None, LetterBox };

// Process-amplifier properties and their flags.
enum ProcAmpFlags : std::uint32_t { ProcAmp_Brightness = 1, ProcAmp_Contrast = 2 };

struct ProcAmpRange {
    float minValue = 0;
    float maxValue = 0;
    float defaultValue = 0;
    float stepSize = 0;
};

struct ProcAmpValues {
    float brightness = 0;
    float contrast = 1;
};

// Normalised output rectangle of the picture; left > right means mirrored.
struct NormalizedRect {
    float left = 0, top = 0, right = 1, bottom = 1;
};

class VideoRenderer : public Filter {
public:
    // Must be created on the UI thread: frames are delivered there.
    static std::shared_ptr<VideoRenderer> Create(CreateError* error = nullptr);
    ~VideoRenderer() override;

    // Windowless control
    HRESULT SetVideoClippingWindow(IVideoWindow* window);   // nullptr: draw into no window
    IVideoWindow* ClippingWindow() const { return m_window; }
    HRESULT SetAspectRatioMode(AspectMode mode);
    AspectMode GetAspectRatioMode() const { return m_aspect; }
    HRESULT SetVideoPosition(const QRect& destination);
    HRESULT GetVideoPosition(QRect& destination) const;
    HRESULT RepaintVideo();   // presents the current frame again with the current placement
    VideoPlacement Placement() const;

    // Mixer control
    HRESULT GetProcAmpControlFlags(std::uint32_t& flags) const;
    HRESULT GetProcAmpControlRange(ProcAmpFlags property, ProcAmpRange& range) const;
    HRESULT GetProcAmp(ProcAmpValues& values) const;
    HRESULT SetProcAmp(std::uint32_t flags, const ProcAmpValues& values);
    HRESULT GetOutputRect(NormalizedRect& rect) const;
    HRESULT SetOutputRect(const NormalizedRect& rect);

    VideoFrame CurrentFrame() const { return m_current; }
    std::uint64_t FramesPresented() const { return m_presented; }

protected:
    HRESULT CheckInput(const Pin& in, const Pin& upstream) const override;

private:
    VideoRenderer(GstElement* convert, GstElement* balance, GstElement* sink);
    void OnSample(GstSample* sample);   // streaming thread
    void Deliver();                       // UI thread
    static int OnNewSample(GstAppSink* sink, gpointer self);
    static int OnNewPreroll(GstAppSink* sink, gpointer self);
    static GstPadProbeReturn OnQuery(GstPad* pad, GstPadProbeInfo* info, gpointer);

    GstElement* m_balance = nullptr;   // nullptr when videobalance is not installed
    GstElement* m_sink = nullptr;
    std::unique_ptr<QObject> m_dispatcher;   // lives on the UI thread

    std::atomic<const void*> m_prerollBuffer{nullptr};   // identity only, never dereferenced
    std::mutex m_frameMutex;
    VideoFrame m_pending;
    bool m_posted = false;

    IVideoWindow* m_window = nullptr;
    VideoFrame m_current;
    std::uint64_t m_presented = 0;
    QRect m_destination;
    AspectMode m_aspect = AspectMode::LetterBox;
    ProcAmpValues m_procAmp;
    NormalizedRect m_output;
};

}  // namespace corvane::media
