/*
 * Starts the launcher. It loads the image library, brand strings, settings file and language. It
 * then builds the LauncherSettings the dialog needs from the brand and service settings, and runs
 * the dialog modally. InitInstance returns FALSE once the dialog closes.
 */
#include "launcher/Corvane_LauncherApp.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/ImageLibrary.h"
#include "common/brand/ServiceSettings.h"
#include "common/config/Config.h"
#include "launcher/Corvane_LauncherDlg.h"

namespace launcher {

BOOL LoadLauncherConfig() { return LoadConfig(); }

CString CCorvane_LauncherApp::ChooseLanguage(BOOL settingsLoaded, const CString& stored) {
    static const char16_t* const kNames[] = {u"english", u"chinesesimplified", u"chinesetraditional", u"german",
                                             u"italian", u"japanese", u"korean", u"portuguese", u"russian",
                                             u"spanish", u"french", u"czech", u"arabic"};
    // The comparison is exact: a stored "German" does not match "german" and falls back to
    // english, as does any name when the settings did not load.
    if (settingsLoaded)
        for (const char16_t* name : kNames)
            if (stored == name) return stored;
    return u"english";
}

LauncherSettings CCorvane_LauncherApp::SettingsFromBrand() {
    LauncherSettings s;
    s.switches.firmware = g_brandConfig.bFirmwareUpdate != FALSE;
    s.switches.safetyDb = g_brandConfig.bSafetyDbUpdate != FALSE;
    s.switches.viewer = g_brandConfig.bViewerUpdate != FALSE;
    s.viewerModel = g_brandConfig.strModelName;
    const ServiceSettings services = LoadServiceSettings();
    s.addresses.versionService = services.strVersionServiceUrl;
    s.addresses.databaseServer = services.strDownloadServerUrl;
    s.addresses.supportPage = services.strSupportPageUrl;
    // Without a readable key nothing downloaded can verify, so nothing is started or unpacked.
    if (const auto key = DecodeSigningPublicKey(services.strSigningPublicKey))
        s.publicKey.assign(reinterpret_cast<const char*>(key->data()), key->size());
    return s;
}

BOOL CCorvane_LauncherApp::InitInstance() {
    if (!LoadImageLibrary()) return FALSE;   // ends without a word, as without its library
    LoadBrandStrings();
    const BOOL loaded = LoadLauncherConfig();
    // The stored language is read only when the settings file loaded; otherwise an empty string is
    // passed, which becomes english.
    LoadLanguage(ChooseLanguage(loaded, loaded ? GetInstallValue(u"language") : CString()));

    CCorvane_LauncherDlg dlg(SettingsFromBrand());
    dlg.DoModal();
    return FALSE;
}

}  // namespace launcher
