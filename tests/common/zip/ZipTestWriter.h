/*
 * Builds zip archives in memory: Add deflates or stores an Entry, optionally encrypts it with
 * PkwareCipher, appends its local header, data and optional data descriptor, and keeps a Record;
 * Finish appends a central directory from those records and the end record. Entry's optional
 * overrides make the declared CRC, sizes, local name length or local method disagree with the real
 * data. AddAlias adds a second central record for an existing entry's data. Offsets count from the
 * end of any constructor prefix.
 */
#pragma once
// A small zip writer for tests and benchmarks: it builds archives entry by entry and can also
// build the damaged and hostile ones a reader must refuse.

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

constexpr std::uint16_t kHostDos = 0x0014;     // version made by: DOS host, format 2.0
constexpr std::uint16_t kHostUnix = 0x0314;    // Unix host, format 2.0
constexpr std::uint32_t kDefaultDosDateTime = (40u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (34u << 5) | 28u;

// Unix mode bits go in the high 16 bits of the external attributes; 0100644 (0x81A4) becomes
// 0x81A40000.
inline std::uint32_t UnixAttributes(std::uint32_t mode) { return mode << 16; }

struct Entry {
    std::string name;
    std::string data;
    std::uint16_t method = 8;                  // 0 stored, 8 deflated; others store data raw
    // zlib compression level, used only when method is 8.
    int level = 6;
    std::uint16_t versionMadeBy = kHostUnix;
    std::uint32_t externalAttributes = UnixAttributes(0100644);
    std::uint32_t dosDateTime = kDefaultDosDateTime;
    // Extra fields are written as given: localExtra only in the local header, centralExtra only in
    // the central record.
    std::string localExtra;
    std::string centralExtra;
    bool dataDescriptor = false;               // flag bit 3: CRC and sizes follow the data
    std::optional<std::string> password;       // traditional PKWARE encryption
    std::optional<std::uint32_t> crc;          // overrides of what the records declare
    std::optional<std::uint32_t> compressedSize;
    std::optional<std::uint32_t> uncompressedSize;
    std::optional<std::uint16_t> localNameLength;
    std::optional<std::uint16_t> localMethod;
};

inline std::string Deflate(const std::string& data, int level) {
    z_stream z{};
    // Negative window bits make zlib emit raw deflate with no zlib header or trailer, as zip entry
    // data requires.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound is the worst case for the whole input, so one Z_FINISH call can finish; the 16
    // bytes add margin.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int ret = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (ret != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

inline std::uint32_t Crc(const std::string& data) {
    // One call over the whole data from 0 gives its standard CRC-32.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Little-endian, as all zip integers: 0x1234 appends 0x34 then 0x12; bits above 16 are dropped.
inline void Put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// An extended-timestamp ("UT") extra block with the times whose values are given.
inline std::string ExtendedTimestamp(std::optional<std::int32_t> mtime, std::optional<std::int32_t> atime = {},
                                     std::optional<std::int32_t> ctime = {}) {
    std::string body;
    // Flags tell which times follow, and they follow in this fixed order, 4 bytes each: mtime and
    // ctime without atime give flags 5 and a 9-byte body.
    body += static_cast<char>((mtime ? 1 : 0) | (atime ? 2 : 0) | (ctime ? 4 : 0));
    for (const auto& t : {mtime, atime, ctime})
        if (t) Put32(body, static_cast<std::uint32_t>(*t));
    std::string block;
    // Header ID 0x5455, then a size counting the body only, e.g. 5 for mtime alone.
    Put16(block, 0x5455);
    Put16(block, static_cast<std::uint32_t>(body.size()));
    return block + body;
}

// Each password byte is mixed into three keys; each plaintext byte is then XORed with a byte from
// key 2 and fed back into the keys, so one object must encrypt an entry's bytes in order.
class PkwareCipher {
public:
    explicit PkwareCipher(const std::string& password) {
        for (unsigned char c : password) Update(c);
    }
    unsigned char Encrypt(unsigned char plain) {
        const std::uint32_t t = (m_k[2] & 0xFFFF) | 2;
        const unsigned char c = plain ^ static_cast<unsigned char>(((t * (t ^ 1)) >> 8) & 0xFF);
        Update(plain);
        return c;
    }

private:
    static std::uint32_t CrcByte(std::uint32_t crc, unsigned char b) {
        // One byte-wise CRC-32 step on zlib's table, without the final inversion crc32() applies.
        return static_cast<std::uint32_t>(get_crc_table()[(crc ^ b) & 0xFF]) ^ (crc >> 8);
    }
    void Update(unsigned char c) {
        m_k[0] = CrcByte(m_k[0], c);
        m_k[1] = (m_k[1] + (m_k[0] & 0xFF)) * 134775813u + 1;
        m_k[2] = CrcByte(m_k[2], static_cast<unsigned char>(m_k[1] >> 24));
    }
    // The scheme's fixed starting keys, before the password is mixed in.
    std::uint32_t m_k[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Local records accumulate in m_out and their metadata in m_records; Finish reads both without
// changing them.
class Writer {
public:
    // Bytes written before the archive whose offsets ignore them (a self-extractor's stub).
    explicit Writer(std::string prefix = {}) : m_out(std::move(prefix)), m_base(m_out.size()) {}

    // Adds an entry; returns its index in the central directory.
    std::size_t Add(const Entry& e) {
        const std::uint32_t crc = Crc(e.data);
        // Only method 8 is compressed; any other method writes the data raw while its number still
        // goes into the headers.
        std::string body = e.method == 8 ? Deflate(e.data, e.level) : e.data;
        std::uint16_t flag = e.dataDescriptor ? 8 : 0;
        if (e.password) {
            flag |= 1;
            PkwareCipher cipher(*e.password);
            std::string header(12, '\0');
            // Eleven fixed filler bytes, then the check byte: the CRC's top byte, or with a data
            // descriptor the high byte of the DOS time, since the CRC is then absent from the
            // local header.
            for (int i = 0; i < 11; ++i) header[i] = static_cast<char>(0x5A + i * 7);
            header[11] = static_cast<char>(e.dataDescriptor ? (e.dosDateTime >> 8) & 0xFF : crc >> 24);
            std::string sealed;
            // Header and data pass through one cipher, so the header changes the keys used for the
            // data; the stored size includes the 12 header bytes.
            for (unsigned char c : header + body) sealed += static_cast<char>(cipher.Encrypt(c));
            body = sealed;
        }
        Record r;
        r.e = e;
        r.flag = flag;
        // Overrides change only what the records declare; the real body is still written, e.g.
        // compressedSize 5 with a 100-byte body.
        r.crc = e.crc.value_or(crc);
        r.csize = e.compressedSize.value_or(static_cast<std::uint32_t>(body.size()));
        r.usize = e.uncompressedSize.value_or(static_cast<std::uint32_t>(e.data.size()));
        // With a 1000-byte prefix the first entry still gets offset 0.
        r.offset = static_cast<std::uint32_t>(m_out.size() - m_base);

        std::string& o = m_out;
        Put32(o, 0x04034b50);
        Put16(o, 20);
        Put16(o, flag);
        Put16(o, e.localMethod.value_or(e.method));
        Put32(o, e.dosDateTime);
        // With a data descriptor the local header holds zeros here and the real or overridden
        // values follow the data.
        Put32(o, e.dataDescriptor ? 0 : r.crc);
        Put32(o, e.dataDescriptor ? 0 : r.csize);
        Put32(o, e.dataDescriptor ? 0 : r.usize);
        // An override changes only the declared length; the full name is still written.
        Put16(o, e.localNameLength.value_or(static_cast<std::uint16_t>(e.name.size())));
        Put16(o, static_cast<std::uint32_t>(e.localExtra.size()));
        o += e.name;
        o += e.localExtra;
        o += body;
        if (e.dataDescriptor) {
            Put32(o, 0x08074b50);
            Put32(o, r.crc);
            Put32(o, r.csize);
            Put32(o, r.usize);
        }
        m_records.push_back(r);
        return m_records.size() - 1;
    }

    // Another central record for the data of entry index (overlapping entries).
    void AddAlias(std::size_t index, const std::string& name) {
        // The copy keeps the offset, flag, CRC and sizes, so the alias points at the same local
        // data, whose local header keeps the first name; at() throws on an unknown index.
        Record r = m_records.at(index);
        r.e.name = name;
        m_records.push_back(r);
    }

    // Works on a copy of m_out, so more entries can be added and Finish called again.
    std::string Finish(const std::string& comment = {}) {
        std::string cd;
        for (const Record& r : m_records) {
            Put32(cd, 0x02014b50);
            Put16(cd, r.e.versionMadeBy);
            Put16(cd, 20);
            Put16(cd, r.flag);
            // Always e.method, so a localMethod override makes the two headers disagree.
            Put16(cd, r.e.method);
            Put32(cd, r.e.dosDateTime);
            Put32(cd, r.crc);
            Put32(cd, r.csize);
            Put32(cd, r.usize);
            Put16(cd, static_cast<std::uint32_t>(r.e.name.size()));
            Put16(cd, static_cast<std::uint32_t>(r.e.centralExtra.size()));
            // File comment length, disk number start and internal attributes are zero.
            Put16(cd, 0);
            Put16(cd, 0);
            Put16(cd, 0);
            Put32(cd, r.e.externalAttributes);
            Put32(cd, r.offset);
            cd += r.e.name;
            cd += r.e.centralExtra;
        }
        std::string out = m_out;
        const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size() - m_base);
        out += cd;
        Put32(out, 0x06054b50);
        // Disk numbers are zero: a single-disk archive.
        Put16(out, 0);
        Put16(out, 0);
        // Counts include aliases, written in 16-bit fields; no Zip64 records are written.
        Put16(out, static_cast<std::uint32_t>(m_records.size()));
        Put16(out, static_cast<std::uint32_t>(m_records.size()));
        Put32(out, static_cast<std::uint32_t>(cd.size()));
        Put32(out, cdOffset);
        Put16(out, static_cast<std::uint32_t>(comment.size()));
        out += comment;
        return out;
    }

private:
    struct Record {
        Entry e;
        std::uint16_t flag = 0;
        std::uint32_t crc = 0, csize = 0, usize = 0, offset = 0;
    };
    std::string m_out;
    // Length of the prefix, subtracted from every offset.
    std::size_t m_base;
    std::vector<Record> m_records;
};

}  // namespace ziptest
