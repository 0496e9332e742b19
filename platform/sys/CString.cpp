/*
 * Implements CString over a QString. Index and count arguments are clamped or checked, so
 * out-of-range values give empty or unchanged results rather than errors, and searches return -1
 * when nothing is found. FormatArgs walks a printf-style format, takes one captured Arg for each
 * conversion and formats numbers through snprintf with a rebuilt spec. It pads and truncates text
 * itself with QString.
 */
#include "platform/sys/CString.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <ostream>

namespace {

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

bool IsSpace(QChar c) { return c.isSpace(); }

}  // namespace

// A null pointer gives an empty string rather than a crash.
CString::CString(const char16_t* text) : m_s(text ? QString::fromUtf16(text) : QString()) {}
CString::CString(const char16_t* text, int length)
    : m_s(text && length > 0 ? QString::fromUtf16(text, length) : QString()) {}
CString::CString(const wchar_t* text) : m_s(text ? QString::fromWCharArray(text) : QString()) {}
CString::CString(const char* utf8) : m_s(utf8 ? QString::fromUtf8(utf8) : QString()) {}
CString::CString(const std::u16string& text) : m_s(QString::fromStdU16String(text)) {}
CString::CString(std::u16string_view text)
    : m_s(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))) {}
CString::CString(const std::string& utf8) : m_s(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {}
// A negative repeat count is treated as zero.
CString::CString(char16_t ch, int repeat) : m_s(std::max(repeat, 0), QChar(ch)) {}

char16_t CString::GetAt(int index) const {
    // Out-of-range reads return 0 instead of failing.
    if (index < 0 || index >= GetLength()) return 0;
    return m_s.at(index).unicode();
}

void CString::SetAt(int index, char16_t ch) {
    // Out-of-range writes are ignored.
    if (index >= 0 && index < GetLength()) m_s[index] = QChar(ch);
}

// Passing the full length as the count takes everything from first on, because Mid clamps the
// count to what remains.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// Clamps first to the string and then count to what follows it. For example, on "abcdef", Mid(4,
// 10) gives first 4 and count 2, so "ef"; Mid(-3, 2) gives first 0, so "ab".
CString CString::Mid(int first, int count) const {
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_s.mid(first, count));
}

CString CString::Left(int count) const { return CString(m_s.left(Clamp(count, 0, GetLength()))); }
CString CString::Right(int count) const { return CString(m_s.right(Clamp(count, 0, GetLength()))); }

// Returns the longest prefix whose characters all appear in chars; if the first character is not
// in chars, the result is empty.
CString CString::SpanIncluding(const CString& chars) const {
    int n = 0;
    while (n < GetLength() && chars.m_s.contains(m_s.at(n))) ++n;
    return Left(n);
}

CString CString::SpanExcluding(const CString& chars) const {
    int n = 0;
    while (n < GetLength() && !chars.m_s.contains(m_s.at(n))) ++n;
    return Left(n);
}

// Skips leading delimiters, returns the run up to the next delimiter and moves start one past that
// delimiter. For example, "a,,b" with "," from start 0 gives "a" and start 2; the next call gives
// "b" and start 5; the call after that finds 5 past the end, returns empty and sets start to -1.
CString CString::Tokenize(const CString& delimiters, int& start) const {
    if (start < 0 || start >= GetLength()) { start = -1; return CString(); }
    int i = start;
    while (i < GetLength() && delimiters.m_s.contains(m_s.at(i))) ++i;
    if (i >= GetLength()) { start = -1; return CString(); }
    int end = i;
    while (end < GetLength() && !delimiters.m_s.contains(m_s.at(end))) ++end;
    // start may pass the end here; the next call's first check then ends the scan.
    start = end + 1;
    return Mid(i, end - i);
}

int CString::Find(char16_t ch, int start) const {
    // A start equal to the length is rejected, since no character lies there.
    if (start < 0 || start >= GetLength()) return -1;
    return static_cast<int>(m_s.indexOf(QChar(ch), start));
}

int CString::Find(const CString& sub, int start) const {
    // Unlike the character search, a start equal to the length is allowed, so an empty sub matches
    // at the end.
    if (start < 0 || start > GetLength()) return -1;
    return static_cast<int>(m_s.indexOf(sub.m_s, start));
}

int CString::ReverseFind(char16_t ch) const { return static_cast<int>(m_s.lastIndexOf(QChar(ch))); }

int CString::FindOneOf(const CString& chars) const {
    for (int i = 0; i < GetLength(); ++i)
        if (chars.m_s.contains(m_s.at(i))) return i;
    return -1;
}

int CString::Replace(char16_t oldCh, char16_t newCh) {
    // Counting first gives the return value and spares the replace call when nothing matches.
    const int n = static_cast<int>(m_s.count(QChar(oldCh)));
    if (n) m_s.replace(QChar(oldCh), QChar(newCh));
    return n;
}

int CString::Replace(const CString& oldText, const CString& newText) {
    // An empty search text would match between every pair of characters, so it replaces nothing
    // and returns 0.
    if (oldText.IsEmpty()) return 0;
    const int n = static_cast<int>(m_s.count(oldText.m_s));
    if (n) m_s.replace(oldText.m_s, newText.m_s);
    return n;
}

int CString::Remove(char16_t ch) {
    const int n = static_cast<int>(m_s.count(QChar(ch)));
    if (n) m_s.remove(QChar(ch));
    return n;
}

int CString::Insert(int index, char16_t ch) { return Insert(index, CString(ch)); }

int CString::Insert(int index, const CString& text) {
    // The index is clamped, so a negative index inserts at the front and a too-large one appends;
    // the new length is returned.
    m_s.insert(Clamp(index, 0, GetLength()), text.m_s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    // Does nothing for a bad index or a count of zero or less. A count past the end is cut to the
    // characters that remain. The new length is returned.
    if (index >= 0 && index < GetLength() && count > 0) m_s.remove(index, std::min(count, GetLength() - index));
    return GetLength();
}

CString& CString::MakeUpper() { m_s = m_s.toUpper(); return *this; }
CString& CString::MakeLower() { m_s = m_s.toLower(); return *this; }
CString& CString::MakeReverse() { std::reverse(m_s.begin(), m_s.end()); return *this; }

// Trims the right end before the left, so each pass scans only what the other left.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char16_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const CString& chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
    int n = 0;
    while (n < GetLength() && IsSpace(m_s.at(n))) ++n;
    m_s.remove(0, n);
    return *this;
}
CString& CString::TrimLeft(char16_t ch) { return TrimLeft(CString(ch)); }
CString& CString::TrimLeft(const CString& chars) {
    int n = 0;
    while (n < GetLength() && chars.m_s.contains(m_s.at(n))) ++n;
    m_s.remove(0, n);
    return *this;
}

CString& CString::TrimRight() {
    int n = GetLength();
    while (n > 0 && IsSpace(m_s.at(n - 1))) --n;
    m_s.truncate(n);
    return *this;
}
CString& CString::TrimRight(char16_t ch) { return TrimRight(CString(ch)); }
CString& CString::TrimRight(const CString& chars) {
    int n = GetLength();
    while (n > 0 && chars.m_s.contains(m_s.at(n - 1))) --n;
    m_s.truncate(n);
    return *this;
}

int CString::Compare(const CString& other) const {
    // QString::compare may return any magnitude; the result is reduced to -1, 0 or 1.
    const int c = QString::compare(m_s, other.m_s, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(const CString& other) const {
    const int c = QString::compare(m_s, other.m_s, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool CString::EqualsNoCaseAscii(const CString& other) const {
    // The leading :: reaches the free function of the same name; the member's own name would
    // otherwise hide it.
    return ::EqualsNoCaseAscii(std::u16string_view(GetString(), m_s.size()),
                               std::u16string_view(other.GetString(), other.m_s.size()));
}

// Formatting: %[flags][width][.precision][length]type with types d i u o x X c C s S f F e E g G p %.
// Width and precision may be '*'. Length prefixes (h, l, ll, I64, I32, z, j, t, L, w) are accepted
// and ignored: each argument carries its own type.
CString CString::FormatArgs(const CString& format, std::initializer_list<Arg> args) {
    const QString& f = format.m_s;
    QString out;
    auto next = args.begin();
    // Hands out arguments in order. Once they run out it returns false, and the conversion then
    // formats zero or empty text.
    auto take = [&](Arg& a) -> bool {
        if (next == args.end()) return false;
        a = *next++;
        return true;
    };
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = f.at(i);
        if (c != QLatin1Char('%')) { out += c; continue; }
        // "%%" writes one '%' and consumes no argument.
        if (i + 1 < n && f.at(i + 1) == QLatin1Char('%')) { out += c; ++i; continue; }
        const qsizetype start = i;
        qsizetype j = i + 1;
        std::string flags;
        while (j < n && QStringLiteral("-+ #0").contains(f.at(j))) flags += static_cast<char>(f.at(j++).unicode());
        int width = -1, precision = -1;
        if (j < n && f.at(j) == QLatin1Char('*')) {
            // A '*' width takes the next argument's integer value; a negative value means
            // left-justify to its magnitude, as in printf.
            Arg a; if (take(a)) width = static_cast<int>(a.i); ++j;
            if (width < 0) { flags += '-'; width = -width; }
        } else {
            while (j < n && f.at(j).isDigit()) width = std::max(width, 0) * 10 + f.at(j++).digitValue();
        }
        if (j < n && f.at(j) == QLatin1Char('.')) {
            // A '.' with no digits means precision 0, as in printf.
            ++j; precision = 0;
            if (j < n && f.at(j) == QLatin1Char('*')) { Arg a; if (take(a)) precision = static_cast<int>(a.i); ++j; }
            else while (j < n && f.at(j).isDigit()) precision = precision * 10 + f.at(j++).digitValue();
        }
        // length prefixes
        while (j < n) {
            // Any number of these length letters is skipped, since the Arg already records the
            // real type.
            if (QStringLiteral("hlzjtLqw").contains(f.at(j))) { ++j; continue; }
            if (f.at(j) == QLatin1Char('I')) {
                ++j;
                // After 'I', only "64" or "32" is consumed; a bare 'I' is skipped by itself.
                if (j + 1 < n && ((f.at(j) == QLatin1Char('6') && f.at(j + 1) == QLatin1Char('4')) ||
                                  (f.at(j) == QLatin1Char('3') && f.at(j + 1) == QLatin1Char('2'))))
                    j += 2;
                continue;
            }
            break;
        }
        // A format that ends inside a conversion is copied out as written from its '%'.
        if (j >= n) { out += f.mid(i); break; }
        const char type = static_cast<char>(f.at(j).unicode());
        // Moving i to the type character lets the loop's ++i continue after it.
        i = j;
        Arg a;
        // An argument is taken before the type is known, so even an unknown conversion consumes
        // one.
        const bool have = take(a);
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);
        // snprintf cuts its output to 511 characters, so a width above that is truncated.
        char buf[512];
        switch (type) {
        case 'd': case 'i': {
            // A double given to %d is truncated toward zero.
            const long long v = have ? (a.kind == Arg::Kind::Double ? static_cast<long long>(a.d) : a.i) : 0;
            std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), v);
            out += QString::fromLatin1(buf);
            break;
        }
        case 'u': case 'o': case 'x': case 'X': {
            unsigned long long v = have ? (a.kind == Arg::Kind::Double ? static_cast<unsigned long long>(a.d) : a.u) : 0;
            // A 32-bit negative value prints as its 32-bit unsigned form (%u of -1 is 4294967295).
            if (have && a.kind == Arg::Kind::Signed && a.i < 0 && a.i >= INT32_MIN) v = static_cast<uint32_t>(a.i);
            // "ll" is appended so that snprintf reads the value as the unsigned long long it is.
            std::snprintf(buf, sizeof buf, (spec + "ll" + type).c_str(), v);
            out += QString::fromLatin1(buf);
            break;
        }
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
            // Integer arguments are converted to double, so %f of 3 prints 3.000000.
            const double v = have ? (a.kind == Arg::Kind::Double ? a.d
                                     : a.kind == Arg::Kind::Unsigned ? static_cast<double>(a.u)
                                                                     : static_cast<double>(a.i))
                                  : 0.0;
            std::snprintf(buf, sizeof buf, (spec + type).c_str(), v);
            out += QString::fromLatin1(buf);
            break;
        }
        case 'c': case 'C': {
            // Text arguments give their first code unit and empty text gives U+0000. Other kinds
            // use the u field, which MakeArg fills for integers and characters.
            QString s = have ? QString(QChar(static_cast<char16_t>(a.kind == Arg::Kind::Text ? (a.text.isEmpty() ? 0 : a.text.at(0).unicode()) : a.u))) : QString();
            const bool left = flags.find('-') != std::string::npos;
            // Width pads with spaces; precision and the '0' flag have no effect here.
            if (width > s.size()) s = left ? s.leftJustified(width) : s.rightJustified(width);
            out += s;
            break;
        }
        case 's': case 'S': {
            // A Pointer argument prints "(null)" whatever its value. Other non-text kinds print
            // the decimal of their signed integer field.
            QString s = have ? (a.kind == Arg::Kind::Text ? a.text
                                : a.kind == Arg::Kind::Pointer ? QStringLiteral("(null)")
                                                               : QString::number(a.i))
                             : QString();
            // Precision cuts the text to that many UTF-16 code units.
            if (precision >= 0 && precision < s.size()) s.truncate(precision);
            const bool left = flags.find('-') != std::string::npos;
            if (width > s.size()) s = left ? s.leftJustified(width) : s.rightJustified(width);
            out += s;
            break;
        }
        case 'p': {
            // Always 16 upper-case hex digits; flags, width and precision are ignored.
            std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(have ? a.p : nullptr)));
            out += QString::fromLatin1(buf);
            break;
        }
        default:
            // Copies the conversion from its '%' through the type character unchanged.
            out += f.mid(start, j - start + 1);  // unknown conversion: kept as written
            break;
        }
    }
    return CString(out);
}

// Null pointers format as "(null)", as in printf implementations that accept them.
QString CString::TextOf(const char* p) { return p ? QString::fromUtf8(p) : QStringLiteral("(null)"); }
QString CString::TextOf(const char16_t* p) { return p ? QString::fromUtf16(p) : QStringLiteral("(null)"); }
QString CString::TextOf(const wchar_t* p) { return p ? QString::fromWCharArray(p) : QStringLiteral("(null)"); }

CString AnsiToWide(const char* bytes, std::size_t length) {
    // A null pointer or zero length gives an empty string before any decoding.
    if (!bytes || length == 0) return CString();
    return CString(QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
}

CString AnsiToWide(std::string_view bytes) { return AnsiToWide(bytes.data(), bytes.size()); }

std::string WideToAnsi(const CString& text) { return text.ToUtf8(); }

// Only 'A' to 'Z' are changed, by the fixed distance of 32 to their lower-case forms; all other
// code units pass through.
char16_t AsciiLower(char16_t ch) { return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch; }

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
    // Texts of different lengths never match, so the length check comes before any character is
    // compared.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Uses UTF-8 so non-ASCII text reads correctly in test failure output.
void PrintTo(const CString& text, std::ostream* os) { *os << '"' << text.ToUtf8() << '"'; }
