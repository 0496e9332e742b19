/*
 * Counts the data passing through a pipeline. The constructor walks every element recursively, and
 * Watch attaches a downstream data and scheduling probe to each source pad. Each probe gets its
 * own Counter built from m_count, and the probe's destroy notify deletes it. The object holds a
 * reference to each probed pad until the destructor removes the probe and drops that reference.
 */
#include "platform/media/DataFlow.h"

namespace corvane::media {

DataFlow::DataFlow(GstElement* pipeline)
{
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    for (bool done = false; !done;) {
        switch (gst_iterator_next(elements, &item)) {
        case GST_ITERATOR_OK:
            Watch(GST_ELEMENT(g_value_get_object(&item)));
            g_value_reset(&item);
            break;
        // A resync restarts the walk after the bin changed, so elements already seen are visited,
        // and watched, again.
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(elements);
            break;
        // DONE and ERROR both end the walk.
        default:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

DataFlow::~DataFlow()
{
    for (auto [pad, id] : m_probes) {
        gst_pad_remove_probe(pad, id);
        gst_object_unref(pad);
    }
}

void DataFlow::Watch(GstElement* element)
{
    GstIterator* pads = gst_element_iterate_src_pads(element);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        auto* pad = GST_PAD(g_value_get_object(&item));
        const gulong id = gst_pad_add_probe(
            pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM | GST_PAD_PROBE_TYPE_SCHEDULING),
            &DataFlow::OnData, new Counter(m_count), [](gpointer data) { delete static_cast<Counter*>(data); });
        // Only a probe that was added is recorded, with its own pad reference, for removal in the
        // destructor.
        if (id != 0)
            m_probes.emplace_back(GST_PAD(gst_object_ref(pad)), id);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
}

GstPadProbeReturn DataFlow::OnData(GstPad*, GstPadProbeInfo*, gpointer counter)
{
    ++**static_cast<Counter*>(counter);
    // GST_PAD_PROBE_OK lets the data pass on unchanged. The probe only counts.
    return GST_PAD_PROBE_OK;
}

}  // namespace corvane::media
