#pragma once
// One entry's data being read: decryption of traditional PKWARE encryption, raw inflate, CRC-32,
// and the checks that the data match the sizes and CRC the central record declares.

#include "common/zip/ZipSource.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>

namespace corvane::zip {

struct ZipEntryStreamParams {
    std::uint64_t dataOffset = 0;        // absolute position of the first data byte
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t crc = 0;
    std::uint32_t method = 0;            // 0 stored, 8 deflated
    bool encrypted = false;
    std::uint8_t checkByte = 0;
};

class ZipEntryStream {
public:
    static constexpr std::size_t kInputSize = 16384;

    // Returns a status; stream is set only on success.
    static int Open(ZipSource& source, const ZipEntryStreamParams& params, const char* password,
                    std::unique_ptr<ZipEntryStream>& stream);
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;

    // Produces up to length bytes; returns their number or a negative status. end is set once
    // every declared byte was produced and the data were checked complete.
    std::int64_t Read(void* buffer, std::uint32_t length, bool& end);
    // -105 when every byte was produced and the CRC-32 differs, else 0.
    int Close() const;

    bool AtEnd() const { return m_uncompressedLeft == 0; }
    std::uint64_t TotalOut() const { return m_params.uncompressedSize - m_uncompressedLeft; }

private:
    ZipEntryStream(ZipSource& source, const ZipEntryStreamParams& params);
    int Fill();
    void UpdateKeys(std::uint8_t plain);
    std::uint8_t DecryptByte() const;
    int FinishDeflate();

    ZipSource& m_source;
    ZipEntryStreamParams m_params;
    std::unique_ptr<std::array<unsigned char, kInputSize>> m_input;
    std::size_t m_inputPos = 0;
    std::size_t m_inputLength = 0;
    std::uint64_t m_nextPosition = 0;
    std::uint32_t m_compressedLeft = 0;
    std::uint32_t m_uncompressedLeft = 0;
    std::uint32_t m_runningCrc = 0;
    z_stream m_zstream{};
    bool m_zstreamReady = false;
    bool m_streamEnded = false;
    std::uint32_t m_keys[3] = {0, 0, 0};
    int m_headerLeft = 0;
    std::uint8_t m_lastHeaderByte = 0;
};

}  // namespace corvane::zip
