#pragma once
// CIniFile: one INI document in memory (sections of key/value pairs, all UTF-16 text).
// Reads files or memory blocks (UTF-16LE with BOM, else 8-bit = UTF-8), answers lookups,
// takes changes and writes the whole document back as UTF-16LE with BOM and CR LF line ends.
// Names are compared ASCII case-insensitively. Not thread-safe: even lookups update the
// one-entry section cache, so the owner locks around shared use.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

// Hash and equality of INI names: h = h * 33 + c with ASCII A-Z folded to lower case.
struct IniNameHash {
    std::size_t operator()(const CString& name) const noexcept;
};
struct IniNameEqual {
    bool operator()(const CString& a, const CString& b) const noexcept { return a.EqualsNoCaseAscii(b); }
};

using IniKeyMap = std::unordered_map<CString, CString, IniNameHash, IniNameEqual>;

class CIniSection {
public:
    explicit CIniSection(const CString& name);
    const CString& Name() const { return m_name; }
    const IniKeyMap& Keys() const { return m_keys; }
    const CString* Find(const CString& key) const;
    void Set(const CString& key, const CString& value);
    bool Remove(const CString& key) { return m_keys.erase(key) > 0; }

private:
    CString m_name;
    IniKeyMap m_keys;
};

class CIniFile {
public:
    // A section name; no name (std::nullopt) means the default section (the first "text" section).
    using SectionName = std::optional<CString>;

    // Largest file LoadFile accepts, in bytes.
    static constexpr std::uintmax_t kMaxFileSize = 1'000'000;

    CIniFile();
    explicit CIniFile(const CString& path);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // Empties the document, then reads and parses the file. FALSE when the file cannot be opened
    // or read, or is larger than kMaxFileSize (the document stays empty). TRUE once it was read.
    BOOL LoadFile(const CString& path);
    // Parses a memory block into what the document already holds. FALSE for a block of at most
    // one byte or one whose 8-bit text is empty.
    BOOL LoadBuffer(const void* data, std::size_t length);

    // Lookups. A missing section or key gives the default and FALSE.
    BOOL GetString(const SectionName& section, const CString& key, CString& value,
                   const CString& defaultValue = CString());
    CString GetValue(const SectionName& section, const CString& key, const CString& defaultValue = CString());
    // wcstoul of the value in the given radix when the key exists, else the default.
    std::uint32_t GetInt(const SectionName& section, const CString& key, std::uint32_t defaultValue, int radix = 10);
    BOOL QueryInt(const SectionName& section, const CString& key, std::uint32_t& number,
                  std::uint32_t defaultValue, int radix = 10);

    // Changes (the section is created when missing). Always TRUE, except that a null section
    // name without a default section has nowhere to go and gives FALSE.
    BOOL SetString(const SectionName& section, const CString& key, const CString& value);
    BOOL SetInt(const SectionName& section, const CString& key, int number);

    // Writes the whole document as UTF-16LE with BOM. The file is replaced only once the new
    // content is completely written; FALSE when it cannot be written.
    BOOL Save(const CString& path) const;

    // Deletes every section and forgets the default section and the cache.
    void Clear();
    // Deletes one section / one key; FALSE when it does not exist.
    BOOL RemoveSection(const CString& name);
    BOOL RemoveKey(const SectionName& section, const CString& key);

    // Find or create / find only (a hit is remembered in the cache). No name: the default section.
    CIniSection* GetSection(const SectionName& name);
    CIniSection* FindSection(const SectionName& name);
    const CIniSection* DefaultSection() const { return m_defaultSection; }

    // Every section, in no particular order.
    template <typename F>
    void ForEachSection(F&& f) const {
        for (const auto& [name, section] : m_sections) f(*section);
    }
    std::size_t SectionCount() const { return m_sections.size(); }

    // Parses UTF-16 text (stops at a NUL or after count characters). Always TRUE.
    BOOL Parse(const char16_t* text, std::size_t count);
    // Splits one trimmed key line into key and value; FALSE when the line is to be ignored.
    static BOOL ParseKeyValue(const CString& line, CString& key, CString& value);

private:
    BOOL ParseBytes(const unsigned char* data, std::size_t length, bool& parsed);
    void ParseLine(CString line, CIniSection*& current);

    std::unordered_map<CString, std::unique_ptr<CIniSection>, IniNameHash, IniNameEqual> m_sections;
    CIniSection* m_defaultSection = nullptr;
    CString m_cacheName;
    CIniSection* m_cacheSection = nullptr;
    BOOL m_lastParse = FALSE;
};

// wcstoul as the system's C library does it for 32-bit unsigned long: leading white space,
// an optional sign, "0x" with radix 16 or 0, saturation at 0xFFFFFFFF on overflow.
std::uint32_t IniStrToUL(const CString& text, int radix);
// _wtoi: leading white space, optional sign, decimal digits; 0 when there are none.
int IniStrToInt(const CString& text);
