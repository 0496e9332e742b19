/*
 * Keeps registry values in an INI file, with each key as a section and each value as an entry
 * whose text names the type and carries the data. Encode and Decode convert between raw bytes and
 * that text, escaping characters the INI reader would alter. Reads load the file without locking.
 * Writes go through ChangeStore, which locks a separate file, loads the current store, applies one
 * edit and saves it.
 */
#include "common/version/RegistryHelper.h"

#include "common/ini/IniFile.h"
#include "platform/sys/Paths.h"

#include <QChar>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Type and bytes as the registry API holds them: a string is UTF-16LE with a terminating zero
// unit, and a DWORD is four bytes, least significant first.
struct StoredValue {
    DWORD type = REG_NONE;
    Bytes data;
};

// Any other root gives nullptr, which makes every read, write and delete fail.
const char16_t* RootName(HKEY root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return u"HKCR";
        case HKEY_CURRENT_USER: return u"HKCU";
        case HKEY_LOCAL_MACHINE: return u"HKLM";
        case HKEY_USERS: return u"HKU";
    }
    return nullptr;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Returns -1 for a non-hex character, which callers turn into a decode failure.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Text with the characters the INI reader would change written as %XX / %uXXXX.
CString EscapeText(const CString& text) {
    // Index of the last non-space character. Whitespace after it is escaped too, so trailing
    // spaces survive a reader that trims them. Example: "a b " becomes "a b%20", and "50%" becomes
    // "50%25", so a literal percent cannot be read back as an escape.
    int lastVisible = text.GetLength() - 1;
    while (lastVisible >= 0 && QChar(text[lastVisible]).isSpace()) --lastVisible;
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        const bool escape = c == u'%' || c == u';' || c < 0x20 || c == 0x7F || i > lastVisible;
        if (!escape) out += c;
        else if (c < 0x100) out += CString::Formatted(u"%%%02X", static_cast<unsigned>(c));
        else out += CString::Formatted(u"%%u%04X", static_cast<unsigned>(c));
    }
    return out;
}

std::optional<CString> UnescapeText(const CString& text) {
    CString out;
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        // %u takes four hex digits and any other % takes two; a short or non-hex escape rejects
        // the whole text. Example: "a%20" gives "a ", "%u3000" gives U+3000, and "%4" gives
        // nullopt.
        const bool wide = i + 1 < n && text[i + 1] == u'u';
        const int digits = wide ? 4 : 2;
        const int first = i + 1 + (wide ? 1 : 0);
        if (first + digits > n) return std::nullopt;
        unsigned v = 0;
        for (int k = 0; k < digits; ++k) {
            const int d = HexValue(text[first + k]);
            if (d < 0) return std::nullopt;
            v = v * 16 + static_cast<unsigned>(d);
        }
        out += static_cast<char16_t>(v);
        i = first + digits - 1;
    }
    return out;
}

// Example: "ab" gives 61 00 62 00 00 00, which is (length + 1) * 2 bytes.
Bytes StringBytes(const CString& text) {
    Bytes b;
    const char16_t* p = text.GetString();
    for (int i = 0; i < text.GetLength(); ++i) {
        b.push_back(static_cast<unsigned char>(p[i] & 0xFF));
        b.push_back(static_cast<unsigned char>(p[i] >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

CString Encode(const StoredValue& v) {
    // The text form is used only for a well-formed string: even length, ending in a zero unit, and
    // with no zero unit before that; the loop stops before the final unit. Anything else, such as
    // an odd-length REG_SZ, falls through to hex(type).
    if (IsStringType(v.type) && v.data.size() >= 2 && v.data.size() % 2 == 0 && v.data[v.data.size() - 1] == 0 &&
        v.data[v.data.size() - 2] == 0) {
        std::u16string text;
        for (std::size_t i = 0; i + 2 < v.data.size(); i += 2)
            text.push_back(static_cast<char16_t>(v.data[i] | (v.data[i + 1] << 8)));
        const bool hasNul = text.find(u'\0') != std::u16string::npos;
        if (!hasNul) return CString(v.type == REG_SZ ? u"sz:" : u"expand_sz:") + EscapeText(CString(text));
    }
    if (v.type == REG_DWORD && v.data.size() == 4) {
        const DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
        // 42 is written as "dword:0000002a"; a REG_DWORD that is not exactly four bytes long takes
        // the hex form.
        return CString::Formatted(u"dword:%08x", d);
    }
    // The type is written in decimal, then two lowercase hex digits per byte: REG_BINARY 0a 0b
    // gives "hex(3):0a0b", and no bytes give "hex(3):".
    CString out = CString::Formatted(u"hex(%u):", v.type);
    for (unsigned char b : v.data) out += CString::Formatted(u"%02x", static_cast<unsigned>(b));
    return out;
}

std::optional<StoredValue> Decode(const CString& text) {
    // The kind ends at the first colon, so the data may contain further colons.
    const int colon = text.Find(u':');
    if (colon < 0) return std::nullopt;
    const CString kind = text.Left(colon);
    const CString data = text.Mid(colon + 1);
    StoredValue v;
    if (kind == "sz" || kind == "expand_sz") {
        const std::optional<CString> s = UnescapeText(data);
        if (!s) return std::nullopt;
        v.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
        v.data = StringBytes(*s);
        return v;
    }
    Bytes bytes;
    if (kind == "dword") {
        if (data.GetLength() != 8) return std::nullopt;
        const DWORD d = IniStrToUL(data, 16);
        v.type = REG_DWORD;
        v.data = {static_cast<unsigned char>(d), static_cast<unsigned char>(d >> 8), static_cast<unsigned char>(d >> 16),
                  static_cast<unsigned char>(d >> 24)};
        return v;
    }
    // The type number sits between "hex(" and ")" and is read as decimal; an odd digit count is
    // rejected before any pairs are read.
    if (kind.Left(4) != "hex(" || kind.Right(1) != ")" || data.GetLength() % 2 != 0) return std::nullopt;
    v.type = IniStrToUL(kind.Mid(4, kind.GetLength() - 5), 10);
    for (int i = 0; i < data.GetLength(); i += 2) {
        const int hi = HexValue(data[i]);
        const int lo = HexValue(data[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v.data.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return v;
}

// Holds an exclusive lock on the store's lock file for a read-change-write.
class StoreLock {
public:
    // The lock lives in its own file so the store can be replaced whole while the lock is held.
    // flock waits until no other process holds it; if locking fails, the descriptor is closed and
    // Held reports false.
    StoreLock() {
        const std::filesystem::path folder = corvane::ConfigFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        m_fd = ::open((folder / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

CString StorePathText() { return corvane::FromPath(CRegistryHelper::StorePath()); }

// Loads the store, lets change edit it, and saves it when change returns true.
BOOL ChangeStore(const std::function<bool(CIniFile&)>& change) {
    const StoreLock lock;
    if (!lock.Held()) return FALSE;
    CIniFile store;
    std::error_code ec;
    // Loading only once the lock is held means the edit applies to the store as the last locked
    // writer saved it. A missing store starts empty, while an unreadable one aborts.
    if (std::filesystem::exists(CRegistryHelper::StorePath(), ec) && !store.LoadFile(StorePathText()))
        return FALSE;  // never overwrite a store that could not be read
    // An edit that reports false leaves the file untouched.
    if (!change(store)) return FALSE;
    return store.Save(StorePathText());
}

std::optional<StoredValue> Lookup(HKEY root, const CString& subKey, const CString& valueName) {
    if (!RootName(root)) return std::nullopt;
    CIniFile store;
    if (!store.LoadFile(StorePathText())) return std::nullopt;
    CString text;
    if (!store.GetString(CRegistryHelper::KeyName(root, subKey), valueName, text)) return std::nullopt;
    return Decode(text);
}

BOOL Store(HKEY root, const CString& subKey, const CString& valueName, const StoredValue& value) {
    if (!RootName(root)) return FALSE;
    const CString section = CRegistryHelper::KeyName(root, subKey);
    return ChangeStore([&](CIniFile& store) { return store.SetString(section, valueName, Encode(value)) == TRUE; });
}

}  // namespace

std::filesystem::path CRegistryHelper::StorePath() { return corvane::ConfigFolder() / "registry.ini"; }

// An unknown root yields no prefix; each component of subKey is appended after a backslash.
CString CRegistryHelper::KeyName(HKEY root, const CString& subKey) {
    const char16_t* rootName = RootName(root);
    CString name(rootName ? rootName : u"");
    for (const CString& part : corvane::SplitPathComponents(subKey)) name += CString(u"\\") + part;
    return name;
}

BOOL CRegistryHelper::ReadValue(HKEY root, const CString& subKey, const CString& valueName, void* buffer,
                                DWORD bufferSize, DWORD* type, DWORD* size) {
    const std::optional<StoredValue> v = Lookup(root, subKey, valueName);
    if (!v) return FALSE;
    if (size) *size = static_cast<DWORD>(v->data.size());
    if (type) *type = v->type;
    // size and type are set before the size check, so a caller can pass a null buffer and zero
    // size to learn the needed size. That call returns FALSE unless the value is empty.
    if (v->data.size() > bufferSize || (!buffer && !v->data.empty())) return FALSE;
    if (!v->data.empty()) std::memcpy(buffer, v->data.data(), v->data.size());
    return TRUE;
}

BOOL CRegistryHelper::WriteString(HKEY root, const CString& subKey, const CString& valueName, const CString& text,
                                  DWORD type) {
    if (!IsStringType(type)) return FALSE;
    return Store(root, subKey, valueName, StoredValue{type, StringBytes(text)});
}

BOOL CRegistryHelper::ReadDword(HKEY root, const CString& subKey, const CString& valueName, DWORD& value) {
    const std::optional<StoredValue> v = Lookup(root, subKey, valueName);
    // Only a REG_DWORD of exactly four bytes is accepted, and value is untouched otherwise. Byte 3
    // is widened to DWORD before the shift so it does not land in int's sign bit.
    if (!v || v->type != REG_DWORD || v->data.size() != 4) return FALSE;
    value = v->data[0] | (v->data[1] << 8) | (v->data[2] << 16) | (static_cast<DWORD>(v->data[3]) << 24);
    return TRUE;
}

BOOL CRegistryHelper::WriteDword(HKEY root, const CString& subKey, const CString& valueName, DWORD value) {
    // Stores the in-memory bytes of value, which ReadDword reads back least significant first.
    return WriteValue(root, subKey, valueName, REG_DWORD, &value, sizeof value);
}

BOOL CRegistryHelper::WriteDwords(HKEY root, const CString& subKey, const CString (&valueNames)[4],
                                  const DWORD (&values)[4]) {
    if (!RootName(root)) return FALSE;
    const CString section = KeyName(root, subKey);
    // All four entries are set under one lock and saved once; individual SetString results are not
    // checked, and the edit always reports true.
    return ChangeStore([&](CIniFile& store) {
        for (int i = 0; i < 4; ++i) {
            const DWORD d = values[i];
            const StoredValue v{REG_DWORD,
                                {static_cast<unsigned char>(d), static_cast<unsigned char>(d >> 8),
                                 static_cast<unsigned char>(d >> 16), static_cast<unsigned char>(d >> 24)}};
            store.SetString(section, valueNames[i], Encode(v));
        }
        return true;
    });
}

BOOL CRegistryHelper::WriteValue(HKEY root, const CString& subKey, const CString& valueName, DWORD type,
                                 const void* data, DWORD size) {
    // A null data pointer is allowed only with size 0, which stores an empty value of the given
    // type.
    if (!data && size) return FALSE;
    StoredValue v{type, {}};
    if (size) v.data.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    return Store(root, subKey, valueName, v);
}

BOOL CRegistryHelper::DeleteValue(HKEY root, const CString& subKey, const CString& valueName) {
    if (!RootName(root)) return FALSE;
    const CString section = KeyName(root, subKey);
    return ChangeStore([&](CIniFile& store) { return store.RemoveKey(section, valueName) == TRUE; });
}

BOOL CRegistryHelper::DeleteKey(HKEY root, const CString& subKey) {
    if (!RootName(root)) return FALSE;
    const CString section = KeyName(root, subKey);
    // A subKey with no components would name the root section and everything under it.
    if (corvane::SplitPathComponents(subKey).empty()) return FALSE;  // never a whole root
    return ChangeStore([&](CIniFile& store) {
        std::vector<CString> doomed;
        // The trailing backslash keeps "HKLM\Foo" from matching "HKLM\Foobar"; the comparison
        // ignores ASCII case.
        const CString below = section + CString(u"\\");
        store.ForEachSection([&](const CIniSection& s) {
            if (s.Name().EqualsNoCaseAscii(section) || s.Name().Left(below.GetLength()).EqualsNoCaseAscii(below))
                doomed.push_back(s.Name());
        });
        // Names are collected during the walk and removed after it. When nothing matched, FALSE is
        // returned and the store is not saved.
        if (doomed.empty()) return false;
        for (const CString& name : doomed) store.RemoveSection(name);
        return true;
    });
}

// Each write has already saved the file, so only the root is checked.
BOOL CRegistryHelper::FlushKey(HKEY root, const CString&) { return RootName(root) ? TRUE : FALSE; }
