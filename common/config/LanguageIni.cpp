/*
 * CLanguageIni layers a primary table over a fallback, loaded from files or from program
 * resources, and takes m_lock on every call. A lookup prefers the primary value and uses the
 * fallback only when the primary lacks the key or holds empty text. Writes and saves touch only
 * the primary. Until a load parses at least one table, reads give kNotLoaded and writes fail.
 */
#include "common/config/LanguageIni.h"

#include "platform/sys/Resources.h"

namespace {

// Parses the named "LANGUAGE" resource into table. Missing resource: nullopt.
std::optional<BOOL> LoadLanguageResource(CIniFile& table, const CString& name) {
    const std::optional<QByteArray> bytes = corvane::LoadProgramResource(CString(u"LANGUAGE"), name);
    if (!bytes) return std::nullopt;
    return table.LoadBuffer(bytes->constData(), static_cast<std::size_t>(bytes->size()));
}

}  // namespace

BOOL CLanguageIni::LoadFiles(const CString& primaryPath, const CString& fallbackPath) {
    CSingleLock lock(m_lock);
    // Cleared first, so a failed reload leaves the store unloaded instead of serving the earlier
    // state.
    m_loaded = FALSE;
    const BOOL primary = m_primary.LoadFile(primaryPath);
    BOOL fallback = FALSE;
    if (!fallbackPath.IsEmpty()) fallback = m_fallback.LoadFile(fallbackPath);
    // Loaded when either file parses, so a missing primary still works with a good fallback.
    m_loaded = (primary || fallback) ? TRUE : FALSE;
    return m_loaded;
}

BOOL CLanguageIni::LoadResources(const CString& primaryName, const CString& fallbackName) {
    CSingleLock lock(m_lock);
    m_loaded = FALSE;
    BOOL parsed = FALSE;
    if (!primaryName.IsEmpty()) {
        const std::optional<BOOL> result = LoadLanguageResource(m_primary, primaryName);
        // A missing resource ends the load with FALSE and leaves m_loaded FALSE, even when the
        // other one parsed.
        if (!result) return FALSE;
        parsed = parsed || *result;
    }
    if (!fallbackName.IsEmpty()) {
        const std::optional<BOOL> result = LoadLanguageResource(m_fallback, fallbackName);
        if (!result) return FALSE;
        parsed = parsed || *result;
    }
    m_loaded = parsed;
    return m_loaded;
}

CString CLanguageIni::GetString(const CString& key, const CIniFile::SectionName& section) {
    CSingleLock lock(m_lock);
    if (!m_loaded) return CString(kNotLoaded);
    CString value;
    // An empty primary value falls through to the fallback just as a missing key does.
    if (!m_primary.GetString(section, key, value) || value.IsEmpty()) m_fallback.GetString(section, key, value);
    // Written escapes become real control characters: "A\\nB" comes back as two lines.
    value.Replace(CString(u"\\n"), CString(u"\n"));
    value.Replace(CString(u"\\r"), CString(u"\r"));
    return value;
}

BOOL CLanguageIni::SetString(const CString& key, const CString& value, const CIniFile::SectionName& section) {
    CSingleLock lock(m_lock);
    if (!m_loaded) return FALSE;
    // Only the primary table changes, so a fallback value stays hidden wherever the primary now
    // has non-empty text.
    return m_primary.SetString(section, key, value);
}

BOOL CLanguageIni::Save(const CString& path) {
    CSingleLock lock(m_lock);
    if (!m_loaded) return FALSE;
    return m_primary.Save(path);
}

BOOL CLanguageIni::IsLoaded() {
    CSingleLock lock(m_lock);
    return m_loaded;
}
