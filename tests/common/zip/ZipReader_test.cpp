/*
 * Tests the handle-based ZipReader API: opening archives from a path, a descriptor or memory,
 * reading entry details by index or name, and extracting to files, descriptors or memory. It also
 * covers result messages, including code 1, which looks up the most recent result. Archives come
 * from the test Writer, from Python's zipfile module and from the zip program, so the reader is
 * checked against several producers. Times are compared as FileTime values, and helpers turn both
 * Unix seconds and local calendar times into that form. Handle closes each archive when a test
 * leaves scope, including when an assertion returns early.
 */
#include "common/zip/ZipReader.h"

#include "ZipTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

using namespace ziptest;

namespace {

constexpr std::uint64_t kFileTimeOffset = 11644473600ULL;
// Adds kFileTimeOffset to the Unix seconds and scales to ten-millionths of a second; for example,
// 1600000000 becomes (1600000000 + 11644473600) * 10000000.
std::uint64_t FileTime(std::int64_t unixTime) { return (static_cast<std::uint64_t>(unixTime) + kFileTimeOffset) * 10000000ULL; }

// DOS timestamps carry no zone, so the expected value is built in the test machine's local zone
// with mktime, and tm_isdst = -1 lets mktime decide daylight saving for that date.
std::uint64_t LocalDosTimeAsFileTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return FileTime(std::mktime(&tm));
}

// Owns one ZipHandle for a test and closes it on destruction; a null handle from a failed open is
// skipped.
struct Handle {
    explicit Handle(ZipHandle h) : h(h) {}
    ~Handle() {
        if (h) CloseZipHandle(h);
    }
    ZipHandle h;
};

// Fetches the UTF-16 message into a 128-unit buffer, longer than every message in the table, and
// converts it to UTF-8 for comparison.
std::string ResultMessageText(ZipResult code) {
    char16_t buf[128];
    ZipResultMessage(code, buf, 128);
    return CString(buf).ToUtf8();
}

}  // namespace

TEST(ZipReader, ResultMessagesAreExact) {
    // Each text must match exactly. A code missing from the table, such as 0x12345, gets the
    // generic unknown text, and leading zeros in some codes are only formatting.
    const std::vector<std::pair<ZipResult, const char*>> table = {
        {0, "Success"},
        {0x100, "Culdn't duplicate handle"},
        {0x200, "Couldn't create/open file"},
        {0x0300, "Failed to allocate memory"},
        {0x400, "Error writing to file"},
        {0x0500, "File not found in the zipfile"},
        {0x600, "Still more data to unzip"},
        {0x700, "Zipfile is corrupt or not a zipfile"},
        {0x800, "Error reading file"},
        {0x1000, "Correct password required"},
        {0x10000, "Caller: faulty arguments"},
        {0x20000, "Caller: can only get memory of a memory zipfile"},
        {0x00030000, "Caller: not enough space allocated for memory zipfile"},
        {0x40000, "Caller: there was a previous error"},
        {0x00050000, "Caller: additions to the zip have already been ended"},
        {0x60000, "Zip-bug: the anticipated size turned out wrong"},
        {0x70000, "Caller: the file had already been partially unzipped"},
        {0x80000, "Caller: mixing creation and opening of zip"},
        {0x1000000, "Zip-bug: internal initialisation not completed"},
        {0x2000000, "Zip-bug: trying to seek the unseekable"},
        {0x4000000, "Zip-bug: tried to change mind, but not allowed"},
        {0x05000000, "Zip-bug: an internal error during flation"},
        {0x12345, "unknown zip result code"},
        {0xA00, "Zipfile exceeds the extraction limits"},
    };
    for (const auto& [code, text] : table) EXPECT_EQ(ResultMessageText(code), text) << std::hex << code;
}

TEST(ZipReader, ResultMessageCutsToTheBufferAndReportsTheFullLength) {
    char16_t buf[5] = {u'x', u'x', u'x', u'x', u'x'};
    // The return value is the full message length, 29 for "File not found in the zipfile",
    // whatever the buffer size. Five units hold four characters plus a terminator.
    EXPECT_EQ(ZipResultMessage(0x0500, buf, 5), 29);
    EXPECT_EQ(CString(buf), "File");
    // A null buffer or a size of 0 still reports the length but writes nothing, as the untouched
    // 'q' shows.
    EXPECT_EQ(ZipResultMessage(0x0500, nullptr, 5), 29);
    buf[0] = u'q';
    EXPECT_EQ(ZipResultMessage(0x0500, buf, 0), 29);
    EXPECT_EQ(buf[0], u'q');
}

// Code 1 has no text of its own: it selects the message of the last result any call produced,
// first a failed open and then bad arguments.
TEST(ZipReader, CodeOneGivesTheMostRecentResult) {
    EXPECT_EQ(OpenZip(CString("/nonexistent/corvane.zip"), nullptr), nullptr);
    EXPECT_EQ(ResultMessageText(1), "Couldn't create/open file");
    ZipEntry e;
    EXPECT_EQ(GetZipEntryInfo(nullptr, 0, &e), ZIP_ERR_ARGS);
    EXPECT_EQ(ResultMessageText(1), "Caller: faulty arguments");
}

TEST(ZipReader, HandleChecks) {
    ZipHandleData other;
    // A handle whose kind field is 2 is not a reader handle, so each entry point reports
    // ZIP_ERR_MODE for it and ZIP_ERR_ARGS for null.
    other.kind = 2;
    ZipEntry e;
    int index = 0;
    char buf[4];
    for (ZipHandle h : {static_cast<ZipHandle>(nullptr), &other}) {
        const ZipResult expected = h ? ZIP_ERR_MODE : ZIP_ERR_ARGS;
        EXPECT_EQ(GetZipEntryInfo(h, 0, &e), expected);
        EXPECT_EQ(FindZipEntry(h, CString("x"), false, &index, &e), expected);
        EXPECT_EQ(UnzipItem(h, 0, CString("/tmp/x")), expected);
        EXPECT_EQ(UnzipItemToHandle(h, 0, 1), expected);
        EXPECT_EQ(UnzipItemToMemory(h, 0, buf, sizeof buf), expected);
        EXPECT_EQ(SetZipOutputFolder(h, CString("/tmp")), expected);
        // CloseZipHandle checks the handle the same way as the other calls.
        EXPECT_EQ(CloseZipHandle(h), expected);
        // Each failure is recorded as the last result, so code 1 gives the same text as the
        // failure itself.
        EXPECT_EQ(ResultMessageText(1), ResultMessageText(expected));
        EXPECT_FALSE(IsOpenZipHandle(h));
    }
}

TEST(ZipReader, OpensFilesDescriptorsAndMemory) {
    TempDir dir;
    Writer w;
    w.Add({.name = "one.txt", .data = "first"});
    w.Add({.name = "two.txt", .data = SampleData(70000, 1), .method = 0});
    const std::string archive = w.Finish();
    WriteFile(dir / "a.zip", archive);

    std::vector<ZipHandle> handles;
    // The same bytes are opened by path, by descriptor and from memory, and every source must
    // behave the same below.
    handles.push_back(OpenZip(CString((dir / "a.zip").string()), nullptr));
    const int fd = ::open((dir / "a.zip").c_str(), O_RDONLY);
    handles.push_back(OpenZipFromHandle(fd, nullptr));
    handles.push_back(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    for (ZipHandle h : handles) {
        ASSERT_TRUE(IsOpenZipHandle(h));
        ZipEntry e;
        // Index -1 asks for the entry count, which comes back in e.index.
        ASSERT_EQ(GetZipEntryInfo(h, -1, &e), ZIP_OK);
        EXPECT_EQ(e.index, 2);
        std::string data(70000, '\0');
        // Entry 1 is 70000 stored bytes, and the buffer is exactly that large.
        EXPECT_EQ(UnzipItemToMemory(h, 1, data.data(), 70000), ZIP_OK);
        EXPECT_EQ(data, SampleData(70000, 1));
        EXPECT_EQ(CloseZipHandle(h), ZIP_OK);
    }
    // The caller's descriptor stays open.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
}

TEST(ZipReader, DescriptorThatCannotSeekIsRefused) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A pipe cannot seek, so OpenZipFromHandle refuses it up front and records the unseekable-seek
    // result.
    EXPECT_EQ(OpenZipFromHandle(fds[0], nullptr), nullptr);
    EXPECT_EQ(ResultMessageText(1), "Zip-bug: trying to seek the unseekable");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(ZipReader, FilesThatAreNotArchivesFailToOpen) {
    TempDir dir;
    Writer w;
    w.Add({.name = "x", .data = SampleData(20000, 2)});
    const std::string archive = w.Finish();
    // Text, an empty file, the first half of an archive and random bytes are all refused. Each one
    // records the open-file result, not a corrupt-archive one.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"text", "this is not a zip file\n"},
        {"empty", ""},
        {"truncated", archive.substr(0, archive.size() / 2)},
        {"random", SampleData(5000, 9)},
    };
    for (const auto& [name, data] : files) {
        WriteFile(dir / name, data);
        EXPECT_EQ(OpenZip(CString((dir / name).string()), nullptr), nullptr) << name;
        EXPECT_EQ(ResultMessageText(1), "Couldn't create/open file") << name;
    }
    // A directory path fails to open as an archive too.
    EXPECT_EQ(OpenZip(CString(dir.path().string()), nullptr), nullptr);
    // A FIFO with no writer tests that open returns rather than blocking.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(OpenZip(CString((dir / "fifo").string()), nullptr), nullptr);   // must not wait for a writer
}

TEST(ZipReader, EmptyArchiveHasNoEntries) {
    Writer w;
    const std::string archive = w.Finish();
    // An archive with no entries still opens. Its count is 0, and index 0 is already out of range
    // for both entry details and extraction.
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    ASSERT_TRUE(z.h);
    ZipEntry e;
    EXPECT_EQ(GetZipEntryInfo(z.h, -1, &e), ZIP_OK);
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(GetZipEntryInfo(z.h, 0, &e), ZIP_ERR_ARGS);
    EXPECT_EQ(UnzipItem(z.h, 0, CString("/tmp/never")), ZIP_ERR_ARGS);
}

TEST(ZipReader, EntryInfoIndexRange) {
    Writer w;
    for (const char* n : {"a", "b", "c"}) w.Add({.name = n, .data = n});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    ZipEntry e;
    // -1 is the only negative index accepted, and it returns just the count with an empty name; 3
    // is one past the last entry.
    EXPECT_EQ(GetZipEntryInfo(z.h, -1, &e), ZIP_OK);
    EXPECT_EQ(e.index, 3);
    EXPECT_TRUE(e.name.IsEmpty());
    EXPECT_EQ(GetZipEntryInfo(z.h, 3, &e), ZIP_ERR_ARGS);
    EXPECT_EQ(GetZipEntryInfo(z.h, -2, &e), ZIP_ERR_ARGS);
    // Backwards, forwards and repeated requests all land on the right entry.
    for (int i : {2, 0, 1, 1, 2, 0}) {
        ASSERT_EQ(GetZipEntryInfo(z.h, i, &e), ZIP_OK);
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.name, CString(std::string(1, static_cast<char>('a' + i))));
    }
}

TEST(ZipReader, NamesAreReportedWithoutDrivesRootsAndParentSteps) {
    // Reported names lose drive letters and leading slashes. '..' steps are resolved without
    // climbing above the root, so "a/../../b" becomes "b". Backslashes stay as written, and UTF-8
    // names pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\x\\y.txt", "x\\y.txt"}, {"/etc/z", "etc/z"}, {"a/../../b", "b"},
        {"../c", "c"},                {"plain/name.txt", "plain/name.txt"}, {"d:/../e", "e"},
        {"\xC3\xA9t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt"},
    };
    Writer w;
    for (const auto& c : cases) w.Add({.name = c.first, .data = "x"});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ZipEntry e;
        ASSERT_EQ(GetZipEntryInfo(z.h, static_cast<int>(i), &e), ZIP_OK);
        EXPECT_EQ(e.name.ToUtf8(), cases[i].second) << cases[i].first;
    }
}

TEST(ZipReader, AttributesFromUnixAndDosHosts) {
    struct Case {
        const char* name;
        std::uint16_t madeBy;
        std::uint32_t external;
        std::uint32_t expected;
    };
    // Unix entries report ARCHIVE and derive READONLY from the missing write bits in the mode.
    // DOS-host bits map to flags directly: 0x21 gives ARCHIVE and READONLY, 0x06 gives HIDDEN and
    // SYSTEM, and 0x80 is not reported. The unlisted host value 0x0B14 is read like DOS.
    const std::vector<Case> cases = {
        {"unix0644", kHostUnix, UnixAttributes(0100644), ZIP_ATTR_ARCHIVE},
        {"unix0444", kHostUnix, UnixAttributes(0100444), ZIP_ATTR_ARCHIVE | ZIP_ATTR_READONLY},
        {"unixdir/", kHostUnix, UnixAttributes(040755) | 0x10, ZIP_ATTR_ARCHIVE | ZIP_ATTR_DIRECTORY},
        {"dosro", kHostDos, 0x21, ZIP_ATTR_ARCHIVE | ZIP_ATTR_READONLY},
        {"doshidden", kHostDos, 0x06 | 0x80, ZIP_ATTR_HIDDEN | ZIP_ATTR_SYSTEM},
        {"dosdir/", kHostDos, 0x10, ZIP_ATTR_DIRECTORY},
        {"ntfs", 0x0B14, 0x20, ZIP_ATTR_ARCHIVE},
    };
    Writer w;
    for (const auto& c : cases) w.Add({.name = c.name, .data = "", .versionMadeBy = c.madeBy, .externalAttributes = c.external});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ZipEntry e;
        ASSERT_EQ(GetZipEntryInfo(z.h, static_cast<int>(i), &e), ZIP_OK);
        EXPECT_EQ(e.attributes, cases[i].expected) << cases[i].name;
    }
}

TEST(ZipReader, TimesFromDosFieldsAndExtendedTimestamp) {
    const std::int32_t mtime = 1600000000, atime = 1600000100, ctime = 1500000000;
    Writer w;
    w.Add({.name = "dos", .data = "1"});
    // Four other bytes come before the timestamp block in this extra field, so the reader has to
    // step past them to find it.
    w.Add({.name = "ut-m", .data = "2", .localExtra = std::string("\x01\x02\x00\x00", 4) + ExtendedTimestamp(mtime)});
    // With modification, access and creation times all present, the block replaces the DOS time
    // for each of the three.
    w.Add({.name = "ut-all", .data = "3", .localExtra = ExtendedTimestamp(mtime, atime, ctime)});
    // Flags announce a time the block has no room for: it is not read.
    std::string shortBlock = ExtendedTimestamp(mtime);
    shortBlock[2] = 3;
    shortBlock.resize(7);
    w.Add({.name = "ut-short", .data = "4", .localExtra = shortBlock});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    // The Writer's default DOS time for these entries is expected to be 2020-06-15 12:34:56 local
    // time.
    const std::uint64_t dos = LocalDosTimeAsFileTime(2020, 6, 15, 12, 34, 56);

    ZipEntry e;
    ASSERT_EQ(GetZipEntryInfo(z.h, 0, &e), ZIP_OK);
    // Without an extended timestamp, the DOS time fills all three time fields.
    EXPECT_EQ(e.modificationTime, dos);
    EXPECT_EQ(e.accessTime, dos);
    EXPECT_EQ(e.creationTime, dos);
    ASSERT_EQ(GetZipEntryInfo(z.h, 1, &e), ZIP_OK);
    EXPECT_EQ(e.modificationTime, FileTime(mtime));
    // A block holding only the modification time leaves access and creation at the DOS time.
    EXPECT_EQ(e.accessTime, dos);
    EXPECT_EQ(e.creationTime, dos);
    ASSERT_EQ(GetZipEntryInfo(z.h, 2, &e), ZIP_OK);
    EXPECT_EQ(e.modificationTime, FileTime(mtime));
    EXPECT_EQ(e.accessTime, FileTime(atime));
    EXPECT_EQ(e.creationTime, FileTime(ctime));
    ASSERT_EQ(GetZipEntryInfo(z.h, 3, &e), ZIP_OK);
    // The malformed block is ignored, so the modification time falls back to the DOS value.
    EXPECT_EQ(e.modificationTime, dos);
}

TEST(ZipReader, FindEntryByName) {
    Writer w;
    w.Add({.name = "readme", .data = "r"});
    w.Add({.name = "setting.bin", .data = "settings"});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    // index and e.index start at 7 and 5 so the test can see that a miss overwrites them.
    int index = 7;
    ZipEntry e;
    e.index = 5;
    // A miss sets index and e.index to -1 and clears the name instead of leaving the caller's
    // values; with true, the uppercase query matches.
    EXPECT_EQ(FindZipEntry(z.h, CString("SETTING.BIN"), false, &index, &e), ZIP_ERR_NOTFOUND);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(e.index, -1);
    EXPECT_TRUE(e.name.IsEmpty());
    EXPECT_EQ(FindZipEntry(z.h, CString("SETTING.BIN"), true, &index, &e), ZIP_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(e.name, "setting.bin");
    EXPECT_EQ(e.uncompressedSize, 8u);
    EXPECT_EQ(FindZipEntry(z.h, CString("setting.bin"), false, &index, &e), ZIP_OK);
    // A 300-character name is reported as not found rather than as an argument error.
    EXPECT_EQ(FindZipEntry(z.h, CString(std::string(300, 'a')), true, &index, &e), ZIP_ERR_NOTFOUND);
}

TEST(ZipReader, ArchivesMadeByPythonExtract) {
    TempDir dir;
    // Python's zipfile builds five entries, stored and deflated, with a folder and a read-only
    // file carrying Unix modes, a DOS-host read-only file and a 2000-byte comment, all dated
    // 2021-03-04 05:06:08.
    const char* script = R"PY(
import sys, zipfile, time
path = sys.argv[1]
text = ("line of text %d\n" * 1)
with zipfile.ZipFile(path, "w") as z:
    z.writestr(zipfile.ZipInfo("stored.txt", (2021, 3, 4, 5, 6, 8)), "stored data", compress_type=zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo("deflated/text.txt", (2021, 3, 4, 5, 6, 8)), "".join("line %d\n" % i for i in range(5000)), compress_type=zipfile.ZIP_DEFLATED)
    d = zipfile.ZipInfo("folder/", (2021, 3, 4, 5, 6, 8))
    d.external_attr = (0o40755 << 16) | 0x10
    z.writestr(d, "")
    ro = zipfile.ZipInfo("readonly.txt", (2021, 3, 4, 5, 6, 8))
    ro.external_attr = 0o100444 << 16
    z.writestr(ro, "read only", compress_type=zipfile.ZIP_DEFLATED)
    dos = zipfile.ZipInfo("dos.txt", (2021, 3, 4, 5, 6, 8))
    dos.create_system = 0
    dos.external_attr = 0x21
    z.writestr(dos, "from dos", compress_type=zipfile.ZIP_DEFLATED)
    z.comment = b"k" * 2000
)PY";
    ASSERT_TRUE(RunPython(dir, script, "'" + (dir / "py.zip").string() + "'"));
    Handle z(OpenZip(CString((dir / "py.zip").string()), nullptr));
    ASSERT_TRUE(z.h);
    ZipEntry e;
    ASSERT_EQ(GetZipEntryInfo(z.h, -1, &e), ZIP_OK);
    // The count is five, matching the five writestr calls.
    ASSERT_EQ(e.index, 5);
    const std::string root = (dir / "out").string() + "/";
    std::vector<std::uint32_t> attributes;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(GetZipEntryInfo(z.h, i, &e), ZIP_OK);
        attributes.push_back(e.attributes);
        // Each reported name is appended to an absolute root ending in '/', so extraction writes
        // under out and creates its subfolders.
        EXPECT_EQ(UnzipItem(z.h, i, CString(root) + e.name), ZIP_OK) << e.name.ToUtf8();
    }
    // The DOS-host file with 0x21 reports the same flags as the Unix 0444 file.
    EXPECT_EQ(attributes, (std::vector<std::uint32_t>{ZIP_ATTR_ARCHIVE, ZIP_ATTR_ARCHIVE,
                                                      ZIP_ATTR_ARCHIVE | ZIP_ATTR_DIRECTORY,
                                                      ZIP_ATTR_ARCHIVE | ZIP_ATTR_READONLY,
                                                      ZIP_ATTR_ARCHIVE | ZIP_ATTR_READONLY}));
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(ReadFile(dir / "out/stored.txt"), "stored data");
    EXPECT_EQ(ReadFile(dir / "out/deflated/text.txt"), expected);
    EXPECT_TRUE(fs::is_directory(dir / "out/folder"));
    EXPECT_EQ(ReadFile(dir / "out/dos.txt"), "from dos");
    // Files carry the entry's time and a read-only entry has no write permission.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out/stored.txt").c_str(), &st), 0);
    // DOS times have two-second resolution, so the even second 8 survives exactly, and the
    // extracted file's mtime must match it.
    EXPECT_EQ(FileTime(st.st_mtime), LocalDosTimeAsFileTime(2021, 3, 4, 5, 6, 8));
    ASSERT_EQ(::stat((dir / "out/readonly.txt").c_str(), &st), 0);
    // No write bit is left for owner, group or others.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // Only the five entries and the folder implied by "deflated/text.txt" appear, with nothing
    // extra left behind.
    EXPECT_EQ(Listing(dir / "out"), (std::vector<std::string>{"deflated", "deflated/text.txt", "dos.txt", "folder",
                                                              "readonly.txt", "stored.txt"}));
}

TEST(ZipReader, EncryptedEntriesMadeByTheZipProgram) {
    TempDir dir;
    const std::string content = SampleData(30000, 3);
    WriteFile(dir / "src/secret.bin", content);
    // The zip program encrypts secret.bin with the password s3cret, giving an archive from a
    // second producer.
    ASSERT_TRUE(RunCommand("cd '" + (dir / "src").string() + "' && zip -q -P s3cret ../enc.zip secret.bin"));
    const CString out = CString((dir / "out/secret.bin").string());

    Handle good(OpenZip(CString((dir / "enc.zip").string()), "s3cret"));
    ASSERT_TRUE(good.h);
    EXPECT_EQ(UnzipItem(good.h, 0, out), ZIP_OK);
    EXPECT_EQ(ReadFile(dir / "out/secret.bin"), content);
    fs::remove(dir / "out/secret.bin");

    // The check byte can match a wrong password by chance; the data check then still fails.
    for (const char* password : {"wrong", static_cast<const char*>(nullptr)}) {
        Handle bad(OpenZip(CString((dir / "enc.zip").string()), password));
        ASSERT_TRUE(bad.h);
        const ZipResult r = UnzipItem(bad.h, 0, out);
        EXPECT_TRUE(r == ZIP_ERR_PASSWORD || r == ZIP_ERR_CORRUPT || r == ZIP_ERR_FLATE) << std::hex << r;
        // A failed extraction leaves no partial file in out.
        EXPECT_EQ(Listing(dir / "out"), std::vector<std::string>{});
    }
}

TEST(ZipReader, EncryptedEntryWithWrongOrNoPassword) {
    Writer w;
    // Both a deflated entry and a stored entry with a data descriptor are encrypted with the same
    // password.
    w.Add({.name = "a", .data = SampleData(4000, 4), .password = "right"});
    w.Add({.name = "b", .data = "stored secret", .method = 0, .dataDescriptor = true, .password = "right"});
    const std::string archive = w.Finish();
    for (const char* password : {"right", "wrong", static_cast<const char*>(nullptr)}) {
        Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), password));
        std::string a(4000, '\0');
        std::string b(13, '\0');
        // The Writer's entries always show a wrong or missing password as ZIP_ERR_PASSWORD, unlike
        // the zip-made archive above, where other codes are also possible.
        const ZipResult expected = password && std::string(password) == "right" ? ZIP_OK : ZIP_ERR_PASSWORD;
        EXPECT_EQ(UnzipItemToMemory(z.h, 0, a.data(), 4000), expected);
        EXPECT_EQ(UnzipItemToMemory(z.h, 1, b.data(), 13), expected);
        if (expected == ZIP_OK) {
            EXPECT_EQ(a, SampleData(4000, 4));
            EXPECT_EQ(b, "stored secret");
        }
    }
}

TEST(ZipReader, UnsupportedMethodIsReportedAsCorrupt) {
    Writer w;
    w.Add({.name = "bzip2.bin", .data = "BZh91AY&SY", .method = 12});
    const std::string archive = w.Finish();
    TempDir dir;
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    ZipEntry e;
    // Method 12 is already rejected as corrupt when its details are read, and extraction creates
    // no output file.
    EXPECT_EQ(GetZipEntryInfo(z.h, 0, &e), ZIP_ERR_CORRUPT);
    EXPECT_EQ(UnzipItem(z.h, 0, CString((dir / "bzip2.bin").string())), ZIP_ERR_CORRUPT);
    EXPECT_FALSE(fs::exists(dir / "bzip2.bin"));
}

TEST(ZipReader, DataDescriptorEntries) {
    Writer w;
    w.Add({.name = "dd-deflated", .data = SampleData(50000, 5), .dataDescriptor = true});
    w.Add({.name = "dd-stored", .data = "abc", .method = 0, .dataDescriptor = true});
    const std::string archive = w.Finish();
    TempDir dir;
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    // Relative names given to UnzipItem are resolved against this output folder.
    ASSERT_EQ(SetZipOutputFolder(z.h, CString(dir.path().string())), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 0, CString("dd-deflated")), ZIP_OK);
    EXPECT_EQ(UnzipItem(z.h, 1, CString("dd-stored")), ZIP_OK);
    EXPECT_EQ(ReadFile(dir / "dd-deflated"), SampleData(50000, 5));
    EXPECT_EQ(ReadFile(dir / "dd-stored"), "abc");
}

TEST(ZipReader, SelfExtractorPrefixAndLongComment) {
    TempDir dir;
    Writer w(std::string(12345, '\x90'));
    w.Add({.name = "payload.txt", .data = SampleData(9000, 6)});
    // A 12345-byte prefix and a 2000-byte comment are combined and read through a file path rather
    // than memory.
    WriteFile(dir / "setup.bin", w.Finish(std::string(2000, 'c')));
    Handle z(OpenZip(CString((dir / "setup.bin").string()), nullptr));
    ASSERT_TRUE(z.h);
    EXPECT_EQ(UnzipItem(z.h, 0, CString((dir / "payload.txt").string())), ZIP_OK);
    EXPECT_EQ(ReadFile(dir / "payload.txt"), SampleData(9000, 6));
}

TEST(ZipReader, MemoryExtractionInParts) {
    Writer w;
    w.Add({.name = "m", .data = SampleData(10000, 7)});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    std::string got;
    char buf[3000];
    ZipResult r = ZIP_MORE;
    int calls = 0;
    // ZIP_MORE asks for another call with the next part. 10000 bytes through a 3000-byte buffer
    // arrive as 3000, 3000, 3000, then 1000, which is four calls ending in ZIP_OK. The cap of 10
    // calls stops a reader that never finishes.
    while (r == ZIP_MORE && calls < 10) {
        r = UnzipItemToMemory(z.h, 0, buf, sizeof buf);
        ++calls;
        // The last call fills only 1000 bytes, so the append is limited to what is still missing.
        const std::size_t n = std::min<std::size_t>(sizeof buf, 10000 - got.size());
        got.append(buf, n);
    }
    EXPECT_EQ(r, ZIP_OK);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(got, SampleData(10000, 7));
    // After extraction, a null buffer is a bad argument, and index 1 is out of range in a
    // one-entry archive.
    EXPECT_EQ(UnzipItemToMemory(z.h, 0, nullptr, 10), ZIP_ERR_ARGS);
    EXPECT_EQ(UnzipItemToMemory(z.h, 1, buf, 10), ZIP_ERR_ARGS);
}

TEST(ZipReader, ExtractionToADescriptorLeavesItOpen) {
    TempDir dir;
    Writer w;
    w.Add({.name = "d/", .data = "", .externalAttributes = UnixAttributes(040755)});
    w.Add({.name = "f", .data = SampleData(40000, 8)});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    const int fd = ::open((dir / "h.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(UnzipItemToHandle(z.h, 0, fd), ZIP_OK);   // a folder writes nothing
    // The data is written at the descriptor's current offset and the descriptor is left open, so
    // the later '!' lands directly after the 40000 bytes.
    EXPECT_EQ(UnzipItemToHandle(z.h, 1, fd), ZIP_OK);
    EXPECT_EQ(::write(fd, "!", 1), 1);
    ::close(fd);
    EXPECT_EQ(ReadFile(dir / "h.out"), SampleData(40000, 8) + "!");
}

TEST(ZipReader, FolderEntriesAndRelativeTargets) {
    TempDir dir;
    Writer w;
    w.Add({.name = "top/sub/", .data = "", .externalAttributes = UnixAttributes(040755)});
    w.Add({.name = "top/sub/file.txt", .data = "nested"});
    w.Add({.name = "win\\style\\path.txt", .data = "backslashes"});
    const std::string archive = w.Finish();
    Handle z(OpenZip(archive.data(), static_cast<std::uint32_t>(archive.size()), nullptr));
    ASSERT_EQ(SetZipOutputFolder(z.h, CString((dir / "base").string())), ZIP_OK);
    for (int i = 0; i < 3; ++i) {
        ZipEntry e;
        ASSERT_EQ(GetZipEntryInfo(z.h, i, &e), ZIP_OK);
        // The name returned by GetZipEntryInfo keeps its backslashes, yet extraction treats them
        // as folder separators, as the listing shows.
        EXPECT_EQ(UnzipItem(z.h, i, e.name), ZIP_OK) << i;
    }
    EXPECT_EQ(Listing(dir / "base"), (std::vector<std::string>{"top", "top/sub", "top/sub/file.txt", "win",
                                                               "win/style", "win/style/path.txt"}));
    EXPECT_EQ(ReadFile(dir / "base/win/style/path.txt"), "backslashes");
    // A 260-character output folder is refused as a bad argument.
    EXPECT_EQ(SetZipOutputFolder(z.h, CString(std::string(260, 'a'))), ZIP_ERR_ARGS);
}

TEST(ZipReader, CardPackageFlow) {
    // What the settings and firmware updates do: every entry to card root + folder + name.
    TempDir card;
    Writer w;
    w.Add({.name = "setup.cfg", .data = "[setup]\n"});
    w.Add({.name = "tool/", .data = "", .externalAttributes = UnixAttributes(040755)});
    w.Add({.name = "tool/Setting.bin", .data = SampleData(25000, 9)});
    WriteFile(card / "SETTING/__TempDownload.zip", w.Finish());
    const CString root = CString(card.path().string()) + "/";
    // The archive path mixes '/' and '\\', and the archive sits inside the folder its entries are
    // extracted into.
    Handle z(OpenZip(root + "SETTING\\__TempDownload.zip", nullptr));
    ASSERT_TRUE(z.h);
    ZipEntry info;
    ASSERT_EQ(GetZipEntryInfo(z.h, -1, &info), ZIP_OK);
    // info.index holds the entry count from the -1 request.
    for (int i = 0; i < info.index; ++i) {
        ZipEntry e;
        // The result is not checked here; an index below the count from the -1 request is within
        // range.
        GetZipEntryInfo(z.h, i, &e);
        ASSERT_EQ(UnzipItem(z.h, i, root + "SETTING\\" + e.name), ZIP_OK) << i;
    }
    // The folder entry and the file inside it share the "tool" folder, and the archive itself
    // stays in place.
    EXPECT_EQ(Listing(card / "SETTING"), (std::vector<std::string>{"__TempDownload.zip", "setup.cfg", "tool",
                                                                   "tool/Setting.bin"}));
    EXPECT_EQ(ReadFile(card / "SETTING/tool/Setting.bin"), SampleData(25000, 9));
}

TEST(ZipReader, EnsureDirectoryCreatesParents) {
    TempDir dir;
    // Joins the base and relative path, accepts both separators, and creates each missing level.
    EnsureDirectory(CString(dir.path().string()), CString("a\\b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    // With an empty base, the second argument is used as the full path.
    EnsureDirectory(CString(), CString((dir / "x/y").string()));
    EXPECT_TRUE(fs::is_directory(dir / "x/y"));
}
