#pragma once
// The requests the launcher sends to the version service and the database download server,
// and the reading of the version service's JSON answer.

#include "platform/sys/CString.h"

#include <optional>
#include <string>
#include <string_view>

namespace launcher {

enum LauncherMode { LAUNCHER_MODE_VIEWER = 0, LAUNCHER_MODE_FIRMWARE = 1, LAUNCHER_MODE_SAFETYDB = 2 };

// Letters, digits and "-_.~" stay; every other byte of the 8-bit form becomes %XX.
std::string PercentEncode(const CString& value);

// The model as the firmware request and report name it: "_%d" of the region when it is >= 0.
CString ModelWithRegion(const CString& devName, int regionCode);

// Base addresses are joined without doubling the "/".
std::string ViewerVersionUrl(const CString& serviceBase, const CString& viewerModel);
std::string FirmwareVersionUrl(const CString& serviceBase, const CString& devName, int regionCode,
                               const CString& devVersion);
std::string ResultLogUrl(const CString& serviceBase, const CString& model, const CString& offeredVersion,
                         bool result, const CString& status, const CString& devVersion);
std::string SafetyDbUrl(const CString& dbBase, int regionCode);

struct VersionOffer {
    CString version;
    CString url;
};

// Reads the JSON answer (up to its first zero byte). Keys are matched ignoring letter case;
// a value that is not a string reads as empty. Nothing when the answer is not JSON or lacks
// one of the two keys of the mode.
std::optional<VersionOffer> ParseVersionResponse(std::string_view answer, LauncherMode mode);

}  // namespace launcher
