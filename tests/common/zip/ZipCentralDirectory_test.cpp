/*
 * Exercises ZipCentralDirectory against archives built by the test Writer, mostly in memory and
 * once from a file descriptor. Each test opens a source through ZipCentralDirectory::Open and
 * positions on an entry with FirstEntry, NextEntry, GoToEntry or Locate. It then either queries
 * the central record, or opens the entry, reads it with ReadCurrentEntry until the end flag is
 * set, and closes it. Damage is injected through Entry fields that make the local header, sizes or
 * CRC disagree with the data. The tests check that such entries fail at open or while reading, and
 * never read as complete.
 */
#include "common/zip/ZipCentralDirectory.h"
#include "common/zip/ZipStatus.h"

#include "ZipTestSupport.h"

#include <fcntl.h>

using namespace corvane::zip;
using namespace ziptest;

namespace {

// A null result means Open rejected the bytes, and the tests use that as their failure signal.
std::unique_ptr<ZipCentralDirectory> OpenMemory(const std::string& archive) {
    return ZipCentralDirectory::Open(ZipSource::FromMemory(archive.data(), archive.size()));
}

// Reads the whole current entry in chunks of chunk bytes; returns the final status.
int ReadAll(ZipCentralDirectory& cd, std::string& out, std::uint32_t chunk = 16384) {
    out.clear();
    std::string buf(chunk, '\0');
    for (;;) {
        bool end = false;
        // Each call returns the number of bytes placed in buf, or a negative status, and sets end
        // once the entry is exhausted.
        const std::int64_t n = cd.ReadCurrentEntry(buf.data(), chunk, end);
        // A negative count is the reader's status code, for example a CRC or password failure, and
        // becomes the result unchanged.
        if (n < 0) return static_cast<int>(n);
        // The final chunk can carry data and the end flag together, so the data is appended before
        // end is tested.
        out.append(buf.data(), static_cast<std::size_t>(n));
        if (end) return kZipStatusOk;
        // Zero bytes without the end flag would make the loop spin forever, so it is turned into
        // kZipStatusBadArg, which no passing test expects.
        if (n == 0) return kZipStatusBadArg;
    }
}

// Writes prefix ahead of the archive and passes comment to Finish as the archive comment.
std::string OneEntry(Entry e, const std::string& comment = {}, const std::string& prefix = {}) {
    Writer w(prefix);
    w.Add(e);
    return w.Finish(comment);
}

}  // namespace

// Covers a stored entry, a 100000-byte deflated entry and an empty deflated entry, first walking
// them in order and then revisiting each by index.
TEST(ZipCentralDirectory, WalksEntriesAndReadsStoredAndDeflated) {
    Writer w;
    w.Add({.name = "a.txt", .data = "alpha", .method = 0});
    w.Add({.name = "dir/b.bin", .data = SampleData(100000, 1), .method = 8});
    w.Add({.name = "c", .data = "", .method = 8});
    const std::string archive = w.Finish();
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->EntryCount(), 3u);

    std::vector<std::string> names;
    std::string name;
    int st = cd->FirstEntry();
    while (st == kZipStatusOk) {
        ASSERT_EQ(cd->CurrentName(name), kZipStatusOk);
        names.push_back(name);
        st = cd->NextEntry();
    }
    // Walking past the third entry ends with kZipStatusEnd, not an error code.
    EXPECT_EQ(st, kZipStatusEnd);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dir/b.bin", "c"}));

    for (std::uint32_t i = 0; i < 3; ++i) {
        // GoToEntry jumps by index even though the walk above left the directory at its end.
        ASSERT_EQ(cd->GoToEntry(i), kZipStatusOk);
        ASSERT_EQ(cd->OpenCurrentEntry(nullptr), kZipStatusOk);
        std::string data;
        // Reads of 1000 bytes force the 100000-byte entry through many calls.
        EXPECT_EQ(ReadAll(*cd, data, 1000), kZipStatusOk);
        EXPECT_EQ(cd->CloseCurrentEntry(), kZipStatusOk);
        EXPECT_EQ(data, i == 0 ? "alpha" : i == 1 ? SampleData(100000, 1) : "");
    }
}

TEST(ZipCentralDirectory, CommentOf2000BytesIsFoundInTheSecondWindow) {
    const std::string comment(2000, 'c');
    // The 2000-byte comment follows the end record, so the record is not in the archive's final
    // bytes, and the whole comment must still come back unchanged.
    const std::string archive = OneEntry({.name = "x", .data = "data"}, comment);
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    std::string got;
    EXPECT_EQ(cd->GlobalComment(got), kZipStatusOk);
    EXPECT_EQ(got, comment);
}

TEST(ZipCentralDirectory, EndRecordTooFarFromTheEndIsNotFound) {
    std::string archive = OneEntry({.name = "x", .data = "data"});
    // A comment length field holds at most 65535, so 70000 trailing bytes cannot be a comment, and
    // Open must fail even though the end record itself is intact.
    archive += std::string(70000, '\0');
    EXPECT_FALSE(OpenMemory(archive));
}

TEST(ZipCentralDirectory, SelfExtractorPrefixShiftsEveryOffset) {
    // Every offset stored in the directory ignores these 5000-plus prefix bytes; reading the entry
    // back intact shows Open accounts for the shift.
    const std::string prefix = "\x7f" "ELF" + std::string(5000, 'S');
    const std::string archive = OneEntry({.name = "inside.txt", .data = SampleData(3000, 2)}, {}, prefix);
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    ASSERT_EQ(cd->OpenCurrentEntry(nullptr), kZipStatusOk);
    std::string data;
    EXPECT_EQ(ReadAll(*cd, data), kZipStatusOk);
    EXPECT_EQ(data, SampleData(3000, 2));
}

TEST(ZipCentralDirectory, LocalHeaderChecks) {
    struct Case {
        const char* what;
        Entry entry;
        int expected;
    };
    // Each case makes the local header disagree with the central record, except the
    // data-descriptor case, whose zeroed local CRC and sizes must still pass.
    const std::vector<Case> cases = {
        {"method 12", {.name = "m12", .data = "xyz", .method = 12}, kZipStatusBadZip},
        {"local method differs", {.name = "lm", .data = "xyz", .method = 0, .localMethod = 8}, kZipStatusBadZip},
        {"name length differs", {.name = "nl", .data = "xyz", .localNameLength = 3}, kZipStatusBadZip},
        {"data descriptor with zero local fields", {.name = "dd", .data = "xyz", .dataDescriptor = true},
         kZipStatusOk},
    };
    for (const Case& c : cases) {
        const std::string archive = OneEntry(c.entry);
        auto cd = OpenMemory(archive);
        ASSERT_TRUE(cd) << c.what;
        ZipLocalHeaderInfo info;
        EXPECT_EQ(cd->CheckLocalHeader(info), c.expected) << c.what;
        // Only success is compared, because OpenCurrentEntry may use a different failure code than
        // CheckLocalHeader.
        EXPECT_EQ(cd->OpenCurrentEntry(nullptr) == kZipStatusOk, c.expected == kZipStatusOk) << c.what;
    }
}

TEST(ZipCentralDirectory, StoredEntryReadInSmallPieces) {
    const std::string archive = OneEntry({.name = "ten", .data = "0123456789", .method = 0});
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    ASSERT_EQ(cd->OpenCurrentEntry(nullptr), kZipStatusOk);
    char buf[4];
    std::vector<std::pair<std::int64_t, bool>> reads;
    for (int i = 0; i < 3; ++i) {
        bool end = false;
        // Over 10 stored bytes with a 4-byte buffer the reads return 4, 4, then 2, and end is set
        // on the read that delivers the last bytes, not on a later empty one.
        reads.emplace_back(cd->ReadCurrentEntry(buf, 4, end), end);
    }
    EXPECT_EQ(reads, (std::vector<std::pair<std::int64_t, bool>>{{4, false}, {4, false}, {2, true}}));
    // Only the first two bytes are checked: after reads "0123", "4567" and "89", buf holds "8967".
    EXPECT_EQ(std::string(buf, 2), "89");
}

// A corrupt entry may fail at open with kZipStatusBadZip, but if it opens, reading it to the end
// must never report success.
TEST(ZipCentralDirectory, DamagedDataIsNeverReadAsComplete) {
    const std::string data = SampleData(50000, 3);
    const std::uint32_t crc = Crc(data);
    struct Case {
        const char* what;
        Entry entry;
    };
    // crc ^ 1 flips the lowest bit of the true CRC, and crc ^ 0x80000000u flips the highest.
    const std::vector<Case> cases = {
        {"wrong CRC, deflated", {.name = "c1", .data = data, .crc = crc ^ 1}},
        {"wrong CRC, stored", {.name = "c2", .data = data, .method = 0, .crc = crc ^ 0x80000000u}},
        {"declared larger than the data", {.name = "s1", .data = data, .uncompressedSize = 60000}},
        {"declared smaller than the data", {.name = "s2", .data = data, .uncompressedSize = 40000}},
        {"stream cut short", {.name = "t1", .data = data, .compressedSize = 1000}},
        {"stored sizes differ", {.name = "t2", .data = data, .method = 0, .compressedSize = 40000}},
    };
    for (const Case& c : cases) {
        const std::string archive = OneEntry(c.entry);
        auto cd = OpenMemory(archive);
        ASSERT_TRUE(cd) << c.what;
        const int open = cd->OpenCurrentEntry(nullptr);
        if (open != kZipStatusOk) {
            EXPECT_EQ(open, kZipStatusBadZip) << c.what;
            continue;
        }
        std::string out;
        EXPECT_NE(ReadAll(*cd, out), kZipStatusOk) << c.what;
    }
}

TEST(ZipCentralDirectory, AlteredDeflateDataFailsInflationOrCrc) {
    const std::string data = SampleData(20000, 4);
    std::string archive = OneEntry({.name = "alt", .data = data});
    // Flip bytes in the middle of the compressed data (after the 30-byte header and the name).
    for (std::size_t i = 200; i < 260; ++i) archive[i] = static_cast<char>(archive[i] ^ 0x55);
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    ASSERT_EQ(cd->OpenCurrentEntry(nullptr), kZipStatusOk);
    std::string out;
    const int st = ReadAll(*cd, out);
    // Depending on where the flipped bytes land, zlib may reject the stream, or the output may be
    // wrong and caught by the CRC, or differ in length, so all three results are accepted.
    EXPECT_TRUE(st == kZipStatusCrc || st == Z_DATA_ERROR || st == kZipStatusSize) << st;
}

TEST(ZipCentralDirectory, EncryptedEntryChecksThePassword) {
    // Run with and without a data descriptor so both local header layouts are covered.
    for (bool descriptor : {false, true}) {
        const std::string archive =
            OneEntry({.name = "secret", .data = SampleData(5000, 5), .dataDescriptor = descriptor, .password = "pw"});
        auto cd = OpenMemory(archive);
        ASSERT_TRUE(cd);
        std::string out;
        ASSERT_EQ(cd->OpenCurrentEntry("pw"), kZipStatusOk);
        EXPECT_EQ(ReadAll(*cd, out), kZipStatusOk);
        EXPECT_EQ(out, SampleData(5000, 5));
        // OpenCurrentEntry accepts a wrong password; the mismatch only appears as
        // kZipStatusPassword while reading.
        ASSERT_EQ(cd->OpenCurrentEntry("wrong"), kZipStatusOk);
        EXPECT_EQ(ReadAll(*cd, out), kZipStatusPassword) << descriptor;
    }
}

TEST(ZipCentralDirectory, LocateByNameRestoresThePositionWhenMissing) {
    Writer w;
    w.Add({.name = "first", .data = "1"});
    w.Add({.name = "setting.bin", .data = "2"});
    w.Add({.name = "third", .data = "3"});
    const std::string archive = w.Finish();
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    ASSERT_EQ(cd->GoToEntry(2), kZipStatusOk);
    // With false the uppercase query does not match "setting.bin", and the failed search leaves
    // the current entry at 2 instead of moving it.
    EXPECT_EQ(cd->Locate("SETTING.BIN", false), kZipStatusEnd);
    EXPECT_EQ(cd->CurrentNumber(), 2u);
    EXPECT_EQ(cd->Locate("SETTING.BIN", true), kZipStatusOk);
    EXPECT_EQ(cd->CurrentNumber(), 1u);
    // A 256-character name is refused as a bad argument rather than searched for.
    EXPECT_EQ(cd->Locate(std::string(256, 'a'), false), kZipStatusBadArg);
}

TEST(ZipCentralDirectory, CurrentInfoCutsNamesToTheBuffer) {
    const std::string archive = OneEntry({.name = "abcdefgh", .data = "x", .centralExtra = "EXTRA"});
    auto cd = OpenMemory(archive);
    ASSERT_TRUE(cd);
    char name[4];
    char extra[16] = {};
    ZipCentralRecord r;
    // The 4-byte name buffer gets the first four bytes with no terminator, while r.nameLength
    // still reports all eight; the 16-byte extra buffer holds the whole five-byte field.
    ASSERT_EQ(cd->CurrentInfo(&r, name, sizeof name, extra, sizeof extra, nullptr, 0), kZipStatusOk);
    EXPECT_EQ(std::string(name, 4), "abcd");
    EXPECT_EQ(std::string(extra, 5), "EXTRA");
    EXPECT_EQ(r.nameLength, 8u);
}

TEST(ZipCentralDirectory, FileSourceStartsAtTheDescriptorsPosition) {
    TempDir dir;
    const std::string archive = OneEntry({.name = "f", .data = SampleData(40000, 6)});
    // The archive's offsets count from its own start, 777 bytes into the file.
    WriteFile(dir / "embedded", std::string(777, 'p') + archive);
    const int fd = ::open((dir / "embedded").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor is left at offset 777 before FromFile, and the source treats that position as
    // the archive's start.
    ASSERT_EQ(::lseek(fd, 777, SEEK_SET), 777);
    auto cd = ZipCentralDirectory::Open(ZipSource::FromFile(fd, true));
    ASSERT_TRUE(cd);
    ASSERT_EQ(cd->OpenCurrentEntry(nullptr), kZipStatusOk);
    std::string out;
    // 333 does not divide 40000, so after 120 full reads the last one carries only 40 bytes.
    EXPECT_EQ(ReadAll(*cd, out, 333), kZipStatusOk);
    EXPECT_EQ(out, SampleData(40000, 6));
}

TEST(ZipCentralDirectory, EmptyAndNonZipSources) {
    Writer empty;
    const std::string emptyArchive = empty.Finish();
    // An archive with no entries still opens, has no current entry, and NextEntry reports the end
    // at once.
    auto cd = OpenMemory(emptyArchive);
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->EntryCount(), 0u);
    EXPECT_FALSE(cd->CurrentValid());
    EXPECT_EQ(cd->NextEntry(), kZipStatusEnd);

    // An empty source, a four-byte source and 100000 random bytes all fail to open.
    EXPECT_FALSE(OpenMemory(""));
    EXPECT_FALSE(OpenMemory("PK\x05\x06"));
    EXPECT_FALSE(OpenMemory(SampleData(100000, 7)));
}
