/*
 * Implements the MP4 source core. OpenAndCheck opens the file through Mp4Input, accepts only H.264
 * or HEVC video with PCM or AAC audio, records the streams in m_info and builds the output ports.
 * Run starts a reader thread that demuxes packets into two bounded queues, one per enabled stream.
 * GetNextVideoSample and GetNextAudioSample take packets from those queues, decoding AAC to 16-bit
 * PCM on the way. Stop ends the thread and drops queued packets, and Seek stops, repositions the
 * demuxer and restarts. EnableStream must come before Run, because the reader reads the enabled
 * flags once, when it starts.
 */
#include "recording/mp4core/VMMP4SourceCore.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

using corvane::recording::Mp4Input;

namespace FilterCore {

namespace {

// Each queue is capped separately, but the reader pauses while either one is full. A consumer must
// therefore keep taking from every enabled stream, or the other stream stalls too.
constexpr size_t kMaxQueued = 256;   // the reader waits rather than load the whole file

// Picture sides beyond what any H.264 or HEVC level allows (or negative) mark a damaged or
// crafted sample entry; below the limit width x height x 3 bytes stays well inside 32 bits.
constexpr int kMaxPictureSide = 16384;
// At the limit, 16384 x 16384 x 3 is 805,306,368 bytes.
constexpr bool PlausiblePictureSize(int width, int height) {
    return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// For a sample entry whose picture size is implausible: the size the decoder reads from the
// stream's own parameter sets (decoding the first picture, which a sound file never costs).
// False when the decoder finds no plausible size either.
bool TakeDecodedPictureSize(AVFormatContext* ic, AVCodecParameters* p) {
    p->width = 0;   // unknown, so that the stream information asks the decoder
    p->height = 0;
    if (avformat_find_stream_info(ic, nullptr) < 0) return false;
    // Success from FFmpeg is not enough on its own: the decoded size must also be positive and
    // within the same limit.
    return p->width > 0 && p->height > 0 && PlausiblePictureSize(p->width, p->height);
}

// Bytes of one decoded 24-bit picture, or -1 when that does not fit the port's 32-bit fields.
int64_t PictureBytes(int width, int height) {
    // The product is taken in 64 bits, so 20000 x 20000 x 3 = 1,200,000,000 passes, while 30000 x
    // 30000 x 3 = 2,700,000,000 gives -1.
    const int64_t bytes = int64_t(width) * int64_t(height) * 3;
    return bytes >= 0 && bytes <= INT32_MAX ? bytes : -1;
}

// Bytes per second of the 16-bit PCM the audio port delivers, or -1 when the track's numbers
// do not fit a wave format (16-bit block align, 32-bit byte rate).
int64_t PcmByteRate(int channels, int sampleRate) {
    // channels x 2 is the block align, which must fit in 16 bits. Two channels at 48000 Hz give
    // 192,000 bytes a second, while 40,000 channels are refused outright.
    if (channels < 0 || sampleRate < 0 || int64_t(channels) * 2 > UINT16_MAX) return -1;
    const int64_t rate = int64_t(channels) * 2 * int64_t(sampleRate);
    return rate <= INT32_MAX ? rate : -1;
}

// Writes little-endian, the byte order of the format blocks built below.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    Put32(b, at, uint32_t(v));
    Put32(b, at + 4, uint32_t(v >> 32));
}

// Times in 100-ns units from the file's numbers: one that 64 bits cannot hold is clamped
// rather than wrapped.
int64_t Clamped100ns(double units) {
    if (std::isnan(units)) return 0;
    // 9223372036854775807.0 rounds to 2^63 as a double, so >= catches every value whose cast to
    // int64_t would be undefined.
    if (units >= 9223372036854775807.0) return INT64_MAX;  // 2^63
    // -2^63 is exact and fits in int64_t, so mapping it to INT64_MIN loses nothing.
    if (units <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(units);
}

int64_t Duration100ns(const AVFormatContext* ic, const AVStream* st) {
    // The container's duration is in microseconds, so multiplying by 10 gives 100-ns units:
    // 2,500,000 µs becomes 25,000,000.
    if (st->duration == AV_NOPTS_VALUE)
        return ic->duration == AV_NOPTS_VALUE ? 0 : Clamped100ns(static_cast<double>(ic->duration) * 10.0);
    // Ticks times the time base give seconds: 90,000 ticks at 1/90000 is 1 s, or 10,000,000 units.
    return Clamped100ns(static_cast<double>(st->duration) * av_q2d(st->time_base) * 10000000.0);
}

// Parameter sets of an avcC record, each with its 2-byte length in front; stops at a set
// that would run past the record.
std::vector<uint8_t> SequenceHeader(const std::vector<uint8_t>& ed) {
    std::vector<uint8_t> out;
    // The first five bytes are the record's fixed header. The count of the first group of sets
    // sits in the low five bits of byte 5, and the count of the second group follows that group's
    // last set.
    size_t pos = 5;
    for (int group = 0; group < 2; ++group) {
        if (pos >= ed.size()) break;
        const int count = ed[pos++] & 0x1F;
        for (int i = 0; i < count; ++i) {
            if (pos + 2 > ed.size()) return out;
            const size_t len = size_t(ed[pos]) << 8 | ed[pos + 1];
            if (pos + 2 + len > ed.size()) return out;
            // Each set is copied together with its length prefix, so a 10-byte set adds 12 bytes
            // to the result.
            out.insert(out.end(), ed.begin() + std::ptrdiff_t(pos), ed.begin() + std::ptrdiff_t(pos + 2 + len));
            pos += 2 + len;
        }
    }
    return out;
}

}  // namespace

void VMMP4SourceCore::CodecFree::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }

VMMP4SourceCore::VMMP4SourceCore() = default;

VMMP4SourceCore::~VMMP4SourceCore() {
    // Stop joins the reader before Close destroys the input it reads from.
    Stop();
    Close();
}

void VMMP4SourceCore::Close() {
    m_aac.reset();
    m_input.reset();
    // Every stream fact is reset, so presence flags and indices from an earlier file cannot carry
    // over.
    m_info = StreamInfo{};
}

bool VMMP4SourceCore::OpenAndCheck(const CString& path) {
    // A reader still running on the previous file is joined before that file is closed. m_stopped
    // is then cleared so that Seek works on the new file.
    Stop();
    Close();
    m_stopped = false;
    m_input = Mp4Input::Open(path);
    if (!m_input) return false;
    AVFormatContext* ic = m_input->Context();
    auto fail = [this] {
        Close();
        return false;
    };
    // The demuxer can only be the one Mp4Input whitelists, and its FFmpeg name begins with "mov".
    if (!ic->iformat || std::strncmp(ic->iformat->name, "mov", 3) != 0) return fail();
    // The MP4 demuxer takes every codec parameter from the header; probing packets would read
    // media data, so it is only done when the header left a codec unknown or, below, gave an
    // implausible picture size.
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVCodecParameters* p = ic->streams[i]->codecpar;
        if (p && p->codec_id == AV_CODEC_ID_NONE &&
            (p->codec_type == AVMEDIA_TYPE_VIDEO || p->codec_type == AVMEDIA_TYPE_AUDIO)) {
            // One call covers every stream, so the loop stops after the first unknown codec.
            if (avformat_find_stream_info(ic, nullptr) < 0) return fail();
            break;
        }
    }
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVStream* st = ic->streams[i];
        AVCodecParameters* p = st->codecpar;
        if (!p) return fail();
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Any video stream other than H.264 or HEVC rejects the whole file, not just that
            // stream.
            if (p->codec_id != AV_CODEC_ID_H264 && p->codec_id != AV_CODEC_ID_HEVC) return fail();
            // The size chooses the memory of every picture the core hands out.
            if (!PlausiblePictureSize(p->width, p->height) && !TakeDecodedPictureSize(ic, p)) return fail();
            // With several video streams, the last one to pass ends up in m_info.
            m_info.videoPresent = true;
            m_info.videoCode = p->codec_id == AV_CODEC_ID_H264 ? kVideoCodeH264 : kVideoCodeHevc;
            m_info.videoDuration = Duration100ns(ic, st);
            m_info.videoIndex = int(i);
            m_info.videoTimeBase = av_q2d(st->time_base);
            const AVRational fr = st->avg_frame_rate;
            // 30 frames a second is assumed when the container gives no usable average rate; this
            // also keeps the frame time computed in CreatePorts finite.
            m_info.frameRate = fr.num > 0 && fr.den > 0 ? static_cast<float>(av_q2d(fr)) : 30.0f;
            m_info.bitRate = p->bit_rate;
            m_info.width = p->width;
            m_info.height = p->height;
            // A negative extradata size counts as none.
            m_info.extradata.assign(p->extradata, p->extradata + std::max(p->extradata_size, 0));
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            int32_t code = 0;
            if (p->codec_id == AV_CODEC_ID_PCM_S16LE) code = kAudioCodePcmLE;
            else if (p->codec_id == AV_CODEC_ID_PCM_S16BE) code = kAudioCodePcmBE;
            else if (p->codec_id == AV_CODEC_ID_AAC) code = kAudioCodeAac;
            // Audio with any other codec, or with channel and rate numbers that no wave format can
            // hold, is skipped rather than failing the file.
            if (!code || PcmByteRate(p->ch_layout.nb_channels, p->sample_rate) < 0) continue;
            if (code == kAudioCodeAac) {
                const AVCodec* dec = avcodec_find_decoder(AV_CODEC_ID_AAC);
                std::unique_ptr<AVCodecContext, CodecFree> ctx(dec ? avcodec_alloc_context3(dec) : nullptr);
                if (!ctx || avcodec_parameters_to_context(ctx.get(), p) < 0 || avcodec_open2(ctx.get(), dec, nullptr) < 0)
                    continue;  // an undecodable audio track is passed over like an unknown one
                // A later AAC track that passes replaces this decoder, together with the stream
                // facts below.
                m_aac = std::move(ctx);
            }
            m_info.audioPresent = true;
            m_info.audioCode = code;
            m_info.audioIndex = int(i);
            m_info.audioTimeBase = av_q2d(st->time_base);
            m_info.audioDuration = Duration100ns(ic, st);
            m_info.channels = p->ch_layout.nb_channels;
            m_info.sampleRate = p->sample_rate;
            // AAC is delivered decoded to 16-bit PCM, hence 2. For the PCM codecs, the size comes
            // from their bits per sample: 16 / 8 = 2.
            m_info.bytesPerSample = code == kAudioCodeAac ? 2 : av_get_bits_per_sample(p->codec_id) / 8;
        }
    }
    // The ports are built only after every stream has passed, from the facts gathered above.
    CreatePorts();
    return true;
}

bool VMMP4SourceCore::IsHevc(const CString& path) {
    Stop();
    Close();
    // Applies no check beyond Mp4Input's own, and the input stays open until Close or destruction.
    m_input = Mp4Input::Open(path);
    if (!m_input) return false;
    const AVFormatContext* ic = m_input->Context();
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVCodecParameters* p = ic->streams[i]->codecpar;
        // A stream without codec parameters ends the search with false, even if an HEVC stream
        // follows it.
        if (!p) return false;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->codec_id == AV_CODEC_ID_HEVC) return true;
    }
    return false;
}

void VMMP4SourceCore::CreatePorts() {
    CoreProperties& props = Properties();
    const int64_t pictureBytes = PictureBytes(m_info.width, m_info.height);
    // A video port is added only when the picture size fits and the decoder configuration starts
    // with version 1 and holds the six bytes read below. Otherwise the core has no video output
    // port.
    if (m_info.videoPresent && pictureBytes >= 0 && !m_info.extradata.empty() && m_info.extradata[0] == 1 &&
        m_info.extradata.size() >= 6) {
        const auto& ed = m_info.extradata;
        const std::vector<uint8_t> seq = SequenceHeader(ed);
        const int w = m_info.width, h = m_info.height;
        // The block is laid out as an MPEG2VIDEOINFO. Its VIDEOINFOHEADER2 part carries the
        // BITMAPINFOHEADER at 72, the sequence header fields follow from 112, and the parameter
        // sets are copied from 132. The block is finally sized to exactly 132 bytes plus those
        // sets.
        std::vector<uint8_t> b(132 + std::max<size_t>(seq.size(), 4), 0);
        Put32(b, 8, uint32_t(w));    // rcSource
        Put32(b, 12, uint32_t(h));
        Put32(b, 24, uint32_t(w));   // rcTarget
        Put32(b, 28, uint32_t(h));
        Put32(b, 32, uint32_t(m_info.bitRate));
        // AvgTimePerFrame in 100-ns units: 30 frames a second gives 333,333.
        Put64(b, 40, static_cast<uint64_t>(10000000.0 / m_info.frameRate));
        Put32(b, 56, uint32_t(w));
        Put32(b, 60, uint32_t(std::abs(h)));
        Put32(b, 72, 40);            // BITMAPINFOHEADER
        Put32(b, 76, uint32_t(w));
        Put32(b, 80, uint32_t(h));
        Put16(b, 84, 1);
        Put16(b, 86, 24);
        std::memcpy(&b[88], m_info.videoCode == kVideoCodeH264 ? "AVC1" : "HEVC", 4);
        Put32(b, 92, uint32_t(pictureBytes));
        Put32(b, 116, uint32_t(seq.size()));
        // ed[1] and ed[3] are the record's profile and level bytes, stored as the block's profile
        // and level.
        Put32(b, 120, ed[1]);
        Put32(b, 124, ed[3]);
        // The low two bits of byte 4 are the NAL length size minus one, so a value of 3 stores
        // 4-byte lengths in the flags field.
        Put32(b, 128, uint32_t((ed[4] & 3) + 1));
        if (!seq.empty()) std::memcpy(&b[132], seq.data(), seq.size());
        b.resize(132 + seq.size());
        auto port = std::make_unique<CorePortProperties>(u"Video Out");
        // The port's subtype is kSubtypeAvc1 for both codecs; the compression code written at 88
        // is what differs between them.
        port->SetMediaDescription(MediaDescription{kMediaTypeVideo, kSubtypeAvc1, kFormatMpeg2Video, b});
        // One buffer, sized for one decoded 24-bit picture.
        port->SetAllocator(0, 1, static_cast<int32_t>(pictureBytes));
        props.AddOutputPort(std::move(port));
    }
    const int64_t byteRate = PcmByteRate(m_info.channels, m_info.sampleRate);
    if (m_info.audioPresent && byteRate >= 0) {
        const int ch = m_info.channels, rate = m_info.sampleRate;
        // A WAVEFORMATEX with cbSize 0: format tag 1 for PCM, then channels, rate, byte rate,
        // block align and 16 bits per sample. Stereo at 44100 Hz gives 176,400 bytes a second and
        // a block align of 4.
        std::vector<uint8_t> wf(18, 0);
        Put16(wf, 0, 1);
        Put16(wf, 2, uint16_t(ch));
        Put32(wf, 4, uint32_t(rate));
        Put32(wf, 8, uint32_t(byteRate));
        Put16(wf, 12, uint16_t(ch * 2));
        Put16(wf, 14, 16);
        auto port = std::make_unique<CorePortProperties>(u"Audio Out");
        port->SetMediaDescription(MediaDescription{kMediaTypeAudio, kSubtypePcm, kFormatWaveFormatEx, wf});
        // Twenty buffers, each holding one second of sound.
        port->SetAllocator(0, 20, static_cast<int32_t>(byteRate));
        props.AddOutputPort(std::move(port));
    }
}

bool VMMP4SourceCore::EnableStream(int index, bool enable) {
    if (index < 0) return false;
    // index is a stream index of the file, matched against the chosen video and audio streams. Any
    // other index changes nothing and returns false.
    if (index == m_info.videoIndex) m_info.videoEnabled = enable;
    else if (index == m_info.audioIndex) m_info.audioEnabled = enable;
    else return false;
    return true;
}

bool VMMP4SourceCore::Run() {
    std::lock_guard lock(m_threadLock);
    // Refused before OpenAndCheck has opened a file, and while a reader is running.
    if (!m_input || m_readerActive) return false;
    // A reader that ended by itself is joined here, because assigning a new thread to a joinable
    // std::thread would call std::terminate.
    if (m_reader.joinable()) m_reader.join();
    m_stopped = false;
    m_running = true;
    m_readerActive = true;
    m_reader = std::thread(&VMMP4SourceCore::ReaderLoop, this);
    return true;
}

void VMMP4SourceCore::Stop() {
    std::lock_guard lock(m_threadLock);
    m_running = false;
    // Wakes consumers blocked in Wait. They keep waiting until the reader, now seeing m_running
    // false, clears m_readerActive as it ends.
    for (PacketQueue* q : {&m_audio, &m_video}) q->ready.notify_all();
    if (m_reader.joinable()) m_reader.join();
    // Packets left in the queues, end markers included, are dropped, so a later Run starts from
    // empty queues.
    FreeQueues();
    // Seek refuses from here on until OpenAndCheck, or Seek's own restart, clears the flag.
    m_stopped = true;
}

void VMMP4SourceCore::FreeQueues() {
    for (PacketQueue* q : {&m_audio, &m_video}) {
        std::lock_guard lock(q->mutex);
        for (AVPacket* p : q->packets) av_packet_free(&p);
        q->packets.clear();
    }
}

void VMMP4SourceCore::ReaderLoop() {
    // With neither stream enabled, the loop never runs and the reader ends at once.
    const bool video = m_info.videoEnabled, audio = m_info.audioEnabled;
    AVFormatContext* ic = m_input->Context();
    auto push = [](PacketQueue& q, AVPacket* p) {
        std::lock_guard lock(q.mutex);
        q.packets.push_back(p);
        q.ready.notify_all();
    };
    while ((video || audio) && m_running) {
        // The reader polls: it sleeps 1 ms on every turn, including each turn on which it finds a
        // queue full.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            std::lock_guard la(m_audio.mutex);
            // Both queues are locked together, audio first, so the fullness check sees one moment.
            // Wait and push each hold only one queue's lock.
            std::lock_guard lv(m_video.mutex);
            if (m_audio.packets.size() >= kMaxQueued || m_video.packets.size() >= kMaxQueued) continue;
        }
        AVPacket* pkt = av_packet_alloc();
        if (!pkt) break;
        // End of file and read errors are treated alike.
        if (av_read_frame(ic, pkt) < 0) {
            av_packet_free(&pkt);
            // A null packet is the end marker, and a consumer that reaches it gets false.
            if (audio) push(m_audio, nullptr);
            if (video) push(m_video, nullptr);
            break;
        }
        if (audio && pkt->stream_index == m_info.audioIndex) push(m_audio, pkt);
        else if (video && pkt->stream_index == m_info.videoIndex) push(m_video, pkt);
        else av_packet_free(&pkt);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_readerActive = false;
    for (PacketQueue* q : {&m_audio, &m_video}) {
        // Notifying under each queue's lock means that a consumer that saw m_readerActive still
        // true is already waiting, so it cannot miss this wake-up.
        std::lock_guard lock(q->mutex);
        q->ready.notify_all();
    }
}

bool VMMP4SourceCore::Wait(PacketQueue& q, const std::atomic<bool>& active, AVPacket*& out) {
    std::unique_lock lock(q.mutex);
    // Wakes for a packet or for the reader's end; packets queued before the end are still handed
    // out first.
    q.ready.wait(lock, [&] { return !q.packets.empty() || !active; });
    // Returns false only when the queue is empty and the reader has ended. A null end marker is
    // returned as true, with out null.
    if (q.packets.empty()) return false;
    out = q.packets.front();
    q.packets.pop_front();
    return true;
}

void VMMP4SourceCore::FillTiming(const AVPacket* pkt, double tb, MediaSample& s) const {
    // dts is preferred over pts, and 0 is used when neither is known. For example, a dts of 3,000
    // at a time base of 1/90000 gives a start of 333,333.
    const int64_t t = pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts != AV_NOPTS_VALUE ? pkt->pts : 0;
    s.start = Clamped100ns(static_cast<double>(t) * tb * 10000000.0);
    s.duration = pkt->duration > 0 ? Clamped100ns(static_cast<double>(pkt->duration) * tb * 10000000.0) : -1;
    s.keyFrame = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
}

bool VMMP4SourceCore::GetNextVideoSample(MediaSample& s) {
    AVPacket* pkt = nullptr;
    // A null packet, the end marker, also ends the stream with false.
    if (!Wait(m_video, m_readerActive, pkt) || !pkt) return false;
    s.data.assign(pkt->data, pkt->data + pkt->size);
    FillTiming(pkt, m_info.videoTimeBase, s);
    av_packet_free(&pkt);
    return true;
}

bool VMMP4SourceCore::DecodeAac(const AVPacket* pkt, MediaSample& s) {
    s.data.clear();
    if (!m_aac || avcodec_send_packet(m_aac.get(), pkt) < 0) return true;  // an empty sample, as a skipped frame
    AVFrame* frame = av_frame_alloc();
    if (!frame) return false;
    // All the frames one packet yields are appended to one sample. Frames in any sample format
    // other than 32-bit float, planar or interleaved, add nothing.
    while (avcodec_receive_frame(m_aac.get(), frame) == 0) {
        const int ch = frame->ch_layout.nb_channels, n = frame->nb_samples;
        const bool planar = frame->format == AV_SAMPLE_FMT_FLTP;
        if (planar || frame->format == AV_SAMPLE_FMT_FLT) {
            const size_t at = s.data.size();
            s.data.resize(at + size_t(n) * size_t(ch) * 2);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) {
                    const float* src = reinterpret_cast<const float*>(planar ? frame->extended_data[c] : frame->extended_data[0]);
                    float v = planar ? src[i] : src[i * ch + c];
                    // NaN becomes silence and values beyond full scale are clipped: 0.5 becomes
                    // lround(16383.5) = 16384, and 1.5 becomes 32767.
                    v = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
                    const auto pcm = static_cast<int16_t>(std::lround(v * 32767.0f));
                    // The output is interleaved little-endian: sample i of channel c sits at (i x
                    // ch + c) x 2, after the bytes of earlier frames.
                    const size_t o = at + (size_t(i) * size_t(ch) + size_t(c)) * 2;
                    s.data[o] = uint8_t(pcm);
                    s.data[o + 1] = uint8_t(uint16_t(pcm) >> 8);
                }
        }
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    // Returns true even when no frame came out, since the decoder may need more packets before it
    // yields one.
    return true;
}

bool VMMP4SourceCore::GetNextAudioSample(MediaSample& s) {
    AVPacket* pkt = nullptr;
    if (!Wait(m_audio, m_readerActive, pkt) || !pkt) return false;
    bool ok = true;
    if (m_info.audioCode == kAudioCodeAac) ok = DecodeAac(pkt, s);
    else s.data.assign(pkt->data, pkt->data + pkt->size);
    FillTiming(pkt, m_info.audioTimeBase, s);
    av_packet_free(&pkt);
    // Timing comes from the packet even when decoding failed, and the packet is freed either way.
    return ok;
}

bool VMMP4SourceCore::Seek(int64_t time100ns, int64_t* current, int64_t* stop) {
    // Refused after a Stop until the next OpenAndCheck. With neither stream enabled, nothing moves
    // and true is returned.
    if (!m_input || m_stopped) return false;
    if (!m_info.videoEnabled && !m_info.audioEnabled) return true;
    const bool wasRunning = m_running;
    // Stop joins the reader, so no av_read_frame runs during the seek, and it drops every packet
    // queued from before the seek.
    Stop();
    m_stopped = false;
    // With stream -1, FFmpeg takes the time in microseconds, hence the division by 10. BACKWARD
    // chooses a key frame at or before that time.
    av_seek_frame(m_input->Context(), -1, time100ns / 10, AVSEEK_FLAG_BACKWARD);
    // Without the flush, the decoder could give out audio from before the seek.
    if (m_aac) avcodec_flush_buffers(m_aac.get());
    if (wasRunning) Run();
    // Both outputs report the requested time, not the position the demuxer actually reached.
    if (current) *current = time100ns;
    if (stop) *stop = time100ns;
    return true;
}

}  // namespace FilterCore
