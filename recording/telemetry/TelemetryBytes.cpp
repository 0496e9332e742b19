/*
 * Converts telemetry lines between raw bytes and CString at one byte per code unit. It also reads
 * their comma-separated fields as decimal ints and doubles without a locale, giving 0 for
 * unreadable input and the type's limit on overflow.
 */
#include "recording/telemetry/TelemetryBytes.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

namespace corvane::recording {

CString TelemetryBytesToText(std::string_view bytes) {
    return CString(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string TextToTelemetryBytes(const CString& text) {
    const QByteArray b = text.ToQString().toLatin1();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

namespace {
// Blanks are the six C-locale whitespace characters, tested directly so no locale is consulted.
std::string_view SkipBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    return s.substr(i);
}
}  // namespace

int FieldToInt(std::string_view field) {
    std::string_view s = SkipBlanks(field);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Accumulation stops once the magnitude passes INT_MAX + 1, so the long long cannot
        // overflow. "-2147483648" still reaches INT_MIN exactly, while "99999999999" stops at
        // 9999999999 and saturates to INT_MAX.
        if (v > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double FieldToDouble(std::string_view field) {
    std::string_view s = SkipBlanks(field);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars takes no leading '+' and the sign was stripped above, so a second sign, as in
    // "--5", reads as 0.
    if (s.empty() || s[0] == '-' || s[0] == '+') return 0;
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc()) {
        if (r.ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
        return 0;
    }
    return negative ? -v : v;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        // The views point into line, which must outlive them; "a,,b," gives "a", "", "b", "" and
        // an empty line gives one empty field.
        out.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace corvane::recording
