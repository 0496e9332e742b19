/*
 * Writes downloaded content onto a memory card. UnpackPackageToCard opens the zip, makes a staging
 * folder in the card root and stages every entry into its entries subfolder. It closes the zip,
 * then has a MoveJournal move the entries into place, keeping replaced files in the replaced
 * subfolder and undoing the move on failure. CopyFileToCard reads the whole source into memory,
 * creates missing folders through a journal, writes the target atomically and records only what
 * did not exist before. Both refuse a root that IsCardRoot rejects.
 */
#include "launcher/CardInstall.h"

#include "common/install/MoveJournal.h"
#include "common/install/StagingFolder.h"
#include "common/zip/ZipReader.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Paths.h"

#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace launcher {

namespace install = corvane::install;

namespace {

// Made in the card's root. The package's entries are unpacked into one folder inside it and the
// files they replace are kept aside in another, so that no entry name can meet a kept-aside file.
constexpr char kStagingPrefix[] = ".corvane-update-";
constexpr char kEntriesFolder[] = "entries";
constexpr char kReplacedFolder[] = "replaced";

}  // namespace

bool IsCardRoot(const fs::path& cardRoot) {
    std::error_code ec;
    return cardRoot.is_absolute() && fs::is_directory(cardRoot, ec);
}

InstallResult UnpackPackageToCard(const fs::path& package, const fs::path& cardRoot, const std::atomic<bool>& cancel,
                                  CreatedPaths& created) {
    // Cleared first, so every early return leaves it empty.
    created.clear();
    if (!IsCardRoot(cardRoot)) return InstallResult::Failed;
    install::UniqueZip zip(OpenZip(corvane::FromPath(package), nullptr));
    if (!zip) return InstallResult::Failed;
    const install::StagingFolder staging(cardRoot, kStagingPrefix);
    if (staging.Path().empty()) return InstallResult::Failed;
    const fs::path unpacked = staging.Path() / kEntriesFolder;
    std::error_code ec;
    if (!fs::create_directory(unpacked, ec)) return InstallResult::Failed;
    std::vector<install::StagedEntry> entries;
    const InstallResult staged = install::StageArchive(zip.get(), unpacked, cancel, {}, entries);
    // The archive is closed before any file outside the staging folder is moved.
    zip.reset();
    // A cancel or a staging failure returns StageArchive's result before anything outside the
    // staging folder is touched.
    if (staged != InstallResult::Ok) return staged;

    install::MoveJournal journal;
    // The link check is passed in so that no move goes through a symbolic link below the card
    // root.
    if (!journal.MoveIntoPlace(cardRoot, unpacked, entries, staging.Path() / kReplacedFolder,
                               &install::PathCrossesLink)) {
        journal.Undo();
        return InstallResult::Failed;
    }
    // created is filled only here, after the whole move succeeded.
    created = journal.Created();
    return InstallResult::Ok;
}

bool CopyFileToCard(const fs::path& source, const fs::path& cardRoot, const char16_t* relative, CreatedPaths& created) {
    if (!IsCardRoot(cardRoot)) return false;
    const auto target = corvane::ResolveNoCase(cardRoot, relative);
    // The target is refused when its path goes through a symbolic link under the root.
    if (!target || PathCrossesLink(cardRoot, *target)) return false;
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A read error other than reaching the end fails before any folder or file is made.
    if (!in.good() && !in.eof()) return false;
    install::MoveJournal folders;
    if (!folders.EnsureFolders(cardRoot, target->parent_path())) {
        folders.Undo();
        return false;
    }
    std::error_code ec;
    // Checked before the write so that a file that already existed is not listed as created.
    // symlink_status also counts a dangling link as existing.
    const bool existed = fs::exists(fs::symlink_status(*target, ec));
    if (!corvane::WriteFileAtomically(*target, bytes.str())) {
        folders.Undo();
        return false;
    }
    // Folders are added before the file, in the order they were made.
    for (const auto& folder : folders.Created()) created.push_back(folder);
    if (!existed) created.push_back(*target);
    return true;
}

}  // namespace launcher
