/*
 * Exercises installing onto a card. UnpackPackageToCard takes a zip package into a card folder,
 * and CopyFileToCard places one file under a card-relative backslash path. Each call reports the
 * paths it newly created through a CreatedPaths list. The fixture seeds the card with a file under
 * SETTING and a user file at the top. Snapshot records every path with its content, so a test can
 * show that a failed or cancelled install left the card exactly as it was.
 */
#include "launcher/CardInstall.h"
#include "tests/support/TestZip.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace launcher;
using corvane::testsupport::MakeZip;

namespace {

class CardInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A per-process folder name keeps parallel runs apart, and removing it first clears
        // leftovers.
        base = fs::temp_directory_path() / ("corvane_install_" + std::to_string(::getpid()));
        fs::remove_all(base);
        card = base / "card";
        fs::create_directories(card / "SETTING");
        Write(card / "SETTING" / "old.bin", "old");
        Write(card / "keep.txt", "user file");
    }
    void TearDown() override { fs::remove_all(base); }
    static void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every package goes to the same pkg.zip, so each call overwrites the package before it.
    fs::path Package(const std::string& bytes) {
        const fs::path p = base / "pkg.zip";
        Write(p, bytes);
        return p;
    }
    // Every path below the card with its content, to compare before and after.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> m;
        // Folders map to "<dir>", so an added or removed empty folder also changes the snapshot.
        for (const auto& e : fs::recursive_directory_iterator(card))
            m[e.path().lexically_relative(card).string()] = e.is_regular_file() ? Read(e.path()) : "<dir>";
        return m;
    }
    fs::path base, card;
    std::atomic<bool> noCancel{false};
};

}  // namespace

TEST_F(CardInstallTest, UnpacksIntoPlaceCaseInsensitivelyAndListsOnlyNewPaths) {
    // The package names its folder "setting/" while the card has "SETTING", so the entry must land
    // in the existing folder instead of creating a second one.
    const auto pkg = Package(MakeZip({{"setting/", ""}, {"setting/old.bin", "new"}, {"Firmware/", ""},
                                      {"Firmware/fw.bin", "firmware"}, {"top.bin", "t"}}));
    CreatedPaths created;
    ASSERT_EQ(UnpackPackageToCard(pkg, card, noCancel, created), InstallResult::Ok);
    EXPECT_EQ(Read(card / "SETTING" / "old.bin"), "new");   // replaced in the existing folder
    EXPECT_EQ(Read(card / "Firmware" / "fw.bin"), "firmware");
    EXPECT_EQ(Read(card / "keep.txt"), "user file");
    // Only paths that did not exist before are listed, in package order. The existing SETTING
    // folder and the replaced old.bin are absent, so removing the listed paths would leave both of
    // them in place.
    EXPECT_EQ(created, (CreatedPaths{card / "Firmware", card / "Firmware" / "fw.bin", card / "top.bin"}));
    for (const auto& e : fs::directory_iterator(card))   // no staging folder left behind
        EXPECT_EQ(e.path().filename().string().find(".corvane-update"), std::string::npos);
}

TEST_F(CardInstallTest, BadPackagesLeaveTheCardAsItWas) {
    // The first four packages start with a valid entry that replaces old.bin, so any partial apply
    // would show in the snapshot. The faults are a parent-relative path, an absolute path, a path
    // that climbs out through "..", a CRC that does not match the data, a folder entry where the
    // card has a file, bytes that are no zip, and a zip cut to 40 bytes.
    const std::vector<std::string> packages = {
        MakeZip({{"setting/old.bin", "new"}, {"../escape.bin", "x"}}),
        MakeZip({{"setting/old.bin", "new"}, {"/abs.bin", "x"}}),
        MakeZip({{"setting/old.bin", "new"}, {"a/../../escape.bin", "x"}}),
        MakeZip({{"setting/old.bin", "new"}, {"good.bin", "data", 0x12345678u}}),   // bad CRC
        MakeZip({{"keep.txt/", ""}}),                                                 // folder over a file
        "not a zip at all",
        MakeZip({{"setting/old.bin", "new"}}).substr(0, 40),                          // cut short
    };
    const auto before = Snapshot();
    for (std::size_t i = 0; i < packages.size(); ++i) {
        CreatedPaths created;
        EXPECT_EQ(UnpackPackageToCard(Package(packages[i]), card, noCancel, created), InstallResult::Failed) << i;
        EXPECT_TRUE(created.empty());
        EXPECT_EQ(Snapshot(), before) << "package " << i;
        // base is the card's parent, so this is where "../escape.bin" would land if its path were
        // accepted.
        EXPECT_FALSE(fs::exists(base / "escape.bin"));
    }
}

TEST_F(CardInstallTest, CancelBeforeMovingChangesNothing) {
    // The flag is already set before the call, so the install must stop before touching the card
    // and report Cancelled rather than Failed.
    std::atomic<bool> cancel{true};
    const auto before = Snapshot();
    CreatedPaths created;
    EXPECT_EQ(UnpackPackageToCard(Package(MakeZip({{"setting/old.bin", "new"}, {"n.bin", "n"}})), card, cancel, created),
              InstallResult::Cancelled);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardInstallTest, MoveFailureRollsBackReplacedFiles) {
    // The second entry's folder is taken by a file, so the move fails after the first replaced old.bin.
    Write(card / "blocker", "file");
    const auto before = Snapshot();
    CreatedPaths created;
    // Entries are applied in order: old.bin is replaced and fresh.bin created before blocker/x.bin
    // fails. An unchanged snapshot therefore shows both that old.bin was restored and that
    // fresh.bin was removed.
    EXPECT_EQ(UnpackPackageToCard(Package(MakeZip({{"setting/old.bin", "new"}, {"fresh.bin", "f"}, {"blocker/x.bin", "x"}})),
                                  card, noCancel, created),
              InstallResult::Failed);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardInstallTest, CopyToCardCreatesFolderAndRefusesLinks) {
    const fs::path src = base / "db.bin";
    Write(src, "database");
    CreatedPaths created;
    // The relative path uses backslashes and names a folder that does not exist yet, so both the
    // folder and the file are reported as created.
    ASSERT_TRUE(CopyFileToCard(src, card, u"driveinfo\\gardelpoint.dx2", created));
    EXPECT_EQ(Read(card / "driveinfo" / "gardelpoint.dx2"), "database");
    EXPECT_EQ(created, (CreatedPaths{card / "driveinfo", card / "driveinfo" / "gardelpoint.dx2"}));
    Write(src, "newer");
    created.clear();
    // The upper-case names must match the existing lower-case folder and file, so the copy
    // replaces the file in place and lists nothing.
    ASSERT_TRUE(CopyFileToCard(src, card, u"DRIVEINFO\\GARDELPOINT.DX2", created));
    EXPECT_TRUE(created.empty());   // replaced, not created
    EXPECT_EQ(Read(card / "driveinfo" / "gardelpoint.dx2"), "newer");

    fs::create_directories(base / "outside");
    // A directory symlink inside the card points outside it, and the copy must refuse rather than
    // write through it.
    fs::create_directory_symlink(base / "outside", card / "linked");
    EXPECT_FALSE(CopyFileToCard(src, card, u"linked\\x.dx2", created));
    EXPECT_FALSE(fs::exists(base / "outside" / "x.dx2"));
    // A missing source fails without leaving a target file behind.
    EXPECT_FALSE(CopyFileToCard(base / "missing", card, u"driveinfo\\y.dx2", created));
    EXPECT_FALSE(fs::exists(card / "driveinfo" / "y.dx2"));
}

TEST_F(CardInstallTest, EntriesNamedLikeTheKeptAsideFolderCannotTakeAReplacedFile) {
    // The package's own ".replaced/0" is staged beside the files the move keeps aside; the
    // replaced old.bin must neither overwrite it nor be lost when the move is undone.
    const auto before = Snapshot();
    CreatedPaths created;
    // keep.txt/x.bin fails the move after old.bin was set aside. The roll-back must bring old.bin
    // back even though the package also staged an entry carrying the kept-aside folder's name.
    EXPECT_EQ(UnpackPackageToCard(Package(MakeZip({{"setting/old.bin", "new"}, {".replaced/0", "package"},
                                                   {"keep.txt/x.bin", "x"}})),
                                  card, noCancel, created),
              InstallResult::Failed);
    EXPECT_EQ(Snapshot(), before);

    // Without the failing entry the same names install normally, and the package's .replaced/0
    // stays on the card as an ordinary file.
    ASSERT_EQ(UnpackPackageToCard(Package(MakeZip({{"setting/old.bin", "new"}, {".replaced/0", "package"}})), card,
                                  noCancel, created),
              InstallResult::Ok);
    EXPECT_EQ(Read(card / "SETTING" / "old.bin"), "new");
    EXPECT_EQ(Read(card / ".replaced" / "0"), "package");
}
