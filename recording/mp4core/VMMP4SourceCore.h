#pragma once
// The MP4 source core: opens an MP4 recording with FFmpeg, describes its H.264/HEVC video and
// its audio as output ports, and can read the streams' samples on a reader thread of its own.

#include "recording/mp4core/CoreProperties.h"
#include "recording/mp4core/Mp4Input.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct AVCodecContext;
struct AVPacket;

namespace FilterCore {

class Core {
public:
    virtual ~Core() = default;
};

class CorePropertyContainer : public Core {
public:
    CorePropertyContainer() : m_properties(std::make_unique<CoreProperties>()) {}
    ~CorePropertyContainer() override = default;
    virtual void CreatePorts() {}
    CoreProperties& Properties() { return *m_properties; }
    const CoreProperties& Properties() const { return *m_properties; }

private:
    std::unique_ptr<CoreProperties> m_properties;
};

class CoreDocInterface {
public:
    virtual ~CoreDocInterface() = default;
    virtual CString GetName() const = 0;
    virtual CString GetVersion() const = 0;
};

// The core's own codec codes.
enum : int32_t {
    kVideoCodeH264 = 193,
    kVideoCodeHevc = 234,
    kAudioCodePcmLE = 64,
    kAudioCodePcmBE = 65,
    kAudioCodeAac = 66,
};

struct StreamInfo {
    bool videoPresent = false;
    int32_t videoCode = 0;
    int64_t videoDuration = 0;   // 100-ns units
    int videoIndex = -1;
    double videoTimeBase = 0;    // seconds per tick
    bool videoEnabled = false;
    int width = 0, height = 0;
    int64_t bitRate = 0;
    float frameRate = 30;
    std::vector<uint8_t> extradata;
    bool audioPresent = false;
    int32_t audioCode = 0;
    int64_t audioDuration = 0;
    int audioIndex = -1;
    double audioTimeBase = 0;
    bool audioEnabled = false;
    int channels = 0;
    int sampleRate = 0;
    int bytesPerSample = 0;
};

struct MediaSample {
    std::vector<uint8_t> data;
    int64_t start = 0;       // 100-ns units
    int64_t duration = -1;   // 100-ns units, -1 when the packet has none
    bool keyFrame = false;
};

class VMMP4SourceCore : public CorePropertyContainer, public CoreDocInterface {
public:
    VMMP4SourceCore();
    ~VMMP4SourceCore() override;
    VMMP4SourceCore(const VMMP4SourceCore&) = delete;
    VMMP4SourceCore& operator=(const VMMP4SourceCore&) = delete;

    void CreatePorts() override;
    CString GetName() const override { return u"VELMORAND MP4 Source"; }
    CString GetVersion() const override { return u"1.2"; }

    // Opens path and checks that it is an MP4 recording with H.264 or HEVC video; on success
    // the ports are created. An open file is closed first.
    bool OpenAndCheck(const CString& path);
    // Whether any video stream of path is HEVC (opens the file for this core).
    bool IsHevc(const CString& path);

    bool EnableStream(int index, bool enable);
    bool Seek(int64_t time100ns, int64_t* current = nullptr, int64_t* stop = nullptr);
    bool Run();
    void Stop();
    // Wait for the next sample of the stream; false at its end or when no reader feeds it.
    bool GetNextVideoSample(MediaSample& sample);
    bool GetNextAudioSample(MediaSample& sample);

    const StreamInfo& Info() const { return m_info; }
    bool IsOpen() const { return m_input != nullptr; }
    bool HasAudio() const { return m_info.audioPresent; }

private:
    struct PacketQueue {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<AVPacket*> packets;   // nullptr marks the end
    };

    void Close();
    void ReaderLoop();
    void FreeQueues();
    static bool Wait(PacketQueue& q, const std::atomic<bool>& running, AVPacket*& out);
    void FillTiming(const AVPacket* pkt, double timeBase, MediaSample& s) const;
    bool DecodeAac(const AVPacket* pkt, MediaSample& s);

    std::unique_ptr<corvane::recording::Mp4Input> m_input;
    StreamInfo m_info;
    struct CodecFree { void operator()(AVCodecContext* c) const; };
    std::unique_ptr<AVCodecContext, CodecFree> m_aac;
    PacketQueue m_audio, m_video;
    std::mutex m_threadLock;
    std::thread m_reader;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_readerActive{false};
    bool m_stopped = false;
};

}  // namespace FilterCore
