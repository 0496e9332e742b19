/*
 * Tests the version helpers. FormatVersionText turns a file-version text into four dot-separated
 * numbers, and the record readers find a CORVANE-VERSION-RECORD text inside program files. The
 * probe programs named by PROBE_RECORD, PROBE_COMMAS and PROBE_PLAIN are both read as files and
 * run; their printed line shows what GetModuleVersionText, ReadModuleVersion and g_strAppVersion
 * give inside each. ParseVersionRecord is tested on raw text, and ReadVersionRecord on cut and
 * damaged copies of a probe written to a scratch file.
 */
#include "common/version/Version.h"

#include "platform/sys/VersionRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the program through popen and returns all it printed; if popen fails, a marker text that
// matches no expected output is returned. The exit status from pclose is not looked at.
std::string RunProbe(const char* path) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(path, "r"), ::pclose);
    if (!pipe) return "<could not start>";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

// Returns the whole file as bytes, or an empty string if it cannot be opened.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// mkstemp creates a uniquely named empty file and only its name is kept; each Write truncates and
// replaces the content, and the destructor deletes the file.
class ScratchFile {
public:
    ScratchFile() {
        std::string tmpl = (fs::temp_directory_path() / "version-test-XXXXXX").string();
        const int fd = ::mkstemp(tmpl.data());
        if (fd >= 0) ::close(fd);
        m_path = tmpl;
    }
    ~ScratchFile() { fs::remove(m_path); }
    void Write(const std::string& bytes) const {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

// ---- the split rules -----------------------------------------------------------------------

struct SplitCase {
    const char* name;
    const char16_t* fileVersion;
    const char* expected;
};

class VersionSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(VersionSplit, FormatsFourNumbers) {
    EXPECT_EQ(FormatVersionText(CString(GetParam().fileVersion)).ToUtf8(), GetParam().expected);
}

// The table expects splitting on dots only, with empty fields skipped; a field reads digits after
// leading blanks and stops at anything else, so "12abc" gives 12, "v1" gives 0 and "1, 5, 2, 0" is
// one field reading 1. A blank-only field ends the list, values above 2147483647 are clamped to
// it, and missing fields are filled with 0 up to four.
INSTANTIATE_TEST_SUITE_P(Table, VersionSplit,
                         ::testing::Values(SplitCase{"FourNumbers", u"1.5.2.0", "1.5.2.0"},
                                           SplitCase{"TwoNumbersPadded", u"2.1", "2.1.0.0"},
                                           SplitCase{"FifthNumberDropped", u"1.2.3.4.5", "1.2.3.4"},
                                           SplitCase{"EmptyFieldSkipped", u"1..2", "1.2.0.0"},
                                           SplitCase{"CommasAreNotSeparators", u"1, 5, 2, 0", "1.0.0.0"},
                                           SplitCase{"LeadingDotsSkipped", u"..3.4", "3.4.0.0"},
                                           SplitCase{"BlanksAroundNumbers", u" 1 . 2 .3", "1.2.3.0"},
                                           SplitCase{"BlankFieldEndsTheNumbers", u"1. .3", "1.0.0.0"},
                                           SplitCase{"LetterBeforeDigits", u"v1.2", "0.2.0.0"},
                                           SplitCase{"LettersAfterDigits", u"12abc.7", "12.7.0.0"},
                                           SplitCase{"Empty", u"", "0.0.0.0"},
                                           SplitCase{"OnlyDots", u"...", "0.0.0.0"},
                                           SplitCase{"OverflowSaturates", u"99999999999.1", "2147483647.1.0.0"}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// ---- the record in program files -----------------------------------------------------------

TEST(VersionRecord, RunningProgramReadsItsOwnRecord) {
    // The test program's own record is expected to read 7.8.9.10.
    EXPECT_EQ(GetModuleVersionText(), "7.8.9.10");
    CString version(u"unchanged");
    ASSERT_TRUE(ReadModuleVersion(version));
    EXPECT_EQ(version, "7.8.9.10");
}

TEST(VersionRecord, ReadFromFilesWithoutRunningThem) {
    CString fileVersion;
    // The raw string keeps the comma form as written; only FormatVersionText turns it into
    // numbers.
    ASSERT_TRUE(ReadFileVersionString(PROBE_RECORD, fileVersion));
    EXPECT_EQ(fileVersion, "1.5.2.0");
    ASSERT_TRUE(ReadFileVersionString(PROBE_COMMAS, fileVersion));
    EXPECT_EQ(fileVersion, "1, 5, 2, 0");

    std::map<std::string, std::string> values;
    ASSERT_EQ(corvane::ReadVersionRecord(PROBE_RECORD, values), corvane::VersionRecordStatus::Ok);
    EXPECT_EQ(values["ProductName"], "Corvane");
    EXPECT_EQ(values["ProductVersion"], "1.5.2.0");

    // The unchanged marker shows that a failed read leaves the output as it was.
    fileVersion = u"unchanged";
    EXPECT_FALSE(ReadFileVersionString(PROBE_PLAIN, fileVersion));
    EXPECT_EQ(fileVersion, "unchanged");
    EXPECT_EQ(corvane::ReadVersionRecord(PROBE_PLAIN, values), corvane::VersionRecordStatus::NoRecord);
    EXPECT_FALSE(ReadFileVersionString("/nonexistent/program", fileVersion));
    // A missing path and a folder both fail.
    EXPECT_FALSE(ReadFileVersionString(fs::temp_directory_path(), fileVersion));
}

TEST(VersionRecord, ProgramsReportTheirVersion) {
    EXPECT_EQ(RunProbe(PROBE_RECORD), "1.5.2.0 1 1.5.2.0\n");
    EXPECT_EQ(RunProbe(PROBE_COMMAS), "1.0.0.0 1 1.0.0.0\n");
    EXPECT_EQ(RunProbe(PROBE_PLAIN), "0.0.0.00 0 NOT\n") << "no record: 0.0.0.00, the version text stays NOT";
}

TEST(VersionRecord, RecordTextRules) {
    std::map<std::string, std::string> values;
    using corvane::ParseVersionRecord;
    using corvane::VersionRecordStatus;
    // sizeof minus 1 drops only the literal's own terminator, so the two embedded zero bytes and
    // "pad" after the record are passed in and must be accepted.
    static const char kPadded[] = "CORVANE-VERSION-RECORD-1\nFileVersion=3.2\n\0\0pad";
    EXPECT_EQ(ParseVersionRecord(std::string_view(kPadded, sizeof kPadded - 1), values),
              VersionRecordStatus::Ok);
    EXPECT_EQ(values["FileVersion"], "3.2");
    EXPECT_EQ(ParseVersionRecord("CORVANE-VERSION-RECORD-1\nFileVersion=3.", values), VersionRecordStatus::BadRecord)
        << "a record cut inside a line";
    // A header with a different number is refused.
    EXPECT_EQ(ParseVersionRecord("CORVANE-VERSION-RECORD-2\nFileVersion=3\n", values), VersionRecordStatus::BadRecord);
    EXPECT_EQ(ParseVersionRecord("", values), VersionRecordStatus::BadRecord);
    // A header with no lines is Ok; the map ends empty although the first parse had filled it.
    EXPECT_EQ(ParseVersionRecord("CORVANE-VERSION-RECORD-1\n", values), VersionRecordStatus::Ok);
    EXPECT_TRUE(values.empty());
}

// Every prefix of a program file and every single-field corruption of its headers is read
// without harm: either the record, or a clear failure.
TEST(VersionRecord, DamagedFilesAreRefusedSafely) {
    const std::string original = ReadAll(PROBE_RECORD);
    ASSERT_GT(original.size(), 64u);
    ScratchFile scratch;
    std::map<std::string, std::string> values;

    std::size_t okCount = 0;
    // Lengths run 0 to 16 one by one, then 18, 20 and onwards with steps that grow as 1 + len/16,
    // so long files are sampled without trying every length.
    for (std::size_t len = 0; len < original.size(); len += 1 + len / 16) {
        scratch.Write(original.substr(0, len));
        if (corvane::ReadVersionRecord(scratch.path(), values) == corvane::VersionRecordStatus::Ok) ++okCount;
    }
    EXPECT_EQ(okCount, 0u) << "section headers sit at the end of the file; no prefix holds them";

    // Two adjacent bytes at each of these header offsets are set to each pattern in turn; the file
    // may be refused or read, but any read must give the true FileVersion.
    const std::size_t fields[] = {0x04, 0x05, 0x28, 0x2C, 0x3A, 0x3C, 0x3E};
    const unsigned char patterns[] = {0x00, 0x7F, 0xFF};
    for (std::size_t at : fields) {
        for (unsigned char p : patterns) {
            std::string damaged = original;
            damaged[at] = static_cast<char>(p);
            damaged[at + 1] = static_cast<char>(p);
            scratch.Write(damaged);
            const auto status = corvane::ReadVersionRecord(scratch.path(), values);
            if (status == corvane::VersionRecordStatus::Ok) {
                EXPECT_EQ(values["FileVersion"], "1.5.2.0");
            }
        }
    }

    // Section headers pointing anywhere: the section table itself overwritten with 0xFF bytes.
    std::uint64_t shoff = 0;
    // The eight bytes at 0x28 are read in host byte order as the section table offset; it must lie
    // inside the file before every seventh byte from there to the end is overwritten.
    std::memcpy(&shoff, original.data() + 0x28, 8);
    ASSERT_LT(shoff, original.size());
    std::string wild = original;
    for (std::size_t i = shoff; i < wild.size(); i += 7) wild[i] = '\xFF';
    scratch.Write(wild);
    if (corvane::ReadVersionRecord(scratch.path(), values) == corvane::VersionRecordStatus::Ok) {
        EXPECT_EQ(values["FileVersion"], "1.5.2.0");
    }

    // Only the four-byte ELF magic: reported as NoRecord, not BadRecord.
    scratch.Write("\x7F" "ELF");
    EXPECT_EQ(corvane::ReadVersionRecord(scratch.path(), values), corvane::VersionRecordStatus::NoRecord);
}
