/*
 * Implements the in-memory INI document. Loading reads a whole file or takes a memory block,
 * treats it as UTF-16LE when it starts with a BOM or else converts 8-bit text, and feeds the
 * UTF-16 text line by line to ParseLine. ParseLine opens sections, sets keys and makes the first
 * "TEXT" section the default. Sections are owned through unique_ptr in a hash map with case-folded
 * names, and FindSection keeps a one-entry cache of the last name it found; Clear and
 * RemoveSection reset that cache and the default pointer so neither dangles. Save writes every
 * section back as UTF-16LE with CR LF, and the free functions at the end parse numbers in the
 * manner of wcstoul and _wtoi.
 */
#include "common/ini/IniFile.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/Paths.h"

#include <QChar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kInitialBuckets = 17;

// QChar::isSpace counts Unicode white space, so Trimmed removes more than blanks and tabs;
// IsBlankOrTab is used only around '=' and quotes in ParseKeyValue.
bool IsSpace(char16_t c) { return QChar(c).isSpace(); }
bool IsBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

CString Trimmed(const CString& s) {
    int first = 0;
    int last = s.GetLength();
    while (first < last && IsSpace(s[first])) ++first;
    while (last > first && IsSpace(s[last - 1])) --last;
    // Example: u"  a b \t" gives "a b"; text that is all white space gives an empty string.
    return s.Mid(first, last - first);
}

// Closes a POSIX file descriptor on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Letters count from 10, so 'z' is 35, the top digit for radix 36. 99 is above every radix, so the
// digit loop in IniStrToUL stops at any other character.
int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// Low byte first: the character 0x00E9 becomes the bytes E9 00. Surrogate pairs are written as
// their two units.
void AppendUtf16Le(std::string& out, const CString& text) {
    const char16_t* p = text.GetString();
    for (int i = 0; i < text.GetLength(); ++i) {
        out.push_back(static_cast<char>(p[i] & 0xFF));
        out.push_back(static_cast<char>((p[i] >> 8) & 0xFF));
    }
}

// Moves i past leading white space and one optional sign; true when the sign is '-'.
bool SkipBlanksAndSign(const CString& text, int& i) {
    const int n = text.GetLength();
    while (i < n && IsSpace(text[i])) ++i;
    // Only one sign is taken, so for "--5" the scan stops at the second '-'.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) return text[i++] == u'-';
    return false;
}

}  // namespace

std::size_t IniNameHash::operator()(const CString& name) const noexcept {
    std::uint32_t h = 0;
    const char16_t* p = name.GetString();
    // Example: "AB" and "ab" both give 97*33 + 98 = 3299, which keeps the hash consistent with
    // IniNameEqual. The 32-bit value wraps for long names.
    for (int i = 0; i < name.GetLength(); ++i) h = h * 33 + AsciiLower(p[i]);
    return h;
}

CIniSection::CIniSection(const CString& name) : m_name(name), m_keys(kInitialBuckets) {}

const CString* CIniSection::Find(const CString& key) const {
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : &it->second;
}

// operator[] inserts or overwrites. When a key differing only in case replaces the value, the
// stored spelling stays that of the first insertion.
void CIniSection::Set(const CString& key, const CString& value) { m_keys[key] = value; }

CIniFile::CIniFile() : m_sections(kInitialBuckets) {}

// The result of LoadFile is dropped; a file that fails to load leaves an empty document.
CIniFile::CIniFile(const CString& path) : CIniFile() { LoadFile(path); }

CIniFile::~CIniFile() = default;

void CIniFile::Clear() {
    // The default and cache pointers point into sections owned by the map, so they are reset
    // together with it.
    m_sections.clear();
    m_defaultSection = nullptr;
    m_cacheName.Empty();
    m_cacheSection = nullptr;
}

BOOL CIniFile::RemoveSection(const CString& name) {
    const auto it = m_sections.find(name);
    if (it == m_sections.end()) return FALSE;
    // Both raw pointers are dropped before erase destroys the section they may point to.
    if (m_defaultSection == it->second.get()) m_defaultSection = nullptr;
    if (m_cacheSection == it->second.get()) {
        m_cacheSection = nullptr;
        m_cacheName.Empty();
    }
    m_sections.erase(it);
    return TRUE;
}

BOOL CIniFile::RemoveKey(const SectionName& section, const CString& key) {
    CIniSection* s = FindSection(section);
    return (s && s->Remove(key)) ? TRUE : FALSE;
}

CIniSection* CIniFile::FindSection(const SectionName& name) {
    // No name gives the default section, which stays null until a "TEXT" section has been parsed;
    // nothing is cached then.
    if (!name) return m_defaultSection;
    // The cache compares names case-insensitively like the map, so "Main" and "MAIN" both hit a
    // cached "main".
    if (m_cacheSection && m_cacheName.EqualsNoCaseAscii(*name)) return m_cacheSection;
    const auto it = m_sections.find(*name);
    if (it == m_sections.end()) return nullptr;
    // Only hits are cached; a missing name leaves the cache unchanged.
    m_cacheName = *name;
    m_cacheSection = it->second.get();
    return m_cacheSection;
}

CIniSection* CIniFile::GetSection(const SectionName& name) {
    // Without a name no section is created, so SetString on a document without a default section
    // fails.
    if (!name) return m_defaultSection;
    if (CIniSection* found = FindSection(name)) return found;
    auto section = std::make_unique<CIniSection>(*name);
    CIniSection* raw = section.get();
    // Owning the section through unique_ptr keeps raw, the cache and the default pointer valid
    // when m_sections rehashes.
    m_sections.emplace(*name, std::move(section));
    return raw;
}

BOOL CIniFile::GetString(const SectionName& section, const CString& key, CString& value,
                         const CString& defaultValue) {
    if (const CIniSection* s = FindSection(section)) {
        if (const CString* v = s->Find(key)) {
            value = *v;
            return TRUE;
        }
    }
    value = defaultValue;
    return FALSE;
}

CString CIniFile::GetValue(const SectionName& section, const CString& key, const CString& defaultValue) {
    CString value;
    GetString(section, key, value, defaultValue);
    return value;
}

std::uint32_t CIniFile::GetInt(const SectionName& section, const CString& key, std::uint32_t defaultValue,
                               int radix) {
    std::uint32_t number = defaultValue;
    QueryInt(section, key, number, defaultValue, radix);
    return number;
}

BOOL CIniFile::QueryInt(const SectionName& section, const CString& key, std::uint32_t& number,
                        std::uint32_t defaultValue, int radix) {
    // The default is stored first, so it is what a missing key gives. A present but non-numeric
    // value gives 0, not the default, because IniStrToUL finds no digits.
    number = defaultValue;
    CString value;
    if (!GetString(section, key, value)) return FALSE;
    number = IniStrToUL(value, radix);
    return TRUE;
}

BOOL CIniFile::SetString(const SectionName& section, const CString& key, const CString& value) {
    CIniSection* s = GetSection(section);
    if (!s) return FALSE;
    s->Set(key, value);
    return TRUE;
}

BOOL CIniFile::SetInt(const SectionName& section, const CString& key, int number) {
    // Written as signed decimal; GetInt then reads "-1" back as 0xFFFFFFFF through IniStrToUL's
    // negation.
    return SetString(section, key, CString::Formatted(u"%d", number));
}

BOOL CIniFile::LoadFile(const CString& path) {
    // Cleared before opening, so every failure below leaves an empty document.
    Clear();
    const std::filesystem::path file = corvane::ToPath(path);
    // O_CLOEXEC keeps the descriptor out of child processes.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return FALSE;
    struct stat st{};
    // Only regular files are read; directories and devices are refused.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > kMaxFileSize) return FALSE;
    // An empty file counts as a successful load of an empty document.
    if (size == 0) return TRUE;

    // Two zero bytes after the content, so 8-bit text always ends.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size) + 2, 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.get(), buffer.data() + done, static_cast<std::size_t>(size) - done);
        // An interrupted read is retried. A read that gives 0 before size bytes means the file
        // shrank after fstat, and the load fails.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return FALSE;  // failed or short read (the file shrank)
        done += static_cast<std::size_t>(n);
    }
    bool parsed = false;
    // The parse outcome does not change the result: once the bytes are read, LoadFile returns
    // TRUE.
    ParseBytes(buffer.data(), static_cast<std::size_t>(size), parsed);
    return TRUE;
}

BOOL CIniFile::LoadBuffer(const void* data, std::size_t length) {
    // A block of 0 or 1 bytes is refused. Nothing is cleared here, so blocks lay over what is
    // already loaded and the same key takes the later value.
    if (!data || length <= 1) return FALSE;
    bool parsed = false;
    return ParseBytes(static_cast<const unsigned char*>(data), length, parsed);
}

BOOL CIniFile::ParseBytes(const unsigned char* data, std::size_t length, bool& parsed) {
    parsed = false;
    if (length < 2) return FALSE;
    // FF FE marks UTF-16LE. Example: the bytes FF FE 41 00 0A 00 give count 2 and the text "A\n".
    if (data[0] == 0xFF && data[1] == 0xFE) {
        const std::size_t count = (length - 2) / 2;  // an odd last byte is ignored
        std::u16string text(count, u'\0');
        for (std::size_t i = 0; i < count; ++i)
            text[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
        parsed = true;
        return m_lastParse = Parse(text.data(), text.size());
    }
    // 8-bit text up to its first zero byte, in the ANSI code page (UTF-8 here).
    const void* zero = std::memchr(data, 0, length);
    // Without a BOM the first zero byte ends the text, so bytes "A\0B\0" convert as "A".
    const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - data) : length;
    if (n == 0) return FALSE;  // an empty conversion fails
    const CString text = AnsiToWide(reinterpret_cast<const char*>(data), n);
    if (text.IsEmpty()) return FALSE;
    parsed = true;
    return m_lastParse = Parse(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

BOOL CIniFile::Parse(const char16_t* text, std::size_t count) {
    CIniSection* current = nullptr;
    std::u16string line;
    // Stops at a NUL even before count. CR is dropped anywhere, so CR LF and LF endings split
    // alike, while a lone CR does not end a line.
    for (std::size_t i = 0; i < count && text[i] != u'\0'; ++i) {
        const char16_t c = text[i];
        if (c == u'\r') continue;
        if (c == u'\n') {
            ParseLine(CString(std::u16string_view(line)), current);
            line.clear();
            continue;
        }
        line.push_back(c);
    }
    // A last line without a line feed is still parsed.
    if (!line.empty()) ParseLine(CString(std::u16string_view(line)), current);
    return TRUE;
}

void CIniFile::ParseLine(CString line, CIniSection*& current) {
    line = Trimmed(line);
    if (line.IsEmpty()) return;
    const int n = line.GetLength();
    // The line is trimmed first, so indented headers and comments are recognised. "[ Text ]" opens
    // section "Text"; "[]" or "[  ]" makes the following keys go nowhere until the next header.
    if (line[0] == u'[' && line[n - 1] == u']' && n >= 2) {
        const CString name = Trimmed(line.Mid(1, n - 2));
        if (name.IsEmpty()) {
            current = nullptr;
            return;
        }
        current = GetSection(name);
        // Only the first section named TEXT, in any case, becomes the default; later ones do not
        // replace it.
        if (!m_defaultSection && name.EqualsNoCaseAscii(CString(u"TEXT"))) m_defaultSection = current;
        return;
    }
    // A comment must start the trimmed line; a ';' later in a value line is handled by
    // ParseKeyValue.
    if (line[0] == u';') return;
    if (line.Find(u'=') >= 0) {
        CString key, value;
        // Lines that ParseKeyValue rejects, and keys that come before the first header, are
        // dropped.
        if (ParseKeyValue(line, key, value) && current) current->Set(key, value);
        return;
    }
    // A line without '=' becomes a key with an empty value; a repeated line overwrites the same
    // key.
    if (current) current->Set(line, CString());
}

BOOL CIniFile::ParseKeyValue(const CString& line, CString& key, CString& value) {
    const int n = line.GetLength();
    int pos = 0;
    // Example: "\"a=b\" = 1" gives key a=b, because the search for '=' starts after the closing
    // quote.
    if (n > 0 && (line[0] == u'"' || line[0] == u'\'')) {
        const char16_t quote = line[0];
        const int close = line.Find(quote, 1);
        if (close < 0) return FALSE;
        key = line.Mid(1, close - 1);
        pos = close + 1;
        while (pos < n && IsBlankOrTab(line[pos])) ++pos;
        // Only blanks and tabs may stand between the closing quote and '='.
        if (pos >= n || line[pos] != u'=') return FALSE;
    } else {
        pos = line.Find(u'=');
        if (pos < 0) return FALSE;
        // The key is everything before the first '=', trimmed, so "a b = c" gives key "a b".
        key = Trimmed(line.Left(pos));
    }
    if (key.IsEmpty()) return FALSE;

    ++pos;  // past "="
    while (pos < n && IsBlankOrTab(line[pos])) ++pos;
    // A quoted value ends at the matching quote and keeps its spaces and semicolons, and text
    // after the quote is ignored; without a closing quote the rest of the line is taken. Example:
    // name = 'x ; y' z gives "x ; y".
    if (pos < n && (line[pos] == u'"' || line[pos] == u'\'')) {
        const char16_t quote = line[pos];
        const int close = line.Find(quote, pos + 1);
        value = close < 0 ? line.Mid(pos + 1) : line.Mid(pos + 1, close - pos - 1);
        return TRUE;
    }
    // An unquoted value ends at the first ';', so "k = 5 ; note" gives "5".
    const int semicolon = line.Find(u';', pos);
    value = Trimmed(semicolon < 0 ? line.Mid(pos) : line.Mid(pos, semicolon - pos));
    return TRUE;
}

BOOL CIniFile::Save(const CString& path) const {
    // Starts with the UTF-16LE BOM, so ParseBytes reads the file back as UTF-16.
    std::string bytes("\xFF\xFE", 2);
    for (const auto& [name, section] : m_sections) {
        // Sections and keys come out in hash-map order, not in the order they were loaded. Every
        // section gets its header and a blank line after it, even when it has no keys.
        AppendUtf16Le(bytes, CString::Formatted(u"[%s]\r\n", section->Name()));
        for (const auto& [key, value] : section->Keys())
            AppendUtf16Le(bytes, CString::Formatted(u"%s = %s\r\n", key, value));
        AppendUtf16Le(bytes, CString(u"\r\n"));
    }
    return corvane::WriteFileAtomically(corvane::ToPath(path), bytes) ? TRUE : FALSE;
}

std::uint32_t IniStrToUL(const CString& text, int radix) {
    const int n = text.GetLength();
    int i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    // Only radix 0 or 2 to 36 is accepted; any other radix gives 0.
    if (radix < 0 || radix == 1 || radix > 36) return 0;
    const bool hexPrefix = i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X');
    // Radix 0 takes the base from the prefix: "0x1F" is read in base 16 and gives 31, "017" in
    // base 8 gives 15, "17" in base 10 gives 17.
    if (radix == 0) radix = hexPrefix ? 16 : (i < n && text[i] == u'0') ? 8 : 10;
    // A prefix is skipped only for radix 16. "0x" followed by no hex digit finds no digits and
    // gives 0.
    if (radix == 16 && hexPrefix) i += 2;

    std::uint64_t number = 0;
    bool overflow = false;
    bool any = false;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i]);
        if (d >= radix) break;
        any = true;
        number = number * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Clamped after each digit, so the 64-bit value itself cannot overflow and further digits
        // keep it at the clamp.
        if (number > 0xFFFFFFFFull) {
            overflow = true;
            number = 0xFFFFFFFFull;
        }
    }
    // No digits after the sign and prefix give 0, as for "abc" or "-".
    if (!any) return 0;
    // Overflow saturates even for negative input: "-4294967296" gives 0xFFFFFFFF.
    if (overflow) return 0xFFFFFFFFu;
    const auto result = static_cast<std::uint32_t>(number);
    // A negative value becomes the two's complement of its magnitude: "-1" gives 0xFFFFFFFF and
    // "-2" gives 0xFFFFFFFE.
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

int IniStrToInt(const CString& text) {
    const int n = text.GetLength();
    int i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    long long number = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        number = number * 10 + (text[i] - u'0');
        // Clamped at INT_MAX + 1 so that "-2147483648" gives INT_MIN exactly and long digit
        // strings cannot overflow long long.
        if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
    }
    // Example: "-99999999999" clamps and gives INT_MIN, and "99999999999" gives INT_MAX.
    if (negative) return number > INT_MAX ? INT_MIN : static_cast<int>(-number);
    return number > INT_MAX ? INT_MAX : static_cast<int>(number);
}
