/*
 * Tests MoveJournal, which moves files unpacked into a staging folder into a root and sets each
 * replaced file aside in a backup folder. It logs what it created and placed so that Undo can
 * restore the root. JournalTest seeds the root with setting/old.bin and keep.txt, stages files
 * under work, and calls MoveIntoPlace with a refusal check that defaults to PathLeavesRoot. Tests
 * compare Snapshot of the root before and after Undo, and check that the outside folder stays
 * empty.
 */
#include "InstallFixture.h"

#include "common/install/MoveJournal.h"

#include <vector>

using namespace corvane::install;
using installtest::InstallTest;
using installtest::ReadFile;
using installtest::Snapshot;
using installtest::WriteFile;
namespace fs = std::filesystem;

namespace {

using Paths = std::vector<fs::path>;

class JournalTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        staging = work / "staging";
        backups = work / "replaced";
        WriteFile(root / "setting" / "old.bin", "old");
        WriteFile(root / "keep.txt", "user file");
    }
    // Stages files (name -> content) as the archive would have unpacked them.
    void Stage(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, data] : files) WriteFile(staging / name, data);
    }
    // The flag in each entry is true for folders, which these tests also write with a trailing
    // slash.
    bool Move(const std::vector<StagedEntry>& entries, PathRefusal refuse = &PathLeavesRoot) {
        return journal.MoveIntoPlace(root, staging, entries, backups, refuse);
    }

    fs::path staging, backups;
    MoveJournal journal;
};

}  // namespace

TEST_F(JournalTest, MovesIntoPlaceKeepingReplacedFilesAside) {
    Stage({{"SETTING/old.bin", "new"}, {"Firmware/fw.bin", "firmware"}, {"top.bin", "t"}});
    // SETTING matches the existing setting folder. Created lists only new items, Placed also lists
    // the replaced file, and neither lists the reused folder. The replaced content goes to
    // backups/0.
    ASSERT_TRUE(Move({{u"SETTING/", true}, {u"SETTING/old.bin", false}, {u"Firmware/", true},
                      {u"Firmware/fw.bin", false}, {u"top.bin", false}}));
    // Found case-insensitively, as on a FAT card: the existing "setting" folder and file are used.
    EXPECT_EQ(ReadFile(root / "setting" / "old.bin"), "new");
    EXPECT_FALSE(fs::exists(root / "SETTING"));
    EXPECT_EQ(ReadFile(root / "Firmware" / "fw.bin"), "firmware");
    EXPECT_EQ(ReadFile(backups / "0"), "old");
    EXPECT_EQ(journal.Created(), (Paths{root / "Firmware", root / "Firmware" / "fw.bin", root / "top.bin"}));
    EXPECT_EQ(journal.Placed(), (Paths{root / "setting" / "old.bin", root / "Firmware", root / "Firmware" / "fw.bin",
                                       root / "top.bin"}));
}

TEST_F(JournalTest, UndoPutsTheRootBackAfterSuccessOrFailure) {
    const auto before = Snapshot(root);
    Stage({{"setting/old.bin", "new"}, {"a/b/c.bin", "c"}, {"keep.txt", "mine"}});
    // KEEP.TXT matches the existing keep.txt case-insensitively, so the user file is replaced.
    ASSERT_TRUE(Move({{u"setting/old.bin", false}, {u"a/b/c.bin", false}, {u"KEEP.TXT", false}}));
    EXPECT_EQ(ReadFile(root / "keep.txt"), "mine");
    journal.Undo();
    EXPECT_EQ(Snapshot(root), before);
    EXPECT_TRUE(journal.Placed().empty());

    // The third entry's folder is taken by a file: the move stops after replacing and creating.
    fs::remove_all(staging);
    WriteFile(root / "blocker", "file");
    const auto withBlocker = Snapshot(root);
    Stage({{"setting/old.bin", "new"}, {"fresh/f.bin", "f"}, {"x.bin", "x"}});
    // blocker is a file where a folder is needed, so the run stops there. The first two entries
    // have already placed three items, and x.bin is never reached.
    EXPECT_FALSE(Move({{u"setting/old.bin", false}, {u"fresh/f.bin", false}, {u"blocker/", true}, {u"x.bin", false}}));
    EXPECT_EQ(journal.Placed().size(), 3u);   // replaced, created folder, created file
    journal.Undo();
    EXPECT_EQ(Snapshot(root), withBlocker);
}

// Each case pairs a good entry with a bad one, so Undo must also remove the ok.bin already placed.
TEST_F(JournalTest, MissingOrOddStagedEntriesFail) {
    const struct {
        const char* what;
        StagedEntry entry;
    } cases[] = {
        {"not staged", {u"absent.bin", false}},
        {"staged as a folder", {u"dir", false}},
        {"over a folder", {u"setting", false}},
        {"folder over a file", {u"keep.txt/", true}},
        {"climbs out", {u"../outside/evil", false}},
    };
    fs::create_directories(staging / "dir");
    WriteFile(staging / "setting", "file over folder");
    WriteFile(staging / "ok.bin", "ok");
    const auto before = Snapshot(root);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Move({{u"ok.bin", false}, c.entry}));
        journal.Undo();
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(outside));
        WriteFile(staging / "ok.bin", "ok");   // undo removed the placed copy; stage it again
    }
}

TEST_F(JournalTest, TheCallersCheckRefusesTargetsThroughLinks) {
    // The link inside root points at the outside folder, and both checks must refuse a target
    // through it. The earlier new/y.bin and its folder must then be undone.
    fs::create_directory_symlink(outside, root / "linked");
    Stage({{"linked/x.bin", "x"}, {"new/y.bin", "y"}});
    for (PathRefusal refuse : {&PathCrossesLink, &PathLeavesRoot}) {
        EXPECT_FALSE(Move({{u"new/y.bin", false}, {u"linked/x.bin", false}}, refuse));
        journal.Undo();
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(root / "new"));
        WriteFile(staging / "new" / "y.bin", "y");
    }
    // Asked with root and the resolved target of every entry.
    std::vector<fs::path> asked;
    // The callback captures nothing, so it reaches the local list through this static pointer.
    static std::vector<fs::path>* seen = nullptr;
    seen = &asked;
    const PathRefusal recordAndAllow = [](const fs::path& r, const fs::path& p) {
        seen->push_back(p.lexically_relative(r));
        return false;
    };
    ASSERT_TRUE(Move({{u"new/y.bin", false}, {u"SETTING/", true}}, recordAndAllow));
    // The check sees each resolved target: SETTING/ arrives as the existing "setting".
    EXPECT_EQ(asked, (Paths{"new/y.bin", "setting"}));
}

TEST_F(JournalTest, UndoRemovesOnlyWhatTheRunMade) {
    Stage({{"new/f.bin", "f"}});
    // Undo removes the file the run placed but keeps the created folder, because a file it did not
    // make now sits inside.
    ASSERT_TRUE(Move({{u"new/", true}, {u"new/f.bin", false}}));
    // Someone else adds a file to the folder the run created: undo keeps both.
    WriteFile(root / "new" / "user.txt", "theirs");
    journal.Undo();
    EXPECT_FALSE(fs::exists(root / "new" / "f.bin"));
    EXPECT_EQ(ReadFile(root / "new" / "user.txt"), "theirs");
    EXPECT_EQ(ReadFile(root / "keep.txt"), "user file");
}

TEST_F(JournalTest, EnsureFoldersLogsEachFolderItMakes) {
    // setting already exists, so only a and a/b are logged. Later calls fail on a file in the
    // path, on ".." leaving root, and on a symlink, creating nothing outside. Undo then removes
    // only the logged folders.
    ASSERT_TRUE(journal.EnsureFolders(root, root / "setting" / "a" / "b"));
    EXPECT_EQ(journal.Created(), (Paths{root / "setting" / "a", root / "setting" / "a" / "b"}));
    EXPECT_FALSE(journal.EnsureFolders(root, root / "keep.txt" / "x"));   // a file where a folder must be
    EXPECT_FALSE(journal.EnsureFolders(root, root / ".." / "outside" / "x"));
    EXPECT_FALSE(fs::exists(outside / "x"));
    fs::create_symlink(outside, root / "link");
    EXPECT_FALSE(journal.EnsureFolders(root, root / "link" / "x"));
    EXPECT_FALSE(fs::exists(outside / "x"));
    journal.Undo();
    EXPECT_FALSE(fs::exists(root / "setting" / "a"));
    EXPECT_TRUE(fs::exists(root / "setting" / "old.bin"));
}
