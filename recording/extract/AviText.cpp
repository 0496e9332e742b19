#include "recording/extract/Extract.h"

#include "platform/sys/Paths.h"
#include "recording/fileio/ReadAhead.h"
#include "recording/fileio/RecordingFile.h"
#include "recording/telemetry/Trace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string_view>

using corvane::recording::ReadAhead;
using corvane::recording::RecordingFile;
using corvane::recording::TelemetryBlock;
using corvane::recording::Trace;

namespace {

uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct ChunkHeader {
    char id[4];
    uint32_t size;
    char listType[4];
};

bool ReadHeader(ReadAhead& r, uint64_t at, ChunkHeader& h) {
    uint8_t b[12] = {};
    const size_t n = r.Read(at, b, sizeof b);
    if (n < 8) return false;
    std::memcpy(h.id, b, 4);
    h.size = LE32(b + 4);
    std::memcpy(h.listType, b + 8, 4);
    return true;
}

bool Is(const char* four, const char* want) { return std::memcmp(four, want, 4) == 0; }

// Chunk identifiers are four printable characters; anything else (zeros, noise) is no chunk,
// and stepping over it would only walk through the damage a few bytes at a time.
bool IsChunkId(const char* four) {
    return std::all_of(four, four + 4, [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Offset of the chunk after the one at `at` (RIFF chunks are padded to even sizes).
uint64_t Next(uint64_t at, const ChunkHeader& h) { return at + 8 + h.size + (h.size & 1); }

// A header that can start a chunk: a list is at least as large as its own list type.
bool IsChunk(const ChunkHeader& h) { return IsChunkId(h.id) && !(Is(h.id, "LIST") && h.size < 4); }

std::string_view UpToNul(const uint8_t* p, size_t n) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, n));
    return std::string_view(reinterpret_cast<const char*>(p), end ? size_t(end - p) : n);
}

struct IndexEntry {
    uint32_t offset;
};

}  // namespace

bool ExtractTextAvi(const CString& path, CTextData& data) {
    const auto started = std::chrono::steady_clock::now();
    const RecordingFile f(corvane::ToPath(path));
    if (!f.IsOpen()) {
        Trace(CString::Formatted(u"ExtractText: File Open Error cause (%d) %s", f.Error(), path));
        return false;
    }
    auto wrong = [&](const char16_t* format) {
        Trace(CString::Formatted(format, path));
        return false;
    };

    // The header list at 12, then any chunks (JUNK, LIST INFO, ...) up to the data list, then
    // the legacy index, possibly behind other chunks. The headers are read through one
    // read-ahead, so a walk over many small chunks reads the file once, in large blocks; a
    // header that cannot be a chunk ends the walk.
    ReadAhead headers(f);
    ChunkHeader h{};
    if (!ReadHeader(headers, 12, h) || f.Size() < 24) return wrong(u"ExtractText: Wrong File Open[%s]");
    uint64_t at = 12;
    uint64_t moviPos = 0;  // the byte after the list type "movi"
    for (;;) {
        // The header list is known by its place, and only its size leads on: a damaged
        // identifier there is passed over as it always was, but not a size too small for the
        // list type. Every chunk after it must be one.
        if (at == 12 ? h.size < 4 : !IsChunk(h)) return wrong(u"ExtractText: Wrong File Open_T2[%s]");
        if (at != 12 && Is(h.id, "LIST") && Is(h.listType, "movi")) {
            moviPos = at + 12;
            break;
        }
        at = Next(at, h);  // past the end of the file when the chunk runs past it
        if (at >= f.Size() || !ReadHeader(headers, at, h)) return wrong(u"ExtractText: Wrong File Open_T2[%s]");
    }
    for (;;) {
        at = Next(at, h);
        if (at >= f.Size() || !ReadHeader(headers, at, h) || !IsChunk(h))
            return wrong(u"ExtractText: Wrong File Open_T2[%s]");
        if (Is(h.id, "idx1")) break;
    }
    const uint64_t indexPos = at + 8;
    const uint64_t indexBytes = std::min<uint64_t>(h.size, f.Size() - std::min(indexPos, f.Size()));
    const uint64_t count = indexBytes / 16;

    // Text-stream entries (ids ending in "tx"), in index order. Read in slices so a huge
    // index costs bounded memory.
    std::vector<IndexEntry> text;
    {
        constexpr uint64_t kSlice = 4096;
        std::vector<uint8_t> buf(kSlice * 16);
        for (uint64_t first = 0; first < count; first += kSlice) {
            const uint64_t n = std::min(kSlice, count - first);
            const size_t got = f.ReadSome(indexPos + first * 16, buf.data(), size_t(n * 16)) / 16;
            for (size_t i = 0; i < got; ++i) {
                const uint8_t* e = &buf[i * 16];
                if (e[2] == 't' && e[3] == 'x') text.push_back({LE32(e + 8)});
            }
            if (got < n) break;
        }
    }

    const int n = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    const bool legacy = IsLegacyAviName(path);
    uint32_t lastTime = 0, lastSlot = 0;
    int ordinal = 1;
    for (const IndexEntry& e : text) {
        // A binary block, with the offset counted from the start of the file.
        TelemetryBlock block;
        if (f.ReadExact(uint64_t(e.offset) + 8, block.bytes.data(), block.bytes.size()) && block.HasMagic()) {
            if (!block.IsUsable()) continue;
            if (block.Time() > lastTime) {
                if (data.AddGPSRecord(block)) {
                    lastTime = block.Time();
                    lastSlot = 0;
                }
            } else if (block.Slot() > lastSlot) {
                data.AddGSensorRecord(block);
                lastSlot = block.Slot();
            }
            continue;
        }
        // A text chunk, with the offset counted from the data list's type.
        std::array<uint8_t, 120> chunk{};
        const uint64_t pos = moviPos - 4 + e.offset;
        const size_t got = f.ReadSome(pos, chunk.data(), chunk.size());
        if (got < 8) continue;  // points past the end of the file
        const uint32_t size = LE32(&chunk[4]);
        if (size > 120) {
            if (corvane::recording::TraceEnabled())
                Trace(CString::Formatted(u"ExtractText:  [%d/%d] * invalid chunk size = %d", ordinal, n, size));
            ++ordinal;
            continue;
        }
        ++ordinal;
        const size_t want = std::min<size_t>(size, 112);
        if (got - 8 < want) continue;  // cut off by the end of the file
        const uint8_t* d = &chunk[8];
        if (size == 112 && d[93] != 0) {
            data.AddGPSAndGSensorText(UpToNul(d, 90), UpToNul(d + 92, 20));
        } else if (legacy) {
            data.ParseTextLineOld(UpToNul(d, want));
        } else {
            data.ParseTextLine(UpToNul(d, want), 0);
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    Trace(CString::Formatted(u"ExtractText: Elapsed Time: <%d ms> GSensor=%d, GPS=%d", static_cast<long long>(ms.count()),
                             data.GSensor().size(), data.GPS().size()));
    return true;
}
