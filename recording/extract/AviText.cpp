#include "recording/extract/Extract.h"

#include "platform/sys/Paths.h"
#include "recording/telemetry/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

using corvane::recording::TelemetryBlock;
using corvane::recording::Trace;

namespace {

// Positioned reads on a file of known length; a read that cannot be complete reads nothing.
class RecordingFile {
public:
    explicit RecordingFile(const CString& path) {
        m_fd = ::open(corvane::ToPath(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_error = ::fstat(m_fd, &st) != 0 ? errno : EISDIR;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_size = static_cast<uint64_t>(st.st_size);
    }
    ~RecordingFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; }
    uint64_t Size() const { return m_size; }

    // Up to n bytes at offset; the count read (0 past the end or on error).
    size_t ReadSome(uint64_t offset, void* buf, size_t n) const {
        if (offset >= m_size) return 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, m_size - offset));
        size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(m_fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            done += static_cast<size_t>(r);
        }
        return done;
    }
    bool ReadExact(uint64_t offset, void* buf, size_t n) const { return ReadSome(offset, buf, n) == n; }

private:
    int m_fd = -1;
    int m_error = 0;
    uint64_t m_size = 0;
};

uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct ChunkHeader {
    char id[4];
    uint32_t size;
    char listType[4];
};

bool ReadHeader(const RecordingFile& f, uint64_t at, ChunkHeader& h) {
    uint8_t b[12] = {};
    const size_t n = f.ReadSome(at, b, sizeof b);
    if (n < 8) return false;
    std::memcpy(h.id, b, 4);
    h.size = LE32(b + 4);
    std::memcpy(h.listType, b + 8, 4);
    return true;
}

bool Is(const char* four, const char* want) { return std::memcmp(four, want, 4) == 0; }

// Offset of the chunk after the one at `at` (RIFF chunks are padded to even sizes).
uint64_t Next(uint64_t at, const ChunkHeader& h) { return at + 8 + h.size + (h.size & 1); }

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
    RecordingFile f(path);
    if (!f.IsOpen()) {
        Trace(CString::Formatted(u"ExtractText: File Open Error cause (%d) %s", f.Error(), path));
        return false;
    }
    auto wrong = [&](const char16_t* format) {
        Trace(CString::Formatted(format, path));
        return false;
    };

    // The header list at 12, then any chunks (JUNK, LIST INFO, ...) up to the data list.
    ChunkHeader h{};
    if (!ReadHeader(f, 12, h) || f.Size() < 24) return wrong(u"ExtractText: Wrong File Open[%s]");
    uint64_t at = 12;
    uint64_t moviPos = 0;  // the byte after the list type "movi"
    for (;;) {
        if (Is(h.id, "LIST") && h.size < 4) return wrong(u"ExtractText: Wrong File Open_T2[%s]");
        if (at != 12 && Is(h.id, "LIST") && Is(h.listType, "movi")) {
            moviPos = at + 12;
            break;
        }
        at = Next(at, h);
        if (at >= f.Size() || !ReadHeader(f, at, h)) return wrong(u"ExtractText: Wrong File Open_T2[%s]");
    }
    // After the data list: the legacy index, possibly behind other chunks.
    at = Next(at, h);
    for (;;) {
        if (at >= f.Size() || !ReadHeader(f, at, h)) return wrong(u"ExtractText: Wrong File Open_T2[%s]");
        if (Is(h.id, "idx1")) break;
        at = Next(at, h);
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
