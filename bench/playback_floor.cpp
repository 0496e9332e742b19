// The floor of the first picture, in a process of its own with the C library's default memory
// settings: libavcodec alone, on one thread, decodes a recording's first video key frame. The
// file is opened and the packet read before the clock starts; each decode times creating the
// decoder to the picture. The first decode warms the caches and is left out; it prints the
// median of the others in milliseconds, or nothing and a non-zero status when it cannot decode.
//
// Usage: bench_playback_floor file [decodes=6]

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Milliseconds from creating the decoder to the decoded picture; negative when it fails.
double DecodeOnceMs(const AVCodec* codec, const AVCodecParameters* parameters, const AVPacket* packet) {
    const auto t0 = std::chrono::steady_clock::now();
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    bool decoded = ctx && frame && avcodec_parameters_to_context(ctx, parameters) >= 0;
    if (decoded) {
        ctx->thread_count = 1;
        decoded = avcodec_open2(ctx, codec, nullptr) == 0 && avcodec_send_packet(ctx, packet) == 0;
    }
    if (decoded && avcodec_receive_frame(ctx, frame) != 0)   // a decoder that holds the picture back
        decoded = avcodec_send_packet(ctx, nullptr) == 0 && avcodec_receive_frame(ctx, frame) == 0;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return decoded ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s file [decodes=6]\n", argv[0]);
        return 2;
    }
    const int decodes = argc > 2 ? std::max(std::atoi(argv[2]), 2) : 6;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, argv[1], nullptr, nullptr) < 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    AVPacket* packet = av_packet_alloc();
    const int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    bool found = false;
    while (stream >= 0 && !found && av_read_frame(fmt, packet) >= 0) {
        found = packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_KEY);
        if (!found) av_packet_unref(packet);
    }
    const AVCodec* codec = found ? avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id) : nullptr;
    std::vector<double> times;
    for (int i = 0; codec && i < decodes; ++i)
        if (const double ms = DecodeOnceMs(codec, fmt->streams[stream]->codecpar, packet); ms >= 0 && i > 0)
            times.push_back(ms);
    av_packet_free(&packet);
    avformat_close_input(&fmt);
    if (times.size() + 1 < static_cast<size_t>(decodes)) {
        std::fprintf(stderr, "cannot decode the first key frame of %s\n", argv[1]);
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
