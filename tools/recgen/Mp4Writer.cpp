/*
 * Writes MP4 recordings through libavformat. PlanVideo lays out the timing of each second's
 * pictures. WriteMp4 creates the video stream from the cached encoded second, plus optional AAC
 * and tx3g text streams, writes them second by second into a ".part" file, and commits it with
 * CommitPartFile. RecordingName builds time-stamped file names, and WriteMp4Pair writes two
 * channels from the same drive under matching names.
 */
#include "tools/recgen/RecGen.h"
#include "tools/recgen/PartFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace recgen {

namespace {

// The I/O context is closed before the format context is freed, because avformat_free_context does
// not close pb.
struct OutputFree {
    void operator()(AVFormatContext* oc) const {
        if (oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
};
struct CodecCtxFree { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct PacketFree { void operator()(AVPacket* p) const { av_packet_free(&p); } };

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Empty data leaves extradata unset and counts as success. Otherwise the zeroed padding that
// FFmpeg expects after extradata is allocated too.
bool SetExtradata(AVCodecParameters* par, const std::vector<uint8_t>& data) {
    if (data.empty()) return true;
    par->extradata = static_cast<uint8_t*>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) return false;
    std::copy(data.begin(), data.end(), par->extradata);
    par->extradata_size = static_cast<int>(data.size());
    return true;
}

// The tx3g sample description that FFmpeg's own timed-text encoder writes.
std::vector<uint8_t> MovTextDescription() {
    std::vector<uint8_t> out;
    // The encoder is opened only to copy its extradata. When it is missing or fails to open, the
    // result is empty, which SetExtradata then skips.
    const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MOV_TEXT);
    if (!enc) return out;
    std::unique_ptr<AVCodecContext, CodecCtxFree> ctx(avcodec_alloc_context3(enc));
    ctx->time_base = AVRational{1, 1000};
    ctx->width = 160;
    ctx->height = 32;
    if (avcodec_open2(ctx.get(), enc, nullptr) < 0) return out;
    out.assign(ctx->extradata, ctx->extradata + ctx->extradata_size);
    return out;
}

// One picture of the video track, in ticks of fps * 1000 a second.
struct PlannedPicture {
    int gopFrame = 0;   // the frame of the encoded second it shows
    int64_t start = 0;
    int64_t duration = 0;
};

// The pictures of each second: every frame of the encoded second, or in the slow seconds at the
// end its first frames (a closed GOP still) spread over the second; the frames left out at the
// end are gone and the last picture lasts until the end.
std::vector<std::vector<PlannedPicture>> PlanVideo(const Drive& drive, const Mp4Options& o, std::string* error) {
    // A second is fps * 1000 ticks, so lower slow-end rates split it finely; fps 30 gives 30000
    // ticks.
    std::vector<std::vector<PlannedPicture>> seconds(size_t(drive.seconds));
    const int64_t second = int64_t(o.fps) * 1000;
    // The slow end must fit inside the recording and must run at a rate from 1 to below fps.
    if (o.slowEndSeconds < 0 || o.slowEndSeconds > drive.seconds ||
        (o.slowEndSeconds > 0 && (o.slowEndFps < 1 || o.slowEndFps >= o.fps))) {
        if (error) *error = "the slow end needs seconds within the recording and a lower frame rate";
        return {};
    }
    int64_t total = 0;
    for (int s = 0; s < drive.seconds; ++s) {
        // The slow seconds are the last slowEndSeconds seconds.
        const int rate = s >= drive.seconds - o.slowEndSeconds ? o.slowEndFps : o.fps;
        for (int k = 0; k < rate; ++k) {
            // With fps 30 and slowEndFps 4, a slow second holds pictures at 0, 7500, 15000 and
            // 22500, each 7500 ticks long, showing GOP frames 0..3.
            const int64_t start = s * second + av_rescale(k, second, rate);
            const int64_t next = s * second + av_rescale(k + 1, second, rate);
            seconds[size_t(s)].push_back(PlannedPicture{k, start, next - start});
        }
        total += rate;
    }
    // At least one picture must remain, which is what makes the find_if below succeed.
    if (o.droppedAtEnd < 0 || o.droppedAtEnd >= total) {
        if (error) *error = "more frames to leave out than the recording has";
        return {};
    }
    // Whole seconds at the end may lose all their pictures; the picture left last lasts until the end.
    auto lastPictures = [&]() -> std::vector<PlannedPicture>& {
        // The search runs backwards and skips seconds that dropping has already emptied.
        return *std::find_if(seconds.rbegin(), seconds.rend(), [](const auto& v) { return !v.empty(); });
    };
    for (int dropped = 0; dropped < o.droppedAtEnd; ++dropped) lastPictures().pop_back();
    PlannedPicture& last = lastPictures().back();
    // For a 10-second recording at fps 30 with 2 frames dropped, the last picture starts at 297000
    // and is stretched to 3000 ticks instead of 1000.
    last.duration = int64_t(drive.seconds) * second - last.start;
    return seconds;
}

}  // namespace

bool WriteMp4(const std::string& path, const Drive& drive, const Mp4Options& o, std::string* error) {
    // A soundSeconds of 0 means the sound lasts the whole recording.
    if (o.soundSeconds < 0 || o.soundSeconds > drive.seconds) {
        if (error) *error = "the sound cannot last longer than the recording";
        return false;
    }
    const auto plan = PlanVideo(drive, o, error);
    if (plan.empty()) return false;
    // The global header is requested because the MP4 streams carry their parameter sets in
    // extradata.
    const VideoGop& gop = EncodedSecond(o.codec, o.width, o.height, o.fps, true, o.bitRate, error);
    if (gop.frames.empty()) return false;
    AudioTrack audio;
    if (o.audio) {
        audio = EncodeAac(16000, 1, o.soundSeconds > 0 ? o.soundSeconds : drive.seconds, error);
        if (audio.packets.empty()) return false;
    }
    // All writes go to the ".part" path. Only CommitPartFile moves the result to the final name,
    // and fail deletes the ".part" file.
    const std::string tmp = path + ".part";
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, "mp4", tmp.c_str());
    if (rc < 0 || !raw) {
        if (error) *error = "mp4 muxer: " + AvError(rc);
        return false;
    }
    std::unique_ptr<AVFormatContext, OutputFree> oc(raw);

    AVStream* vs = avformat_new_stream(oc.get(), nullptr);
    const AVRational ticks{1, o.fps * 1000};   // the unit of the planned pictures
    vs->time_base = ticks;
    vs->avg_frame_rate = AVRational{o.fps, 1};
    AVCodecParameters* vp = vs->codecpar;
    vp->codec_type = AVMEDIA_TYPE_VIDEO;
    vp->codec_id = o.codec == VideoCodec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
    // The hvc1 tag marks HEVC whose parameter sets are held in the sample description.
    if (o.codec == VideoCodec::HEVC) vp->codec_tag = MKTAG('h', 'v', 'c', '1');
    vp->width = o.width;
    vp->height = o.height;
    vp->format = AV_PIX_FMT_YUV420P;
    if (!SetExtradata(vp, gop.extradata)) return false;

    AVStream* as = nullptr;
    if (o.audio) {
        as = avformat_new_stream(oc.get(), nullptr);
        as->time_base = AVRational{1, audio.sampleRate};
        AVCodecParameters* ap = as->codecpar;
        ap->codec_type = AVMEDIA_TYPE_AUDIO;
        ap->codec_id = AV_CODEC_ID_AAC;
        ap->sample_rate = audio.sampleRate;
        av_channel_layout_default(&ap->ch_layout, audio.channels);
        ap->frame_size = audio.frameSize;
        ap->format = AV_SAMPLE_FMT_FLTP;
        if (!SetExtradata(ap, audio.extradata)) return false;
    }

    AVStream* ts = nullptr;
    std::vector<Mp4Options::RawSample> rawText;
    if (o.text) {
        ts = avformat_new_stream(oc.get(), nullptr);
        ts->time_base = AVRational{1, 1000};
        AVCodecParameters* tp = ts->codecpar;
        tp->codec_type = AVMEDIA_TYPE_SUBTITLE;
        tp->codec_id = AV_CODEC_ID_MOV_TEXT;
        tp->width = o.width;
        tp->height = 32;
        if (!SetExtradata(tp, MovTextDescription())) return false;
        // Without raw samples, the lines from Mp4TextSamples are packed with Tx3gSample; otherwise
        // the given bytes are used as they are.
        if (o.rawText.empty()) {
            for (const auto& line : Mp4TextSamples(drive, o.textOptions)) rawText.push_back({line.ms, Tx3gSample(line.text)});
        } else {
            rawText = o.rawText;
        }
    }

    if ((rc = avio_open(&oc->pb, tmp.c_str(), AVIO_FLAG_WRITE)) < 0) {
        if (error) *error = "cannot create " + tmp + ": " + AvError(rc);
        return false;
    }
    // Used after the file is open: it records the error, closes the file and deletes the ".part"
    // file.
    auto fail = [&](const std::string& what, int code) {
        if (error) *error = what + ": " + AvError(code);
        avio_closep(&oc->pb);
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    };
    if ((rc = avformat_write_header(oc.get(), nullptr)) < 0) return fail("mp4 header", rc);

    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    // Timestamps are rescaled from their own unit into the stream's time base, which the muxer may
    // have changed in write_header. pts equals dts because there are no B-frames.
    auto write = [&](AVStream* st, const std::vector<uint8_t>& data, int64_t ts, int64_t dur, AVRational tb, bool key) {
        if (av_new_packet(pkt.get(), static_cast<int>(data.size())) < 0) return AVERROR(ENOMEM);
        std::copy(data.begin(), data.end(), pkt->data);
        pkt->stream_index = st->index;
        pkt->pts = pkt->dts = av_rescale_q(ts, tb, st->time_base);
        pkt->duration = av_rescale_q(dur, tb, st->time_base);
        pkt->flags = key ? AV_PKT_FLAG_KEY : 0;
        const int written = av_write_frame(oc.get(), pkt.get());  // the packet stays ours
        av_packet_unref(pkt.get());
        return written;
    };

    // A second at a time: its video, its audio, then its text lines, so each second's lines lie
    // together in one chunk as a camera writes them. FFmpeg's muxer closes the text before the
    // next second with an empty 2-byte sample, as in the files it writes.
    size_t ai = 0, ti = 0;
    for (int s = 0; s < drive.seconds; ++s) {
        for (const PlannedPicture& picture : plan[size_t(s)]) {
            const auto& fr = gop.frames[size_t(picture.gopFrame)];
            if ((rc = write(vs, fr.data, picture.start, picture.duration, ticks, fr.key)) < 0)
                return fail("video packet", rc);
        }
        if (as) {
            const AVRational atb{1, audio.sampleRate};
            // This takes the audio packets that start before the end of second s; at 16000 Hz,
            // second 0 takes those with pts below 16000.
            while (ai < audio.packets.size() && audio.packets[ai].pts < int64_t(s + 1) * audio.sampleRate) {
                const auto& ap = audio.packets[ai++];
                if ((rc = write(as, ap.data, ap.pts, audio.frameSize, atb, true)) < 0) return fail("audio packet", rc);
            }
        }
        if (ts) {
            // The last second also writes every remaining text sample, including any timed past
            // the end.
            while (ti < rawText.size() && (rawText[ti].ms < int64_t(s + 1) * 1000 || s + 1 == drive.seconds)) {
                const auto& sample = rawText[ti++];
                // Each text sample is given 100 ms.
                if ((rc = write(ts, sample.bytes, sample.ms, 100, AVRational{1, 1000}, true)) < 0)
                    return fail("text sample", rc);
            }
        }
    }
    if ((rc = av_write_trailer(oc.get())) < 0) return fail("mp4 trailer", rc);
    avio_closep(&oc->pb);
    return CommitPartFile(tmp, path, error);
}

std::string RecordingName(const std::string& prefix, int64_t utc, const std::string& channel,
                          const std::string& extension, bool compact) {
    // localtime_r uses the process time zone, so names follow TZ. The compact form joins date and
    // time as digits around a single underscore.
    const time_t t = static_cast<time_t>(utc);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[128];
    std::snprintf(buf, sizeof buf, compact ? "%04d%02d%02d_%02d%02d%02d" : "%04d_%02d_%02d_%02d_%02d_%02d",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // This gives prefix, timestamp and channel joined by underscores, for example
    // REC_<timestamp>_F.mp4.
    return prefix + "_" + buf + "_" + channel + "." + extension;
}

// Both files use drive.startUtc, so their names differ only by channel: F/R, or SL/SR when side is
// set. If the first write fails, the second is not attempted. The paths are stored only when both
// writes succeed.
bool WriteMp4Pair(const std::string& folder, const std::string& prefix, const Drive& drive, const Mp4Options& o,
                  const PairNames& names, std::string* firstPath, std::string* secondPath, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string a = (std::filesystem::path(folder) /
                           RecordingName(prefix, drive.startUtc, names.side ? "SL" : "F", "mp4", names.compact)).string();
    const std::string b = (std::filesystem::path(folder) /
                           RecordingName(prefix, drive.startUtc, names.side ? "SR" : "R", "mp4", names.compact)).string();
    if (!WriteMp4(a, drive, o, error) || !WriteMp4(b, drive, o, error)) return false;
    if (firstPath) *firstPath = a;
    if (secondPath) *secondPath = b;
    return true;
}

}  // namespace recgen
