/*
 * Produces one entry's bytes from a ZipSource shared with the directory. Compressed input is read
 * in kInputSize blocks at a tracked position and decrypted in place for traditionally encrypted
 * entries. It is then copied (stored) or raw-inflated (deflate) into the caller's buffer. Open
 * checks sizes and sets up zlib and the keys; Read first consumes the 12-byte encryption header,
 * then yields at most the declared uncompressed size while keeping a running CRC. On reaching that
 * size, a deflate stream must also end, and the CRC must match.
 */
#include "common/zip/ZipEntryStream.h"

#include "common/zip/ZipStatus.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane::zip {

namespace {
constexpr int kEncryptionHeaderSize = 12;

std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t b) {
    // One table-driven CRC-32 step on zlib's table, with none of the pre- and post-inversion that
    // zlib's crc32() applies, as the key schedule needs.
    static const z_crc_t* const table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ b) & 0xFF]) ^ (crc >> 8);
}
}  // namespace

ZipEntryStream::ZipEntryStream(ZipSource& source, const ZipEntryStreamParams& params)
    : m_source(source), m_params(params) {}

ZipEntryStream::~ZipEntryStream() {
    if (m_zstreamReady) inflateEnd(&m_zstream);
}

int ZipEntryStream::Open(ZipSource& source, const ZipEntryStreamParams& params, const char* password,
                         std::unique_ptr<ZipEntryStream>& stream) {
    stream.reset();
    if (params.method != 0 && params.method != 8) return kZipStatusBadZip;
    const std::uint32_t header = params.encrypted ? kEncryptionHeaderSize : 0;
    // compressedSize counts the 12 encryption header bytes, so it must be at least that large.
    if (params.compressedSize < header) return kZipStatusBadZip;
    // Stored data are the entry itself: any other size can only be a damaged or forged record.
    if (params.method == 0 && params.compressedSize - header != params.uncompressedSize) return kZipStatusBadZip;

    // nothrow turns memory shortage into NoMemory rather than an exception. On early return, s
    // frees the stream, and its destructor ends zlib only once m_zstreamReady is set.
    std::unique_ptr<ZipEntryStream> s(new (std::nothrow) ZipEntryStream(source, params));
    if (!s) return kZipStatusNoMemory;
    s->m_input.reset(new (std::nothrow) std::array<unsigned char, kInputSize>);
    if (!s->m_input) return kZipStatusNoMemory;
    if (params.method == 8) {
        // Negative window bits select raw deflate without a zlib header or trailer, the form zip
        // entries store.
        if (inflateInit2(&s->m_zstream, -MAX_WBITS) != Z_OK) return kZipStatusNoMemory;
        s->m_zstreamReady = true;
    }
    s->m_nextPosition = params.dataOffset;
    s->m_compressedLeft = params.compressedSize;
    s->m_uncompressedLeft = params.uncompressedSize;
    s->m_runningCrc = 0;
    if (params.encrypted) {
        // The keys start from the fixed values of traditional zip encryption and take each
        // password byte in turn; a null password leaves them at those values.
        s->m_keys[0] = 0x12345678u;
        s->m_keys[1] = 0x23456789u;
        s->m_keys[2] = 0x34567890u;
        if (password)
            for (const char* p = password; *p; ++p) s->UpdateKeys(static_cast<std::uint8_t>(*p));
        // The 12 header bytes are decrypted like data but never returned; Read compares the last
        // one with checkByte.
        s->m_headerLeft = kEncryptionHeaderSize;
    }
    stream = std::move(s);
    return kZipStatusOk;
}

void ZipEntryStream::UpdateKeys(std::uint8_t plain) {
    m_keys[0] = Crc32Byte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = Crc32Byte(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
}

std::uint8_t ZipEntryStream::DecryptByte() const {
    const std::uint32_t temp = (m_keys[2] & 0xFFFF) | 2;
    return static_cast<std::uint8_t>(((temp * (temp ^ 1)) >> 8) & 0xFF);
}

int ZipEntryStream::Fill() {
    // The source is seeked on every fill because the directory may read through the same source
    // between calls.
    const std::size_t n = std::min<std::size_t>(m_compressedLeft, kInputSize);
    if (!m_source.Seek(m_nextPosition) || m_source.Read(m_input->data(), n) != n) return kZipStatusIo;
    if (m_params.encrypted) {
        for (std::size_t i = 0; i < n; ++i) {
            // Keys advance on each decrypted byte, so bytes must be decrypted strictly in order,
            // header first.
            const std::uint8_t plain = (*m_input)[i] ^ DecryptByte();
            UpdateKeys(plain);
            (*m_input)[i] = plain;
        }
    }
    m_nextPosition += n;
    m_compressedLeft -= static_cast<std::uint32_t>(n);
    m_inputPos = 0;
    m_inputLength = n;
    return kZipStatusOk;
}

// Every declared byte was produced: the deflate stream must end here, neither later nor never.
int ZipEntryStream::FinishDeflate() {
    while (!m_streamEnded) {
        if (m_inputPos == m_inputLength && m_compressedLeft > 0) {
            const int st = Fill();
            if (st != kZipStatusOk) return st;
        }
        // Any byte landing in scratch lies beyond the declared size and fails with Size.
        unsigned char scratch[64];
        const auto availIn = static_cast<uInt>(m_inputLength - m_inputPos);
        m_zstream.next_in = m_input->data() + m_inputPos;
        m_zstream.avail_in = availIn;
        m_zstream.next_out = scratch;
        m_zstream.avail_out = sizeof scratch;
        const int ret = inflate(&m_zstream, Z_SYNC_FLUSH);
        const std::size_t consumed = availIn - m_zstream.avail_in;
        m_inputPos += consumed;
        if (m_zstream.avail_out != sizeof scratch) return kZipStatusSize;
        // Z_BUF_ERROR only means no progress this call. A stall with every compressed byte used is
        // Size, since the stream can then never end.
        if (ret == Z_STREAM_END) m_streamEnded = true;
        else if (ret == Z_NEED_DICT) return Z_DATA_ERROR;
        else if (ret < 0 && ret != Z_BUF_ERROR) return ret;
        else if (consumed == 0 && m_inputPos == m_inputLength && m_compressedLeft == 0) return kZipStatusSize;
    }
    return kZipStatusOk;
}

std::int64_t ZipEntryStream::Read(void* buffer, std::uint32_t length, bool& end) {
    end = false;
    if (length == 0) return 0;
    // Clamping means Read never yields more than the declared size. For example, a 10-byte entry
    // asked for 4096 bytes returns 10, and the same call finds nothing left and sets end.
    length = std::min(length, m_uncompressedLeft);
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t produced = 0;
    for (;;) {
        // The header is consumed before any data, possibly across several fills; running out of
        // compressed bytes inside it is Size.
        if (m_headerLeft > 0) {
            if (m_inputPos == m_inputLength) {
                if (m_compressedLeft == 0) return kZipStatusSize;
                const int st = Fill();
                if (st != kZipStatusOk) return st;
            }
            while (m_headerLeft > 0 && m_inputPos < m_inputLength) {
                m_lastHeaderByte = (*m_input)[m_inputPos++];
                --m_headerLeft;
            }
            // A wrong password is caught here, once the twelfth header byte has been read.
            if (m_headerLeft == 0 && m_lastHeaderByte != m_params.checkByte) return kZipStatusPassword;
            continue;
        }
        if (m_params.method == 0) {
            if (m_uncompressedLeft == 0) {
                end = true;
                break;
            }
            if (produced == length) break;
            if (m_inputPos == m_inputLength) {
                if (m_compressedLeft == 0) return kZipStatusSize;
                const int st = Fill();
                if (st != kZipStatusOk) return st;
            }
            const std::size_t n = std::min<std::size_t>(m_inputLength - m_inputPos, length - produced);
            std::memcpy(out + produced, m_input->data() + m_inputPos, n);
            // The CRC runs over the bytes as handed to the caller.
            m_runningCrc = static_cast<std::uint32_t>(crc32(m_runningCrc, out + produced, static_cast<uInt>(n)));
            m_inputPos += n;
            produced += static_cast<std::uint32_t>(n);
            m_uncompressedLeft -= static_cast<std::uint32_t>(n);
        } else {
            if (m_uncompressedLeft == 0) {
                const int st = FinishDeflate();
                if (st != kZipStatusOk) return st;
                end = true;
                break;
            }
            if (produced == length) break;
            // Input is refilled only when used up and more remains; with none left, inflate is
            // still called to flush what it holds.
            if (m_inputPos == m_inputLength && m_compressedLeft > 0) {
                const int st = Fill();
                if (st != kZipStatusOk) return st;
            }
            const auto availIn = static_cast<uInt>(m_inputLength - m_inputPos);
            const uInt availOut = length - produced;
            m_zstream.next_in = m_input->data() + m_inputPos;
            m_zstream.avail_in = availIn;
            m_zstream.next_out = out + produced;
            m_zstream.avail_out = availOut;
            const int ret = inflate(&m_zstream, Z_SYNC_FLUSH);
            const std::size_t consumed = availIn - m_zstream.avail_in;
            const uInt made = availOut - m_zstream.avail_out;
            m_inputPos += consumed;
            m_runningCrc = static_cast<std::uint32_t>(crc32(m_runningCrc, out + produced, made));
            produced += made;
            m_uncompressedLeft -= made;
            if (ret == Z_STREAM_END) {
                m_streamEnded = true;
                // A stream that ends short of the declared size fails here. Data running past the
                // declared size are caught by FinishDeflate on a later pass.
                if (m_uncompressedLeft != 0) return kZipStatusSize;
                end = true;
                break;
            }
            // Z_NEED_DICT is positive, so it is turned into Z_DATA_ERROR to read as a failure.
            // Other zlib errors come back as zlib's own negative codes.
            if (ret == Z_NEED_DICT) return Z_DATA_ERROR;
            if (ret < 0 && ret != Z_BUF_ERROR) return ret;
            // No input used, no output made and nothing left to read means the declared size can
            // never be reached.
            if (consumed == 0 && made == 0 && m_inputPos == m_inputLength && m_compressedLeft == 0)
                return kZipStatusSize;
        }
    }
    // The CRC is judged only in the call that reached the end; bytes returned by earlier calls are
    // already with the caller.
    if (end && m_runningCrc != m_params.crc) return kZipStatusCrc;
    return produced;
}

int ZipEntryStream::Close() const {
    // An entry not read to its end, or still inside its header, closes with Ok, since no CRC can
    // be judged.
    if (m_uncompressedLeft == 0 && m_headerLeft == 0 && m_runningCrc != m_params.crc) return kZipStatusCrc;
    return kZipStatusOk;
}

}  // namespace corvane::zip
