/*
 * Tests StagingFolder, which creates a uniquely named folder directly inside a given parent and
 * removes it with all its content when it goes out of scope, unless Release hands the path over; a
 * missing parent gives an empty path and creates nothing.
 */
#include "InstallFixture.h"

#include "common/install/StagingFolder.h"

using namespace corvane::install;
using installtest::InstallTest;
namespace fs = std::filesystem;

TEST_F(InstallTest, StagingFolderIsUniqueAndRemovedWithItsContent) {
    fs::path first, second;
    {
        const StagingFolder a(root, ".corvane-update-");
        const StagingFolder b(root, ".corvane-update-");
        first = a.Path();
        second = b.Path();
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_NE(first, second);
        EXPECT_EQ(first.parent_path(), root);
        EXPECT_EQ(first.filename().string().rfind(".corvane-update-", 0), 0u);
        // The name is the prefix plus exactly six characters: 16 + 6 = 22 for ".corvane-update-".
        EXPECT_EQ(first.filename().string().size(), std::string(".corvane-update-").size() + 6);
        // symlink_status is used so a link to a folder would not pass as a folder.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(first)));
        installtest::WriteFile(first / "deep" / "er" / "file.bin", "x");
    }
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    // Nested content is removed with the folder, leaving root empty.
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(InstallTest, ReleasedStagingFolderStays) {
    fs::path kept;
    {
        StagingFolder folder(root, ".corvane-replaced-");
        kept = folder.Release();
        // After Release the object no longer holds a path, so its destructor leaves the folder in
        // place.
        EXPECT_TRUE(folder.Path().empty());
    }
    EXPECT_TRUE(fs::is_directory(kept));
}

TEST_F(InstallTest, StagingFolderInAMissingParentIsEmpty) {
    const StagingFolder folder(root / "missing", ".corvane-update-");
    EXPECT_TRUE(folder.Path().empty());
    EXPECT_FALSE(fs::exists(root / "missing"));
}
