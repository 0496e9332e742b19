#pragma once
// The launcher's version arithmetic and its model-specific rules: weighted version numbers,
// the viewer and firmware update decisions, the safety-point database comparison, the
// firmware marker names and the trimming of a version received from the viewer.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <optional>
#include <span>
#include <string_view>

namespace launcher {

inline constexpr int kViewerWeights[] = {10000, 1000, 100, 1};
inline constexpr int kFirmwareWeights[] = {10000, 100, 1};

// Splits at "." (empty parts skipped), trims each part, reads it as _wtoi does and adds the
// parts multiplied by the weights in order; missing parts count 0, extra parts are ignored.
int WeightedVersion(const CString& text, std::span<const int> weights);

// The text from its first decimal digit on; the whole text when it has none.
CString FromFirstDigit(const CString& text);

// installed < 0 (no readable file version) never asks for an update.
bool IsViewerUpdateNeeded(int installed, const CString& newestVersion);

enum class FirmwareDecision { Update, NoUpdate, NotAutomatic };

struct FirmwareCheck {
    FirmwareDecision decision = FirmwareDecision::NoUpdate;
    std::optional<int> regionCode;   // set when the "QC30" rule derived the region from the version
};

// The firmware rule: camera version (from its first digit) and the marker both below the newest.
// "QC30" cameras: version remainder (mod 100) up to 7 cannot update automatically; 8..16 carry
// the region code in the middle number, which is taken out before the comparison.
FirmwareCheck CheckFirmwareUpdate(const CString& devName, const CString& devVersion, const CString& markerText,
                                  const CString& newestVersion);

// Relative card path of the firmware marker of a model.
CString FirmwareMarkerPath(const CString& devName);

// Server bytes 4..6 of the database file, read as signed 8-bit numbers.
int SafetyDbServerNumber(std::string_view threeBytes);
// The card's version word: bytes 3, 2, 1 as unsigned numbers (byte 0 unused).
int SafetyDbCardNumber(DWORD cardWord);

// Models that never get a database download (exact names).
bool SkipsSafetyDb(const CString& devName);

// The camera firmware version as a received description carries it, trimmed per model.
CString TrimReceivedVersion(const CString& devName, const CString& version);

// The model name as one file-name component: every character outside letters, digits and
// " _-.()+" becomes "_", leading dots are dropped, at most 32 characters; "firmware" if empty.
// Names from a card or a message reach a path only through this.
CString ModelFileComponent(const CString& devName);

}  // namespace launcher
