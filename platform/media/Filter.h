#pragma once
// A filter of the playback graph: a GStreamer bin with numbered input and output pins.
// Pins are connected by the graph while it is stopped; a filter turns a connection into
// pad links (at once for static pads, when the demuxer exposes the pad for dynamic ones).

#include "platform/media/Gst.h"
#include "platform/media/HResult.h"
#include "platform/media/MediaProbe.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::media {

class Filter;
class FilterGraph;

struct MediaType {
    StreamKind kind = StreamKind::Other;
    Codec codec = Codec::None;
};

enum class PinDirection { Input, Output };

class Pin {
public:
    Pin(Filter& owner, PinDirection direction, std::string name, MediaType type, int kindIndex = 0)
        : m_owner(owner), m_direction(direction), m_name(std::move(name)), m_type(type), m_kindIndex(kindIndex) {}
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    Filter& Owner() const { return m_owner; }
    PinDirection Direction() const { return m_direction; }
    const std::string& Name() const { return m_name; }
    const MediaType& Type() const { return m_type; }
    int KindIndex() const { return m_kindIndex; }
    Pin* ConnectedTo() const { return m_peer; }

private:
    friend class FilterGraph;
    Filter& m_owner;
    PinDirection m_direction;
    std::string m_name;
    MediaType m_type;
    int m_kindIndex;
    Pin* m_peer = nullptr;
};

// Why creating a filter failed: the elements that are not installed.
struct CreateError {
    HRESULT code = S_OK;
    std::vector<std::string> missingElements;
};

class Filter {
public:
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // The kind of filter, for messages ("MP4 source", "video renderer").
    const std::string& KindName() const { return m_kindName; }
    const std::string& Name() const { return m_name; }   // name in the graph
    FilterGraph* Graph() const { return m_graph; }

    int InputPinCount() const { return static_cast<int>(m_inputs.size()); }
    int OutputPinCount() const;
    Pin* InputPin(int n) const;
    Pin* OutputPin(int n) const;

    GstElement* Element() const { return m_bin; }
    // Length of the media this filter reads, or -1 when it reads none.
    virtual std::int64_t Duration() const { return -1; }
    // When the last picture this filter delivers downstream begins (of several streams, the
    // latest), or -1 when it delivers none or that is not known.
    virtual std::int64_t LastPicture() const { return -1; }
    // The graph is about to send the seek with this sequence number to `position` (100-ns
    // units). A source whose streams differ in length places each of them there.
    virtual void PrepareSeek(std::uint32_t /*seqnum*/, std::int64_t /*position*/) {}
    // The bin's sink pad for the input (borrowed).
    virtual GstPad* InputPad(const Pin& in) const;

protected:
    explicit Filter(std::string kindName);

    // Connection hooks, called by the graph while it is stopped.
    // Can this input take what the upstream pin delivers?
    virtual HRESULT CheckInput(const Pin& in, const Pin& upstream) const;
    // Builds what the input needs for that media (decoder chains, splitter pins).
    virtual HRESULT PrepareInput(Pin& in, const Pin& upstream);
    virtual void ReleaseInput(Pin& in);
    // Links the output to the input's pad now or once the pad exists.
    virtual HRESULT LinkOutput(Pin& out, Pin& in);
    virtual void UnlinkOutput(Pin& out);
    // The bin's source pad for the output when it is static (borrowed), else nullptr.
    virtual GstPad* OutputPad(const Pin& out) const;

    Pin& AddPin(PinDirection direction, const std::string& name, MediaType type, int kindIndex = 0);
    void RemoveOutputPins();
    // Adds the elements to the bin and links them in order; false when one is missing.
    bool AddChain(const std::vector<GstElement*>& elements);
    // Ghost pad of the bin, created without a target.
    GstPad* AddGhostPad(const char* name, GstPadDirection direction);
    // Ghost pad of the bin that stands for the element's static pad of the same name.
    GstPad* AddGhostPadFor(GstElement* element, const char* name, GstPadDirection direction);

    GstElement* m_bin = nullptr;   // strong reference held by the filter
    mutable std::mutex m_pinMutex;  // guards the pin lists against the streaming threads

private:
    friend class FilterGraph;
    std::string m_kindName;
    std::string m_name;
    FilterGraph* m_graph = nullptr;
    bool m_detached = false;   // in the graph but out of the running pipeline
    std::vector<std::unique_ptr<Pin>> m_inputs;
    std::vector<std::unique_ptr<Pin>> m_outputs;
};

}  // namespace corvane::media
