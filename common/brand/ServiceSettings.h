#pragma once
// Where the programs reach their outside services, and the key that downloaded programs must be
// signed with. One place for both programs: the [services] section of the image library's
// strings.ini, each value overridable by an environment variable so that tests can point the
// programs at a server on 127.0.0.1:
//   version_service     CORVANE_VERSION_SERVICE_URL   base address of the version service
//   download_server     CORVANE_DOWNLOAD_SERVER_URL   base address of the database download server
//   support_page        CORVANE_SUPPORT_PAGE_URL      the maker's firmware support download page
//   signing_public_key  CORVANE_SIGNING_PUBLIC_KEY    Ed25519 public key, base64 of its 32 bytes
// The key is taken from the environment only in test runs (CORVANE_TEST=1), so an ordinary
// environment cannot switch off the signature check.

#include "common/brand/ImageLibrary.h"
#include "platform/sys/CString.h"

#include <array>
#include <cstdint>
#include <optional>

struct ServiceSettings {
    CString strVersionServiceUrl;
    CString strDownloadServerUrl;
    CString strSupportPageUrl;
    CString strSigningPublicKey;  // base64
};

// The settings of a library (g_hImageDll when none is given) with the environment's overrides.
// A missing library or value gives an empty text.
ServiceSettings LoadServiceSettings();
ServiceSettings LoadServiceSettings(HIMAGELIB library);

// The 32 key bytes of a base64 Ed25519 public key; nothing when the text is not one.
std::optional<std::array<std::uint8_t, 32>> DecodeSigningPublicKey(const CString& base64);
