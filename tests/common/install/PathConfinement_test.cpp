/*
 * Checks PathCrossesLink and PathLeavesRoot against one table of paths below, through and beside
 * root, after building a tree with a folder link and a file link that both point into outside.
 */
#include "InstallFixture.h"

#include "common/install/PathConfinement.h"

using namespace corvane::install;
using installtest::InstallTest;
namespace fs = std::filesystem;

TEST_F(InstallTest, ConfinementChecksOfPathsBelowTheRoot) {
    fs::create_directories(root / "SETTING" / "data");
    // The links exist on disk before the table is checked; the missing paths in the table are
    // never created.
    fs::create_directory_symlink(outside, root / "linked");
    fs::create_symlink(outside / "file", root / "SETTING" / "filelink");
    const struct {
        const char* what;
        fs::path path;
        bool crossesLink;
        bool leavesRoot;
    } cases[] = {
        {"the root itself", root, false, false},
        {"existing folder", root / "SETTING" / "data", false, false},
        {"missing file below", root / "SETTING" / "data" / "new.bin", false, false},
        {"missing folders below", root / "a" / "b" / "c.bin", false, false},
        {"through a folder link", root / "linked" / "x.bin", true, true},
        {"a file link", root / "SETTING" / "filelink", true, true},
        {"climbs out through an existing folder", root / "SETTING" / ".." / ".." / "outside", true, true},
        {"beside the root", base / "outside" / "x.bin", true, true},
        // Put relative to the root as given, the walk stops at the missing "new" before it reaches
        // the ".." steps; only the normalising check sees that the path leaves the root.
        {"climbs out behind a missing folder", root / "new" / ".." / ".." / "outside", false, true},
        {"relative path", fs::path("SETTING") / "x.bin", false, true},
    };
    // In this table every case that crosses a link also leaves the root, but not the reverse: the
    // relative path and the path behind a missing folder leave the root without crossing a link.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathCrossesLink(root, c.path), c.crossesLink);
        EXPECT_EQ(PathLeavesRoot(root, c.path), c.leavesRoot);
    }
}
