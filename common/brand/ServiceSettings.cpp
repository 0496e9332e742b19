/*
 * Builds ServiceSettings from the [services] section of an image library, letting environment
 * variables take precedence, and decodes the signing key text into raw bytes. Value is the single
 * lookup step for every field. LoadServiceSettings allows the key's override only when IsTestRun
 * holds.
 */
#include "common/brand/ServiceSettings.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>

namespace {

CString Value(HIMAGELIB library, const char16_t* key, const char* environment, bool environmentAllowed) {
    if (environmentAllowed) {
        const char* overridden = std::getenv(environment);
        // A variable that is set but empty does not override; the library value is used.
        if (overridden && *overridden) return CString(overridden);
    }
    if (!library) return CString();
    CString text = library->Setting(CString(u"services"), CString(key)).value_or(CString());
    // Library values are trimmed; environment values are returned as given.
    return text.Trim();
}

bool IsTestRun() {
    const char* test = std::getenv("CORVANE_TEST");
    // Only exactly "1" counts; "true" or "01" do not.
    return test && std::strcmp(test, "1") == 0;
}

}  // namespace

ServiceSettings LoadServiceSettings(HIMAGELIB library) {
    ServiceSettings s;
    s.strVersionServiceUrl = Value(library, u"version_service", "CORVANE_VERSION_SERVICE_URL", true);
    s.strDownloadServerUrl = Value(library, u"download_server", "CORVANE_DOWNLOAD_SERVER_URL", true);
    s.strSupportPageUrl = Value(library, u"support_page", "CORVANE_SUPPORT_PAGE_URL", true);
    s.strSigningPublicKey = Value(library, u"signing_public_key", "CORVANE_SIGNING_PUBLIC_KEY", IsTestRun());
    return s;
}

ServiceSettings LoadServiceSettings() { return LoadServiceSettings(g_hImageDll); }

std::optional<std::array<std::uint8_t, 32>> DecodeSigningPublicKey(const CString& base64) {
    // With the abort option, any character outside base64 rejects the whole text instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(base64.ToQString().trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 32 decoded bytes are required, which is 44 base64 characters with padding.
    if (!decoded || decoded.decoded.size() != 32) return std::nullopt;
    std::array<std::uint8_t, 32> key{};
    std::memcpy(key.data(), decoded.decoded.constData(), key.size());
    return key;
}
