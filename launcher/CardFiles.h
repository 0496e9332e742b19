#pragma once
// The camera description the launcher reads from a memory card: "setting\setup.cfg" (a byte
// record) or, failing that, the INI file "SETTING\blackbox.cfg".

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace launcher {

struct CardDescription {
    CString devName;
    CString devVersion;
    DWORD dbVersion = 0;
    int regionCode = -1;
};

inline constexpr std::size_t kSetupCfgBytesRead = 764;

// Fields of a setup.cfg image; fields beyond its end read as empty or 0, the region code only
// from 464 bytes on and only when it lies in 0..999.
CardDescription ParseSetupCfg(std::span<const std::uint8_t> bytes);

// blackbox.cfg values as the INI reader's small buffers keep them (9 and 14 characters).
CardDescription FromBlackboxValues(const CString& version, const CString& model);

// Reads the description of the card at root, case-insensitively; nothing when neither file opens.
std::optional<CardDescription> ReadCardDescription(const std::filesystem::path& root);

// The first root in order that holds a card file, with its description.
struct DetectedCard {
    std::filesystem::path root;
    CardDescription description;
};
std::optional<DetectedCard> DetectCard(const std::vector<std::filesystem::path>& roots);

}  // namespace launcher
