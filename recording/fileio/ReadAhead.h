#pragma once
// Reads that walk through a recording in order (chunk headers one after the other, a demuxer
// reading on) served from blocks read ahead of them. While small reads go on forward, each
// block is twice the one before, from 64 KiB up to 1 MiB, so a walk costs one pass over the
// bytes it crosses, in large reads. A small read elsewhere (after a jump over a large chunk, a
// seek) reads just what it asks for and starts over; a large read goes straight to the file.

#include "recording/fileio/RecordingFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::recording {

class ReadAhead {
public:
    static constexpr size_t kFirstBlock = size_t(64) << 10;
    static constexpr size_t kLastBlock = size_t(1) << 20;

    explicit ReadAhead(const RecordingFile& file) : m_file(file) {}
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Up to n bytes at offset; fewer only at the end of the file or on a read error.
    size_t Read(uint64_t offset, void* buf, size_t n);

private:
    size_t FromBlock(uint64_t offset, uint8_t* out, size_t n) const;
    size_t Fetch(uint64_t offset, uint8_t* out, size_t n);

    const RecordingFile& m_file;
    std::vector<uint8_t> m_block;
    uint64_t m_blockAt = 0;     // file offset of the block's first byte
    size_t m_blockLength = 0;   // bytes in the block; 0 after a jump
    bool m_anyRead = false;
    uint64_t m_lastAt = 0;      // the last read from the file, into the block or not
    uint64_t m_lastEnd = 0;
};

}  // namespace corvane::recording
