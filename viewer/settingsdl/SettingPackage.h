#pragma once
// Installing a settings package into the card's "SETTING" folder so that a failure or a cancel
// leaves the card as it was. The package's entries are unpacked with the zip reader's confined
// extraction into a staging folder beside their destination and moved into place only when
// every entry is complete. Files that the package replaces are kept aside until the owner
// decides: Commit drops them, Rollback undoes the whole move (also after it succeeded, for a
// cancel that arrives once the files are in place).

#include "common/install/MoveJournal.h"
#include "common/install/PackageStaging.h"
#include "common/install/PathConfinement.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace settingsdl {

using corvane::install::InstallResult;

class CSettingPackageInstall {
public:
    CSettingPackageInstall() = default;
    // An install neither committed nor rolled back is rolled back.
    ~CSettingPackageInstall();
    CSettingPackageInstall(const CSettingPackageInstall&) = delete;
    CSettingPackageInstall& operator=(const CSettingPackageInstall&) = delete;

    // package: the bytes of the zip archive (already verified). settingDir must be an existing
    // folder (not a symbolic link). cancel is read between entries and before the move.
    // On anything but Ok nothing in settingDir has changed.
    InstallResult Install(std::span<const std::uint8_t> package, const std::filesystem::path& settingDir,
                          const std::atomic<bool>& cancel);
    // Keeps what Install placed and drops the kept-aside files.
    void Commit();
    // Removes what Install placed and puts every replaced file back.
    void Rollback();
    bool IsPending() const { return m_pending; }
    // Files and folders that Install created or replaced, in the order placed.
    std::vector<std::filesystem::path> Placed() const;

private:
    void DropBackups();

    corvane::install::MoveJournal m_journal;
    std::filesystem::path m_backupDir;
    bool m_pending = false;
};

// Whether any existing component of path below root is a symbolic link, or path leaves root.
using corvane::install::PathLeavesRoot;

}  // namespace settingsdl
