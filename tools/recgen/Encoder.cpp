/*
 * Produces the codec data for recordings. Encode paints fps synthetic YUV frames and pushes them
 * through libx264 or libx265 using Drain. It then checks that exactly one closed GOP came back,
 * and EncodedSecond caches that result per parameter tuple under a mutex. MakePcm computes a tone
 * from absolute sample indices, and EncodeAac converts it to planar float frames for FFmpeg's AAC
 * encoder. Both encoders quiet the logs first and flush with a null frame before handing over
 * their packets.
 */
#include "tools/recgen/Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace recgen {
namespace {

// These deleters let every early return free the FFmpeg objects. The free functions take a pointer
// to the pointer, so they get the address of a local copy.
struct CodecCtxFree { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct FrameFree { void operator()(AVFrame* f) const { av_frame_free(&f); } };
struct PacketFree { void operator()(AVPacket* p) const { av_packet_free(&p); } };
using CodecCtx = std::unique_ptr<AVCodecContext, CodecCtxFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Turns a negative AVERROR code into text, using a zeroed buffer of the size av_strerror expects.
std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Sends one frame (or the flush) and collects every packet the encoder gives back.
bool Drain(AVCodecContext* ctx, const AVFrame* frame, std::vector<EncodedPacket>& out, std::string* error) {
    // A null frame starts the flush. After sending, packets are received until the encoder answers
    // EAGAIN (it needs more input) or EOF (the flush is finished); both of those end the call with
    // success.
    int rc = avcodec_send_frame(ctx, frame);
    if (rc < 0) {
        if (error) *error = "encoder refused a frame: " + AvError(rc);
        return false;
    }
    Packet pkt(av_packet_alloc());
    while ((rc = avcodec_receive_packet(ctx, pkt.get())) == 0) {
        EncodedPacket p;
        // The bytes are copied into an owned vector before av_packet_unref, which lets the same
        // AVPacket be reused for the next receive.
        p.data.assign(pkt->data, pkt->data + pkt->size);
        p.pts = pkt->pts;
        p.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
        out.push_back(std::move(p));
        av_packet_unref(pkt.get());
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
        if (error) *error = "encoder failed: " + AvError(rc);
        return false;
    }
    return true;
}

void PaintFrame(AVFrame* f, int index, int fps) {
    // A road-like scene drifting sideways, with grain so the bit rate resembles a camera's.
    uint32_t seed = 12345u + static_cast<uint32_t>(index);
    // The scene shifts 4 pixels per frame, so at 10 fps it has drifted 40 pixels by the end of the
    // second.
    const int shift = index * 4;
    for (int y = 0; y < f->height; ++y) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        const bool sky = y < f->height * 2 / 5;
        for (int x = 0; x < f->width; ++x) {
            // The linear congruential step runs once per pixel, and its seed depends only on the
            // frame index. Each frame is therefore identical from run to run.
            seed = seed * 1664525u + 1013904223u;
            // The sky is the top 2/5 of the picture and brightens downward from 170 to about 209.
            // Below it is a 16-pixel checkerboard at 60 or 100, with a 120 brighter mark where the
            // shifted column offset is a multiple of 64.
            int v = sky ? 170 + (y * 40) / f->height
                        : 60 + (((x + shift) / 16 + y / 16) % 2) * 40 + ((x - f->width / 2 + shift % 32) % 64 == 0 ? 120 : 0);
            // The grain comes from the top 8 bits of the seed and lies in -12..11.
            v += static_cast<int>((seed >> 24) % 24) - 12;
            // Clamped to 16..235, the limited luma range.
            row[x] = static_cast<uint8_t>(std::clamp(v, 16, 235));
        }
    }
    // In 4:2:0 the chroma planes are half size. Plane 1 is a small vertical gradient from 128 up
    // to about 137, and plane 2 falls by 1 per frame within the second.
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < f->height / 2; ++y)
            for (int x = 0; x < f->width / 2; ++x)
                f->data[p][y * f->linesize[p] + x] =
                    static_cast<uint8_t>(p == 1 ? 128 + (y * 20) / f->height : 128 - (index % fps));
}

// The encoders' progress notes are noise in test and tool output.
void QuietLogs() {
    // The level is only lowered while it still has the default INFO value, so a level the caller
    // chose is kept.
    if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_ERROR);
}

VideoGop Encode(VideoCodec codec, int width, int height, int fps, bool globalHeader, int64_t bitRate, std::string* error) {
    QuietLogs();
    VideoGop gop;
    gop.codec = codec;
    gop.width = width;
    gop.height = height;
    gop.fps = fps;
    gop.globalHeader = globalHeader;
    const char* name = codec == VideoCodec::H264 ? "libx264" : "libx265";
    const AVCodec* enc = avcodec_find_encoder_by_name(name);
    if (!enc) {
        if (error) *error = std::string("encoder not available: ") + name;
        return gop;
    }
    CodecCtx ctx(avcodec_alloc_context3(enc));
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, fps};
    ctx->framerate = AVRational{fps, 1};
    // With the keyframe interval fixed at fps and no B-frames, the second has exactly one
    // keyframe, and output order matches pts order.
    ctx->gop_size = fps;
    ctx->keyint_min = fps;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    if (bitRate > 0) {
        ctx->bit_rate = bitRate;
        ctx->rc_max_rate = bitRate;
        // The rate buffer is set to one second's worth of bits.
        ctx->rc_buffer_size = static_cast<int>(bitRate);
    }
    // This flag puts the parameter sets into extradata instead of sending them in-band.
    if (globalHeader) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    if (codec == VideoCodec::H264) {
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    } else {
        // x265 receives the same one-second closed GOP without B-frames through its own parameter
        // string, with frame threading and thread pools turned off.
        const std::string params = "log-level=error:open-gop=0:bframes=0:keyint=" + std::to_string(fps) +
                                   ":min-keyint=" + std::to_string(fps) + ":frame-threads=1:pools=none";
        av_opt_set(ctx->priv_data, "x265-params", params.c_str(), 0);
    }
    int rc = avcodec_open2(ctx.get(), enc, nullptr);
    if (rc < 0) {
        if (error) *error = std::string("cannot open ") + name + ": " + AvError(rc);
        return gop;
    }
    Frame frame(av_frame_alloc());
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    if ((rc = av_frame_get_buffer(frame.get(), 0)) < 0) {
        if (error) *error = "frame buffer: " + AvError(rc);
        return gop;
    }
    std::vector<EncodedPacket> out;
    for (int i = 0; i < fps; ++i) {
        // The frame is made writable before repainting, in case the encoder still holds a
        // reference to the previous buffer.
        av_frame_make_writable(frame.get());
        PaintFrame(frame.get(), i, fps);
        frame->pts = i;
        frame->pict_type = i == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (!Drain(ctx.get(), frame.get(), out, error)) return gop;
    }
    if (!Drain(ctx.get(), nullptr, out, error)) return gop;
    // For fps 10 the check requires exactly 10 packets, the first one a keyframe. On any failure
    // the gop is returned with empty frames, and callers test for that.
    if (static_cast<int>(out.size()) != fps || out.empty() || !out.front().key) {
        if (error) *error = "encoder did not give one closed GOP";
        return gop;
    }
    if (ctx->extradata_size > 0) gop.extradata.assign(ctx->extradata, ctx->extradata + ctx->extradata_size);
    gop.frames = std::move(out);
    return gop;
}

}  // namespace

// The cache is keyed by every parameter. An entry whose frames are empty, from an earlier failure,
// is encoded again, so *error is set again on each failed call. A cached success leaves *error
// untouched. References to map entries stay valid when other keys are inserted.
const VideoGop& EncodedSecond(VideoCodec codec, int width, int height, int fps, bool globalHeader,
                              int64_t bitRate, std::string* error) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int, int, int, bool, int64_t>, VideoGop> cache;
    std::lock_guard lock(mutex);
    const auto key = std::make_tuple(static_cast<int>(codec), width, height, fps, globalHeader, bitRate);
    auto it = cache.find(key);
    if (it == cache.end() || it->second.frames.empty()) {
        it = cache.insert_or_assign(key, Encode(codec, width, height, fps, globalHeader, bitRate, error)).first;
    }
    return it->second;
}

// Each sample is computed from its absolute index, so chunks requested back to back join without a
// seam in the tone. The tone is 110 Hz plus a weaker 220 Hz, scaled to half of full scale.
std::vector<int16_t> MakePcm(int sampleRate, int channels, int64_t firstSample, int64_t count) {
    std::vector<int16_t> pcm(static_cast<size_t>(count * channels));
    uint32_t seed = static_cast<uint32_t>(firstSample) * 2654435761u;
    for (int64_t i = 0; i < count; ++i) {
        const double t = double(firstSample + i) / sampleRate;
        seed = seed * 1664525u + 1013904223u;
        const double engine = 0.25 * std::sin(2 * M_PI * 110 * t) + 0.1 * std::sin(2 * M_PI * 220 * t);
        const double hiss = ((seed >> 16) % 2000 - 1000) / 20000.0;
        const auto v = static_cast<int16_t>(std::lround((engine + hiss) * 32767 * 0.5));
        // The same value is written to every channel, interleaved.
        for (int c = 0; c < channels; ++c) pcm[size_t(i * channels + c)] = v;
    }
    return pcm;
}

AudioTrack EncodeAac(int sampleRate, int channels, double seconds, std::string* error) {
    QuietLogs();
    AudioTrack track;
    // Returns an empty track with *error set when FFmpeg has no AAC encoder.
    const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!enc) {
        if (error) *error = "AAC encoder not available";
        return track;
    }
    CodecCtx ctx(avcodec_alloc_context3(enc));
    ctx->sample_rate = sampleRate;
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = 32000 * channels;
    ctx->time_base = AVRational{1, sampleRate};
    // The global header puts the AAC configuration in extradata, which is copied into
    // track.extradata below.
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(ctx.get(), enc, nullptr);
    if (rc < 0) {
        if (error) *error = "cannot open the AAC encoder: " + AvError(rc);
        return track;
    }
    track.sampleRate = sampleRate;
    track.channels = channels;
    track.frameSize = ctx->frame_size;
    track.extradata.assign(ctx->extradata, ctx->extradata + ctx->extradata_size);
    Frame frame(av_frame_alloc());
    frame->format = ctx->sample_fmt;
    frame->nb_samples = ctx->frame_size;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    if ((rc = av_frame_get_buffer(frame.get(), 0)) < 0) {
        if (error) *error = "audio frame buffer: " + AvError(rc);
        return track;
    }
    // At 16000 Hz, 30 seconds gives 480000 samples. The loop always encodes whole frames of
    // frame_size samples, so the last one can reach past total.
    const int64_t total = static_cast<int64_t>(seconds * sampleRate);
    std::vector<EncodedPacket> out;
    for (int64_t pos = 0; pos < total; pos += ctx->frame_size) {
        av_frame_make_writable(frame.get());
        const auto pcm = MakePcm(sampleRate, channels, pos, ctx->frame_size);
        for (int c = 0; c < channels; ++c) {
            // The encoder takes planar float, so the interleaved PCM is split per channel into
            // data[c] and scaled by 1/32768.
            auto* dst = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < ctx->frame_size; ++i) dst[i] = pcm[size_t(i * channels + c)] / 32768.0f;
        }
        // pts is counted in samples, which matches the 1/sampleRate time base.
        frame->pts = pos;
        if (!Drain(ctx.get(), frame.get(), out, error)) return track;
    }
    if (!Drain(ctx.get(), nullptr, out, error)) return track;
    track.packets = std::move(out);
    return track;
}

}  // namespace recgen
