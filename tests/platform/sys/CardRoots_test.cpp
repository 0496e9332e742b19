/*
 * Tests mount-table parsing, removable-disk detection against a fake sysfs tree, and the card
 * roots taken from CORVANE_CARD_ROOTS. FakeSysfs creates a temporary root with dev/block
 * major:minor links into a devices tree, and the functions under test read that tree in place of
 * the real one. RemovableMountRoots combines the parsed mount lines with the removable check, and
 * ListCardRoots puts the environment roots first.
 */
#include "platform/sys/CardRoots.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace corvane;

namespace {

// A fake sysfs: dev/block/M:m links into a devices tree, as the kernel lays it out.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps concurrent test runs from sharing one tree.
        root = fs::temp_directory_path() / ("corvane_sysfs_" + std::to_string(::getpid()));
        // Clears anything an earlier run of the same pid left behind, so create_directories starts
        // clean.
        fs::remove_all(root);
        fs::create_directories(root / "dev" / "block");
    }
    void TearDown() override { fs::remove_all(root); }

    void AddDisk(const std::string& devPath, const std::string& majMin, bool removable,
                 const std::string& partition = {}, const std::string& partMajMin = {}) {
        const fs::path disk = root / "devices" / devPath;
        fs::create_directories(disk);
        // Each disk directory gets a removable flag file with 1 or 0, like the kernel's attribute.
        std::ofstream(disk / "removable") << (removable ? "1\n" : "0\n");
        // The M:m link is what a lookup by major and minor numbers follows.
        fs::create_directory_symlink(disk, root / "dev" / "block" / majMin);
        if (!partition.empty()) {
            fs::create_directories(disk / partition);
            // The partition marker lets the lookup tell a partition from a disk and check its
            // parent disk.
            std::ofstream(disk / partition / "partition") << "1\n";
            fs::create_directory_symlink(disk / partition, root / "dev" / "block" / partMajMin);
        }
    }
    fs::path root;
};

}  // namespace

TEST(MountInfo, ParsesFieldsAndEscapes) {
    // The second line has two optional fields before the separator and an octal \040 escape in its
    // mount point; the malformed line is skipped, so three entries remain.
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 8:17 / /media/user/MY\\040CARD rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw\n"
        "broken line\n"
        "31 22 0:45 / /run/user/0 rw - tmpfs tmpfs rw\n";
    const auto entries = ParseMountInfo(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].major, 8u);
    EXPECT_EQ(entries[1].minor, 17u);
    // The \040 escape is decoded to a space.
    EXPECT_EQ(entries[1].mountPoint, fs::path("/media/user/MY CARD"));
    EXPECT_EQ(entries[1].fsType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    EXPECT_EQ(entries[2].major, 0u);
}

TEST_F(FakeSysfs, RemovableJudgedByDiskUsbOrMmc) {
    AddDisk("pci0/ata1/block/sda", "8:0", false, "sda1", "8:1");
    // This disk's flag is 0, but it sits under a usb path, so its partition 8:17 still counts as
    // removable.
    AddDisk("pci0/usb1/1-1/block/sdb", "8:16", false, "sdb1", "8:17");   // USB reader, flag 0
    AddDisk("virtual/block/sdc", "8:32", true);                             // flagged removable
    AddDisk("pci0/mmc0/block/mmcblk0", "179:0", false, "mmcblk0p1", "179:1");
    const struct { unsigned maj, min; bool removable; } cases[] = {
        {8, 1, false}, {8, 0, false}, {8, 17, true}, {8, 32, true}, {179, 1, true}, {0, 45, false}, {9, 9, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsRemovableBlockDevice(root, c.maj, c.min), c.removable) << c.maj << ":" << c.min;
}

// Results follow the mount-table order, not device order, and a second mount of the same point
// appears once.
TEST_F(FakeSysfs, RemovableMountRootsKeepsOrderAndDropsDuplicates) {
    AddDisk("pci0/ata1/block/sda", "8:0", false, "sda1", "8:1");
    AddDisk("pci0/usb1/block/sdb", "8:16", true, "sdb1", "8:17");
    AddDisk("pci0/usb2/block/sdc", "8:32", true, "sdc1", "8:33");
    const std::string text =
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:33 / /media/b rw - vfat /dev/sdc1 rw\n"
        "3 1 8:17 / /media/a rw - vfat /dev/sdb1 rw\n"
        "4 1 8:17 / /media/a rw - vfat /dev/sdb1 rw\n";
    const auto roots = RemovableMountRoots(text, root);
    // The root filesystem on sda1 is left out because its disk is not removable.
    EXPECT_EQ(roots, (std::vector<fs::path>{"/media/b", "/media/a"}));
}

TEST(CardRootsEnv, SplitsColonListAndIgnoresRelativeAndEmpty) {
    ::setenv("CORVANE_CARD_ROOTS", "/tmp/a::relative:/tmp/b/../c:/tmp/a:./dot", 1);
    testing::internal::CaptureStderr();
    // Empty entries are skipped silently, /tmp/b/../c is normalized to /tmp/c, and the repeated
    // /tmp/a is dropped.
    EXPECT_EQ(CardRootsFromEnvironment(), (std::vector<fs::path>{"/tmp/a", "/tmp/c"}));
    // A second read gives the same list and adds no new warnings.
    EXPECT_EQ(CardRootsFromEnvironment(), (std::vector<fs::path>{"/tmp/a", "/tmp/c"}));
    // Each refused entry is named once, however often the roots are read.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "CORVANE_CARD_ROOTS: \"relative\" is not an absolute path and is ignored; give the card folder as an absolute path\n"
              "CORVANE_CARD_ROOTS: \"./dot\" is not an absolute path and is ignored; give the card folder as an absolute path\n");
    // Environment roots come first in the full list, followed by any others.
    const auto all = ListCardRoots();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], fs::path("/tmp/a"));
    EXPECT_EQ(all[1], fs::path("/tmp/c"));
    ::unsetenv("CORVANE_CARD_ROOTS");
    // With the variable unset, no environment roots remain.
    EXPECT_TRUE(CardRootsFromEnvironment().empty());
}
