/*
 * Wraps GStreamer elements as filters with pins: Mp4Source reads a file straight into qtdemux,
 * while FileSource feeds AviSplitter, which takes its pins from the file's probed streams.
 * DemuxFilter matches each demuxer pad, named by kind and index, to an output pin. When that pin
 * has a sink pad recorded by LinkOutput, it ghosts the pad out of the bin, links it, and probes
 * it. PrepareSeek must run before the seek that carries the same seqnum: its plan moves that seek
 * earlier and each stream's segment later, and ends streams with a gap or an EOS. Pin-side times
 * are in 100 ns and GStreamer's are in ns, hence the factors of 100.
 */
#include "platform/media/Sources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace corvane::media {
namespace {

// The pad name a demuxer gives the n-th stream of a kind.
bool ParsePadName(const char* name, StreamKind& kind, int& index)
{
    // Tried in order: the first prefix the name starts with wins, and the digits after it give the
    // index (atoi gives 0 where no digits follow).
    static const struct { const char* prefix; StreamKind kind; } kPrefixes[] = {
        {"video_", StreamKind::Video}, {"audio_", StreamKind::Audio},
        {"subtitle_", StreamKind::Text}, {"text_", StreamKind::Text}};
    for (const auto& p : kPrefixes) {
        const std::size_t n = std::strlen(p.prefix);
        if (std::strncmp(name, p.prefix, n) == 0) {
            kind = p.kind;
            index = std::atoi(name + n);
            return true;
        }
    }
    return false;
}

// Fills the caller's error only when one is given and always returns false, so a factory reports
// the code and the missing element names in one call.
bool Fail(CreateError* error, HRESULT code, std::vector<std::string> missing = {})
{
    if (error) {
        error->code = code;
        error->missingElements = std::move(missing);
    }
    return false;
}

// How far apart the container's index and the demuxer may put the same packet in time.
constexpr GstClockTime kLastPacketSlack = GST_MSECOND;

// Interned on first use and kept for the process; it keys the end time that EndStreamAfter stores
// on a ghost pad and OnStreamData reads.
GQuark StreamEndKey()
{
    static const GQuark key = g_quark_from_static_string("corvane-stream-end");
    return key;
}

// Only an existing regular file passes. An empty path, a directory, or a filesystem error
// (reported through ec, not thrown) gives VFW_E_NOT_FOUND.
HRESULT CheckReadable(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), ec))
        return VFW_E_NOT_FOUND;
    return S_OK;
}

}  // namespace

// The handlers receive the raw this pointer, so the destructor disconnects them before the object
// goes.
DemuxFilter::DemuxFilter(std::string kindName, GstElement* demux) : Filter(std::move(kindName)), m_demux(demux)
{
    g_signal_connect(m_demux, "pad-added", G_CALLBACK(&DemuxFilter::OnPadAdded), this);
    g_signal_connect(m_demux, "pad-removed", G_CALLBACK(&DemuxFilter::OnPadRemoved), this);
}

DemuxFilter::~DemuxFilter()
{
    // Stop the streaming threads before the handlers lose their object.
    gst_element_set_state(m_bin, GST_STATE_NULL);
    // Disconnecting after the state change keeps later pad signals from reaching the object being
    // destroyed.
    g_signal_handlers_disconnect_by_data(m_demux, this);
    // Each target holds a reference taken in LinkOutput; it is dropped under the same lock the pad
    // handlers take.
    std::lock_guard lock(m_linkMutex);
    for (auto& [pin, pad] : m_targets)
        gst_object_unref(pad);
    m_targets.clear();
}

// Pin names number streams across all kinds in the given order (video 0, audio 1, ...). The kind
// index passed to AddPin is the stream's index within its kind, which is what PinForPad matches
// against the demuxer's pad names.
void DemuxFilter::CreateOutputPins(const std::vector<StreamInfo>& streams)
{
    RemoveOutputPins();
    int n = 0;
    for (const auto& s : streams) {
        std::string name = std::string(media::KindName(s.kind)) + " " + std::to_string(n++);
        AddPin(PinDirection::Output, name, MediaType{s.kind, s.codec}, s.kindIndex);
    }
}

// A pad name such as audio_1 maps to the output pin of kind Audio with kind index 1; an unknown
// prefix or no such pin gives null.
Pin* DemuxFilter::PinForPad(const char* padName) const
{
    StreamKind kind;
    int index;
    if (!ParsePadName(padName, kind, index))
        return nullptr;
    for (int i = 0; i < OutputPinCount(); ++i) {
        Pin* pin = OutputPin(i);
        if (pin->Type().kind == kind && pin->KindIndex() == index)
            return pin;
    }
    return nullptr;
}

// Only a video pin with loaded info resolves, through its kind index, so audio and text pins
// always give null here.
const StreamInfo* DemuxFilter::VideoStream(const Pin& pin) const
{
    if (!m_info || pin.Type().kind != StreamKind::Video)
        return nullptr;
    for (const StreamInfo& s : m_info->streams)
        if (s.kind == StreamKind::Video && s.kindIndex == pin.KindIndex())
            return &s;
    return nullptr;
}

// Both lookups give -1 for unknown: not a video pin, no info, or no matching stream.
std::int64_t DemuxFilter::StreamLastPicture(const Pin& pin) const
{
    const StreamInfo* s = VideoStream(pin);
    return s ? s->lastPicture100ns : -1;
}

std::int64_t DemuxFilter::StreamLastPacket(const Pin& pin) const
{
    const StreamInfo* s = VideoStream(pin);
    return s ? s->lastPacket100ns : -1;
}

// Any kind of pin; a duration of zero or less counts as unknown and gives -1.
std::int64_t DemuxFilter::StreamEnd(const Pin& pin) const
{
    if (!m_info)
        return -1;
    for (const StreamInfo& s : m_info->streams)
        if (s.kind == pin.Type().kind && s.kindIndex == pin.KindIndex())
            return s.duration100ns > 0 ? s.duration100ns : -1;
    return -1;
}

// Counts connected pins only and gives -1 when none has a last picture. With last pictures at
// 98,000,000 and 100,000,000 (9.8 s and 10 s) it gives 100,000,000.
std::int64_t DemuxFilter::LastPicture() const
{
    std::int64_t latest = -1;
    for (int i = 0; i < OutputPinCount(); ++i)
        if (const Pin* pin = OutputPin(i); pin->ConnectedTo())
            latest = std::max(latest, StreamLastPicture(*pin));
    return latest;
}

// Each connected stream starts at the position, or earlier at its last picture when that comes
// first, so a video stream still has a picture to show. A stream without a last picture whose end
// lies at or before the position is marked spent. readFrom is the earliest start: a seek to 12 s
// with a last picture at 10 s reads from 10 s.
void DemuxFilter::PrepareSeek(std::uint32_t seqnum, std::int64_t position)
{
    SeekPlan plan;
    plan.seqnum = seqnum;
    plan.readFrom = position;
    for (int i = 0; i < OutputPinCount(); ++i) {
        const Pin* pin = OutputPin(i);
        if (!pin->ConnectedTo())
            continue;
        const std::pair key{pin->Type().kind, pin->KindIndex()};
        std::int64_t start = position;
        if (const std::int64_t last = StreamLastPicture(*pin); last >= 0)
            start = std::min(start, last);
        else if (const std::int64_t end = StreamEnd(*pin); end >= 0 && end <= start)
            plan.spent.insert(key);
        plan.starts[key] = start;
        plan.readFrom = std::min(plan.readFrom, start);
    }
    // The plan is published under the lock that the seek and segment probes read it under.
    std::lock_guard lock(m_seekMutex);
    m_seek = std::move(plan);
}

// A seek on its way to the demuxer: it goes no further than the earliest last picture, so
// that every video stream still has a picture to give.
GstPadProbeReturn DemuxFilter::OnSeekEvent(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEEK)
        return GST_PAD_PROBE_OK;
    auto* self = static_cast<DemuxFilter*>(data);
    std::int64_t readFrom = 0;
    {
        std::lock_guard lock(self->m_seekMutex);
        // A seek with another seqnum passes untouched, so a plan never changes a seek it was not
        // made for.
        if (self->m_seek.seqnum != gst_event_get_seqnum(event))
            return GST_PAD_PROBE_OK;
        readFrom = self->m_seek.readFrom;
    }
    gdouble rate = 1.0;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekFlags flags = GST_SEEK_FLAG_NONE;
    GstSeekType startType = GST_SEEK_TYPE_NONE, stopType = GST_SEEK_TYPE_NONE;
    gint64 start = 0, stop = 0;
    gst_event_parse_seek(event, &rate, &format, &flags, &startType, &start, &stopType, &stop);
    // readFrom is in 100 ns units, and the seek is in nanoseconds.
    const gint64 wanted = readFrom * 100;
    // Only an absolute time seek later than readFrom is moved back; one at or before it passes as
    // it is.
    if (format != GST_FORMAT_TIME || startType != GST_SEEK_TYPE_SET || start <= wanted)
        return GST_PAD_PROBE_OK;
    // The replacement keeps the rate, flags, stop and seqnum, so the segments it produces still
    // match the plan. The probe drops the original after putting the new event in its place.
    GstEvent* earlier = gst_event_new_seek(rate, format, flags, startType, wanted, stopType, stop);
    gst_event_set_seqnum(earlier, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = earlier;
    return GST_PAD_PROBE_OK;
}

// The ghost pad carries the demuxer pad's name, which gives the stream key. A segment whose seqnum
// differs from the plan's gets no placement.
std::optional<DemuxFilter::Placement> DemuxFilter::PlacementOf(GstPad* ghost, std::uint32_t seqnum)
{
    StreamKind kind;
    int index = 0;
    gchar* padName = gst_pad_get_name(ghost);
    const bool known = ParsePadName(padName, kind, index);
    g_free(padName);
    std::lock_guard lock(m_seekMutex);
    const auto it = known ? m_seek.starts.find({kind, index}) : m_seek.starts.end();
    if (m_seek.seqnum != seqnum || it == m_seek.starts.end())
        return std::nullopt;
    return Placement{it->second, m_seek.spent.count({kind, index}) > 0};
}

// The segment of that seek for one stream, on its way out of the bin (`inside` is the inside of
// the stream's ghost pad): it starts where the stream should stand, with running time 0 there;
// the stream time follows its start. A stream that holds nothing there gets a gap after it, so
// that its sink prerolls.
GstPadProbeReturn DemuxFilter::OnSegmentEvent(GstPad* inside, GstPadProbeInfo* info, gpointer data)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
        return GST_PAD_PROBE_OK;
    // The reference to the ghost is held for the whole probe. Without a ghost, nothing is changed.
    const GstPtr<GstPad> ghost(GST_PAD(gst_proxy_pad_get_internal(GST_PROXY_PAD(inside))));
    const auto placement =
        ghost ? static_cast<DemuxFilter*>(data)->PlacementOf(ghost.get(), gst_event_get_seqnum(event)) : std::nullopt;
    const GstSegment* given = nullptr;
    gst_event_parse_segment(event, &given);
    // Only a forward time segment of the planned seek is changed.
    if (!placement || given->format != GST_FORMAT_TIME || given->rate <= 0.0)
        return GST_PAD_PROBE_OK;
    // A start of 100,000,000 (10 s in 100 ns) becomes 10,000,000,000 ns. For a segment that stops
    // at 8 s it becomes 8 s.
    guint64 start = static_cast<guint64>(placement->start) * 100;
    if (GST_CLOCK_TIME_IS_VALID(given->stop))
        start = std::min<guint64>(start, given->stop);   // sound that ends before the place: nothing of it plays
    // The stream time is taken at the new start, so the reported position matches where the stream
    // stands; position follows start.
    if (start > given->start) {
        GstSegment segment;
        gst_segment_copy_into(given, &segment);
        segment.time = gst_segment_to_stream_time(given, GST_FORMAT_TIME, start);
        segment.start = start;
        segment.position = start;
        GstEvent* moved = gst_event_new_segment(&segment);
        gst_event_set_seqnum(moved, gst_event_get_seqnum(event));
        gst_event_unref(event);
        GST_PAD_PROBE_INFO_DATA(info) = event = moved;
    } else {
        // Otherwise the gap begins where the given segment does.
        start = given->start;
    }
    if (!placement->spent)
        return GST_PAD_PROBE_OK;
    // The segment goes on as the inside of the ghost pad sends it (and keeps it), then the gap.
    GstEvent* gap = gst_event_new_gap(start, GST_CLOCK_TIME_NONE);
    gst_event_set_seqnum(gap, gst_event_get_seqnum(event));
    gst_pad_store_sticky_event(inside, event);
    gst_pad_push_event(ghost.get(), event);
    gst_pad_push_event(ghost.get(), gap);
    // Each push took one of the event references, so the probe data is cleared and HANDLED keeps
    // the pad from sending the segment a second time.
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    return GST_PAD_PROBE_HANDLED;
}

// The end is stored in ns on the ghost pad and is freed with it. Replacing the internal pad's
// chain function lets every buffer be checked after it is forwarded.
void DemuxFilter::EndStreamAfter(GstPad* ghost, std::int64_t last)
{
    g_object_set_qdata_full(G_OBJECT(ghost), StreamEndKey(), new GstClockTime(static_cast<GstClockTime>(last) * 100),
                            [](gpointer end) { delete static_cast<GstClockTime*>(end); });
    // What the demuxer pushes reaches the ghost pad through its internal pad.
    GstPad* internal = GST_PAD(gst_proxy_pad_get_internal(GST_PROXY_PAD(ghost)));
    gst_pad_set_chain_function(internal, &DemuxFilter::OnStreamData);
    gst_object_unref(internal);
}

// A packet of a video stream on its way out: once its last packet has gone, the stream ends.
GstFlowReturn DemuxFilter::OnStreamData(GstPad* pad, GstObject* parent, GstBuffer* buffer)
{
    // The time is read first because forwarding hands the buffer's reference on.
    const GstClockTime decodes = GST_BUFFER_DTS_OR_PTS(buffer);
    const GstFlowReturn result = gst_proxy_pad_chain_default(pad, parent, buffer);
    if (result != GST_FLOW_OK || !GST_CLOCK_TIME_IS_VALID(decodes))
        return result;
    // Here the pad is the internal pad, so its own internal pad is the ghost; a ghost already gone
    // ends nothing.
    GstPad* ghost = GST_PAD(gst_proxy_pad_get_internal(GST_PROXY_PAD(pad)));
    if (!ghost)
        return result;
    if (GstEvent* segmentEvent = gst_pad_get_sticky_event(ghost, GST_EVENT_SEGMENT, 0)) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(segmentEvent, &segment);
        const auto* last = static_cast<const GstClockTime*>(g_object_get_qdata(G_OBJECT(ghost), StreamEndKey()));
        // The index and the demuxer may round the time differently.
        guint64 at = 0;
        // Only a positive stream time counts (the call returns 1); a negative one or a failed
        // conversion never ends the stream. With an end of 10 s, a packet at 9.9995 s plus the 1
        // ms slack already reaches it.
        if (last && segment->format == GST_FORMAT_TIME &&
            gst_segment_to_stream_time_full(segment, GST_FORMAT_TIME, decodes, &at) > 0 &&
            at + kLastPacketSlack >= *last) {
            GstEvent* eos = gst_event_new_eos();
            gst_event_set_seqnum(eos, gst_event_get_seqnum(segmentEvent));
            gst_pad_push_event(ghost, eos);
        }
        gst_event_unref(segmentEvent);
    }
    gst_object_unref(ghost);
    return result;
}

// Only records the downstream sink pad, because the demuxer's pad may appear later; OnPadAdded
// links its ghost to this target. Linking the pin again drops the reference to the previous
// target.
HRESULT DemuxFilter::LinkOutput(Pin& out, Pin& in)
{
    GstPad* sink = in.Owner().InputPad(in);
    if (!sink)
        return VFW_E_NOT_FOUND;
    std::lock_guard lock(m_linkMutex);
    auto it = m_targets.find(&out);
    if (it != m_targets.end())
        gst_object_unref(it->second);
    m_targets[&out] = GST_PAD(gst_object_ref(sink));
    return S_OK;
}

// Unlinks from the target side and removes the peer only when it is a ghost pad of this bin; a pin
// never linked is ignored.
void DemuxFilter::UnlinkOutput(Pin& out)
{
    std::lock_guard lock(m_linkMutex);
    auto it = m_targets.find(&out);
    if (it == m_targets.end())
        return;
    if (GstPad* peer = gst_pad_get_peer(it->second)) {
        gst_pad_unlink(peer, it->second);
        if (GST_IS_GHOST_PAD(peer) && GST_OBJECT_PARENT(peer) == GST_OBJECT(m_bin))
            gst_element_remove_pad(m_bin, peer);
        gst_object_unref(peer);
    }
    gst_object_unref(it->second);
    m_targets.erase(it);
}

// A ghost is made only for a pin whose recorded target is still unlinked. The seek probe sits on
// the ghost, where upstream events arrive, and the segment probe sits on its inside, where the
// demuxer's events arrive.
void DemuxFilter::OnPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* self = static_cast<DemuxFilter*>(data);
    gchar* padName = gst_pad_get_name(pad);
    Pin* pin = self->PinForPad(padName);
    std::lock_guard lock(self->m_linkMutex);
    auto it = pin ? self->m_targets.find(pin) : self->m_targets.end();
    if (it != self->m_targets.end() && !gst_pad_is_linked(it->second)) {
        GstPad* ghost = gst_ghost_pad_new(padName, pad);
        gst_pad_add_probe(ghost, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &DemuxFilter::OnSeekEvent, self, nullptr);
        GstPad* inside = GST_PAD(gst_proxy_pad_get_internal(GST_PROXY_PAD(ghost)));
        gst_pad_add_probe(inside, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &DemuxFilter::OnSegmentEvent, self, nullptr);
        gst_object_unref(inside);
        // Only a video stream with a known last packet gets the early end.
        if (const std::int64_t last = self->StreamLastPacket(*pin); last >= 0)
            EndStreamAfter(ghost, last);
        // Activated before being added to the bin and linked, so data can flow as soon as the link
        // exists.
        gst_pad_set_active(ghost, TRUE);
        gst_element_add_pad(self->m_bin, ghost);
        gst_pad_link(ghost, it->second);
    }
    g_free(padName);
}

void DemuxFilter::OnPadRemoved(GstElement*, GstPad* pad, gpointer data)
{
    auto* self = static_cast<DemuxFilter*>(data);
    gchar* padName = gst_pad_get_name(pad);
    std::lock_guard lock(self->m_linkMutex);
    // Ghosts take the demuxer pad's name, so the same name finds this stream's ghost; the lookup's
    // reference is dropped after removal.
    if (GstPad* ghost = gst_element_get_static_pad(self->m_bin, padName)) {
        if (GstPad* peer = gst_pad_get_peer(ghost)) {
            gst_pad_unlink(ghost, peer);
            gst_object_unref(peer);
        }
        gst_pad_set_active(ghost, FALSE);
        gst_element_remove_pad(self->m_bin, ghost);
        gst_object_unref(ghost);
    }
    g_free(padName);
}

// ---------------------------------------------------------------------------------------

Mp4Source::Mp4Source(GstElement* src, GstElement* demux) : DemuxFilter("MP4 source", demux), m_src(src)
{
    // The pins come from Load's probe, not from the demuxer's pads.
    AddChain({src, demux});
}

std::shared_ptr<Mp4Source> Mp4Source::Create(CreateError* error)
{
    // A missing element gives REGDB_E_CLASSNOTREG with the missing names listed.
    auto missing = MissingElements({"filesrc", "qtdemux"});
    if (!missing.empty()) {
        Fail(error, REGDB_E_CLASSNOTREG, missing);
        return nullptr;
    }
    return std::shared_ptr<Mp4Source>(new Mp4Source(MakeElement("filesrc"), MakeElement("qtdemux")));
}

// Every check runs before anything changes, so a file that is missing, not an MP4, or without
// video leaves the earlier pins, info and location as they were.
HRESULT Mp4Source::Load(const std::string& path)
{
    if (HRESULT hr = CheckReadable(path); Failed(hr))
        return hr;
    auto info = ProbeMedia(path);
    if (!info)
        return VFW_E_UNSUPPORTED_STREAM;
    if (info->container != Container::Mp4)
        return VFW_E_UNSUPPORTED_STREAM;
    // A damaged file can open with no stream at all: nothing to play.
    if (std::none_of(info->streams.begin(), info->streams.end(),
                     [](const StreamInfo& s) { return s.kind == StreamKind::Video; }))
        return VFW_E_UNSUPPORTED_STREAM;
    // Pins by kind as the splitter always numbered them: video first, then audio, then the rest.
    std::vector<StreamInfo> ordered = info->streams;
    // The stable sort keeps each kind's file order, and the kind indices stay as probed; the order
    // of kinds is that of the StreamKind enum.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const StreamInfo& a, const StreamInfo& b) { return a.kind < b.kind; });
    // The pins are made before m_info changes, and the filesrc location is set last.
    CreateOutputPins(ordered);
    m_info = std::move(info);
    m_path = path;
    g_object_set(m_src, "location", path.c_str(), nullptr);
    return S_OK;
}

// ---------------------------------------------------------------------------------------

FileSource::FileSource(GstElement* src) : Filter("file source"), m_src(src)
{
    // A one-element chain whose src pad is ghosted out as a generic stream pin for a splitter to
    // take.
    AddChain({src});
    AddGhostPadFor(src, "src", GST_PAD_SRC);
    AddPin(PinDirection::Output, "Output", MediaType{StreamKind::Stream, Codec::None});
}

std::shared_ptr<FileSource> FileSource::Create(CreateError* error)
{
    auto missing = MissingElements({"filesrc"});
    if (!missing.empty()) {
        Fail(error, REGDB_E_CLASSNOTREG, missing);
        return nullptr;
    }
    return std::shared_ptr<FileSource>(new FileSource(MakeElement("filesrc")));
}

HRESULT FileSource::Load(const std::string& path)
{
    if (HRESULT hr = CheckReadable(path); Failed(hr))
        return hr;
    // A failed probe does not fail Load: m_info may stay empty, and AviSplitter then refuses the
    // connection.
    m_info = ProbeMedia(path);
    m_path = path;
    g_object_set(m_src, "location", path.c_str(), nullptr);
    return S_OK;
}

// ---------------------------------------------------------------------------------------

AviSplitter::AviSplitter(GstElement* demux) : DemuxFilter("AVI splitter", demux)
{
    // The output pins are made once a file source connects.
    AddChain({demux});
    AddGhostPadFor(demux, "sink", GST_PAD_SINK);
    AddPin(PinDirection::Input, "Input", MediaType{StreamKind::Stream, Codec::None});
}

std::shared_ptr<AviSplitter> AviSplitter::Create(CreateError* error)
{
    auto missing = MissingElements({"avidemux"});
    if (!missing.empty()) {
        Fail(error, REGDB_E_CLASSNOTREG, missing);
        return nullptr;
    }
    return std::shared_ptr<AviSplitter>(new AviSplitter(MakeElement("avidemux")));
}

// Accepts only a file source whose probed container is AVI.
HRESULT AviSplitter::CheckInput(const Pin& in, const Pin& upstream) const
{
    if (HRESULT hr = Filter::CheckInput(in, upstream); Failed(hr))
        return hr;
    const auto* file = dynamic_cast<const FileSource*>(&upstream.Owner());
    if (!file || !file->Info() || file->Info()->container != Container::Avi)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT AviSplitter::PrepareInput(Pin&, const Pin& upstream)
{
    // The reference cast holds only for an upstream that CheckInput accepted; any other owner
    // throws std::bad_cast.
    const auto& file = dynamic_cast<const FileSource&>(upstream.Owner());
    if (file.Path() == m_loadedPath && OutputPinCount() > 0)
        return S_OK;   // reconnecting the same file keeps the pins and their connections
    // A different file cannot replace pins that are still connected.
    for (int i = 0; i < OutputPinCount(); ++i)
        if (OutputPin(i)->ConnectedTo())
            return VFW_E_ALREADY_CONNECTED;
    CreateOutputPins(file.Info()->streams);   // the file's stream order
    m_info = file.Info();
    m_loadedPath = file.Path();
    return S_OK;
}

}  // namespace corvane::media
