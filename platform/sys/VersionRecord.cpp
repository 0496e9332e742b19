/*
 * Reads a key=value version record from a named section of a 64-bit little-endian ELF file.
 * ReadVersionRecord reads the ELF header and locates the section header table. It loads the
 * section-name table and finds the first section named kVersionSectionName. At most
 * kMaxVersionRecordSize of that section's bytes go to ParseVersionRecord. File reads only whole
 * ranges inside the file, so every offset and size taken from the file is bounds-checked before
 * use. NoRecord means no usable ELF or no such section; BadRecord means the section exists but
 * cannot be read or parsed.
 */
#include "platform/sys/VersionRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace corvane {

namespace {

constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::uint32_t kShtNobits = 8;
// Marks that the real name-table index sits in the link field of the first section header.
constexpr std::uint16_t kShnXindex = 0xFFFF;
// Bounds for what a sane program file holds; larger values mean a damaged or hostile file.
constexpr std::uint64_t kMaxSections = 1u << 20;
constexpr std::uint64_t kMaxNameTableSize = 16u << 20;

class File {
public:
    explicit File(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st{};
        // Only a regular file gets a size. Anything else keeps size 0, so every Read on it fails.
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t Size() const { return m_size; }

    // Reads exactly length bytes at offset, or nothing when they are not all inside the file.
    std::optional<std::vector<unsigned char>> Read(std::uint64_t offset, std::uint64_t length) const {
        // The test is written as length > size - offset, after offset <= size, so offset + length
        // is never computed and cannot overflow.
        if (m_fd < 0 || offset > m_size || length > m_size - offset) return std::nullopt;
        std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(m_fd, bytes.data() + done, bytes.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            // A zero return means end of file before all the bytes were read, for example because
            // the file shrank.
            if (n <= 0) return std::nullopt;
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }

private:
    int m_fd;
    std::uint64_t m_size = 0;
};

template <typename T>
T Le(const unsigned char* p) {
    T v = 0;
    // Assembles sizeof(T) bytes least significant first. Example: bytes 01 02 as uint16 give
    // 0x0201.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return v;
}

struct SectionHeader {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

// These are the ELF64 section header offsets of sh_name, sh_type, sh_offset, sh_size and sh_link.
SectionHeader DecodeSection(const unsigned char* p) {
    SectionHeader s;
    s.name = Le<std::uint32_t>(p + 0x00);
    s.type = Le<std::uint32_t>(p + 0x04);
    s.offset = Le<std::uint64_t>(p + 0x18);
    s.size = Le<std::uint64_t>(p + 0x20);
    s.link = Le<std::uint32_t>(p + 0x28);
    return s;
}

}  // namespace

VersionRecordStatus ParseVersionRecord(std::string_view bytes, std::map<std::string, std::string>& values) {
    values.clear();
    // The record ends at its first zero byte. With no zero, substr with npos takes the whole view.
    const std::size_t end = bytes.find('\0');
    std::string_view text = bytes.substr(0, end);
    if (text.substr(0, kVersionRecordMagic.size()) != kVersionRecordMagic) return VersionRecordStatus::BadRecord;
    text.remove_prefix(kVersionRecordMagic.size());
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        // Every line must end in a newline. A final line without one means the record was cut
        // short, for example by the size limit.
        if (lf == std::string_view::npos) return VersionRecordStatus::BadRecord;  // cut short
        const std::string_view line = text.substr(0, lf);
        text.remove_prefix(lf + 1);
        const std::size_t eq = line.find('=');
        // Lines without '=' or with an empty key are skipped. An empty value is kept.
        if (eq == std::string_view::npos || eq == 0) continue;
        // emplace keeps the first value when a key repeats.
        values.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    return VersionRecordStatus::Ok;
}

VersionRecordStatus ReadVersionRecord(const std::filesystem::path& path, std::map<std::string, std::string>& values) {
    values.clear();
    const File file(path);
    const auto header = file.Read(0, kElfHeaderSize);
    if (!header) return VersionRecordStatus::NoRecord;
    const unsigned char* h = header->data();
    // e_ident bytes 4 and 5 give the class and the data encoding.
    if (std::memcmp(h, "\x7F" "ELF", 4) != 0 || h[4] != 2 /* 64-bit */ || h[5] != 1 /* little-endian */)
        return VersionRecordStatus::NoRecord;

    // These are e_shoff, e_shentsize, e_shnum and e_shstrndx at their 64-bit header offsets.
    const auto shoff = Le<std::uint64_t>(h + 0x28);
    const auto shentsize = Le<std::uint16_t>(h + 0x3A);
    std::uint64_t shnum = Le<std::uint16_t>(h + 0x3C);
    std::uint64_t shstrndx = Le<std::uint16_t>(h + 0x3E);
    // Entries smaller than 64 bytes could not hold the fields DecodeSection reads.
    if (shoff == 0 || shentsize < kSectionHeaderSize) return VersionRecordStatus::NoRecord;

    // Large section counts and name-table indexes live in the first section header.
    if (shnum == 0 || shstrndx == kShnXindex) {
        const auto first = file.Read(shoff, kSectionHeaderSize);
        if (!first) return VersionRecordStatus::NoRecord;
        const SectionHeader s0 = DecodeSection(first->data());
        if (shnum == 0) shnum = s0.size;
        if (shstrndx == kShnXindex) shstrndx = s0.link;
    }
    // The cap keeps shnum * shentsize small: at most 2^20 entries of at most 65535 bytes each, far
    // from overflowing 64 bits.
    if (shnum == 0 || shnum > kMaxSections || shstrndx >= shnum) return VersionRecordStatus::NoRecord;

    const auto table = file.Read(shoff, shnum * shentsize);
    if (!table) return VersionRecordStatus::NoRecord;
    // shstrndx < shnum, so this entry lies inside the table just read.
    const SectionHeader names = DecodeSection(table->data() + shstrndx * shentsize);
    // A NOBITS section occupies no bytes in the file, so it cannot hold names.
    if (names.type == kShtNobits || names.size == 0 || names.size > kMaxNameTableSize) return VersionRecordStatus::NoRecord;
    const auto nameTable = file.Read(names.offset, names.size);
    if (!nameTable) return VersionRecordStatus::NoRecord;
    const std::string_view nameText(reinterpret_cast<const char*>(nameTable->data()), nameTable->size());

    for (std::uint64_t i = 0; i < shnum; ++i) {
        const SectionHeader s = DecodeSection(table->data() + i * shentsize);
        // A name offset past the end of the table skips that section.
        if (s.name >= nameText.size()) continue;
        const std::string_view rest = nameText.substr(s.name);
        // A name runs to the next zero byte; an unterminated name runs to the end of the table.
        if (rest.substr(0, rest.find('\0')) != kVersionSectionName) continue;
        if (s.type == kShtNobits || s.size == 0) return VersionRecordStatus::BadRecord;
        // A section longer than kMaxVersionRecordSize is cut. If no zero byte ends the record
        // before the cut and the cut falls inside a line, parsing reports BadRecord.
        const auto bytes = file.Read(s.offset, std::min<std::uint64_t>(s.size, kMaxVersionRecordSize));
        if (!bytes) return VersionRecordStatus::BadRecord;
        // Only the first section with the wanted name is used.
        return ParseVersionRecord(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), values);
    }
    return VersionRecordStatus::NoRecord;
}

}  // namespace corvane
