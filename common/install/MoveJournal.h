#pragma once
// The second half of installing a package: staged entries are moved into place below a root,
// and every step is logged so that it can be undone. A file that an entry replaces is first
// moved aside into a backup folder; undoing removes what was created (a folder only when
// empty) and puts the replaced files back, last step first.

#include "common/install/PackageStaging.h"
#include "common/install/PathConfinement.h"

#include <filesystem>
#include <vector>

namespace corvane::install {

class MoveJournal {
public:
    // Creates the missing folders of dir below root one by one, logging each. Fails on a file
    // or link where a folder must be, and on a ".." step.
    bool EnsureFolders(const std::filesystem::path& root, const std::filesystem::path& dir);

    // Moves each staged file to its place below root (found case-insensitively, as on the card)
    // and creates each folder entry. refuse is asked about every target. A replaced file goes to
    // backups (made when first needed) under a running number. Stops at the first failure; the
    // journal then holds the steps done, for Undo.
    bool MoveIntoPlace(const std::filesystem::path& root, const std::filesystem::path& staging,
                       const std::vector<StagedEntry>& entries, const std::filesystem::path& backups,
                       PathRefusal refuse);

    // Replays the steps backwards, then forgets them.
    void Undo();
    // Keeps what was done and forgets the steps.
    void Forget() { m_steps.clear(); }

    // Files and folders that did not exist before, in the order made.
    std::vector<std::filesystem::path> Created() const;
    // Files and folders created or replaced, in the order placed.
    std::vector<std::filesystem::path> Placed() const;

private:
    struct Step {
        enum class Kind { CreatedFolder, CreatedFile, Replaced } kind;
        std::filesystem::path target;
        std::filesystem::path backup;
    };
    std::vector<Step> m_steps;
};

}  // namespace corvane::install
