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

int ReadMP4TextSamples(const CString& path, std::vector<std::string>& samples) {
    const auto input = Mp4Input::Open(path);
    if (!input) return 0;
    AVFormatContext* ic = input->Context();
    int textIndex = -1;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        if (ic->streams[i]->codecpar && ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            textIndex = static_cast<int>(i);
            break;
        }
    }
    if (textIndex < 0) return 0;
    // Only the text track is read; the demuxer skips the other samples without reading them.
    for (unsigned i = 0; i < ic->nb_streams; ++i)
        if (static_cast<int>(i) != textIndex) ic->streams[i]->discard = AVDISCARD_ALL;
    const AVRational timeBase = ic->streams[textIndex]->time_base;

    int stored = 0;
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    if (!pkt) return 0;
    while (av_read_frame(ic, pkt.get()) >= 0) {
        if (pkt->stream_index == textIndex) {
            const auto size = static_cast<size_t>(pkt->size);
            std::string s(size > 2 && size <= 1008 ? size + 3 : size, '\0');
            if (size > 2 && size <= 1008) {
                const int64_t t = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts != AV_NOPTS_VALUE ? pkt->pts : 0;
                const auto ms = static_cast<uint32_t>(av_rescale_q(t, timeBase, AVRational{1, 1000}));
                const size_t total = size + 3;
                std::memcpy(s.data(), pkt->data, size - 2);   // the two closing bytes are dropped
                s[size - 2] = '\0';
                for (int i = 0; i < 4; ++i) s[size - 1 + size_t(i)] = static_cast<char>(ms >> (8 * i));
                s[0] = static_cast<char>(total >> 8);
                s[1] = static_cast<char>(total & 0xFF);
            } else {
                if (size) std::memcpy(s.data(), pkt->data, size);
            }
            samples.push_back(std::move(s));
            ++stored;
        }
        av_packet_unref(pkt.get());
    }
    return stored;
}

bool ExtractTextMp4(const CString& path, CTextData& data) {
    std::vector<std::string> samples;
    if (ReadMP4TextSamples(path, samples) == 0) return true;
    int ordinal = 0;
    for (const std::string& s : samples) {
        const size_t length = s.size();
        if (length < 3 || length > 150) {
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
    if (IsMp4Recording(path)) return ExtractTextMp4(path, data);
    return ExtractTextAvi(path, data);
}
