/*
 * Tests CSettingPackageInstall, which unpacks zip bytes into a card's SETTING folder and keeps the
 * result pending. Commit keeps the new contents; Rollback or the destructor restores the earlier
 * ones. Each test builds its zip in memory with MakeZip and compares whole-card snapshots to show
 * that a failed, cancelled or rolled-back install changes nothing. The fixture seeds SETTING with
 * url.cfg and keep.txt and creates an empty scratch folder, so that entries escaping SETTING can
 * be detected there.
 */
#include "Fixtures.h"

#include "viewer/settingsdl/SettingPackage.h"

using namespace settingsdl;
using sdltest::MakeZip;
using sdltest::ZipItem;
namespace fs = std::filesystem;

namespace {

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::WriteFile(card.setting / "url.cfg", "u=http://h/p.zip\n");
        sdltest::WriteFile(card.setting / "keep.txt", "old");
        outside = card.Scratch() / "outside";
        fs::create_directories(outside);
    }
    // Runs one install into SETTING with the fixture's cancel flag; a case sets that flag to true
    // before calling, so the install sees the cancel from the start.
    InstallResult Install(const std::string& zip) { return install.Install(sdltest::Bytes(zip), card.setting, cancel); }
    // No staging or kept-aside folder is left in SETTING.
    bool NoWorkFolders() const {
        // Work folders are recognised by the .corvane- name prefix; rfind starting at position 0
        // matches only at the start of the name.
        for (const auto& e : fs::directory_iterator(card.setting))
            if (e.path().filename().string().rfind(".corvane-", 0) == 0) return false;
        return true;
    }

    sdltest::Card card;
    fs::path outside;
    CSettingPackageInstall install;
    std::atomic<bool> cancel{false};
};

}  // namespace

TEST_F(PackageTest, InstallsEntriesWithFoldersAndCommits) {
    // KEEP.TXT differs from the existing keep.txt only in letter case, and the install writes into
    // the existing name instead of adding a second file.
    const std::string zip = MakeZip({{"QC50_Setting.exe", "tool"},
                                     {"data/", ""},
                                     {"data/lang/en.txt", "english"},
                                     {"KEEP.TXT", "new"}});   // replaces keep.txt, as FAT would
    ASSERT_EQ(Install(zip), InstallResult::Ok);
    // Before Commit the install is pending, yet its files are already in place and readable.
    EXPECT_TRUE(install.IsPending());
    EXPECT_EQ(sdltest::ReadFile(card.setting / "QC50_Setting.exe"), "tool");
    EXPECT_EQ(sdltest::ReadFile(card.setting / "data/lang/en.txt"), "english");
    EXPECT_EQ(sdltest::ReadFile(card.setting / "keep.txt"), "new");
    EXPECT_FALSE(fs::exists(card.setting / "KEEP.TXT"));
    install.Commit();
    EXPECT_FALSE(install.IsPending());
    // Commit removes the staging and kept-aside folders while leaving the new contents.
    EXPECT_TRUE(NoWorkFolders());
    EXPECT_EQ(sdltest::ReadFile(card.setting / "keep.txt"), "new");
}

TEST_F(PackageTest, RollbackAfterSuccessRestoresTheCard) {
    const auto before = sdltest::Snapshot(card.root);
    ASSERT_EQ(Install(MakeZip({{"a/b/c.bin", "c"}, {"keep.txt", "new"}, {"x.exe", "x"}})), InstallResult::Ok);
    // Rollback after a successful install brings back keep.txt's old text and removes everything
    // added, down to nested folders such as a/b.
    install.Rollback();
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
}

TEST_F(PackageTest, FailuresAndCancelLeaveTheCardAsItWas) {
    // Some zips fail only after valid entries have been written, which shows that partial work is
    // undone as well.
    const struct { const char* name; std::string zip; bool cancelFirst; InstallResult result; } cases[] = {
        {"bad CRC after good entries", MakeZip({{"keep.txt", "new"}, {"d/ok.bin", "ok"}, {"d/bad.bin", "bad", 0x1234u}}),
         false, InstallResult::Failed},
        {"climbs out", MakeZip({{"ok.bin", "ok"}, {"../../outside/evil", "evil"}}), false, InstallResult::Failed},
        {"absolute", MakeZip({{"/tmp/evil", "evil"}}), false, InstallResult::Failed},
        {"backslash name", MakeZip({{"..\\..\\evil", "evil"}}), false, InstallResult::Failed},
        {"symbolic link entry", MakeZip({{"link", "/etc/passwd", std::nullopt, true}}), false, InstallResult::Failed},
        {"file where a folder is", MakeZip({{"keep.txt/inner", "x"}}), false, InstallResult::Failed},
        {"not a zip", std::string("PK not really"), false, InstallResult::Failed},
        {"cancelled", MakeZip({{"keep.txt", "new"}, {"y.bin", "y"}}), true, InstallResult::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = sdltest::Snapshot(card.root);
        // The flag is assigned in every case, so the cancel set by the last case cannot carry
        // over; all earlier cases run with false.
        cancel = c.cancelFirst;
        EXPECT_EQ(Install(c.zip), c.result);
        // A failed or cancelled install is never left pending.
        EXPECT_FALSE(install.IsPending());
        EXPECT_EQ(sdltest::Snapshot(card.root), before);
        // None of the escaping names may land in the outside folder or directly in the scratch
        // folder.
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(card.Scratch() / "evil"));
    }
}

TEST_F(PackageTest, RefusesASettingFolderThatIsALink) {
    const fs::path link = card.root / "LINKED";
    fs::create_directory_symlink(outside, link);
    // The link itself is passed as the SETTING folder; the install fails without writing anything
    // through it.
    EXPECT_EQ(install.Install(sdltest::Bytes(MakeZip({{"a.bin", "a"}})), link, cancel), InstallResult::Failed);
    EXPECT_TRUE(fs::is_empty(outside));
    // A link inside SETTING is not followed either.
    fs::create_directory_symlink(outside, card.setting / "data");
    const auto before = sdltest::Snapshot(card.root);
    // data/x.bin would resolve through the link into outside; the install fails instead, and the
    // snapshot, link included, stays as it was.
    EXPECT_EQ(Install(MakeZip({{"data/x.bin", "x"}})), InstallResult::Failed);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
}

TEST_F(PackageTest, DestructorRollsBackAnUndecidedInstall) {
    const auto before = sdltest::Snapshot(card.root);
    {
        // Neither Commit nor Rollback is called, so the object leaves the scope with its install
        // still pending.
        CSettingPackageInstall local;
        ASSERT_EQ(local.Install(sdltest::Bytes(MakeZip({{"n.bin", "n"}, {"keep.txt", "new"}})), card.setting, cancel),
                  InstallResult::Ok);
    }
    EXPECT_EQ(sdltest::Snapshot(card.root), before);
}
