#pragma once
// What a recording file holds, read from its container header with libavformat.
// The source filters number their output pins from this, before any data flows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::media {

enum class StreamKind { Stream, Video, Audio, Text, Other };
enum class Codec { None, Raw, H264, HEVC, AAC, PCM, MP3, ALaw, MuLaw, AdpcmIma, AdpcmMs, Text, Other };
enum class Container { Unknown, Mp4, Avi };

struct StreamInfo {
    StreamKind kind = StreamKind::Other;
    Codec codec = Codec::None;
    int kindIndex = 0;   // index among the file's streams of the same kind (the demuxer's pad number)
    int64_t duration100ns = 0;
    // Video: when the stream's last picture begins (100-ns units), from the container's index;
    // -1 when not known. A seek past it finds no picture to show.
    int64_t lastPicture100ns = -1;
    // Video: the decoding time of the stream's last packet (100-ns units), from the container's
    // index: nothing of the stream follows it in the file. -1 when not known.
    int64_t lastPacket100ns = -1;
};

struct MediaInfo {
    Container container = Container::Unknown;
    std::vector<StreamInfo> streams;   // in file order
    int64_t duration100ns = 0;
};

// Reads the header of the file (UTF-8 path). Nothing when it cannot be opened.
std::optional<MediaInfo> ProbeMedia(const std::string& path);

const char* KindName(StreamKind kind);
const char* CodecName(Codec codec);

}  // namespace corvane::media
