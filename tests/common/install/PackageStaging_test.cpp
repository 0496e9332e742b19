/*
 * Tests the step that unpacks an in-memory zip into the fixture's work folder. Stage opens the
 * bytes with OpenZip, holds the handle in a UniqueZip and passes it to StageArchive with the
 * shared cancel flag, an optional per-name check and the entries vector that collects what was
 * staged. The tests cover archive order and folder flags, refusal of names that leave the folder,
 * link entries, checksum mismatches and file/folder clashes, the caller's name check, and when the
 * cancel flag is read. Every refused case also asserts that root and outside stay empty.
 */
#include "InstallFixture.h"

#include "common/install/PackageStaging.h"
#include "tests/support/TestZip.h"

#include <vector>

using namespace corvane::install;
using corvane::testsupport::MakeZip;
using corvane::testsupport::ZipItem;
using installtest::InstallTest;
namespace fs = std::filesystem;

namespace {

class StagingTest : public InstallTest {
protected:
    // Returns Failed without calling StageArchive when the bytes do not open as an archive; tests
    // that pass no check expect every entry to be staged.
    InstallResult Stage(const std::string& zip, const EntryNameCheck& check = {}) {
        const UniqueZip handle(OpenZip(zip.data(), static_cast<std::uint32_t>(zip.size()), nullptr));
        if (!handle) return InstallResult::Failed;
        return StageArchive(handle.get(), work, cancel, check, entries);
    }
    // Read by StageArchive while it stages; tests set it beforehand or from inside a name check to
    // cancel at a chosen entry.
    std::atomic<bool> cancel{false};
    // Filled by StageArchive; nothing here clears it between Stage calls in one test.
    std::vector<StagedEntry> entries;
};

}  // namespace

TEST_F(StagingTest, UnpacksEveryEntryInArchiveOrder) {
    ASSERT_EQ(Stage(MakeZip({{"SETTING/", ""}, {"SETTING/fw.bin", "firmware"}, {"top.bin", "t"}, {"a\\b.bin", "b"}})),
              InstallResult::Ok);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, CString(u"SETTING/"));
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].name, CString(u"SETTING/fw.bin"));
    EXPECT_FALSE(entries[1].folder);
    EXPECT_EQ(entries[3].name, CString(u"a\\b.bin"));   // the reader reads "\" as a separator
    EXPECT_EQ(installtest::ReadFile(work / "SETTING" / "fw.bin"), "firmware");
    EXPECT_EQ(installtest::ReadFile(work / "top.bin"), "t");
    EXPECT_EQ(installtest::ReadFile(work / "a" / "b.bin"), "b");
    // Staging writes only below work, so root and outside must stay empty.
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(StagingTest, RefusedOrBrokenEntriesFail) {
    const struct {
        const char* what;
        std::string zip;
    } cases[] = {
        {"climbs out", MakeZip({{"ok.bin", "ok"}, {"../outside/evil", "evil"}})},
        {"absolute", MakeZip({{"/tmp/evil", "evil"}})},
        {"symbolic link", MakeZip({{"link", "../outside", std::nullopt, true}})},
        {"bad CRC", MakeZip({{"ok.bin", "ok"}, {"bad.bin", "bad", 0x1234u}})},
        {"file named as a folder", MakeZip({{"a.bin", "a"}, {"a.bin/x", "x"}})},
    };
    // Each archive holds one entry that must fail the whole stage: a climbing name, an absolute
    // name, a link entry, a wrong declared CRC, or a name using an existing file as a folder; only
    // root and outside are checked, so entries unpacked before it may remain in work.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Stage(c.zip), InstallResult::Failed);
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_TRUE(fs::is_empty(root));
    }
}

TEST_F(StagingTest, CallersNameCheckRefusesBeforeUnpacking) {
    std::vector<CString> asked;
    // Records each name asked and refuses any with a backslash, so staging stops at the second
    // entry and last.bin is never asked about.
    const auto noBackslash = [&](const CString& name) {
        asked.push_back(name);
        return name.Find(u'\\') < 0;
    };
    EXPECT_EQ(Stage(MakeZip({{"first.bin", "1"}, {"a\\b.bin", "b"}, {"last.bin", "3"}}), noBackslash),
              InstallResult::Failed);
    EXPECT_EQ(asked, (std::vector<CString>{u"first.bin", u"a\\b.bin"}));
    EXPECT_TRUE(fs::exists(work / "first.bin"));
    EXPECT_FALSE(fs::exists(work / "a"));
    EXPECT_FALSE(fs::exists(work / "last.bin"));
}

TEST_F(StagingTest, CancelIsReadBeforeEachEntryAndAfterTheLast) {
    cancel = true;
    // With the flag set before the call, the first read comes before any entry, so work stays
    // empty.
    EXPECT_EQ(Stage(MakeZip({{"a.bin", "a"}})), InstallResult::Cancelled);
    EXPECT_TRUE(fs::is_empty(work));

    // Cancelled while the second entry is looked at: it is still unpacked, the third is not.
    cancel = false;
    const auto cancelAtSecond = [&](const CString& name) {
        if (name == u"b.bin") cancel = true;
        return true;
    };
    EXPECT_EQ(Stage(MakeZip({{"a.bin", "a"}, {"b.bin", "b"}, {"c.bin", "c"}}), cancelAtSecond),
              InstallResult::Cancelled);
    EXPECT_TRUE(fs::exists(work / "b.bin"));
    EXPECT_FALSE(fs::exists(work / "c.bin"));

    // Cancelled during the last entry: the whole archive is staged but not reported Ok.
    fs::remove_all(work);
    // work is emptied and recreated so this part sees only its own output.
    fs::create_directories(work);
    cancel = false;
    const auto cancelAtLast = [&](const CString& name) {
        if (name == u"c.bin") cancel = true;
        return true;
    };
    EXPECT_EQ(Stage(MakeZip({{"a.bin", "a"}, {"c.bin", "c"}}), cancelAtLast), InstallResult::Cancelled);
    EXPECT_TRUE(fs::exists(work / "c.bin"));
}
