#pragma once
// Memory-card roots on Linux: folders named in CORVANE_CARD_ROOTS (built-in readers, tests)
// followed by the mount points of removable block devices from the mount table.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::filesystem::path mountPoint;
    std::string fsType;
    std::string source;
};

// Parses /proc/self/mountinfo text; malformed lines are skipped. Octal escapes are decoded.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Whether block device major:minor is a removable medium: the disk's "removable" flag, a disk
// on a USB bus, or an SD/MMC slot. A partition is judged by its disk.
bool IsRemovableBlockDevice(const std::filesystem::path& sysfsRoot, unsigned major, unsigned minor);

// Mount points of removable devices, in mount-table order, each once.
std::vector<std::filesystem::path> RemovableMountRoots(std::string_view mountinfo,
                                                       const std::filesystem::path& sysfsRoot);

// CORVANE_CARD_ROOTS split at ':'; empty entries are ignored, relative ones too, each said once
// on standard error.
std::vector<std::filesystem::path> CardRootsFromEnvironment();

// Environment roots first, then removable mounts from /proc/self/mountinfo and /sys; no duplicates.
std::vector<std::filesystem::path> ListCardRoots();

}  // namespace corvane
