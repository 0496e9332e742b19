#include "platform/media/ReadAhead.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane::media {
namespace {

// Once pictures follow the first, the room grows a few times faster than playback moves on,
// so that a slow card does not starve playback and the filling never comes in one burst that
// would make pictures late.
constexpr GstClockTime kGrowthPerPlayed = 3;
constexpr GstClockTime kGrowthStep = GST_SECOND / 10;
constexpr GstClockTime kUncapped = 0;

struct Group;

// One decoder chain of a demuxer. Fields other than the queue are guarded by the group's mutex.
struct Chain {
    std::shared_ptr<Group> group;
    GWeakRef queue;
    bool started = false;                         // output since the last flush or stream start
    GstClockTime first = GST_CLOCK_TIME_NONE;    // the first picture's time after that
    GstClockTime growth = kStartReadAhead;
    GstClockTime applied = kStartReadAhead;

    Chain(std::shared_ptr<Group> g, GstElement* q);
    ~Chain();
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
};

struct Group {
    std::mutex mutex;
    std::vector<Chain*> chains;
    bool allStarted = false;
    GstClockTime floor = 0;   // twice what the last chain to start held back from the others
};

Chain::Chain(std::shared_ptr<Group> g, GstElement* q) : group(std::move(g))
{
    g_weak_ref_init(&queue, q);
    std::lock_guard lock(group->mutex);
    group->chains.push_back(this);
    group->allStarted = false;
}

Chain::~Chain()
{
    {
        std::lock_guard lock(group->mutex);
        group->chains.erase(std::remove(group->chains.begin(), group->chains.end(), this), group->chains.end());
    }
    g_weak_ref_clear(&queue);
}

// Queue limits decided under the group's lock and set after it: setting one takes the queue's lock.
using Settings = std::vector<std::pair<GstElement*, GstClockTime>>;

void Plan(Settings& settings, Chain& chain, GstClockTime limit)
{
    chain.applied = limit;
    if (auto* queue = static_cast<GstElement*>(g_weak_ref_get(&chain.queue)))
        settings.emplace_back(queue, limit);
}

void Apply(Settings& settings)
{
    for (auto& [queue, limit] : settings) {
        g_object_set(queue, "max-size-time", limit, nullptr);
        gst_object_unref(queue);
    }
    settings.clear();
}

GstClockTime Level(Chain& chain)
{
    guint64 level = 0;
    if (auto* queue = static_cast<GstElement*>(g_weak_ref_get(&chain.queue))) {
        g_object_get(queue, "current-level-time", &level, nullptr);
        gst_object_unref(queue);
    }
    return level;
}

GstClockTime Limit(const Group& group, const Chain& chain) { return std::max(chain.growth, group.floor); }

void Restart(Chain& chain)
{
    Group& group = *chain.group;
    Settings settings;
    {
        std::lock_guard lock(group.mutex);
        chain.started = false;
        chain.first = GST_CLOCK_TIME_NONE;
        chain.growth = kStartReadAhead;
        group.allStarted = false;
        Plan(settings, chain, kStartReadAhead);
    }
    Apply(settings);
}

void Started(Chain& chain)
{
    Group& group = *chain.group;
    Settings settings;
    {
        std::lock_guard lock(group.mutex);
        if (chain.started)
            return;
        chain.started = true;
        if (!std::all_of(group.chains.begin(), group.chains.end(), [](const Chain* c) { return c->started; })) {
            // Its sink waits now: the demuxer must go on for the siblings.
            Plan(settings, chain, kUncapped);
        } else {
            // The siblings that started earlier ran ahead of this chain's input by what its
            // decoder held back before its first output: what playing needs them to keep.
            group.allStarted = true;
            const GstClockTime own = Level(chain);
            GstClockTime ahead = 0;
            for (Chain* c : group.chains)
                if (c != &chain)
                    ahead = std::max(ahead, Level(*c));
            group.floor = ahead > own ? 2 * (ahead - own) : 0;
            for (Chain* c : group.chains)
                Plan(settings, *c, Limit(group, *c));
        }
    }
    Apply(settings);
}

void Played(Chain& chain, GstClockTime pts)
{
    Group& group = *chain.group;
    Settings settings;
    {
        std::lock_guard lock(group.mutex);
        if (chain.growth >= kReadAhead)
            return;
        if (!GST_CLOCK_TIME_IS_VALID(pts)) {
            chain.growth = kReadAhead;
        } else if (!GST_CLOCK_TIME_IS_VALID(chain.first)) {
            chain.first = pts;
            return;
        } else {
            const GstClockTime played = pts > chain.first ? pts - chain.first : 0;
            const GstClockTime wanted = std::min(kReadAhead, kStartReadAhead + kGrowthPerPlayed * played);
            if (wanted < chain.growth + kGrowthStep && wanted != kReadAhead)
                return;
            chain.growth = wanted;
        }
        if (group.allStarted && Limit(group, chain) != chain.applied)
            Plan(settings, chain, Limit(group, chain));
    }
    Apply(settings);
}

GstPadProbeReturn OnChainInput(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
    if (type == GST_EVENT_FLUSH_STOP || type == GST_EVENT_STREAM_START)
        Restart(**static_cast<std::shared_ptr<Chain>*>(data));
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn OnChainOutput(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    Chain& chain = **static_cast<std::shared_ptr<Chain>*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        Started(chain);
        Played(chain, GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info)));
    } else {
        // A stream that ends or pauses before any data lets its sink start as well.
        const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
        if (type == GST_EVENT_EOS || type == GST_EVENT_GAP)
            Started(chain);
    }
    return GST_PAD_PROBE_OK;
}

void AddProbe(GstElement* element, const char* pad, GstPadProbeType type, GstPadProbeCallback callback,
              const std::shared_ptr<Chain>& chain)
{
    GstPad* p = gst_element_get_static_pad(element, pad);
    gst_pad_add_probe(p, type, callback, new std::shared_ptr<Chain>(chain),
                      [](gpointer data) { delete static_cast<std::shared_ptr<Chain>*>(data); });
    gst_object_unref(p);
}

std::shared_ptr<Group> GroupOf(GstElement* demuxer)
{
    static std::mutex mutex;
    static const GQuark key = g_quark_from_static_string("corvane-read-ahead");
    std::lock_guard lock(mutex);
    if (auto* held = static_cast<std::shared_ptr<Group>*>(g_object_get_qdata(G_OBJECT(demuxer), key)))
        return *held;
    auto group = std::make_shared<Group>();
    g_object_set_qdata_full(G_OBJECT(demuxer), key, new std::shared_ptr<Group>(group),
                            [](gpointer data) { delete static_cast<std::shared_ptr<Group>*>(data); });
    return group;
}

}  // namespace

void WatchReadAhead(GstElement* demuxer, GstElement* queue, GstElement* last)
{
    g_object_set(queue, "max-size-time", kStartReadAhead, nullptr);
    // Weak: the probes sit on pads of the chain's own elements.
    auto chain = std::make_shared<Chain>(GroupOf(demuxer), queue);
    AddProbe(queue, "sink", static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
             &OnChainInput, chain);
    AddProbe(last, "src", static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
             &OnChainOutput, chain);
}

}  // namespace corvane::media
