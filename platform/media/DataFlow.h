#pragma once
// Counts what flows out of the pads of a pipeline's elements (buffers and downstream events,
// reads of a pulling demuxer included) while the object lives: a start that is slow still
// moves data, a stuck one does not.

#include "platform/media/Gst.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::media {

class DataFlow {
public:
    // Watches the source pads of every element in the pipeline now, at any depth.
    explicit DataFlow(GstElement* pipeline);
    ~DataFlow();
    DataFlow(const DataFlow&) = delete;
    DataFlow& operator=(const DataFlow&) = delete;

    std::uint64_t Count() const { return m_count->load(); }

private:
    // Shared with each probe: one may still be running when it is removed.
    using Counter = std::shared_ptr<std::atomic<std::uint64_t>>;

    void Watch(GstElement* element);
    static GstPadProbeReturn OnData(GstPad* pad, GstPadProbeInfo* info, gpointer counter);

    Counter m_count = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::vector<std::pair<GstPad*, gulong>> m_probes;
};

}  // namespace corvane::media
