#pragma once
// Video and audio essence for generated recordings, encoded with the codecs FFmpeg links.
// A recording repeats one encoded second (one closed GOP) for its whole length: the bytes look
// like a camera's and generating long or many recordings stays cheap.

#include <cstdint>
#include <string>
#include <vector>

namespace recgen {

enum class VideoCodec { H264, HEVC };

struct EncodedPacket {
    std::vector<uint8_t> data;
    int64_t pts = 0;   // in frames (video) or samples (audio)
    bool key = false;
};

struct VideoGop {
    VideoCodec codec = VideoCodec::H264;
    int width = 0, height = 0, fps = 0;
    bool globalHeader = false;            // parameter sets in extradata (MP4) or in-band (AVI)
    std::vector<uint8_t> extradata;
    std::vector<EncodedPacket> frames;    // fps frames, the first an IDR, no B-frames
};

// Encodes (once per process and parameter set) one second of a moving test picture.
// bitRate 0 lets the encoder choose by quality. Empty frames and *error on failure.
const VideoGop& EncodedSecond(VideoCodec codec, int width, int height, int fps, bool globalHeader,
                              int64_t bitRate, std::string* error);

struct AudioTrack {
    int sampleRate = 0, channels = 0, frameSize = 0;
    std::vector<uint8_t> extradata;
    std::vector<EncodedPacket> packets;   // pts in samples
};

// AAC (FFmpeg's encoder) of a tone with engine noise; empty packets and *error on failure.
AudioTrack EncodeAac(int sampleRate, int channels, double seconds, std::string* error);

// 16-bit little-endian interleaved PCM of the same sound.
std::vector<int16_t> MakePcm(int sampleRate, int channels, int64_t firstSample, int64_t count);

}  // namespace recgen
