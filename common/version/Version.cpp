/*
 * Reads the FileVersion string from a program's embedded version record and reduces it to four
 * numbers as dotted text. GetModuleVersionText traces a failure and returns a fixed fallback,
 * while ReadModuleVersion reports FALSE quietly.
 */
#include "common/version/Version.h"

#include "common/brand/Trace.h"
#include "platform/sys/VersionRecord.h"

#include <QChar>

#include <climits>
#include <map>
#include <string>

CString g_strAppVersion(u"NOT");

namespace {

// The running program's own file, reached through the proc filesystem.
const char* const kSelfPath = "/proc/self/exe";

// Reads the FileVersion of a program file; on failure, the reason in the words of the trace.
BOOL ReadFileVersion(const std::filesystem::path& file, CString& fileVersion, CString& failure) {
    // Each failure leaves fileVersion untouched and sets failure to the text traced for that case.
    std::map<std::string, std::string> values;
    switch (corvane::ReadVersionRecord(file, values)) {
        case corvane::VersionRecordStatus::NoRecord:
            failure = u"(Unable to get FileVersionInfo size)";
            return FALSE;
        case corvane::VersionRecordStatus::BadRecord:
            failure = u"(Unable to get FileVersionInfo)";
            return FALSE;
        case corvane::VersionRecordStatus::Ok:
            break;
    }
    const auto it = values.find("FileVersion");
    if (it == values.end()) {
        failure = u"Unable to get Version Info";
        return FALSE;
    }
    fileVersion = AnsiToWide(it->second);
    return TRUE;
}

int LeadingDecimal(const CString& part) {
    long long n = 0;
    for (int i = 0; i < part.GetLength() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
        n = n * 10 + (part[i] - u'0');
        // Numbers too large for int are clamped to INT_MAX. A non-digit ends the number, so "7b"
        // gives 7 and "b7" gives 0.
        if (n > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(n);
}

}  // namespace

std::array<int, 4> SplitVersionNumbers(const CString& fileVersion) {
    std::array<int, 4> numbers{0, 0, 0, 0};
    std::size_t count = 0;
    int start = 0;
    const int n = fileVersion.GetLength();
    // Example: "1.2..3 beta" yields parts "1", "2" and "3 beta", so 1, 2, 3, 0. A part that is
    // empty after trimming, as in "1. .4", ends the list with 1, 0, 0, 0, and "1.2.3.4.5" stops at
    // 1, 2, 3, 4.
    while (count < numbers.size()) {
        while (start < n && fileVersion[start] == u'.') ++start;  // runs of dots count as one
        if (start >= n) break;
        int end = start;
        while (end < n && fileVersion[end] != u'.') ++end;
        CString part = fileVersion.Mid(start, end - start);
        part.Trim();
        if (part.IsEmpty()) break;
        numbers[count++] = LeadingDecimal(part);
        start = end;
    }
    return numbers;
}

CString FormatVersionText(const CString& fileVersion) {
    const std::array<int, 4> v = SplitVersionNumbers(fileVersion);
    return CString::Formatted(u"%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
}

BOOL ReadFileVersionString(const std::filesystem::path& file, CString& fileVersion) {
    CString failure;
    return ReadFileVersion(file, fileVersion, failure);
}

CString GetModuleVersionText() {
    CString fileVersion, failure;
    if (!ReadFileVersion(kSelfPath, fileVersion, failure)) {
        DebugTrace(failure);
        return CString(u"0.0.0.00");
    }
    return FormatVersionText(fileVersion);
}

BOOL ReadModuleVersion(CString& version) {
    CString fileVersion;
    // Unlike GetModuleVersionText, a failure here leaves version untouched and traces nothing.
    if (!ReadFileVersionString(kSelfPath, fileVersion)) return FALSE;
    version = FormatVersionText(fileVersion);
    return TRUE;
}
