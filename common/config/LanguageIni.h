#pragma once
// CLanguageIni: a primary INI table with a fallback table behind it. Used for the settings
// file (no fallback) and for the user-interface language (English behind the chosen one).
// Every load, lookup and change holds the store's own lock, so the language texts can be
// read from worker threads while the UI thread switches the language.

#include "common/ini/IniFile.h"
#include "platform/sys/CString.h"
#include "platform/sys/Sync.h"
#include "platform/sys/WinTypes.h"

class CLanguageIni {
public:
    // What every lookup gives while the store is not loaded.
    static constexpr const char16_t* kNotLoaded = u"Error Loading";

    CLanguageIni() = default;
    CLanguageIni(const CLanguageIni&) = delete;
    CLanguageIni& operator=(const CLanguageIni&) = delete;

    // Reads the primary file (emptying that table first) and, when a fallback path is given,
    // the fallback file. TRUE when either was read.
    BOOL LoadFiles(const CString& primaryPath, const CString& fallbackPath);
    // Lays the program's "LANGUAGE" resources of the given names over the two tables (they are
    // not emptied first). FALSE at once when a named resource does not exist; else TRUE when
    // either table was parsed.
    BOOL LoadResources(const CString& primaryName, const CString& fallbackName);

    // The primary table's value, or the fallback's when that is missing or empty; "" when both
    // lack it; kNotLoaded when not loaded. "\n" and "\r" escapes become line feed and return.
    CString GetString(const CString& key, const CIniFile::SectionName& section = std::nullopt);
    // Sets the key in the primary table; FALSE when not loaded.
    BOOL SetString(const CString& key, const CString& value, const CIniFile::SectionName& section = std::nullopt);
    // Writes the primary table; FALSE when not loaded or the file cannot be written.
    BOOL Save(const CString& path);

    BOOL IsLoaded();

private:
    CCriticalSection m_lock;
    CIniFile m_primary;
    CIniFile m_fallback;
    BOOL m_loaded = FALSE;
};
