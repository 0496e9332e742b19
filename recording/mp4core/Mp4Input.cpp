/*
 * Implements Mp4Input. Open quietens FFmpeg's logging, opens the file, and refuses it when
 * MayBeMp4 rules it out from its first bytes. Otherwise it gives FFmpeg a custom I/O context whose
 * Read and Seek callbacks move m_pos over the file. While avformat_open_input runs, a header
 * budget caps the total bytes read at one pass over the file; after that, reads are unlimited. The
 * destructor frees the format context before the I/O context it uses.
 */
#include "recording/mp4core/Mp4Input.h"

#include "platform/sys/Paths.h"
#include "recording/mp4core/Mp4Head.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace corvane::recording {

namespace {
// Damaged and foreign files are expected here; FFmpeg's complaints about them are not news.
void QuietLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only the default level is lowered, so a level the program set itself is kept.
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_FATAL);
    });
}

// Every nested open fails with EPERM, so a file cannot make the demuxer open any other resource.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }
}  // namespace

Mp4Input::~Mp4Input() {
    // With custom I/O, avformat_close_input leaves pb alone. The I/O context and its buffer are
    // therefore freed here, after the demuxer is done with them.
    if (m_ctx) avformat_close_input(&m_ctx);
    if (m_io) {
        // The buffer is freed through the context because FFmpeg may have replaced the one given
        // at allocation.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

std::unique_ptr<Mp4Input> Mp4Input::Open(const CString& path, int bufferSize) { return Open(ToPath(path), bufferSize); }

std::unique_ptr<Mp4Input> Mp4Input::Open(const std::filesystem::path& path, int bufferSize) {
    QuietLogs();
    std::unique_ptr<Mp4Input> in(new Mp4Input(path));
    if (!in->m_file.IsOpen()) return nullptr;
    in->m_size = static_cast<int64_t>(in->m_file.Size());
    uint8_t head[kMp4HeadBytes] = {};
    const size_t headBytes = in->m_ahead.Read(0, head, sizeof head);
    if (!MayBeMp4(head, headBytes, in->m_file.Size())) return nullptr;

    auto* buffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(bufferSize)));
    if (!buffer) return nullptr;
    // The write flag is 0, so the context is read-only. in.get() reaches the static callbacks as
    // opaque; this holds because the Mp4Input owns the context and outlives it.
    in->m_io = avio_alloc_context(buffer, bufferSize, 0, in.get(), &Mp4Input::Read, nullptr, &Mp4Input::Seek);
    if (!in->m_io) {
        av_free(buffer);
        return nullptr;
    }
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return nullptr;
    ctx->pb = in->m_io;
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    ctx->io_open = &RefuseNestedOpen;
    // Restricts probing to the demuxer that FFmpeg registers under this list of names.
    ctx->format_whitelist = av_strdup("mov,mp4,m4a,3gp,3g2,mj2");
    ctx->format_probesize = kMp4ProbeBytes;
    // A file without a movie box is walked twice by the demuxer (the second time looking for
    // one hidden in a free box); where the first walk crossed the whole file, the second ends
    // at once.
    in->m_headerBudget = in->m_size;
    // Until this call returns, Read counts every byte against the budget. With a 1,000-byte file,
    // reads end with end of file once 1,000 bytes have been served, however often the demuxer
    // seeks back.
    if (avformat_open_input(&ctx, nullptr, nullptr, nullptr) < 0) return nullptr;  // frees ctx
    // Lifted so that packet reads after opening are not limited.
    in->m_headerBudget = -1;
    in->m_ctx = ctx;
    return in;
}

bool Mp4Input::IsRecording() const {
    const AVFormatContext* ic = m_ctx;
    if (!ic || !ic->iformat || std::strncmp(ic->iformat->name, "mov", 3) != 0) return false;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVCodecParameters* p = ic->streams[i]->codecpar;
        if (!p) return false;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->codec_id != AV_CODEC_ID_H264 && p->codec_id != AV_CODEC_ID_HEVC)
            return false;
    }
    return true;
}

bool Mp4Input::ReadAt(int64_t pos, void* buf, size_t n) {
    // pos is checked against the size first so that m_size - pos cannot go negative. With a
    // 100-byte file, pos 90 and n 20 is refused because only 10 bytes remain.
    if (pos < 0 || pos > m_size || n > static_cast<uint64_t>(m_size - pos)) return false;
    return m_file.ReadExact(static_cast<uint64_t>(pos), buf, n);
}

int Mp4Input::Read(void* opaque, uint8_t* buf, int size) {
    auto* self = static_cast<Mp4Input*>(opaque);
    if (size <= 0) return 0;
    // A position at or past the end, or a spent budget, returns end of file rather than an error,
    // and the demuxer takes that as the file ending.
    if (self->m_pos >= self->m_size || self->m_headerBudget == 0) return AVERROR_EOF;
    size_t want = static_cast<size_t>(size);
    // The request is cut to the budget left: with 300 bytes left and a 4096-byte request, 300
    // bytes are read and the next call returns end of file.
    if (self->m_headerBudget > 0) want = static_cast<size_t>(std::min<int64_t>(size, self->m_headerBudget));
    const size_t n = self->m_ahead.Read(static_cast<uint64_t>(self->m_pos), buf, want);
    if (n == 0) return AVERROR(EIO);  // short of the end the file said it had
    self->m_pos += static_cast<int64_t>(n);
    if (self->m_headerBudget > 0) self->m_headerBudget -= static_cast<int64_t>(n);
    return static_cast<int>(n);
}

int64_t Mp4Input::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Mp4Input*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return self->m_size;
        case SEEK_SET: break;
        case SEEK_CUR: offset += self->m_pos; break;
        case SEEK_END: offset += self->m_size; break;
        default: return AVERROR(EINVAL);
    }
    // Positions past the end are accepted; Read answers end of file there.
    if (offset < 0) return AVERROR(EINVAL);
    self->m_pos = offset;
    return offset;
}

}  // namespace corvane::recording
