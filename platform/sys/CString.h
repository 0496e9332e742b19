/*
 * Declares CString, an MFC-style text value whose only state is a QString. Construction from the
 * 8-bit, UTF-16 and wide forms converts once at the boundary, and all operations then work on
 * UTF-16 code units. Format, AppendFormat and Formatted turn each argument at compile time into a
 * typed Arg through MakeArg. They pass the list to FormatArgs, so no C varargs are involved. Free
 * functions cover UTF-8 conversion, ASCII-only case folding and GoogleTest printing.
 */
#pragma once
// CString: a UTF-16 text value with the operations the system's code uses.
// Indexes and lengths count UTF-16 code units.

#include <QString>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CString {
public:
    CString() = default;
    // A null pointer gives an empty string.
    CString(const char16_t* text);
    CString(const char16_t* text, int length);
    CString(const wchar_t* text);   // UTF-32 on Linux
    CString(const char* utf8);      // the 8-bit boundary: UTF-8, invalid bytes -> U+FFFD
    CString(const std::u16string& text);
    CString(std::u16string_view text);
    // Decodes with the string's explicit size, so embedded NUL bytes are kept.
    CString(const std::string& utf8);
    // Not explicit, so a lone char16_t converts to a one-character CString, as Insert(int,
    // char16_t) relies on.
    CString(char16_t ch, int repeat = 1);
    // Implicit, so QString results convert back without a cast.
    CString(const QString& text) : m_s(text) {}

    // Length and access
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.isEmpty(); }
    void Empty() { m_s.clear(); }
    char16_t GetAt(int index) const;
    // Read-only; out-of-range indexes give 0, as GetAt does.
    char16_t operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char16_t ch);
    // The pointer belongs to m_s and is valid only until the string is changed or destroyed.
    const char16_t* GetString() const { return reinterpret_cast<const char16_t*>(m_s.utf16()); }
    const char16_t* c_str() const { return GetString(); }

    // Conversions at the boundary
    const QString& ToQString() const { return m_s; }
    std::string ToUtf8() const { return m_s.toStdString(); }
    std::u16string ToU16() const { return m_s.toStdU16String(); }
    std::wstring ToWide() const { return m_s.toStdWString(); }

    // Substrings (out-of-range arguments are clamped, as in MFC)
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const CString& chars) const;
    CString SpanExcluding(const CString& chars) const;
    // start is both input and output; it is set to -1 when no token remains.
    CString Tokenize(const CString& delimiters, int& start) const;

    // Search: -1 when not found
    int Find(char16_t ch, int start = 0) const;
    int Find(const CString& sub, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int FindOneOf(const CString& chars) const;

    // Changes
    int Replace(char16_t oldCh, char16_t newCh);
    int Replace(const CString& oldText, const CString& newText);
    int Remove(char16_t ch);
    int Insert(int index, char16_t ch);
    int Insert(int index, const CString& text);
    int Delete(int index, int count = 1);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char16_t ch);
    CString& Trim(const CString& chars);
    CString& TrimLeft();
    CString& TrimLeft(char16_t ch);
    CString& TrimLeft(const CString& chars);
    CString& TrimRight();
    CString& TrimRight(char16_t ch);
    CString& TrimRight(const CString& chars);

    // Comparison
    int Compare(const CString& other) const;
    // Returns -1, 0 or 1.
    int CompareNoCase(const CString& other) const;   // full case folding, as lstrcmpi
    // Folds only ASCII letters, unlike CompareNoCase.
    bool EqualsNoCaseAscii(const CString& other) const;

    // printf-style formatting (see the .cpp for the accepted conversions).
    // %s and %ls take text (CString, char16_t*, wchar_t*, std::string; char* is UTF-8);
    // %S likewise; %c takes a character; numbers take any arithmetic type.
    template <typename... Args>
    void Format(const CString& format, const Args&... args) {
        // Replaces the current content with the formatted text.
        m_s = FormatArgs(format, {MakeArg(args)...}).m_s;
    }
    template <typename... Args>
    void AppendFormat(const CString& format, const Args&... args) {
        // Appends the formatted text to the current content.
        m_s += FormatArgs(format, {MakeArg(args)...}).m_s;
    }
    template <typename... Args>
    static CString Formatted(const CString& format, const Args&... args) {
        return FormatArgs(format, {MakeArg(args)...});
    }

    CString& operator+=(const CString& other) { m_s += other.m_s; return *this; }
    CString& operator+=(char16_t ch) { m_s += QChar(ch); return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, char16_t ch) { CString r(a); r += ch; return r; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
    // Orders as Compare does, case-sensitively by UTF-16 code unit, so CString can key ordered
    // containers.
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    // The char* side is read as UTF-8, and a null pointer compares equal to an empty string.
    friend bool operator==(const CString& a, const char* b) { return a == CString(b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == CString(b)); }
    friend bool operator==(const CString& a, const char16_t* b) { return a == CString(b); }
    friend bool operator!=(const CString& a, const char16_t* b) { return !(a == CString(b)); }

    // One formatting argument, captured by value.
    struct Arg {
        // Signed, Unsigned and Char values fill both i and u, so each conversion can read the
        // field that suits it.
        enum class Kind { Signed, Unsigned, Double, Text, Char, Pointer } kind = Kind::Signed;
        long long i = 0;
        unsigned long long u = 0;
        double d = 0;
        QString text;
        const void* p = nullptr;
    };

private:
    static CString FormatArgs(const CString& format, std::initializer_list<Arg> args);
    static QString TextOf(const char* p);
    static QString TextOf(const char16_t* p);
    static QString TextOf(const wchar_t* p);

    // Sorts each argument by its decayed type. The order of branches matters: strings and
    // character pointers come before the general pointer branch so they become Text, and char16_t,
    // wchar_t and bool come before the integer branches. Plain char is not in the Char branch and
    // is formatted as a number.
    template <typename T>
    static Arg MakeArg(const T& v) {
        Arg a;
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, CString>) { a.kind = Arg::Kind::Text; a.text = v.m_s; }
        else if constexpr (std::is_same_v<D, QString>) { a.kind = Arg::Kind::Text; a.text = v; }
        else if constexpr (std::is_same_v<D, std::string>) { a.kind = Arg::Kind::Text; a.text = QString::fromStdString(v); }
        else if constexpr (std::is_same_v<D, std::u16string>) { a.kind = Arg::Kind::Text; a.text = QString::fromStdU16String(v); }
        else if constexpr (std::is_same_v<D, std::wstring>) { a.kind = Arg::Kind::Text; a.text = QString::fromStdWString(v); }
        else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                           std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*> ||
                           std::is_same_v<D, const wchar_t*> || std::is_same_v<D, wchar_t*>) {
            a.kind = Arg::Kind::Text; a.text = TextOf(v);
        } else if constexpr (std::is_same_v<D, char16_t> || std::is_same_v<D, wchar_t>) {
            // Both fields hold the code point, so %c and %d of the same character work.
            a.kind = Arg::Kind::Char; a.u = static_cast<unsigned long long>(v); a.i = static_cast<long long>(v);
        } else if constexpr (std::is_same_v<D, bool>) { a.kind = Arg::Kind::Signed; a.i = v ? 1 : 0; a.u = a.i; }
        else if constexpr (std::is_floating_point_v<D>) { a.kind = Arg::Kind::Double; a.d = static_cast<double>(v); }
        else if constexpr (std::is_enum_v<D>) {
            a.kind = Arg::Kind::Signed; a.i = static_cast<long long>(v); a.u = static_cast<unsigned long long>(v);
        } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
            // u receives the same bits at the argument's own width; for an int of -1, u is
            // 4294967295, not 2^64 - 1.
            a.kind = Arg::Kind::Signed; a.i = v; a.u = static_cast<unsigned long long>(static_cast<std::make_unsigned_t<D>>(v));
        } else if constexpr (std::is_integral_v<D>) {
            // unsigned long long values above the signed range wrap in i; conversions on Unsigned
            // read u.
            a.kind = Arg::Kind::Unsigned; a.u = v; a.i = static_cast<long long>(v);
        } else if constexpr (std::is_pointer_v<D>) { a.kind = Arg::Kind::Pointer; a.p = v; }
        else if constexpr (std::is_array_v<T>) { return MakeArg(static_cast<const std::remove_extent_t<T>*>(v)); }
        else { static_assert(sizeof(T) == 0, "unsupported Format argument"); }
        return a;
    }

    QString m_s;
};

// How GoogleTest prints a text in its failure messages: quoted, as UTF-8.
void PrintTo(const CString& text, std::ostream* os);

// 8-bit <-> UTF-16 at the boundary. The "ANSI code page" is UTF-8 here; invalid bytes become U+FFFD.
CString AnsiToWide(const char* bytes, std::size_t length);
CString AnsiToWide(std::string_view bytes);
std::string WideToAnsi(const CString& text);

// Case folding of ASCII letters only (INI names, resource names, file-name grammar).
char16_t AsciiLower(char16_t ch);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
