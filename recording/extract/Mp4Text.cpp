#include "recording/extract/Extract.h"

#include "recording/mp4core/Mp4Input.h"
#include "recording/mp4core/Probes.h"
#include "recording/telemetry/Trace.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>
#include <memory>

using corvane::recording::Mp4Input;
using corvane::recording::Trace;

bool ExtractTextAvi(const CString& path, CTextData& data);

namespace {
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
}  // namespace

namespace {

// Text samples are a few dozen bytes apart from everything else: a small read buffer keeps the
// reader from pulling in the video around them.
constexpr int kTextReadBuffer = 1024;

// One stored sample: the packet without its two closing bytes, a NUL and the time in
// milliseconds, behind a big-endian length; packets of 2 bytes or fewer and of more than 1008
// are kept as they are.
std::string RebuildSample(const uint8_t* data, size_t size, int64_t timestamp, AVRational timeBase) {
    if (size <= 2 || size > 1008) return std::string(reinterpret_cast<const char*>(data), size);
    const auto ms = static_cast<uint32_t>(av_rescale_q(timestamp, timeBase, AVRational{1, 1000}));
    const size_t total = size + 3;
    std::string s(total, '\0');
    std::memcpy(s.data(), data, size - 2);
    for (int i = 0; i < 4; ++i) s[size - 1 + size_t(i)] = static_cast<char>(ms >> (8 * i));
    s[0] = static_cast<char>(total >> 8);
    s[1] = static_cast<char>(total & 0xFF);
    return s;
}

int ReadTextSamples(Mp4Input& input, std::vector<std::string>& samples) {
    AVFormatContext* ic = input.Context();
    int textIndex = -1;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        if (ic->streams[i]->codecpar && ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            textIndex = static_cast<int>(i);
            break;
        }
    }
    if (textIndex < 0) return 0;
    AVStream* st = ic->streams[textIndex];
    const AVRational timeBase = st->time_base;
    int stored = 0;

    // The sample table already says where every text sample is: read just those bytes, one
    // read for each run of samples that follow each other in the file. Sizes come from the
    // file, so each is checked against the file before anything is allocated for it.
    const int count = avformat_index_get_entries_count(st);
    if (count > 0) {
        const int64_t fileSize = input.FileSize();
        std::vector<const AVIndexEntry*> run;
        std::vector<uint8_t> buf;
        auto store = [&](const uint8_t* bytes, size_t size, const AVIndexEntry* e) {
            samples.push_back(RebuildSample(bytes, size, e->timestamp, timeBase));
            ++stored;
        };
        auto flush = [&]() {
            if (run.empty()) return true;
            const int64_t first = run.front()->pos;
            const int64_t end = run.back()->pos + run.back()->size;  // inside the file: checked on joining
            buf.resize(static_cast<size_t>(end - first));
            if (!input.ReadAt(first, buf.data(), buf.size())) return false;
            for (const AVIndexEntry* e : run) store(buf.data() + (e->pos - first), static_cast<size_t>(e->size), e);
            run.clear();
            return true;
        };
        constexpr int64_t kMaxRun = 64 * 1024;
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (!e || (e->flags & AVINDEX_DISCARD_FRAME) || e->pos < 0 || e->size < 0 || e->pos > fileSize) continue;
            if (e->size > fileSize - e->pos) {
                // A size that runs past the end of the file: like the demuxer, keep what the
                // file holds of it (the length rule then decides), and go on with the next.
                if (!flush()) return stored;
                const auto held = static_cast<size_t>(fileSize - e->pos);
                if (held == 0) continue;
                std::vector<uint8_t> cut(held);
                if (!input.ReadAt(e->pos, cut.data(), held)) return stored;
                store(cut.data(), held, e);
                continue;
            }
            const bool joins = !run.empty() && e->pos == run.back()->pos + run.back()->size &&
                               e->pos + e->size - run.front()->pos <= kMaxRun;
            if (!joins && !flush()) return stored;
            run.push_back(e);
        }
        flush();
        return stored;
    }

    // No table (a fragmented file): let the demuxer walk the text track's packets.
    for (unsigned i = 0; i < ic->nb_streams; ++i)
        if (static_cast<int>(i) != textIndex) ic->streams[i]->discard = AVDISCARD_ALL;
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    if (!pkt) return 0;
    while (av_read_frame(ic, pkt.get()) >= 0) {
        if (pkt->stream_index == textIndex) {
            const int64_t t = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts != AV_NOPTS_VALUE ? pkt->pts : 0;
            samples.push_back(RebuildSample(pkt->data, static_cast<size_t>(pkt->size), t, timeBase));
            ++stored;
        }
        av_packet_unref(pkt.get());
    }
    return stored;
}

void ParseSamples(const std::vector<std::string>& samples, CTextData& data) {
    int ordinal = 0;
    for (const std::string& s : samples) {
        const size_t length = s.size();
        if (length < 3 || length > 150) {
            if (corvane::recording::TraceEnabled())
                Trace(CString::Formatted(u"ExtractText: [%d] invalid chunk size = %d", ordinal, length));
            ++ordinal;
            continue;
        }
        const auto* b = reinterpret_cast<const uint8_t*>(s.data());
        const size_t n = size_t(b[0]) << 8 | b[1];
        const auto* nul = static_cast<const uint8_t*>(std::memchr(b + 2, 0, length - 2));
        const size_t k = nul ? size_t(nul - (b + 2)) : length - 2;
        int32_t timeTag = 0;
        if (n >= k + 5 && k + 7 <= length) {
            const uint8_t* t = b + k + 3;
            timeTag = static_cast<int32_t>(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24);
        }
        data.ParseTextLine(std::string_view(s.data() + 2, k), timeTag);
        ++ordinal;
    }
}

}  // namespace

int ReadMP4TextSamples(const CString& path, std::vector<std::string>& samples) {
    const auto input = Mp4Input::Open(path, kTextReadBuffer);
    return input ? ReadTextSamples(*input, samples) : 0;
}

bool ExtractTextMp4(const CString& path, CTextData& data) {
    std::vector<std::string> samples;
    if (ReadMP4TextSamples(path, samples) > 0) ParseSamples(samples, data);
    return true;
}

namespace {
bool EndsWithAvi(const CString& path) { return path.Right(4).CompareNoCase(u".avi") == 0 && path.GetLength() >= 4; }
}  // namespace

bool IsMp4Recording(const CString& path) { return !EndsWithAvi(path) && OpenMP4Recording(path); }

bool IsLegacyAviName(const CString& path) {
    if (!EndsWithAvi(path)) return false;
    const int slash = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
    const CString name = path.Mid(slash + 1);
    for (const char16_t* prefix : {u"Rec_", u"Event_", u"Park_", u"Manual_"}) {
        const CString p(prefix);
        if (name.Left(p.GetLength()) == p) return true;
    }
    return false;
}

bool ExtractText(const CString& path, CTextData& data) {
    // The MP4 test and the text reading share one opened input. The text needs no picture, so
    // an odd picture size in the sample entry does not keep it from being read.
    if (!EndsWithAvi(path)) {
        if (const auto input = Mp4Input::Open(path, kTextReadBuffer); input && input->IsRecording()) {
            std::vector<std::string> samples;
            if (ReadTextSamples(*input, samples) > 0) ParseSamples(samples, data);
            return true;
        }
    }
    return ExtractTextAvi(path, data);
}
