#pragma once
// How far a demuxer may read ahead of the decoder chains it feeds.
//
// Each chain starts with a queue. While a chain waits for its first output its queue holds
// about a second: the decoder is taking from it, so it never stalls the demuxer for long, and
// filling seconds of room at full speed would take the processors the first pictures need.
// A chain whose output has started (its sink has a picture and waits) must not stop the
// demuxer before its siblings have their first output too: a decoder with frame threads, a
// low frame rate or a slow rate needs seconds of stream before its first picture. So its
// queue's time is not capped until every chain of the demuxer has output. From then on each
// queue's room grows with playback up to seconds, and never below twice what the start needed.
// A flush or a new stream starts over.

#include "platform/media/Gst.h"

namespace corvane::media {

// Watches the chain from `queue` to `last` (the same element for a chain that is only a
// queue). `demuxer` is the element that feeds it; the chains of one demuxer share the rule.
void WatchReadAhead(GstElement* demuxer, GstElement* queue, GstElement* last);

// The room a chain's queue gives at first and while playing at the latest.
inline constexpr GstClockTime kStartReadAhead = 1 * GST_SECOND;
inline constexpr GstClockTime kReadAhead = 4 * GST_SECOND;

}  // namespace corvane::media
