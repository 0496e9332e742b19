#pragma once
// The program-wide settings store (corvane.ini) and language store, and the functions through
// which the rest of the system reaches them. Text results are owned copies.
//
// corvane.ini lives in the per-user config folder (corvane::ConfigFolder()) for both programs.
// The programs never create it: when it is missing every settings read gives "Error Loading"
// and changes are not saved.

#include "common/config/LanguageIni.h"
#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <filesystem>

extern CLanguageIni g_configIni;
extern CLanguageIni g_languageIni;
// Name of the loaded language in the letter case LoadLanguage was given ("" until then).
// Read it through GetLanguageName from threads other than the UI thread.
extern CString g_strLanguageName;

// Where the settings file is read from and saved to.
std::filesystem::path ConfigFilePath();

// Loads corvane.ini from the config folder into g_configIni.
BOOL LoadConfig();
// The key of section "install" ("Error Loading" when the settings are not loaded).
CString GetInstallValue(const CString& key);
// Sets the key of section "install" in memory; FALSE when the settings are not loaded.
BOOL SetInstallValue(const CString& key, const CString& value);
// Saves the settings back to the file LoadConfig read (the config folder, never the program
// folder). FALSE when not loaded or not writable.
BOOL SaveConfig();

// Loads the "LANGUAGE" resource of that name (any letter case) over the current texts, with
// ENGLISH behind it. On success the name is kept as given.
BOOL LoadLanguage(const CString& name);
CString GetLanguageName();
// A language text; no section means the "text" section.
CString GetLangText(const CString& key, const CIniFile::SectionName& section = std::nullopt);
// Face name of the user-interface font ("DEFAULT_UI_FACENAME" of section "font").
CString GetFontFaceName();
// The leading decimal number of a text in section "font" / "menu"; 0 when there is none.
int GetFontValue(const CString& key);
int GetMenuValue(const CString& key);
// Height of a drop-down box of that many lines.
int GetMenuHeight(int rows);
