#pragma once
// Source side of the graph: the MP4 source (file + demuxer, pins video, audio, text),
// the plain file source and the AVI splitter (pins in the file's stream order).

#include "platform/media/Filter.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace corvane::media {

// A filter around a demuxer whose pads appear once data flows. A connected pin is
// linked when its pad appears and unlinked when it goes away.
//
// Its streams may differ in length (a camera stops one channel a little before the other). A
// seek to a place past the end of a video stream finds no picture in it, so the demuxer is sent
// no further than the earliest last picture of its connected video streams, and each stream's
// segment then starts where that stream should stand: at the place asked for, or at its last
// picture when it ended before. The decoders drop what comes before a segment's start, and
// every stream prerolls at running time 0 on its own picture of that place. A stream that holds
// nothing there (sound that ended before the pictures) is told so by a gap after its segment,
// as a demuxer that gives its streams no end (the AVI one) sends it nothing more until the end.
//
// A video decoder holds the last pictures it decoded until more of its stream comes (its frame
// threads each keep one). A stream whose data ends before the rest of the file (its last picture
// lasting until the end, an AVI's second stream that stops early) gets nothing more until the
// demuxer reaches the end of the file, seconds later while playing: the pictures held back come
// late then, and the renderer drops them. So a video stream ends with an end of stream of its
// own right after its last packet, and its decoder gives out what it holds in time.
class DemuxFilter : public Filter {
public:
    ~DemuxFilter() override;
    const std::optional<MediaInfo>& Info() const { return m_info; }
    std::int64_t Duration() const override { return m_info ? m_info->duration100ns : -1; }
    // The latest of the connected video streams' last pictures.
    std::int64_t LastPicture() const override;
    void PrepareSeek(std::uint32_t seqnum, std::int64_t position) override;

protected:
    DemuxFilter(std::string kindName, GstElement* demux);
    HRESULT LinkOutput(Pin& out, Pin& in) override;
    void UnlinkOutput(Pin& out) override;
    // Output pins for the streams, in the given order.
    void CreateOutputPins(const std::vector<StreamInfo>& streams);

    GstElement* m_demux = nullptr;   // owned by the bin
    std::optional<MediaInfo> m_info;

private:
    static void OnPadAdded(GstElement* element, GstPad* pad, gpointer self);
    static void OnPadRemoved(GstElement* element, GstPad* pad, gpointer self);
    static GstPadProbeReturn OnSeekEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn OnSegmentEvent(GstPad* inside, GstPadProbeInfo* info, gpointer self);
    Pin* PinForPad(const char* padName) const;
    // The connected video stream's description, nullptr when there is none.
    const StreamInfo* VideoStream(const Pin& pin) const;
    // The connected video stream's last picture, -1 when not known.
    std::int64_t StreamLastPicture(const Pin& pin) const;
    // When the stream's data ends, -1 when not known.
    std::int64_t StreamEnd(const Pin& pin) const;
    // The decoding time of the video stream's last packet, -1 when not known.
    std::int64_t StreamLastPacket(const Pin& pin) const;
    // The ghost pad's stream ends after the packet that decodes at `last` (100-ns units).
    static void EndStreamAfter(GstPad* ghost, std::int64_t last);
    static GstFlowReturn OnStreamData(GstPad* pad, GstObject* parent, GstBuffer* buffer);

    std::mutex m_linkMutex;
    std::map<const Pin*, GstPad*> m_targets;   // pin -> downstream sink pad (reference held)

    // The seek under way, set before it is sent and read by the streaming threads.
    struct SeekPlan {
        std::uint32_t seqnum = 0;   // GST_SEQNUM_INVALID: none
        std::int64_t readFrom = 0;  // where the demuxer goes (100-ns units)
        std::map<std::pair<StreamKind, int>, std::int64_t> starts;   // stream -> where its segment starts
        std::set<std::pair<StreamKind, int>> spent;                  // streams that hold nothing there
    };
    std::mutex m_seekMutex;
    SeekPlan m_seek;
    // Where the stream of a ghost pad stands for the seek with that sequence number, if it is
    // that seek's: its segment's start and whether it holds nothing there.
    struct Placement {
        std::int64_t start = 0;
        bool spent = false;
    };
    std::optional<Placement> PlacementOf(GstPad* ghost, std::uint32_t seqnum);
};

class Mp4Source : public DemuxFilter {
public:
    static std::shared_ptr<Mp4Source> Create(CreateError* error = nullptr);
    // Reads the file's header and makes the pins: video, audio, then text and others.
    HRESULT Load(const std::string& path);
    const std::string& Path() const { return m_path; }

private:
    Mp4Source(GstElement* src, GstElement* demux);
    GstElement* m_src = nullptr;
    std::string m_path;
};

class FileSource : public Filter {
public:
    static std::shared_ptr<FileSource> Create(CreateError* error = nullptr);
    HRESULT Load(const std::string& path);
    const std::string& Path() const { return m_path; }
    const std::optional<MediaInfo>& Info() const { return m_info; }

private:
    explicit FileSource(GstElement* src);
    GstElement* m_src = nullptr;
    std::string m_path;
    std::optional<MediaInfo> m_info;
};

class AviSplitter : public DemuxFilter {
public:
    static std::shared_ptr<AviSplitter> Create(CreateError* error = nullptr);

protected:
    HRESULT CheckInput(const Pin& in, const Pin& upstream) const override;
    HRESULT PrepareInput(Pin& in, const Pin& upstream) override;

private:
    explicit AviSplitter(GstElement* demux);
    std::string m_loadedPath;
};

}  // namespace corvane::media
