/*
 * Installs a zip package into a folder in two phases. Install unpacks every accepted entry into a
 * staging folder beside the destination, then the move journal moves the entries into place and
 * sets replaced files aside in a second folder. The journal and the kept backup folder stay as
 * shared state until Commit forgets the journal and removes the backups, or Rollback undoes the
 * moves first. The destructor rolls back whatever is still pending.
 */
#include "viewer/settingsdl/SettingPackage.h"

#include "common/install/StagingFolder.h"
#include "common/zip/ZipReader.h"
#include "platform/sys/Paths.h"

namespace fs = std::filesystem;

namespace settingsdl {

namespace install = corvane::install;

namespace {

// Both made beside the destination: the unpacked entries, and the files they replace (kept
// until the owner commits or rolls back).
constexpr char kStagingPrefix[] = ".corvane-staging-";
constexpr char kReplacedPrefix[] = ".corvane-replaced-";

// "/" is the archive's separator; a name with "\" is refused rather than read as a folder.
bool AcceptEntryName(const CString& name) {
    // A backslash is refused before normalizing, so it can never be split into folders on the way.
    if (name.Find(u'\\') >= 0) return false;
    const fs::path rel = corvane::ToPath(name).lexically_normal();
    // An empty name normalizes to an empty path, and a name such as "/x" is absolute; both are
    // refused.
    return !rel.empty() && !rel.is_absolute();
}

}  // namespace

CSettingPackageInstall::~CSettingPackageInstall() {
    if (m_pending) Rollback();
}

InstallResult CSettingPackageInstall::Install(std::span<const std::uint8_t> package, const fs::path& settingDir,
                                              const std::atomic<bool>& cancel) {
    // A previous install that is still pending is kept, and the journal is cleared so that a later
    // Undo touches only this run.
    if (m_pending) Commit();
    m_journal.Forget();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(settingDir, ec))) return InstallResult::Failed;
    // OpenZip takes a 32-bit size, so a larger package could not be passed without truncating it.
    if (package.empty() || package.size() > 0xFFFFFFFFu) return InstallResult::Failed;

    const install::StagingFolder staging(settingDir, kStagingPrefix);
    if (staging.Path().empty()) return InstallResult::Failed;
    std::vector<install::StagedEntry> entries;
    {
        const install::UniqueZip zip(OpenZip(package.data(), static_cast<std::uint32_t>(package.size()), nullptr));
        if (!zip) return InstallResult::Failed;
        const InstallResult staged = install::StageArchive(zip.get(), staging.Path(), cancel, &AcceptEntryName, entries);
        if (staged != InstallResult::Ok) return staged;
    }

    install::StagingFolder backups(settingDir, kReplacedPrefix);
    if (backups.Path().empty()) return InstallResult::Failed;
    // On a partial move, Undo puts back what had already been moved, so nothing in settingDir
    // stays changed.
    if (!m_journal.MoveIntoPlace(settingDir, staging.Path(), entries, backups.Path(), &install::PathLeavesRoot)) {
        m_journal.Undo();
        return InstallResult::Failed;
    }
    // Only the backup folder's path is kept, and DropBackups removes it on Commit or Rollback.
    m_backupDir = backups.Release();
    m_pending = true;
    return InstallResult::Ok;
}

void CSettingPackageInstall::DropBackups() {
    std::error_code ec;
    if (!m_backupDir.empty()) fs::remove_all(m_backupDir, ec);
    m_backupDir.clear();
}

void CSettingPackageInstall::Commit() {
    m_journal.Forget();
    DropBackups();
    m_pending = false;
}

void CSettingPackageInstall::Rollback() {
    m_journal.Undo();
    DropBackups();
    m_pending = false;
}

std::vector<fs::path> CSettingPackageInstall::Placed() const { return m_journal.Placed(); }

}  // namespace settingsdl
