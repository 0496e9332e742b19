/*
 * Turns a generated drive into an AVI layout, then a file. EncodedSecond supplies one second of
 * H.264 that is reused for every second of the drive. For each frame the chunks go in a fixed
 * order: one chunk per video stream, then audio, then that frame's share of the second's
 * telemetry. WriteAvi passes the layout to BuildAvi and writes the bytes through WriteBytes.
 */
#include "tools/recgen/RecGen.h"

#include <cstring>

namespace recgen {

namespace {

// By default a zero is appended, so text chunks carry terminated strings.
std::vector<uint8_t> Bytes(const std::string& s, bool nul = true) {
    std::vector<uint8_t> v(s.begin(), s.end());
    if (nul) v.push_back(0);
    return v;
}

// The text-stream chunks of one second, in the order the camera writes them.
std::vector<std::vector<uint8_t>> TextChunks(const Drive& d, int second, AviTelemetry mode) {
    std::vector<std::vector<uint8_t>> out;
    const GpsFix& fix = d.fixes[size_t(second)];
    const GSample* g = &d.g[size_t(second) * 10];
    switch (mode) {
        case AviTelemetry::Blocks:
            for (int j = 0; j < 10; ++j) {
                BlockFields f;
                f.time = static_cast<uint32_t>(fix.utc);
                // The tenth of a second in milliseconds sits in the high 16 bits: sample 3 gives
                // 300 << 16.
                f.subSecond = static_cast<uint32_t>(j * 100) << 16;
                f.gx = g[j].x;
                f.gy = g[j].y;
                f.gz = g[j].z;
                // Without a valid fix, speed and position keep the BlockFields defaults.
                if (fix.valid) {
                    f.knots = static_cast<float>(fix.knots);
                    f.lat = static_cast<float>(fix.latNmea);
                    f.lon = static_cast<float>(fix.lonNmea);
                }
                const auto b = MakeTelemetryBlock(f);
                out.emplace_back(b.begin(), b.end());
            }
            break;
        case AviTelemetry::Lines:
            out.push_back(Bytes(RmcSentence(fix, "GPRMC", false)));
            for (int j = 0; j < 10; ++j) out.push_back(Bytes(GSensorLine(g[j])));
            break;
        case AviTelemetry::Combined: {
            // One 112-byte zero-filled record holds the RMC sentence, cut to 89 bytes, at offset 0
            // and the first G sample, cut to 19 bytes, at offset 92. The other nine samples follow
            // as separate lines.
            std::vector<uint8_t> c(112, 0);
            const std::string rmc = RmcSentence(fix, "GPRMC", true).substr(0, 89);
            const std::string gs = GSensorTriple(g[0]).substr(0, 19);
            std::memcpy(c.data(), rmc.data(), rmc.size());
            std::memcpy(c.data() + 92, gs.data(), gs.size());
            out.push_back(std::move(c));
            for (int j = 1; j < 10; ++j) out.push_back(Bytes(GSensorLine(g[j])));
            break;
        }
        case AviTelemetry::Legacy: {
            // The legacy form puts a "G" before the RMC sentence, then one legacy line per sample.
            std::string line = "G";
            line += RmcSentence(fix, "GPRMC", true);
            out.push_back(Bytes(line));
            for (int j = 0; j < 10; ++j) out.push_back(Bytes(LegacyMLine(g[j])));
            break;
        }
        case AviTelemetry::None:
            break;
    }
    return out;
}

}  // namespace

AviLayout AviLayoutFor(const Drive& d, const AviOptions& o, std::string* error) {
    AviLayout L;
    const VideoGop& gop = EncodedSecond(VideoCodec::H264, o.width, o.height, o.fps, false, o.bitRate, error);
    // An empty encode leaves the layout without streams, which WriteAvi treats as failure.
    if (gop.frames.empty()) return L;
    // Any videoStreams value of 2 or more gives exactly two video streams. Both carry the same
    // frames.
    const int videos = o.videoStreams >= 2 ? 2 : 1;
    for (int v = 0; v < videos; ++v) {
        AviStream s;
        s.kind = AviStream::Kind::Video;
        s.width = o.width;
        s.height = o.height;
        s.fps = o.fps;
        L.streams.push_back(s);
    }
    // A value of -1 marks a stream the layout does not have.
    int audioStream = -1, textStream = -1;
    if (o.audio) {
        AviStream s;
        s.kind = AviStream::Kind::Audio;
        audioStream = int(L.streams.size());
        L.streams.push_back(s);
    }
    if (o.telemetry != AviTelemetry::None) {
        AviStream s;
        s.kind = AviStream::Kind::Text;
        textStream = int(L.streams.size());
        L.streams.push_back(s);
    }
    // Only block telemetry asks for index offsets from the file start; the other modes use offsets
    // relative to movi.
    L.absoluteOffsets = o.telemetry == AviTelemetry::Blocks;

    const int sampleRate = 16000;
    for (int s = 0; s < d.seconds; ++s) {
        auto text = textStream >= 0 ? TextChunks(d, s, o.telemetry) : std::vector<std::vector<uint8_t>>{};
        size_t nextText = 0;
        for (int f = 0; f < o.fps; ++f) {
            for (int v = 0; v < videos; ++v) {
                // When secondStreamSeconds is positive, the second video stream stops after that
                // many seconds while the first goes on.
                if (v == 1 && o.secondStreamSeconds > 0 && s >= o.secondStreamSeconds) continue;
                // Frame f of the encoded second is used, so the encoded second must hold at least
                // fps frames.
                const auto& fr = gop.frames[size_t(f)];
                L.chunks.push_back(AviChunk{v, fr.data, fr.key, {}});
            }
            if (audioStream >= 0 && (o.soundSeconds <= 0 || s < o.soundSeconds)) {
                // Sample bounds come from whole-frame positions. At 15 fps and 16000 Hz, frame 0
                // spans 0..1066 and frame 1 spans 1066..2133. The frames alternate between 1066
                // and 1067 samples and add up to exactly 16000 per second.
                const int64_t first = (int64_t(s) * o.fps + f) * sampleRate / o.fps;
                const int64_t next = (int64_t(s) * o.fps + f + 1) * sampleRate / o.fps;
                const auto pcm = MakePcm(sampleRate, 1, first, next - first);
                std::vector<uint8_t> bytes(pcm.size() * 2);
                // Each 16-bit sample is stored little-endian, low byte first.
                for (size_t i = 0; i < pcm.size(); ++i) {
                    bytes[2 * i] = uint8_t(pcm[i]);
                    bytes[2 * i + 1] = uint8_t(uint16_t(pcm[i]) >> 8);
                }
                L.chunks.push_back(AviChunk{audioStream, std::move(bytes), true, {}});
            }
            // Spread the second's text chunks over its frames.
            const size_t due = text.size() * size_t(f + 1) / size_t(o.fps);
            for (; nextText < due; ++nextText) L.chunks.push_back(AviChunk{textStream, text[nextText], true, {}});
        }
    }
    return L;
}

bool WriteAvi(const std::string& path, const Drive& drive, const AviOptions& o, std::string* error) {
    AviLayout L = AviLayoutFor(drive, o, error);
    if (L.streams.empty()) return false;
    return WriteBytes(path, BuildAvi(L), error);
}

}  // namespace recgen
