#pragma once
// A small AVI (RIFF) muxer: header list, optional extra top-level chunks, the movi list and the
// legacy idx1 index. Enough for the camera's recordings and for building damaged variants.

#include <cstdint>
#include <string>
#include <vector>

namespace recgen {

struct AviStream {
    enum class Kind { Video, Audio, Text } kind = Kind::Video;
    std::string handler = "H264";   // video FOURCC (strh handler and compression)
    int width = 0, height = 0, fps = 10;
    int sampleRate = 16000, channels = 1;   // audio: 16-bit PCM
    int textRate = 10;                      // text chunks a second (strh rate)
};

struct AviChunk {
    int stream = 0;            // index into streams; its id is NN + dc/wb/tx
    std::vector<uint8_t> data;
    bool key = true;
    std::string id;            // overrides the derived chunk id when set (4 characters)
};

struct AviLayout {
    std::vector<AviStream> streams;
    std::vector<AviChunk> chunks;      // in file order
    bool absoluteOffsets = false;      // idx1 offsets from the file start (else from "movi")
    int junkChunks = 1;                // JUNK chunks between the header list and movi
    bool infoList = false;             // a LIST INFO before movi
    bool junkAfterMovi = false;        // a JUNK chunk between movi and idx1
    bool writeIndex = true;
};

std::string ChunkId(const AviLayout& layout, const AviChunk& chunk);

// The file's bytes.
std::vector<uint8_t> BuildAvi(const AviLayout& layout);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace recgen
