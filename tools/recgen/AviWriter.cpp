/*
 * Builds a RIFF AVI in memory and writes it to disk. Out appends little-endian values; open writes
 * a placeholder size, and close patches it once the contents are known. BuildAvi writes a header
 * list with avih and one strl per stream, then an optional INFO list and JUNK chunks, then movi
 * holding every layout chunk, noting an index entry for each. An optional JUNK chunk and the idx1
 * index follow. WriteBytes writes to a .part file and hands it to CommitPartFile.
 */
#include "tools/recgen/AviWriter.h"
#include "tools/recgen/PartFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace recgen {

namespace {

struct Out {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void cc(const char* four) { b.insert(b.end(), four, four + 4); }
    void bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
    size_t pos() const { return b.size(); }
    void patch32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); }
    // Opens a chunk (or list) and returns where its size goes.
    size_t open(const char* id, const char* listType = nullptr) {
        cc(id);
        const size_t at = pos();
        u32(0);
        if (listType) cc(listType);
        return at;
    }
    void close(size_t sizeAt) {
        // The size counts the bytes after the size field; a 56-byte avih whose field sits at 104
        // closes at 164 and gets 56. An odd total gets one pad byte, which is not counted in the
        // size.
        patch32(sizeAt, static_cast<uint32_t>(pos() - sizeAt - 4));
        if (b.size() % 2) u8(0);
    }
};

const char* Suffix(AviStream::Kind k) {
    switch (k) {
        case AviStream::Kind::Video: return "dc";
        case AviStream::Kind::Audio: return "wb";
        case AviStream::Kind::Text: return "tx";
    }
    return "dc";
}

}  // namespace

// A four-character id set on the chunk wins. Otherwise the id is the stream number in two digits
// plus the kind's suffix, so text on stream 2 becomes "02tx". at() throws if the stream index is
// out of range.
std::string ChunkId(const AviLayout& layout, const AviChunk& c) {
    if (c.id.size() == 4) return c.id;
    char id[8];
    std::snprintf(id, sizeof id, "%02d%s", c.stream % 100, Suffix(layout.streams.at(size_t(c.stream)).kind));
    return std::string(id, 4);
}

std::vector<uint8_t> BuildAvi(const AviLayout& L) {
    Out o;
    const size_t riff = o.open("RIFF", "AVI ");

    // The first video stream sets the frame rate and size. Without any video, the rate is 10 and
    // the size is 0x0.
    int fps = 10, width = 0, height = 0;
    uint32_t frames = 0, maxChunk = 0;
    for (const auto& s : L.streams)
        if (s.kind == AviStream::Kind::Video) { fps = s.fps; width = s.width; height = s.height; break; }
    for (const auto& c : L.chunks) {
        maxChunk = std::max<uint32_t>(maxChunk, uint32_t(c.data.size()));
        // Frames are counted only when stream 0 is video, and only from its chunks.
        if (c.stream == 0 && !L.streams.empty() && L.streams[0].kind == AviStream::Kind::Video) ++frames;
    }

    const size_t hdrl = o.open("LIST", "hdrl");
    const size_t avih = o.open("avih");
    // Microseconds per frame: 15 fps gives 66666. max() keeps a zero rate from dividing by zero.
    o.u32(1000000u / uint32_t(std::max(fps, 1)));
    o.u32(0);                                  // max bytes per second
    o.u32(0);
    o.u32(0x10 | 0x100);                       // has index, interleaved
    o.u32(frames);
    o.u32(0);
    o.u32(uint32_t(L.streams.size()));
    // The suggested buffer covers the largest chunk plus its 8-byte header.
    o.u32(maxChunk + 8);
    o.u32(uint32_t(width));
    o.u32(uint32_t(height));
    for (int i = 0; i < 4; ++i) o.u32(0);
    o.close(avih);

    for (size_t si = 0; si < L.streams.size(); ++si) {
        const AviStream& s = L.streams[si];
        uint32_t count = 0, bytes = 0;
        // Chunk count and byte total for this stream, used for the stream lengths below.
        for (const auto& c : L.chunks)
            if (c.stream == int(si)) { ++count; bytes += uint32_t(c.data.size()); }
        const size_t strl = o.open("LIST", "strl");
        const size_t strh = o.open("strh");
        switch (s.kind) {
            case AviStream::Kind::Video:
                o.cc("vids");
                // Copies the first four bytes of handler, so handler must hold at least four
                // characters.
                o.b.insert(o.b.end(), s.handler.begin(), s.handler.begin() + 4);
                o.u32(0); o.u16(0); o.u16(0); o.u32(0);
                // A scale of 1 and a rate of fps make one unit per frame, and the length is the
                // number of frame chunks.
                o.u32(1); o.u32(uint32_t(s.fps)); o.u32(0); o.u32(count);
                o.u32(maxChunk); o.u32(0xFFFFFFFFu); o.u32(0);
                o.u16(0); o.u16(0); o.u16(uint16_t(s.width)); o.u16(uint16_t(s.height));
                break;
            case AviStream::Kind::Audio:
                o.cc("auds"); o.u32(0);
                o.u32(0); o.u16(0); o.u16(0); o.u32(0);
                // The scale is the block size, 2 bytes per channel, and the rate is bytes per
                // second. Length is therefore counted in samples: 32000 bytes of mono give 16000.
                o.u32(uint32_t(2 * s.channels)); o.u32(uint32_t(2 * s.channels * s.sampleRate)); o.u32(0);
                o.u32(bytes / uint32_t(2 * s.channels));
                o.u32(maxChunk); o.u32(0xFFFFFFFFu); o.u32(uint32_t(2 * s.channels));
                o.u16(0); o.u16(0); o.u16(0); o.u16(0);
                break;
            case AviStream::Kind::Text:
                o.cc("txts"); o.u32(0);
                o.u32(0); o.u16(0); o.u16(0); o.u32(0);
                // Text uses a scale of 1 with textRate as its rate.
                o.u32(1); o.u32(uint32_t(s.textRate)); o.u32(0); o.u32(count);
                o.u32(128); o.u32(0xFFFFFFFFu); o.u32(0);
                o.u16(0); o.u16(0); o.u16(0); o.u16(0);
                break;
        }
        o.close(strh);
        const size_t strf = o.open("strf");
        switch (s.kind) {
            case AviStream::Kind::Video:
                // The video format is a 40-byte bitmap header with 1 plane and 24 bits. The
                // handler serves as compression, and the image size is width × height × 3.
                o.u32(40); o.u32(uint32_t(s.width)); o.u32(uint32_t(s.height)); o.u16(1); o.u16(24);
                o.b.insert(o.b.end(), s.handler.begin(), s.handler.begin() + 4);
                o.u32(uint32_t(s.width * s.height * 3)); o.u32(0); o.u32(0); o.u32(0); o.u32(0);
                break;
            case AviStream::Kind::Audio:
                // The audio format is a PCM wave format (tag 1) with 16-bit samples and no extra
                // bytes.
                o.u16(1); o.u16(uint16_t(s.channels)); o.u32(uint32_t(s.sampleRate));
                o.u32(uint32_t(2 * s.channels * s.sampleRate)); o.u16(uint16_t(2 * s.channels)); o.u16(16); o.u16(0);
                break;
            case AviStream::Kind::Text:
                o.u32(0);
                break;
        }
        o.close(strf);
        o.close(strl);
    }
    o.close(hdrl);

    if (L.infoList) {
        const size_t info = o.open("LIST", "INFO");
        const size_t isft = o.open("ISFT");
        const std::string sw = "Corvane recgen";
        o.b.insert(o.b.end(), sw.begin(), sw.end());
        o.u8(0);
        o.close(isft);
        o.close(info);
    }
    // Each JUNK chunk is 60 bytes larger than the one before: 100, then 160, then 220.
    for (int j = 0; j < L.junkChunks; ++j) {
        const size_t junk = o.open("JUNK");
        o.b.resize(o.b.size() + 100 + 60 * size_t(j), 0);
        o.close(junk);
    }

    const size_t movi = o.open("LIST", "movi");
    // movi is the position of the list's size field, so the fourcc sits 4 bytes later. A chunk
    // that starts right after "movi" gets relative offset 4.
    const size_t moviType = movi + 4;  // where "movi" stands
    struct Entry { std::string id; uint32_t flags, offset, size; };
    std::vector<Entry> index;
    index.reserve(L.chunks.size());
    for (const auto& c : L.chunks) {
        const std::string id = ChunkId(L, c);
        const size_t at = o.pos();
        const size_t ck = o.open(id.c_str());
        o.bytes(c.data);
        o.close(ck);
        // The flag 0x10 marks a key chunk. The offset is either the chunk's position from the
        // start of the file or its distance from the "movi" fourcc.
        index.push_back({id, c.key ? 0x10u : 0u, uint32_t(L.absoluteOffsets ? at : at - moviType), uint32_t(c.data.size())});
    }
    o.close(movi);
    if (L.junkAfterMovi) {
        const size_t junk = o.open("JUNK");
        o.b.resize(o.b.size() + 32, 0);
        o.close(junk);
    }
    if (L.writeIndex) {
        // Each entry is 16 bytes: the id, then flags, offset and size.
        const size_t idx = o.open("idx1");
        for (const auto& e : index) {
            o.b.insert(o.b.end(), e.id.begin(), e.id.end());
            o.u32(e.flags);
            o.u32(e.offset);
            o.u32(e.size);
        }
        o.close(idx);
    }
    o.close(riff);
    return std::move(o.b);
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    // Write beside the target and rename, so a failed run leaves no half-written recording.
    const std::string tmp = path + ".part";
    {
        // The stream lives in its own block, so the file is closed before CommitPartFile moves it
        // into place.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Write failures are checked once, after the whole buffer. The partial .part file is
        // removed, so nothing is left behind.
        if (!f) {
            if (error) *error = "cannot write " + tmp;
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    return CommitPartFile(tmp, path, error);
}

}  // namespace recgen
