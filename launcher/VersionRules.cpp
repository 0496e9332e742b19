/*
 * Turns dotted version text into single integers by weighted sums and applies the per-model rules
 * on top of those integers. ReadInt reads one part, WeightedVersion combines the parts, and the
 * viewer and firmware checks compare the resulting sums. The safety-database pair packs three
 * bytes into the same base-100 layout, so a server number and a card number compare directly.
 * ModelFileComponent filters a model name before it becomes part of a file name.
 */
#include "launcher/VersionRules.h"

#include <algorithm>
#include <climits>

namespace launcher {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// _wtoi: leading white space, an optional sign, decimal digits; saturates instead of overflowing.
long long ReadInt(const CString& part) {
    int i = 0;
    const int n = part.GetLength();
    while (i < n && IsBlank(part[i])) ++i;
    bool negative = false;
    if (i < n && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
    long long v = 0;
    // v never exceeds INT_MAX before the multiplication, so v * 10 cannot overflow long long;
    // "2147483650" reads as INT_MAX.
    for (; i < n && IsDigit(part[i]); ++i) v = std::min<long long>(v * 10 + (part[i] - u'0'), INT_MAX);
    return negative ? -v : v;
}

}  // namespace

int WeightedVersion(const CString& text, std::span<const int> weights) {
    long long sum = 0;
    std::size_t index = 0;
    int start = 0;
    while (index < weights.size()) {
        // Tokenize skips empty parts and sets start to -1 once no token is left, which ends the
        // loop. "1.2.3" with the viewer weights gives 10000 + 2000 + 300 = 12300, and the missing
        // fourth part adds 0.
        CString part = text.Tokenize(u".", start);
        if (start < 0) break;
        part.Trim();
        sum += ReadInt(part) * weights[index++];
    }
    // The sum is kept in long long because a saturated part times 10000 exceeds int; only the
    // final total is clamped.
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

CString FromFirstDigit(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (IsDigit(text[i])) return text.Mid(i);
    return text;
}

bool IsViewerUpdateNeeded(int installed, const CString& newestVersion) {
    if (installed < 0) return false;
    return installed < WeightedVersion(newestVersion, kViewerWeights);
}

FirmwareCheck CheckFirmwareUpdate(const CString& devName, const CString& devVersion, const CString& markerText,
                                  const CString& newestVersion) {
    FirmwareCheck result;
    // A text prefix is dropped before weighing, so "V1.2.3" becomes "1.2.3", which is 10203 with
    // the firmware weights.
    int current = WeightedVersion(FromFirstDigit(devVersion), kFirmwareWeights);
    if (devName == "QC30") {
        const int r = current % 100;
        // For example, 10005 has remainder 5, so it is NotAutomatic and no marker or newest
        // version is read.
        if (r <= 7) {
            result.decision = FirmwareDecision::NotAutomatic;
            return result;
        }
        if (r <= 16) {
            // For example, 10512 has remainder 12, so region = (10512 - 10000) / 100 = 5 and
            // current becomes 10512 - 500 = 10012.
            const int region = (current - 10000) / 100;
            result.regionCode = region;
            current -= 100 * region;
        }
    }
    const int marker = WeightedVersion(markerText, kFirmwareWeights);
    const int newest = WeightedVersion(newestVersion, kFirmwareWeights);
    // Both must be lower. A marker at or above the newest blocks the update even when the camera's
    // version is older.
    result.decision = (current < newest && marker < newest) ? FirmwareDecision::Update : FirmwareDecision::NoUpdate;
    return result;
}

CString FirmwareMarkerPath(const CString& devName) {
    for (const char* m : {"QA10", "QA30", "QC20", "QC40"})
        if (devName == m) return u"setting\\dlver2";
    return u"setting\\dlver";
}

int SafetyDbServerNumber(std::string_view b) {
    if (b.size() < 3) return 0;
    // Each byte is read as signed, so 0x80 counts as -128. The bytes 1, 2 and 3 give 10203.
    const auto s = [&](std::size_t i) { return static_cast<int>(static_cast<signed char>(b[i])); };
    return 10000 * s(0) + 100 * s(1) + s(2);
}

int SafetyDbCardNumber(DWORD w) {
    const auto byte = [&](int i) { return static_cast<int>((w >> (8 * i)) & 0xFF); };
    // For example, the word 0x01020300 gives 10000 * 1 + 100 * 2 + 3 = 10203. The lowest byte
    // never counts.
    return 10000 * byte(3) + 100 * byte(2) + byte(1);
}

bool SkipsSafetyDb(const CString& devName) { return devName == "QD10" || devName == "QD20"; }

CString TrimReceivedVersion(const CString& devName, const CString& version) {
    // Left(5) keeps the first five characters, and Mid(3) drops the first three.
    if (devName == "QB10") return version.Left(5);
    if (devName == "QA20" || devName == "QC10") return version.Mid(3);
    return version;
}

CString ModelFileComponent(const CString& devName) {
    static const CString allowed(u" _-.()+");
    CString out;
    // The limit applies to the output while it is built, so at most 32 characters remain before
    // the trimming.
    for (int i = 0; i < devName.GetLength() && out.GetLength() < 32; ++i) {
        const char16_t c = devName[i];
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || allowed.Find(c) >= 0;
        out += ok ? c : u'_';
    }
    // Trimming after the filter means a name such as "..." ends up empty and falls back to
    // "firmware".
    out.TrimLeft(u'.');
    out.TrimRight(u' ');
    if (out.IsEmpty()) out = u"firmware";
    return out;
}

}  // namespace launcher
