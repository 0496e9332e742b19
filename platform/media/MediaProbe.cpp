/*
 * Reads what a recording file holds from its container header with libavformat, without decoding
 * anything. The container is recognised by the demuxer's name. Each stream gets a kind, a codec,
 * its number among the streams of the same kind and a length in 100-ns units. For video streams
 * the container's index also gives when the last picture begins and when the last packet is
 * decoded. A stream's length falls back to an AVI frame count, and the file's length falls back to
 * the longest stream.
 */
#include "platform/media/MediaProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <algorithm>
#include <cstring>
#include <memory>

namespace corvane::media {
namespace {

struct InputCloser {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};

Codec CodecOf(AVCodecID id)
{
    // Several PCM sample layouts collapse into one PCM codec, and any codec not listed becomes
    // Other.
    switch (id) {
    case AV_CODEC_ID_H264: return Codec::H264;
    case AV_CODEC_ID_HEVC: return Codec::HEVC;
    case AV_CODEC_ID_AAC: return Codec::AAC;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S32LE:
    case AV_CODEC_ID_PCM_F32LE: return Codec::PCM;
    case AV_CODEC_ID_MP3: return Codec::MP3;
    case AV_CODEC_ID_PCM_ALAW: return Codec::ALaw;
    case AV_CODEC_ID_PCM_MULAW: return Codec::MuLaw;
    case AV_CODEC_ID_ADPCM_IMA_WAV: return Codec::AdpcmIma;
    case AV_CODEC_ID_ADPCM_MS: return Codec::AdpcmMs;
    case AV_CODEC_ID_MOV_TEXT:
    case AV_CODEC_ID_TEXT:
    case AV_CODEC_ID_SUBRIP: return Codec::Text;
    default: return Codec::Other;
    }
}

int64_t To100ns(int64_t value, AVRational timeBase)
{
    // Rescales with rounding; for example, 90000 ticks in a 1/90000 time base give 10,000,000.
    return av_rescale_q(value, timeBase, AVRational{1, 10'000'000});
}

// The time of the latest entry of the stream's index that is shown (the index is in decoding
// order), -1 when the index has none.
int64_t LastPacket(AVStream* st)
{
    // Walks the index from its end, skipping entries marked to be discarded or that have no time;
    // a negative time is clamped to 0.
    for (int i = avformat_index_get_entries_count(st) - 1; i >= 0; --i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (e && !(e->flags & AVINDEX_DISCARD_FRAME) && e->timestamp != AV_NOPTS_VALUE)
            return std::max<int64_t>(To100ns(e->timestamp, st->time_base), 0);
    }
    return -1;
}

// The start of the last picture: the stream's last packet, else one frame before the stream's end.
int64_t LastPicture(AVStream* st)
{
    if (const int64_t last = LastPacket(st); last >= 0)
        return last;
    // The average frame rate is used first, and the base rate only when it is not set. Example:
    // start 0 and duration 900000 in a 1/90000 time base end at 100,000,000; at 25 frames per
    // second one frame is 400,000, so the last picture begins at 99,600,000.
    const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (st->duration == AV_NOPTS_VALUE || st->duration <= 0 || rate.num <= 0 || rate.den <= 0)
        return -1;
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const int64_t end = To100ns(start + st->duration, st->time_base);
    return std::max<int64_t>(end - av_rescale(10'000'000, rate.den, rate.num), 0);
}

}  // namespace

std::optional<MediaInfo> ProbeMedia(const std::string& path)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    // Owning the context from here closes the input on every return below.
    std::unique_ptr<AVFormatContext, InputCloser> ctx(raw);

    MediaInfo info;
    const char* fmt = ctx->iformat ? ctx->iformat->name : "";
    // The MP4 demuxer's name begins with mov, so a prefix match covers it; every other format
    // stays Unknown.
    if (std::strncmp(fmt, "mov", 3) == 0)
        info.container = Container::Mp4;
    else if (std::strcmp(fmt, "avi") == 0)
        info.container = Container::Avi;

    // One counter per StreamKind value gives kindIndex: streams of video, audio and video are
    // numbered video 0, audio 0 and video 1.
    int counts[5] = {};
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* st = ctx->streams[i];
        StreamInfo s;
        const AVCodecParameters* par = st->codecpar;
        switch (par ? par->codec_type : AVMEDIA_TYPE_UNKNOWN) {
        case AVMEDIA_TYPE_VIDEO: s.kind = StreamKind::Video; break;
        case AVMEDIA_TYPE_AUDIO: s.kind = StreamKind::Audio; break;
        case AVMEDIA_TYPE_SUBTITLE: s.kind = StreamKind::Text; break;
        default: s.kind = StreamKind::Other; break;
        }
        s.codec = par ? CodecOf(par->codec_id) : Codec::None;
        // A subtitle stream counts as Text whatever codec it declares.
        if (s.kind == StreamKind::Text)
            s.codec = Codec::Text;
        s.kindIndex = counts[static_cast<int>(s.kind)]++;
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            s.duration100ns = static_cast<int64_t>(static_cast<double>(st->duration) * av_q2d(st->time_base) * 1e7);
        else if (info.container == Container::Avi && st->nb_frames > 0)
            // An AVI stream's length counts units of its time base (for sound, which libavformat
            // gives no duration, its samples or blocks).
            s.duration100ns = To100ns(st->nb_frames, st->time_base);
        if (s.kind == StreamKind::Video) {
            s.lastPicture100ns = LastPicture(st);
            s.lastPacket100ns = LastPacket(st);
        }
        info.streams.push_back(s);
    }
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
        // The container's duration is in microseconds. Without it, the longest stream's length is
        // used, and the result stays 0 when no stream has one.
        info.duration100ns = ctx->duration * 10;   // microseconds to 100 ns
    } else {
        for (const auto& s : info.streams)
            info.duration100ns = std::max(info.duration100ns, s.duration100ns);
    }
    return info;
}

const char* KindName(StreamKind kind)
{
    switch (kind) {
    case StreamKind::Stream: return "stream";
    case StreamKind::Video: return "video";
    case StreamKind::Audio: return "audio";
    case StreamKind::Text: return "text";
    case StreamKind::Other: return "other";
    }
    // Reached only for a value outside the enumeration.
    return "other";
}

const char* CodecName(Codec codec)
{
    switch (codec) {
    case Codec::None: return "none";
    case Codec::Raw: return "raw";
    case Codec::H264: return "H.264";
    case Codec::HEVC: return "HEVC";
    case Codec::AAC: return "AAC";
    case Codec::PCM: return "PCM";
    case Codec::MP3: return "MP3";
    case Codec::ALaw: return "A-law";
    case Codec::MuLaw: return "mu-law";
    case Codec::AdpcmIma: return "IMA ADPCM";
    case Codec::AdpcmMs: return "MS ADPCM";
    case Codec::Text: return "text";
    case Codec::Other: return "other";
    }
    return "other";
}

}  // namespace corvane::media
