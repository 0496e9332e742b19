#pragma once
// The structures of one zip archive (32-bit sizes and offsets, one disk): the end record, the
// central directory walk, local header checks, and the entry open for reading.

#include "common/zip/ZipEntryStream.h"
#include "common/zip/ZipSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::zip {

struct ZipCentralRecord {
    std::uint32_t versionMadeBy = 0;
    std::uint32_t versionNeeded = 0;
    std::uint32_t flag = 0;
    std::uint32_t method = 0;
    std::uint32_t dosDateTime = 0;      // date in the high 16 bits, time in the low 16
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t extraLength = 0;
    std::uint32_t commentLength = 0;
    std::uint32_t diskStart = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
};

struct ZipLocalHeaderInfo {
    std::uint64_t extraOffset = 0;      // absolute position of the local extra field
    std::uint32_t extraLength = 0;
    std::uint32_t variableSize = 0;     // name length + extra length
};

class ZipCentralDirectory {
public:
    // Finds and checks the end record and moves to the first entry; null when the source is not
    // a readable archive (the source is released either way on failure).
    static std::unique_ptr<ZipCentralDirectory> Open(std::unique_ptr<ZipSource> source);
    ~ZipCentralDirectory();
    ZipCentralDirectory(const ZipCentralDirectory&) = delete;
    ZipCentralDirectory& operator=(const ZipCentralDirectory&) = delete;

    int FirstEntry();
    int NextEntry();
    int GoToEntry(std::uint32_t number);

    std::uint32_t EntryCount() const { return m_entryCount; }
    std::uint32_t CurrentNumber() const { return m_currentNumber; }
    bool CurrentValid() const { return m_currentValid; }
    const ZipCentralRecord& Current() const { return m_current; }

    // The current record, and its name, extra field and comment cut to the buffers' sizes (and
    // terminated when shorter than the buffer). Any buffer may be null.
    int CurrentInfo(ZipCentralRecord* record, char* name, std::size_t nameSize, void* extra,
                    std::size_t extraSize, char* comment, std::size_t commentSize);
    // The current entry's whole stored name.
    int CurrentName(std::string& name);

    // Makes the first entry whose stored name (its first 255 bytes) equals name current; ASCII
    // letters compared as upper case when ignoreCase. -100 restores the previous position.
    int Locate(std::string_view name, bool ignoreCase);

    int CheckLocalHeader(ZipLocalHeaderInfo& info);

    int OpenCurrentEntry(const char* password);
    // Bytes produced, or a negative status; end is set at the entry's end.
    std::int64_t ReadCurrentEntry(void* buffer, std::uint32_t length, bool& end);
    int CloseCurrentEntry();
    bool EntryOpen() const { return m_stream != nullptr; }
    bool EntryEof() const { return m_stream && m_stream->AtEnd(); }
    std::uint64_t EntryTotalOut() const { return m_stream ? m_stream->TotalOut() : 0; }
    int ReadLocalExtra(std::vector<std::uint8_t>& extra);

    int GlobalComment(std::string& comment);
    // Reads count bytes at an offset that the archive's records give.
    int ReadAt(std::uint64_t recordOffset, void* buffer, std::size_t count);

private:
    explicit ZipCentralDirectory(std::unique_ptr<ZipSource> source);
    bool FindEndRecord(std::uint64_t& position);
    int ReadCurrentRecord();

    std::unique_ptr<ZipSource> m_source;
    std::uint32_t m_entryCount = 0;
    std::uint32_t m_commentLength = 0;
    std::uint64_t m_bytesBefore = 0;
    std::uint32_t m_centralOffset = 0;
    std::uint32_t m_centralSize = 0;
    std::uint64_t m_endRecordPosition = 0;

    std::uint32_t m_currentNumber = 0;
    std::uint64_t m_currentPosition = 0;   // offset in the central directory's own terms
    bool m_currentValid = false;
    ZipCentralRecord m_current;

    std::unique_ptr<ZipEntryStream> m_stream;
};

}  // namespace corvane::zip
