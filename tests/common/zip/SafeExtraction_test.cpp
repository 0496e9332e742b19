// Extraction never writes outside its folder, never leaves a damaged file under an entry's name,
// and stays within its limits.

#include "common/zip/ZipReader.h"

#include "ZipTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <barrier>
#include <thread>

using namespace ziptest;

namespace {

// Keeps the archive bytes in data for the handle's lifetime; data is declared first, so it is
// built before h's initializer reads it. h is null when the bytes do not open and is closed only
// when set.
struct ArchiveHandle {
    explicit ArchiveHandle(const std::string& archive)
        : data(archive), h(OpenZip(data.data(), static_cast<std::uint32_t>(data.size()), nullptr)) {}
    ~ArchiveHandle() {
        if (h) CloseZipHandle(h);
    }
    std::string data;
    ZipHandle h;
};

class SafeExtraction : public ::testing::Test {
protected:
    // root/out is the output folder; root/outside must stay untouched.
    void SetUp() override {
        fs::create_directories(root / "out");
        fs::create_directories(root / "outside");
        WriteFile(root / "outside/victim.txt", "original");
    }
    // Output folder with a trailing slash, so an entry name can be appended directly.
    CString Out() const { return CString((root / "out").string()) + "/"; }
    std::vector<std::string> OutsideListing() const { return Listing(root / "outside"); }
    TempDir root;
};

}  // namespace

TEST_F(SafeExtraction, TraversalNamesAreRefused) {
    // Parent steps with either separator, absolute and drive forms, single-dot and doubled
    // separators, bare . and .., a trailing separator, an embedded zero byte kept by the explicit
    // length 8, and a name ending in ...
    const std::vector<std::string> names = {
        "../evil.txt", "../outside/victim.txt", "a/../../evil.txt", "..\\evil.txt", "a\\..\\..\\evil.txt",
        "/tmp/evil.txt", "\\evil.txt", "C:\\evil.txt", "C:evil.txt", "./dot.txt", "a/./b.txt", "a//b.txt",
        "a\\\\b.txt", "..", ".", "trailing/", std::string("nul\0.txt", 8), "a/..",
    };
    Writer w;
    for (const auto& n : names) w.Add({.name = n, .data = "payload"});
    ArchiveHandle z(w.Finish());
    ASSERT_TRUE(z.h);
    ASSERT_EQ(SetZipOutputFolder(z.h, Out()), ZIP_OK);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ZipEntry e;
        // Reading the entry's info still works for a refused name; only unzipping it is refused.
        ASSERT_EQ(GetZipEntryInfo(z.h, static_cast<int>(i), &e), ZIP_OK) << i;
        // As the callers build it (root + reported name), and relative to the output folder.
        EXPECT_EQ(UnzipItem(z.h, static_cast<int>(i), Out() + e.name), ZIP_ERR_UNSAFE) << names[i];
        EXPECT_EQ(UnzipItem(z.h, static_cast<int>(i), CString(names[i])), ZIP_ERR_UNSAFE) << names[i];
    }
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
    EXPECT_EQ(OutsideListing(), std::vector<std::string>{"victim.txt"});
    EXPECT_EQ(ReadFile(root / "outside/victim.txt"), "original");
    // Nothing is created beside out either.
    EXPECT_FALSE(fs::exists(root / "evil.txt"));
}

TEST_F(SafeExtraction, RelativeTargetsCannotLeaveTheOutputFolder) {
    Writer w;
    w.Add({.name = "fine.txt", .data = "payload"});
    ArchiveHandle z(w.Finish());
    ASSERT_EQ(SetZipOutputFolder(z.h, Out()), ZIP_OK);
    for (const char* target : {"../outside/victim.txt", "sub/../../x", "./x", "a//b"})
        EXPECT_EQ(UnzipItem(z.h, 0, CString(target)), ZIP_ERR_UNSAFE) << target;
    // A drive-letter target gives ZIP_ERR_ARGS here, whereas the same form as an entry name gives
    // ZIP_ERR_UNSAFE.
    EXPECT_EQ(UnzipItem(z.h, 0, CString("C:\\fine.txt")), ZIP_ERR_ARGS);
    EXPECT_EQ(ReadFile(root / "outside/victim.txt"), "original");
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
}

TEST_F(SafeExtraction, SymbolicLinkEntriesAreRefused) {
    Writer w;
    // Method 0 stores the link target as the entry's data; the Unix attributes mark both entries
    // as links, one relative and one absolute.
    w.Add({.name = "link", .data = "../outside/victim.txt", .method = 0, .externalAttributes = UnixAttributes(0120777)});
    w.Add({.name = "abs-link", .data = "/etc/passwd", .method = 0, .externalAttributes = UnixAttributes(0120777)});
    ArchiveHandle z(w.Finish());
    for (int i = 0; i < 2; ++i) {
        ZipEntry e;
        ASSERT_EQ(GetZipEntryInfo(z.h, i, &e), ZIP_OK);
        EXPECT_EQ(UnzipItem(z.h, i, Out() + e.name), ZIP_ERR_UNSAFE);
    }
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
}

TEST_F(SafeExtraction, ExistingSymlinksInTheTargetTreeAreNotFollowed) {
    // out/sub is a folder link into outside and out/file.txt a link to the victim file.
    fs::create_directory_symlink(root / "outside", root / "out/sub");
    fs::create_symlink(root / "outside/victim.txt", root / "out/file.txt");
    Writer w;
    w.Add({.name = "sub/victim.txt", .data = "overwritten"});
    w.Add({.name = "sub/new.txt", .data = "planted"});
    w.Add({.name = "sub/deeper/", .data = "", .externalAttributes = UnixAttributes(040755)});
    w.Add({.name = "file.txt", .data = "replaces the link itself"});
    ArchiveHandle z(w.Finish());
    // The two files and the folder below the linked sub all fail with ZIP_ERR_OPEN instead of
    // being written into outside.
    for (int i = 0; i < 3; ++i) {
        ZipEntry e;
        ASSERT_EQ(GetZipEntryInfo(z.h, i, &e), ZIP_OK);
        EXPECT_EQ(UnzipItem(z.h, i, Out() + e.name), ZIP_ERR_OPEN) << i;
    }
    // A link at the file's own name is replaced, not written through.
    ZipEntry e;
    ASSERT_EQ(GetZipEntryInfo(z.h, 3, &e), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 3, Out() + e.name), ZIP_OK);
    EXPECT_FALSE(fs::is_symlink(root / "out/file.txt"));
    EXPECT_EQ(ReadFile(root / "out/file.txt"), "replaces the link itself");
    EXPECT_EQ(OutsideListing(), std::vector<std::string>{"victim.txt"});
    EXPECT_EQ(ReadFile(root / "outside/victim.txt"), "original");
}

TEST_F(SafeExtraction, DamagedEntriesLeaveNothingUnderTheirName) {
    // Every case keeps the 200000 data bytes and alters one declared field: the CRC flipped or off
    // by one, the size too small or too large, or the compressed size cut to 5000 so the stream
    // ends early.
    const std::string data = SampleData(200000, 11);
    const std::uint32_t crc = Crc(data);
    struct Case {
        const char* name;
        Entry entry;
        ZipResult expected;
    };
    const std::vector<Case> cases = {
        {"crc-deflated", {.name = "e", .data = data, .crc = crc ^ 0x10}, ZIP_ERR_CORRUPT},
        {"crc-stored", {.name = "e", .data = data, .method = 0, .crc = crc + 1}, ZIP_ERR_CORRUPT},
        {"longer-than-declared", {.name = "e", .data = data, .uncompressedSize = 100000}, ZIP_ERR_CORRUPT},
        {"shorter-than-declared", {.name = "e", .data = data, .uncompressedSize = 300000}, ZIP_ERR_CORRUPT},
        {"truncated-stream", {.name = "e", .data = data, .compressedSize = 5000}, ZIP_ERR_CORRUPT},
        {"stored-size-mismatch", {.name = "e", .data = data, .method = 0, .uncompressedSize = 100}, ZIP_ERR_CORRUPT},
    };
    for (const Case& c : cases) {
        // Rewritten before each case so every case starts from the earlier version.
        WriteFile(root / "out/keep.txt", "previous version");
        Entry entry = c.entry;
        // Each entry is renamed keep.txt so the failed unzip targets an existing file; fresh.txt
        // then checks a target that did not exist.
        entry.name = "keep.txt";
        Writer w;
        w.Add(entry);
        ArchiveHandle z(w.Finish());
        EXPECT_EQ(UnzipItem(z.h, 0, Out() + "keep.txt"), c.expected) << c.name;
        EXPECT_EQ(UnzipItem(z.h, 0, Out() + "fresh.txt"), c.expected) << c.name;
        // The earlier file is intact and no partial or temporary file is left.
        EXPECT_EQ(ReadFile(root / "out/keep.txt"), "previous version") << c.name;
        EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{"keep.txt"}) << c.name;
        // The same data read to memory or a descriptor end in the same error.
        std::string buf(400000, '\0');
        EXPECT_EQ(UnzipItemToMemory(z.h, 0, buf.data(), static_cast<std::uint32_t>(buf.size())), c.expected)
            << c.name;
    }
}

TEST_F(SafeExtraction, TruncatedArchiveFileFailsCleanly) {
    Writer w;
    w.Add({.name = "big.bin", .data = SampleData(300000, 12)});
    std::string archive = w.Finish();
    // Cut inside the data but keep the end records, as a damaged copy could.
    const std::string tail = archive.substr(archive.size() - 100);
    // The result is 1100 bytes: the first 1000 and the last 100.
    archive = archive.substr(0, 1000) + tail;
    ArchiveHandle z(archive);
    // The central directory offset now points past the file: either it does not open or the
    // entry cannot be read.
    if (z.h) {
        EXPECT_NE(UnzipItem(z.h, 0, Out() + "big.bin"), ZIP_OK);
    } else {
        char16_t text[64];
        ZipResultMessage(1, text, 64);
        EXPECT_EQ(CString(text), "Couldn't create/open file");
    }
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
}

TEST_F(SafeExtraction, ZipBombIsStoppedByTheLimits) {
    // 20 MB of zeros in about 20 KB.
    Writer w;
    // 20 MiB is 20971520 bytes; the limit below is half that, 10485760, so the entry must stop
    // before any file is left.
    w.Add({.name = "zeros.bin", .data = std::string(20 * 1024 * 1024, '\0'), .level = 9});
    ArchiveHandle z(w.Finish());
    ASSERT_LT(z.data.size(), 100000u);
    ZipLimits limits;
    limits.maxTotalBytes = 10 * 1024 * 1024;
    ASSERT_EQ(SetZipLimits(z.h, limits), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + "zeros.bin"), ZIP_ERR_LIMIT);
    const int fd = ::open((root / "sink").c_str(), O_WRONLY | O_CREAT, 0644);
    // The descriptor path must fail the same way and write nothing, leaving sink at zero bytes.
    EXPECT_EQ(UnzipItemToHandle(z.h, 0, fd), ZIP_ERR_LIMIT);
    ::close(fd);
    EXPECT_EQ(fs::file_size(root / "sink"), 0u);
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
    char16_t text[64];
    ZipResultMessage(ZIP_ERR_LIMIT, text, 64);
    EXPECT_EQ(CString(text), "Zipfile exceeds the extraction limits");
}

TEST_F(SafeExtraction, BombThatUnderstatesItsSizeStopsAtTheDeclaredSize) {
    Writer w;
    // 50 MiB declared as 4096 bytes: extraction stops at the declared size with ZIP_ERR_CORRUPT
    // rather than the limit error, and no file is left.
    w.Add({.name = "liar.bin", .data = std::string(50 * 1024 * 1024, '\0'), .level = 9, .uncompressedSize = 4096});
    ArchiveHandle z(w.Finish());
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + "liar.bin"), ZIP_ERR_CORRUPT);
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
}

TEST_F(SafeExtraction, OverlappingEntriesCountAgainstTheTotal) {
    Writer w;
    w.Add({.name = "data0", .data = std::string(100000, 'z')});
    // AddAlias makes 19 more entries over entry 0's data, so each unzip yields the same 100000
    // bytes.
    for (int i = 1; i < 20; ++i) w.AddAlias(0, "data" + std::to_string(i));
    ArchiveHandle z(w.Finish());
    ZipLimits limits;
    limits.maxTotalBytes = 250000;
    ASSERT_EQ(SetZipLimits(z.h, limits), ZIP_OK);
    std::vector<ZipResult> results;
    for (int i = 0; i < 4; ++i) results.push_back(UnzipItem(z.h, i, Out() + "data" + CString(std::to_string(i))));
    // Each unzip counts 100000 bytes towards 250000: after two, 200000 are used and a third would
    // reach 300000, so entries 2 and 3 fail.
    EXPECT_EQ(results, (std::vector<ZipResult>{ZIP_OK, ZIP_OK, ZIP_ERR_LIMIT, ZIP_ERR_LIMIT}));
}

TEST_F(SafeExtraction, TooManyEntriesAreNotExtracted) {
    Writer w;
    for (int i = 0; i < 10001; ++i) w.Add({.name = "f" + std::to_string(i), .data = "", .method = 0});
    ArchiveHandle z(w.Finish());
    ZipEntry e;
    // Asked with index -1, e.index holds the entry count.
    ASSERT_EQ(GetZipEntryInfo(z.h, -1, &e), ZIP_OK);
    EXPECT_EQ(e.index, 10001);
    // The default limits refuse an archive of 10001 entries; raising maxEntries to 20000 lets the
    // same entry through.
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + "f0"), ZIP_ERR_LIMIT);
    ZipLimits limits;
    limits.maxEntries = 20000;
    ASSERT_EQ(SetZipLimits(z.h, limits), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + "f0"), ZIP_OK);
}

TEST_F(SafeExtraction, EntryLargerThanTheFreeSpaceIsRefused) {
    Writer w;
    w.Add({.name = "big", .data = SampleData(1000, 13)});
    ArchiveHandle z(w.Finish());
    ZipLimits limits;
    limits.freeSpaceReserve = ~0ull / 2;   // more than any disk has
    ASSERT_EQ(SetZipLimits(z.h, limits), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + "big"), ZIP_ERR_DISKFULL);
    EXPECT_EQ(Listing(root / "out"), std::vector<std::string>{});
    // With default limits the same entry unzips.
    ASSERT_EQ(SetZipLimits(z.h, ZipLimits{}), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + "big"), ZIP_OK);
}

TEST_F(SafeExtraction, ReadOnlyFilesCanBeReplacedAndRemoved) {
    // Each pass marks the file read-only in one host's form, DOS attributes or Unix mode bits; the
    // extracted file must have no write bits, yet a second unzip replaces it and it can still be
    // removed.
    for (const auto& [madeBy, external] : {std::pair{kHostDos, 0x21u}, std::pair{kHostUnix, UnixAttributes(0100444)}}) {
        Writer w1;
        w1.Add({.name = "ro.txt", .data = "version 1", .versionMadeBy = madeBy, .externalAttributes = external});
        ArchiveHandle z1(w1.Finish());
        ASSERT_EQ(UnzipItem(z1.h, 0, Out() + "ro.txt"), ZIP_OK);
        struct stat st {};
        ASSERT_EQ(::stat((root / "out/ro.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0222, 0u);

        Writer w2;
        w2.Add({.name = "ro.txt", .data = "version 2", .versionMadeBy = madeBy, .externalAttributes = external});
        ArchiveHandle z2(w2.Finish());
        EXPECT_EQ(UnzipItem(z2.h, 0, Out() + "ro.txt"), ZIP_OK);
        EXPECT_EQ(ReadFile(root / "out/ro.txt"), "version 2");
        EXPECT_TRUE(fs::remove(root / "out/ro.txt"));
    }
}

TEST_F(SafeExtraction, BackslashSeparatesFolders) {
    Writer w;
    w.Add({.name = "dir\\file.txt", .data = "in a folder"});
    ArchiveHandle z(w.Finish());
    ZipEntry e;
    ASSERT_EQ(GetZipEntryInfo(z.h, 0, &e), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 0, Out() + e.name), ZIP_OK);
    // dir appears as a folder holding file.txt, not as a file whose name contains a backslash.
    EXPECT_EQ(Listing(root / "out"), (std::vector<std::string>{"dir", "dir/file.txt"}));
}

// Both threads wait on a barrier of two: the failing thread's open has failed before the other
// opens, reads and closes an archive, and only after the second barrier does each read its
// message, so a result shared across threads would make one side see the other's.
TEST(ZipLastResult, IsKeptPerThread) {
    Writer w;
    w.Add({.name = "x", .data = "x"});
    const std::string archive = w.Finish();
    std::barrier sync(2);
    ZipResult seenByFailing = 0, seenBySucceeding = 0;
    std::thread failing([&] {
        EXPECT_EQ(OpenZip(CString("/nonexistent/a.zip"), nullptr), nullptr);
        sync.arrive_and_wait();   // the other thread now succeeds
        sync.arrive_and_wait();
        char16_t text[64];
        ZipResultMessage(1, text, 64);
        // 0xFFFF marks any message other than the one expected.
        seenByFailing = CString(text) == "Couldn't create/open file" ? ZIP_ERR_OPEN : 0xFFFF;
    });
    std::thread succeeding([&] {
        sync.arrive_and_wait();
        ZipHandle h = OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr);
        ZipEntry e;
        GetZipEntryInfo(h, 0, &e);
        CloseZipHandle(h);
        sync.arrive_and_wait();
        char16_t text[64];
        ZipResultMessage(1, text, 64);
        seenBySucceeding = CString(text) == "Success" ? ZIP_OK : 0xFFFF;
    });
    failing.join();
    succeeding.join();
    EXPECT_EQ(seenByFailing, ZIP_ERR_OPEN);
    EXPECT_EQ(seenBySucceeding, ZIP_OK);
}
