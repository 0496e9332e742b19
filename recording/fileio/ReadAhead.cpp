#include "recording/fileio/ReadAhead.h"

#include <algorithm>
#include <cstring>

namespace corvane::recording {

namespace {
// A read this large is a large read already; reading ahead of it would only read more.
constexpr size_t kLargeRead = ReadAhead::kFirstBlock / 2;
}  // namespace

size_t ReadAhead::Read(uint64_t offset, void* buf, size_t n) {
    const uint64_t size = m_file.Size();
    if (offset >= size) return 0;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(n, size - offset));
    auto* out = static_cast<uint8_t*>(buf);
    size_t done = FromBlock(offset, out, wanted);
    if (done < wanted) done += Fetch(offset + done, out + done, wanted - done);
    return done;
}

// The front of [offset, offset + n) that the block holds.
size_t ReadAhead::FromBlock(uint64_t offset, uint8_t* out, size_t n) const {
    if (m_blockLength == 0 || offset < m_blockAt || offset >= m_blockAt + m_blockLength) return 0;
    const auto at = static_cast<size_t>(offset - m_blockAt);
    const size_t k = std::min(n, m_blockLength - at);
    std::memcpy(out, m_block.data() + at, k);
    return k;
}

size_t ReadAhead::Fetch(uint64_t offset, uint8_t* out, size_t n) {
    // Forward from the last read by no more than a block: the next header of a walk, or the
    // demuxer's next buffer.
    const uint64_t reach = std::max<uint64_t>(m_blockLength, kFirstBlock);
    const bool goesOn = m_anyRead && offset >= m_lastAt && offset <= m_lastEnd + reach;
    m_anyRead = true;
    m_lastAt = offset;
    if (!goesOn) m_blockLength = 0;
    if (!goesOn || n >= kLargeRead) {
        const size_t got = m_file.ReadSome(offset, out, n);
        m_lastEnd = offset + got;
        return got;
    }
    const size_t block = m_blockLength == 0 ? kFirstBlock : std::min(m_blockLength * 2, kLastBlock);
    m_block.resize(block);
    m_blockAt = offset;
    m_blockLength = m_file.ReadSome(offset, m_block.data(), block);
    m_lastEnd = offset + m_blockLength;
    return FromBlock(offset, out, n);
}

}  // namespace corvane::recording
