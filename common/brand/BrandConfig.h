#pragma once
// Brand texts and switches taken from the image library's strings, filled once at start.

#include "common/brand/ImageLibrary.h"
#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

// String ids in the image library.
inline constexpr UINT IDS_BRAND_WEB_ADDRESS = 100000;     // the brand button's web page
inline constexpr UINT IDS_BRAND_SPLASH_TEXT = 100001;     // shown on the splash after the version
inline constexpr UINT IDS_BRAND_RESERVED = 100002;        // read, used by nothing
inline constexpr UINT IDS_BRAND_WINDOW_TITLE = 100003;    // caption both programs share
inline constexpr UINT IDS_BRAND_FIRMWARE_UPDATE = 100004; // switch: the launcher's firmware step
inline constexpr UINT IDS_BRAND_SAFETYDB_UPDATE = 100005; // switch: the launcher's database step
inline constexpr UINT IDS_BRAND_VIEWER_UPDATE = 100006;   // switch: the launcher's viewer step
inline constexpr UINT IDS_BRAND_MODEL_NAME = 100007;      // model name for the version service

struct BrandConfig {
    CString strWebAddress;
    CString strSplashText;
    CString strReserved;
    CString strWindowTitle;
    CString strModelName;
    BOOL bViewerUpdate = FALSE;
    BOOL bFirmwareUpdate = FALSE;
    BOOL bSafetyDbUpdate = FALSE;
};

// Empty until LoadBrandStrings; written once on the UI thread before other threads start.
extern BrandConfig g_brandConfig;

// Fills g_brandConfig from g_hImageDll.
void LoadBrandStrings();

// The string of an id, at most 254 characters; "" when the library (or the id) is missing.
CString LoadImageDllString(UINT id);
CString LoadImageDllString(HIMAGELIB library, UINT id);
// TRUE when the id's string, trimmed, is "true" or "yes" in any letter case, or exactly "1".
BOOL LoadImageDllFlag(UINT id);
BOOL LoadImageDllFlag(HIMAGELIB library, UINT id);
