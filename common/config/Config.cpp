/*
 * Holds the settings store, the language store and the current language name, and routes the
 * programs' reads and writes to them. Settings go through the "install" section of g_configIni and
 * are saved back to the same path LoadConfig read. Texts come from g_languageIni, and the font and
 * menu helpers parse numbers out of them.
 */
#include "common/config/Config.h"

#include "platform/sys/Paths.h"
#include "platform/sys/Sync.h"

CLanguageIni g_configIni;
CLanguageIni g_languageIni;
CString g_strLanguageName;

namespace {

constexpr const char16_t* kInstallSection = u"install";

CCriticalSection& LanguageNameLock() {
    static CCriticalSection lock;
    return lock;
}

}  // namespace

std::filesystem::path ConfigFilePath() { return corvane::ConfigFolder() / "corvane.ini"; }

// The empty fallback path makes LoadFiles read only this one file.
BOOL LoadConfig() { return g_configIni.LoadFiles(corvane::FromPath(ConfigFilePath()), CString()); }

CString GetInstallValue(const CString& key) { return g_configIni.GetString(key, CString(kInstallSection)); }

BOOL SetInstallValue(const CString& key, const CString& value) {
    return g_configIni.SetString(key, value, CString(kInstallSection));
}

BOOL SaveConfig() { return g_configIni.Save(corvane::FromPath(ConfigFilePath())); }

BOOL LoadLanguage(const CString& name) {
    if (!g_languageIni.LoadResources(name, CString(u"english"))) return FALSE;
    // The name is stored only after a successful load, under a lock, so GetLanguageName on another
    // thread never sees a half-written value.
    CSingleLock lock(LanguageNameLock());
    g_strLanguageName = name;
    return TRUE;
}

CString GetLanguageName() {
    CSingleLock lock(LanguageNameLock());
    return g_strLanguageName;
}

CString GetLangText(const CString& key, const CIniFile::SectionName& section) {
    return g_languageIni.GetString(key, section);
}

CString GetFontFaceName() { return GetLangText(CString(u"DEFAULT_UI_FACENAME"), CString(u"font")); }

int GetFontValue(const CString& key) { return IniStrToInt(GetLangText(key, CString(u"font"))); }

int GetMenuValue(const CString& key) { return IniStrToInt(GetLangText(key, CString(u"menu"))); }

// Example: 3 rows, a line height of 20 and a border of 4 give 3 * 20 + 4 = 64.
int GetMenuHeight(int rows) {
    return rows * GetMenuValue(CString(u"SIZE_BOX_LINE_HEIGHT")) + GetMenuValue(CString(u"SIZE_BOX_VERT_BORDER"));
}
