/*
 * Tests the file helpers for recordings — CopyRecordingFile, IsSameRecordingFile and
 * DeleteRecordingFile — each in a fresh temporary folder. Copies are checked by content and by the
 * folder's entry count, which shows that no temporary file is left beside the target, whether the
 * copy succeeds or fails. Sameness is checked in both argument orders, across symbolic links, hard
 * links, linked folders and '..' detours, for existing files and for paths not there yet. Failed
 * copies are also checked for the error code they give back.
 */
#include "viewer/library/RecordingFiles.h"

#include "LibraryTestUtil.h"
#include "platform/sys/Paths.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace corvane::viewer;
using libtest::ReadAll;
using libtest::Touch;

class RecordingFilesTest : public ::testing::Test {
protected:
    void SetUp() override { dir = libtest::MakeTempDir("files"); }
    void TearDown() override { fs::remove_all(dir); }
    // The helpers take CString paths; T converts each fs::path.
    CString T(const fs::path& p) { return corvane::FromPath(p); }
    // Counts only dir's direct entries, so a temporary left beside a target shows up as one extra.
    std::size_t FileCount() {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

// The copy over c.mp4 leaves exactly the source bytes, none of the longer old content. Afterwards
// a.mp4, b.mp4 and c.mp4 are the only entries.
TEST_F(RecordingFilesTest, CopyCreatesAndReplaces) {
    const auto src = Touch(dir / "a.mp4", "recording bytes");
    EXPECT_TRUE(CopyRecordingFile(T(src), T(dir / "b.mp4")));
    EXPECT_EQ(ReadAll(dir / "b.mp4"), "recording bytes");
    Touch(dir / "c.mp4", "old content that is longer");
    EXPECT_TRUE(CopyRecordingFile(T(src), T(dir / "c.mp4")));
    EXPECT_EQ(ReadAll(dir / "c.mp4"), "recording bytes");
    EXPECT_EQ(FileCount(), 3u);   // no temporary left behind
}

// Copying a file onto itself, by its own path or through a symbolic link to it, is refused and
// leaves its content untouched.
TEST_F(RecordingFilesTest, CopyOntoItselfKeepsTheFile) {
    const auto src = Touch(dir / "a.mp4", "precious");
    EXPECT_FALSE(CopyRecordingFile(T(src), T(src)));
    fs::create_symlink(src, dir / "link.mp4");
    EXPECT_FALSE(CopyRecordingFile(T(src), T(dir / "link.mp4")));
    EXPECT_EQ(ReadAll(src), "precious");
}

// Sameness goes by the file reached, not by content or spelling. b.mp4 has equal bytes but is
// another file. A symbolic link, a path through sub/up (which leads back to dir), a hard link and
// a '..' detour all reach a.mp4.
TEST_F(RecordingFilesTest, SameFileByAnyPathThatLeadsToIt) {
    const auto src = Touch(dir / "a.mp4", "precious");
    const auto other = Touch(dir / "b.mp4", "precious");   // the same bytes, another file
    fs::create_directories(dir / "sub");
    fs::create_symlink(src, dir / "sub" / "link.mp4");
    fs::create_directory_symlink(dir, dir / "sub" / "up");
    fs::create_hard_link(src, dir / "hard.mp4");
    const struct {
        const char* what;
        fs::path path;
        bool same;
    } cases[] = {
        {"the path itself", src, true},
        {"a link", dir / "sub" / "link.mp4", true},
        {"through a linked folder", dir / "sub" / "up" / "a.mp4", true},
        {"a hard link", dir / "hard.mp4", true},
        {"with a detour", dir / "sub" / ".." / "." / "a.mp4", true},
        {"another file", other, false},
        {"a file not there yet", dir / "c.mp4", false},
        {"the folder", dir, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both argument orders must give the same answer.
        EXPECT_EQ(IsSameRecordingFile(T(src), T(c.path)), c.same);
        EXPECT_EQ(IsSameRecordingFile(T(c.path), T(src)), c.same);
    }
}

// Two spellings of a file not there yet (no device or inode to compare): the same exactly when
// the file system would lead both to one place, links and ".." taken as it takes them.
TEST_F(RecordingFilesTest, PathsOfAFileNotThereYetAreTheSameWhenTheyResolveAlike) {
    const fs::path d = dir / "d";
    fs::create_directories(d / "sub");
    fs::create_directory_symlink(d, d / "sub" / "up");
    const fs::path c = d / "c.mp4";
    const struct {
        const char* what;
        fs::path a, b;
        bool same;
    } cases[] = {
        {"the same spelling", c, c, true},
        {"with a detour", d / "sub" / ".." / "c.mp4", c, true},
        {"with dots", d / "." / "sub" / "." / ".." / "c.mp4", c, true},
        {"through a linked folder", d / "sub" / "up" / "c.mp4", c, true},
        // ".." after a link leaves the folder the link leads to, not the one holding the link.
        {"up from a linked folder", d / "sub" / "up" / ".." / "c.mp4", dir / "c.mp4", true},
        {"up from a linked folder, read as text", d / "sub" / "up" / ".." / "c.mp4", d / "sub" / "c.mp4", false},
        {"another name", d / "e.mp4", c, false},
        {"another folder", d / "sub" / "c.mp4", c, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // Each first path really is absent, so the result cannot come from comparing existing
        // files.
        ASSERT_FALSE(fs::exists(t.a));
        EXPECT_EQ(IsSameRecordingFile(T(t.a), T(t.b)), t.same);
        EXPECT_EQ(IsSameRecordingFile(T(t.b), T(t.a)), t.same);
    }
}

// A missing source, a folder as source and a target in a missing folder each fail before the
// target changes. Afterwards dir holds only t.mp4 and a.mp4.
TEST_F(RecordingFilesTest, FailedCopyLeavesTargetAndNoTrace) {
    const auto target = Touch(dir / "t.mp4", "keep");
    EXPECT_FALSE(CopyRecordingFile(T(dir / "missing.mp4"), T(target)));
    EXPECT_FALSE(CopyRecordingFile(T(dir), T(target)));   // a folder is no recording
    const auto src = Touch(dir / "a.mp4", "x");
    EXPECT_FALSE(CopyRecordingFile(T(src), T(dir / "no" / "such" / "folder.mp4")));
    EXPECT_EQ(ReadAll(target), "keep");
    EXPECT_EQ(FileCount(), 2u);
}

// The optional error says why the copy failed. The third case fails only when the temporary is
// renamed onto the folder taken.mp4, and that temporary is gone too: dir keeps just a.mp4 and
// taken.mp4.
TEST_F(RecordingFilesTest, FailedCopySaysWhyAndLeavesNoTemporary) {
    const auto src = Touch(dir / "a.mp4", "recording bytes");
    fs::create_directories(dir / "taken.mp4");
    const struct {
        const char* what;
        fs::path target;
        std::errc why;
    } cases[] = {
        {"no such folder", dir / "no" / "copy.mp4", std::errc::no_such_file_or_directory},
        {"a file as folder", src / "copy.mp4", std::errc::not_a_directory},
        {"a folder in the way, found at the rename", dir / "taken.mp4", std::errc::is_a_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        EXPECT_FALSE(CopyRecordingFile(T(src), T(c.target), &error));
        EXPECT_EQ(error, std::make_error_code(c.why)) << error.message();
        EXPECT_EQ(FileCount(), 2u);
    }
    std::error_code error;
    // Passing an error argument does not make a good copy fail.
    EXPECT_TRUE(CopyRecordingFile(T(src), T(dir / "b.mp4"), &error));
}

// Deleting removes a file once, and a second try fails. It removes a symbolic link but not the
// file the link leads to, and it refuses a folder, keeping what is inside.
TEST_F(RecordingFilesTest, DeleteRemovesFilesAndLinksOnly) {
    const auto file = Touch(dir / "a.mp4");
    EXPECT_TRUE(DeleteRecordingFile(T(file)));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(DeleteRecordingFile(T(file)));

    const auto kept = Touch(dir / "kept.mp4");
    fs::create_symlink(kept, dir / "link.mp4");
    EXPECT_TRUE(DeleteRecordingFile(T(dir / "link.mp4")));
    EXPECT_TRUE(fs::exists(kept));

    fs::create_directories(dir / "folder.mp4" / "inner");
    EXPECT_FALSE(DeleteRecordingFile(T(dir / "folder.mp4")));
    EXPECT_TRUE(fs::exists(dir / "folder.mp4" / "inner"));
}
