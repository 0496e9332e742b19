/*
 * Builds the version service, result log and database URLs from base addresses and encoded values.
 * It also reads the service's JSON answer into a version and download URL for the mode.
 */
#include "launcher/ServiceRequests.h"

#include <cjson/cJSON.h>

#include <memory>

namespace launcher {

namespace {

std::string Join(const CString& base, std::string_view path) {
    std::string b = WideToAnsi(base);
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b + std::string(path);
}

CString JsonText(const cJSON* item) {
    // A missing item, a non-string item or one with null text reads as empty.
    if (!cJSON_IsString(item) || !item->valuestring) return CString();
    return AnsiToWide(std::string_view(item->valuestring));
}

}  // namespace

std::string PercentEncode(const CString& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // A space, byte 0x20, becomes "%20": c >> 4 is 2 and c & 15 is 0, and each picks a digit from
    // hex.
    for (const unsigned char c : WideToAnsi(value)) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

CString ModelWithRegion(const CString& devName, int regionCode) {
    // A negative region means none, so "name" stays "name" with region -1 and becomes "name_5"
    // with region 5.
    if (regionCode < 0) return devName;
    CString suffix;
    suffix.Format(u"_%d", regionCode);
    return devName + suffix;
}

std::string ViewerVersionUrl(const CString& serviceBase, const CString& viewerModel) {
    return Join(serviceBase, "/link/VoviDiv/GetViewerVer.asp?ModelNm=") + PercentEncode(viewerModel);
}

std::string FirmwareVersionUrl(const CString& serviceBase, const CString& devName, int regionCode,
                               const CString& devVersion) {
    return Join(serviceBase, "/link/VoviDiv/GetFirmVer.asp?ModelNm=") + PercentEncode(ModelWithRegion(devName, regionCode)) +
           "&FileType=zip" + "&CurFirmVer=" + PercentEncode(devVersion);
}

std::string ResultLogUrl(const CString& serviceBase, const CString& model, const CString& offeredVersion,
                         bool result, const CString& status, const CString& devVersion) {
    return Join(serviceBase, "/link/VoviDiv/SetLog.asp?ModelNm=") + PercentEncode(model) +
           "&ReqFirmVer=" + PercentEncode(offeredVersion) + "&RCode=" + (result ? "TRUE" : "FALSE") +
           "&RMsg=" + PercentEncode(status) + "&CurFirmVer=" + PercentEncode(devVersion);
}

std::string SafetyDbUrl(const CString& dbBase, int regionCode) {
    // The region appears as a decimal path segment between the base path and the file name.
    return Join(dbBase, "/vovidiv/driveinfo") + "/" + std::to_string(regionCode) + "/gardelpoint.dx2";
}

std::optional<VersionOffer> ParseVersionResponse(std::string_view answer, LauncherMode mode) {
    // The answer buffer may hold zero padding after the text; cutting there keeps the parser to
    // the received JSON.
    answer = answer.substr(0, answer.find('\0'));
    const std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_ParseWithLength(answer.data(), answer.size()),
                                                               &cJSON_Delete);
    if (!root) return std::nullopt;
    (void)cJSON_GetObjectItem(root.get(), "RCode");
    (void)cJSON_GetObjectItem(root.get(), "RMsg");
    const bool viewer = mode == LAUNCHER_MODE_VIEWER;
    const cJSON* version = cJSON_GetObjectItem(root.get(), viewer ? "WinViwerVer" : "FirmVer");
    const cJSON* url = cJSON_GetObjectItem(root.get(), viewer ? "WinViwerUrl" : "FirmUrl");
    // A key whose value is not a string still yields an offer, with that field empty.
    if (!version || !url) return std::nullopt;
    return VersionOffer{JsonText(version), JsonText(url)};
}

}  // namespace launcher
