/*
 * Reads a single-disk zip archive through a ZipSource it owns. Open scans backwards from the end
 * for the end record and checks it. It then works out how many bytes of other data come before the
 * archive, and every recorded offset is afterwards read at that offset plus m_bytesBefore. A
 * cursor made of position, number and parsed record is moved by FirstEntry, NextEntry, GoToEntry
 * and Locate; name, extra field and comment are read on demand after the record's fixed part.
 * OpenCurrentEntry checks the local header against the current record and hands a ZipEntryStream
 * the data position and sizes, so at most one entry is open at a time.
 */
#include "common/zip/ZipCentralDirectory.h"

#include "common/zip/ZipStatus.h"

#include <algorithm>
#include <cstring>

namespace corvane::zip {

namespace {
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// Largest distance back from the end that FindEndRecord scans; it is also the largest value the
// 16-bit comment length can hold.
constexpr std::uint64_t kMaxCommentSearch = 0xFFFF;
constexpr std::uint64_t kSearchStep = 1024;
// Fixed part of a central record: the 4 signature bytes plus 8 + 16 + 10 + 8 bytes of fields,
// exactly what ReadCurrentRecord reads, so NextEntry's step lands on the next record.
constexpr std::uint32_t kCentralFixedSize = 46;
// Fixed part of a local header: 4 + 6 + 16 + 4 bytes, as read in CheckLocalHeader.
constexpr std::uint32_t kLocalFixedSize = 30;
constexpr std::size_t kMaxLocateName = 255;

// Only ASCII letters fold; every other byte, including UTF-8 sequences, must match exactly.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

ZipCentralDirectory::ZipCentralDirectory(std::unique_ptr<ZipSource> source) : m_source(std::move(source)) {}

ZipCentralDirectory::~ZipCentralDirectory() { CloseCurrentEntry(); }

bool ZipCentralDirectory::FindEndRecord(std::uint64_t& position) {
    const std::uint64_t size = m_source->Size();
    const std::uint64_t limit = std::min(size, kMaxCommentSearch);
    std::vector<unsigned char> window(kSearchStep + 4);
    // back counts bytes from the end of the source, and each pass moves it 1024 further and reads
    // up to 1028 bytes starting there. For a 100000-byte source, the first pass reads 98972..99999
    // and the second reads 97948..98975, sharing four bytes. A source of four bytes or fewer never
    // enters the loop.
    std::uint64_t back = 4;
    // Search windows overlap by four bytes so that a signature across two windows is still found.
    while (back < limit) {
        back = std::min(back + kSearchStep, limit);
        const std::uint64_t readPos = size - back;
        const std::size_t readSize = static_cast<std::size_t>(std::min<std::uint64_t>(kSearchStep + 4, back));
        if (!m_source->Seek(readPos) || m_source->Read(window.data(), readSize) != readSize) return false;
        // Each window is scanned from its last possible start downward, so the signature nearest
        // the end of the source wins. i begins at readSize - 4 so that all four compared bytes lie
        // inside the window; they are kEndSignature's bytes in little-endian order.
        for (std::size_t i = readSize - 3; i-- > 0;) {
            if (window[i] == 0x50 && window[i + 1] == 0x4B && window[i + 2] == 0x05 && window[i + 3] == 0x06) {
                position = readPos + i;
                return true;
            }
        }
    }
    return false;
}

std::unique_ptr<ZipCentralDirectory> ZipCentralDirectory::Open(std::unique_ptr<ZipSource> source) {
    if (!source) return nullptr;
    std::unique_ptr<ZipCentralDirectory> cd(new ZipCentralDirectory(std::move(source)));
    ZipSource& src = *cd->m_source;
    std::uint64_t pos = 0;
    if (!cd->FindEndRecord(pos)) return nullptr;

    std::uint32_t signature = 0, disk = 0, centralDisk = 0, entriesHere = 0, entries = 0, cdSize = 0, cdOffset = 0,
                  commentLength = 0;
    // These are the end record's fixed 22 bytes; GlobalComment relies on the comment following
    // them directly.
    if (!src.Seek(pos) || !src.ReadU32(signature) || !src.ReadU16(disk) || !src.ReadU16(centralDisk) ||
        !src.ReadU16(entriesHere) || !src.ReadU16(entries) || !src.ReadU32(cdSize) || !src.ReadU32(cdOffset) ||
        !src.ReadU16(commentLength))
        return nullptr;
    // Only single-disk archives whose two entry counts agree are accepted.
    if (signature != kEndSignature || disk != 0 || centralDisk != 0 || entriesHere != entries) return nullptr;
    const std::uint64_t absolute = pos + src.StartOffset();
    const std::uint64_t centralEnd = static_cast<std::uint64_t>(cdOffset) + cdSize;
    // The directory must end at or before the end record, otherwise the subtraction below would
    // wrap.
    if (absolute < centralEnd) return nullptr;

    cd->m_entryCount = entries;
    cd->m_commentLength = commentLength;
    cd->m_centralOffset = cdOffset;
    cd->m_centralSize = cdSize;
    cd->m_endRecordPosition = absolute;
    // A prefix (a self-extractor, or any data in front) shifts every recorded offset.
    cd->m_bytesBefore = absolute - centralEnd;
    src.ClearStartOffset();
    // The status is not checked, so an archive whose first record cannot be read still opens, with
    // CurrentValid false. With zero entries, the seek lands on the end record itself and fails the
    // central signature test.
    cd->FirstEntry();
    return cd;
}

int ZipCentralDirectory::ReadCurrentRecord() {
    // Cleared first so that any failure below leaves no current entry. The fields land in r and
    // reach m_current only after every one of them has been read.
    m_currentValid = false;
    ZipSource& s = *m_source;
    // m_currentPosition is in the directory's recorded terms; adding m_bytesBefore gives the
    // position in the source.
    if (!s.Seek(m_currentPosition + m_bytesBefore)) return kZipStatusIo;
    std::uint32_t signature = 0;
    if (!s.ReadU32(signature)) return kZipStatusIo;
    if (signature != kCentralSignature) return kZipStatusBadZip;
    ZipCentralRecord r;
    if (!s.ReadU16(r.versionMadeBy) || !s.ReadU16(r.versionNeeded) || !s.ReadU16(r.flag) || !s.ReadU16(r.method) ||
        !s.ReadU32(r.dosDateTime) || !s.ReadU32(r.crc) || !s.ReadU32(r.compressedSize) ||
        !s.ReadU32(r.uncompressedSize) || !s.ReadU16(r.nameLength) || !s.ReadU16(r.extraLength) ||
        !s.ReadU16(r.commentLength) || !s.ReadU16(r.diskStart) || !s.ReadU16(r.internalAttributes) ||
        !s.ReadU32(r.externalAttributes) || !s.ReadU32(r.localHeaderOffset))
        return kZipStatusIo;
    m_current = r;
    m_currentValid = true;
    return kZipStatusOk;
}

int ZipCentralDirectory::FirstEntry() {
    m_currentPosition = m_centralOffset;
    m_currentNumber = 0;
    return ReadCurrentRecord();
}

int ZipCentralDirectory::NextEntry() {
    if (!m_currentValid) return kZipStatusEnd;
    // Walking stops at the end record's entry count, not at the directory's recorded size.
    if (m_currentNumber + 1 >= m_entryCount) return kZipStatusEnd;
    // For example, a record with a 10-byte name, a 24-byte extra field and no comment moves the
    // position by 46 + 10 + 24 = 80.
    m_currentPosition += kCentralFixedSize + m_current.nameLength + m_current.extraLength + m_current.commentLength;
    ++m_currentNumber;
    return ReadCurrentRecord();
}

int ZipCentralDirectory::GoToEntry(std::uint32_t number) {
    if (number >= m_entryCount) return kZipStatusBadArg;
    // The walk restarts from the first entry only when moving backwards or when the current record
    // is invalid. Forward moves walk on from where the cursor is.
    if (!m_currentValid || number < m_currentNumber) {
        const int st = FirstEntry();
        if (st != kZipStatusOk) return st;
    }
    while (m_currentNumber < number) {
        const int st = NextEntry();
        if (st != kZipStatusOk) return st;
    }
    return kZipStatusOk;
}

int ZipCentralDirectory::ReadAt(std::uint64_t recordOffset, void* buffer, std::size_t count) {
    if (!m_source->Seek(recordOffset + m_bytesBefore) || m_source->Read(buffer, count) != count) return kZipStatusIo;
    return kZipStatusOk;
}

int ZipCentralDirectory::CurrentInfo(ZipCentralRecord* record, char* name, std::size_t nameSize, void* extra,
                                     std::size_t extraSize, char* comment, std::size_t commentSize) {
    if (!m_currentValid) return kZipStatusBadArg;
    if (record) *record = m_current;
    const std::uint64_t namePos = m_currentPosition + kCentralFixedSize;
    if (name && nameSize) {
        // A name as long as the buffer or longer fills it without a terminator. With nameSize 8, a
        // 5-byte name gets name[5] = 0, while an 8-byte name gets none.
        const std::size_t n = std::min<std::size_t>(nameSize, m_current.nameLength);
        if (n && ReadAt(namePos, name, n) != kZipStatusOk) return kZipStatusIo;
        if (n < nameSize) name[n] = 0;
    }
    const std::uint64_t extraPos = namePos + m_current.nameLength;
    if (extra && extraSize) {
        // The extra field is binary and is never terminated.
        const std::size_t n = std::min<std::size_t>(extraSize, m_current.extraLength);
        if (n && ReadAt(extraPos, extra, n) != kZipStatusOk) return kZipStatusIo;
    }
    if (comment && commentSize) {
        const std::size_t n = std::min<std::size_t>(commentSize, m_current.commentLength);
        // The comment starts after the whole extra field, however much of the extra field was
        // copied.
        if (n && ReadAt(extraPos + m_current.extraLength, comment, n) != kZipStatusOk) return kZipStatusIo;
        if (n < commentSize) comment[n] = 0;
    }
    return kZipStatusOk;
}

int ZipCentralDirectory::CurrentName(std::string& name) {
    if (!m_currentValid) return kZipStatusBadArg;
    // Sized to the full recorded length, with no cut as in CurrentInfo.
    name.assign(m_current.nameLength, '\0');
    if (name.empty()) return kZipStatusOk;
    return ReadAt(m_currentPosition + kCentralFixedSize, name.data(), name.size());
}

int ZipCentralDirectory::Locate(std::string_view name, bool ignoreCase) {
    // Longer names could never match, because stored names are compared on their first 255 bytes
    // only.
    if (name.size() > kMaxLocateName) return kZipStatusBadArg;
    if (m_entryCount == 0) return kZipStatusEnd;
    // The cursor is saved because the search walks from the first entry; it is put back only when
    // nothing matches.
    const std::uint32_t savedNumber = m_currentNumber;
    const std::uint64_t savedPosition = m_currentPosition;
    const ZipCentralRecord savedRecord = m_current;
    const bool savedValid = m_currentValid;

    std::string stored;
    int st = FirstEntry();
    while (st == kZipStatusOk) {
        st = CurrentName(stored);
        if (st != kZipStatusOk) break;
        // Because of this cut, a 255-byte name also matches any longer stored name that begins
        // with it.
        if (stored.size() > kMaxLocateName) stored.resize(kMaxLocateName);
        const bool same = stored.size() == name.size() &&
                          (ignoreCase ? std::equal(stored.begin(), stored.end(), name.begin(),
                                                   [](char a, char b) { return UpperAscii(a) == UpperAscii(b); })
                                      : stored == name);
        if (same) return kZipStatusOk;
        st = NextEntry();
    }
    // Reached both when every entry was compared and when a read failed mid-walk; in either case
    // the old position comes back and End is returned.
    m_currentNumber = savedNumber;
    m_currentPosition = savedPosition;
    m_current = savedRecord;
    m_currentValid = savedValid;
    return kZipStatusEnd;
}

int ZipCentralDirectory::CheckLocalHeader(ZipLocalHeaderInfo& info) {
    if (!m_currentValid) return kZipStatusBadArg;
    ZipSource& s = *m_source;
    if (!s.Seek(static_cast<std::uint64_t>(m_current.localHeaderOffset) + m_bytesBefore)) return kZipStatusIo;
    std::uint32_t signature = 0, version = 0, flag = 0, method = 0, dateTime = 0, crc = 0, csize = 0, usize = 0,
                  nameLength = 0, extraLength = 0;
    if (!s.ReadU32(signature)) return kZipStatusIo;
    if (signature != kLocalSignature) return kZipStatusBadZip;
    if (!s.ReadU16(version) || !s.ReadU16(flag) || !s.ReadU16(method)) return kZipStatusIo;
    // The local method must equal the central one and must be stored (0) or deflate (8), the only
    // two ZipEntryStream accepts.
    if (method != m_current.method || (method != 0 && method != 8)) return kZipStatusBadZip;
    if (!s.ReadU32(dateTime) || !s.ReadU32(crc) || !s.ReadU32(csize) || !s.ReadU32(usize)) return kZipStatusIo;
    // With bit 3 the CRC and sizes follow the data; the central record has them.
    if (!(flag & 8) &&
        (crc != m_current.crc || csize != m_current.compressedSize || usize != m_current.uncompressedSize))
        return kZipStatusBadZip;
    // The local name must have the same length as the central one. The local extra length may
    // differ and is taken from here.
    if (!s.ReadU16(nameLength)) return kZipStatusIo;
    if (nameLength != m_current.nameLength) return kZipStatusBadZip;
    if (!s.ReadU16(extraLength)) return kZipStatusIo;
    // Absolute position in the source: the 30 fixed bytes come first, then the name, then this
    // extra field.
    info.extraOffset = static_cast<std::uint64_t>(m_current.localHeaderOffset) + m_bytesBefore + kLocalFixedSize +
                       nameLength;
    info.extraLength = extraLength;
    info.variableSize = nameLength + extraLength;
    return kZipStatusOk;
}

int ZipCentralDirectory::OpenCurrentEntry(const char* password) {
    if (!m_currentValid) return kZipStatusBadArg;
    CloseCurrentEntry();
    ZipLocalHeaderInfo local;
    // Any local header problem, an I/O failure included, is reported as BadZip.
    if (CheckLocalHeader(local) != kZipStatusOk) return kZipStatusBadZip;
    ZipEntryStreamParams p;
    // The data begin after the local header's own name and extra field, whose length can differ
    // from the central extra field's.
    p.dataOffset = static_cast<std::uint64_t>(m_current.localHeaderOffset) + m_bytesBefore + kLocalFixedSize +
                   local.variableSize;
    p.compressedSize = m_current.compressedSize;
    p.uncompressedSize = m_current.uncompressedSize;
    p.crc = m_current.crc;
    p.method = m_current.method;
    p.encrypted = (m_current.flag & 1) != 0;
    // This is the value the last decrypted header byte must equal. With bit 3 the CRC is not known
    // when the local header is written, so the high byte of the DOS time stands in for it.
    p.checkByte = (m_current.flag & 8) ? static_cast<std::uint8_t>((m_current.dosDateTime >> 8) & 0xFF)
                                       : static_cast<std::uint8_t>(m_current.crc >> 24);
    // The stream holds the source by reference; m_stream is released before m_source, both in the
    // destructor and by member order.
    return ZipEntryStream::Open(*m_source, p, password, m_stream);
}

std::int64_t ZipCentralDirectory::ReadCurrentEntry(void* buffer, std::uint32_t length, bool& end) {
    end = false;
    if (!m_stream) return kZipStatusBadArg;
    return m_stream->Read(buffer, length, end);
}

int ZipCentralDirectory::CloseCurrentEntry() {
    if (!m_stream) return kZipStatusOk;
    const int st = m_stream->Close();
    // The stream is dropped even when Close reports a CRC mismatch.
    m_stream.reset();
    return st;
}

int ZipCentralDirectory::ReadLocalExtra(std::vector<std::uint8_t>& extra) {
    extra.clear();
    if (!m_currentValid) return kZipStatusBadArg;
    ZipLocalHeaderInfo local;
    const int st = CheckLocalHeader(local);
    if (st != kZipStatusOk) return st;
    extra.resize(local.extraLength);
    if (extra.empty()) return kZipStatusOk;
    // extraOffset already includes m_bytesBefore, so the source is seeked directly rather than
    // through ReadAt.
    if (!m_source->Seek(local.extraOffset) || m_source->Read(extra.data(), extra.size()) != extra.size())
        return kZipStatusIo;
    return kZipStatusOk;
}

int ZipCentralDirectory::GlobalComment(std::string& comment) {
    comment.assign(m_commentLength, '\0');
    if (comment.empty()) return kZipStatusOk;
    // 22 is the end record's fixed size read in Open; the comment follows it.
    if (!m_source->Seek(m_endRecordPosition + 22) || m_source->Read(comment.data(), comment.size()) != comment.size())
        return kZipStatusIo;
    return kZipStatusOk;
}

}  // namespace corvane::zip
