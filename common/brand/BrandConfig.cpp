/*
 * Reads brand texts and switches from the image library into the global g_brandConfig.
 * LoadImageDllString looks up an id in a given library or in g_hImageDll and cuts long texts to
 * the buffer limit. LoadImageDllFlag reads a switch through it, and LoadBrandStrings runs both
 * over the brand ids. Called before LoadImageLibrary, g_hImageDll is null, so every field stays
 * empty or FALSE.
 */
#include "common/brand/BrandConfig.h"

BrandConfig g_brandConfig;

namespace {

// The string table is read into a buffer of 255 characters, terminator included.
constexpr int kMaxStringLength = 254;

}  // namespace

CString LoadImageDllString(HIMAGELIB library, UINT id) {
    if (!library) return CString();
    const std::optional<CString> text = library->String(id);
    if (!text) return CString();
    // Texts of up to 254 code units come back whole; longer ones are cut to 254.
    if (text->GetLength() <= kMaxStringLength) return *text;
    CString cut = text->Left(kMaxStringLength);
    // Never end on half a surrogate pair.
    const char16_t last = cut[kMaxStringLength - 1];
    if (last >= 0xD800 && last <= 0xDBFF) cut = cut.Left(kMaxStringLength - 1);
    return cut;
}

CString LoadImageDllString(UINT id) { return LoadImageDllString(g_hImageDll, id); }

BOOL LoadImageDllFlag(HIMAGELIB library, UINT id) {
    CString text = LoadImageDllString(library, id);
    text.Trim();
    // Any other text gives FALSE, including the empty text of a missing library or id.
    if (text == "1") return TRUE;
    return (text.CompareNoCase(CString(u"true")) == 0 || text.CompareNoCase(CString(u"yes")) == 0) ? TRUE : FALSE;
}

BOOL LoadImageDllFlag(UINT id) { return LoadImageDllFlag(g_hImageDll, id); }

void LoadBrandStrings() {
    g_brandConfig.strWebAddress = LoadImageDllString(IDS_BRAND_WEB_ADDRESS);
    g_brandConfig.strSplashText = LoadImageDllString(IDS_BRAND_SPLASH_TEXT);
    g_brandConfig.strReserved = LoadImageDllString(IDS_BRAND_RESERVED);
    g_brandConfig.strWindowTitle = LoadImageDllString(IDS_BRAND_WINDOW_TITLE);
    g_brandConfig.strModelName = LoadImageDllString(IDS_BRAND_MODEL_NAME);
    g_brandConfig.bViewerUpdate = LoadImageDllFlag(IDS_BRAND_VIEWER_UPDATE);
    g_brandConfig.bFirmwareUpdate = LoadImageDllFlag(IDS_BRAND_FIRMWARE_UPDATE);
    g_brandConfig.bSafetyDbUpdate = LoadImageDllFlag(IDS_BRAND_SAFETYDB_UPDATE);
}
