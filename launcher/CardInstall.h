#pragma once
// Installing downloaded packages onto the memory card so that a failure or a cancel leaves the
// card as it was: a firmware package is unpacked (with the zip reader's confined extraction)
// into a staging folder on the card and moved into place only once every entry is complete;
// a file it replaces is kept aside until the whole move succeeded, and put back otherwise.

#include "common/install/PackageStaging.h"
#include "common/install/PathConfinement.h"

#include <atomic>
#include <filesystem>
#include <vector>

namespace launcher {

using corvane::install::InstallResult;

// What one run created on the card (files and folders that did not exist before), in the
// order created. Only these may be removed by a later clean-up.
using CreatedPaths = std::vector<std::filesystem::path>;

// A card root that may be written under: an absolute path of an existing folder. An empty or
// relative root (a description that named no card) would resolve against the working folder.
bool IsCardRoot(const std::filesystem::path& cardRoot);

// Unpacks package onto cardRoot; Failed without touching anything when it is no card root. cancel is read between entries and before the move phase.
// On Ok, created lists what the package added; otherwise the card is unchanged and created
// is left empty.
InstallResult UnpackPackageToCard(const std::filesystem::path& package, const std::filesystem::path& cardRoot,
                                  const std::atomic<bool>& cancel, CreatedPaths& created);

// Copies source onto cardRoot/relative (found case-insensitively), creating its folders, through
// a temporary file and a rename. Adds the file and folders it created to created. False when
// cardRoot is no card root.
bool CopyFileToCard(const std::filesystem::path& source, const std::filesystem::path& cardRoot,
                    const char16_t* relative, CreatedPaths& created);

// Whether any existing component of path below root is a symbolic link (a card has none).
using corvane::install::PathCrossesLink;

}  // namespace launcher
