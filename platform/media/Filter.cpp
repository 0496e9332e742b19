/*
 * Base filter of the graph. It owns a bin through a strong reference and keeps numbered input and
 * output pins, with the output list guarded by a mutex. Its default connection hooks link the
 * bin's static "sink" and "src" pads directly, and subclasses fill the bin with AddChain and ghost
 * pads.
 */
#include "platform/media/Filter.h"

namespace corvane::media {

Filter::Filter(std::string kindName) : m_kindName(std::move(kindName))
{
    // GStreamer must be set up before the bin is made. The floating reference is sunk, so the
    // filter still holds the bin after the pipeline removes it.
    EnsureGstreamer();
    m_bin = gst_bin_new(nullptr);
    gst_object_ref_sink(m_bin);
}

Filter::~Filter()
{
    if (m_bin) {
        // Set to NULL before the last release, so the elements inside stop first.
        gst_element_set_state(m_bin, GST_STATE_NULL);
        gst_object_unref(m_bin);
    }
}

int Filter::OutputPinCount() const
{
    std::lock_guard lock(m_pinMutex);
    return static_cast<int>(m_outputs.size());
}

Pin* Filter::InputPin(int n) const
{
    return n >= 0 && n < static_cast<int>(m_inputs.size()) ? m_inputs[n].get() : nullptr;
}

Pin* Filter::OutputPin(int n) const
{
    std::lock_guard lock(m_pinMutex);
    return n >= 0 && n < static_cast<int>(m_outputs.size()) ? m_outputs[n].get() : nullptr;
}

HRESULT Filter::CheckInput(const Pin& in, const Pin& upstream) const
{
    return in.Type().kind == upstream.Type().kind ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT Filter::PrepareInput(Pin&, const Pin&) { return S_OK; }

void Filter::ReleaseInput(Pin&) {}

namespace {
// A static pad of the bin, borrowed: the bin keeps its own reference.
GstPad* BorrowedPad(GstElement* bin, const char* name)
{
    // gst_element_get_static_pad returns a new reference, and dropping it at once is what makes
    // the pad borrowed; a missing pad gives nullptr.
    GstPad* pad = gst_element_get_static_pad(bin, name);
    if (pad)
        gst_object_unref(pad);
    return pad;
}
}  // namespace

GstPad* Filter::InputPad(const Pin&) const { return BorrowedPad(m_bin, "sink"); }

GstPad* Filter::OutputPad(const Pin&) const { return BorrowedPad(m_bin, "src"); }

HRESULT Filter::LinkOutput(Pin& out, Pin& in)
{
    GstPad* src = OutputPad(out);
    GstPad* sink = in.Owner().InputPad(in);
    if (!src || !sink)
        return VFW_E_NOT_FOUND;
    // Any result other than success, such as an existing link, becomes VFW_E_CANNOT_CONNECT.
    return GST_PAD_LINK_SUCCESSFUL(gst_pad_link(src, sink)) ? S_OK : VFW_E_CANNOT_CONNECT;
}

void Filter::UnlinkOutput(Pin& out)
{
    GstPad* src = OutputPad(out);
    if (!src)
        return;
    if (GstPad* peer = gst_pad_get_peer(src)) {
        gst_pad_unlink(src, peer);
        gst_object_unref(peer);
    }
}

Pin& Filter::AddPin(PinDirection direction, const std::string& name, MediaType type, int kindIndex)
{
    // The returned reference stays valid while the list holds the pin; RemoveOutputPins destroys
    // every output pin.
    auto pin = std::make_unique<Pin>(*this, direction, name, type, kindIndex);
    Pin& ref = *pin;
    std::lock_guard lock(m_pinMutex);
    (direction == PinDirection::Input ? m_inputs : m_outputs).push_back(std::move(pin));
    return ref;
}

void Filter::RemoveOutputPins()
{
    std::lock_guard lock(m_pinMutex);
    m_outputs.clear();
}

bool Filter::AddChain(const std::vector<GstElement*>& elements)
{
    bool ok = true;
    // All are checked before any is added: if one is null, the others are freed while still
    // floating and the bin gets none.
    for (GstElement* e : elements)
        ok = ok && e != nullptr;
    if (!ok) {
        for (GstElement* e : elements)
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return false;
    }
    // Once the elements are added, a link failure returns false with them still in the bin, for
    // the caller to remove.
    for (GstElement* e : elements)
        gst_bin_add(GST_BIN(m_bin), e);
    // The chains are fixed and fit together; checking their caps when linking costs
    // milliseconds (every raw video format against every other) and proves nothing that
    // negotiation does not check again.
    for (std::size_t i = 1; i < elements.size(); ++i)
        if (!gst_element_link_pads_full(elements[i - 1], "src", elements[i], "sink", GST_PAD_LINK_CHECK_NOTHING))
            return false;
    return true;
}

GstPad* Filter::AddGhostPad(const char* name, GstPadDirection direction)
{
    GstPad* pad = gst_ghost_pad_new_no_target(name, direction);
    // The bin takes the new pad, and the pointer returned is borrowed.
    gst_element_add_pad(m_bin, pad);
    return pad;
}

GstPad* Filter::AddGhostPadFor(GstElement* element, const char* name, GstPadDirection direction)
{
    GstPad* ghost = AddGhostPad(name, direction);
    // The ghost takes the target pad's name; the lookup's reference is dropped after targeting.
    GstPad* target = gst_element_get_static_pad(element, name);
    gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), target);
    gst_object_unref(target);
    return ghost;
}

}  // namespace corvane::media
