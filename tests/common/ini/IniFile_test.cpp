/*
 * Exercises the INI reader and writer CIniFile through in-memory buffers and temporary files,
 * covering quoting, comment and section rules, text encodings, the file size limit, integer
 * conversion, section lookup and saving. The helpers in the anonymous namespace build temporary
 * folders, raw byte files and UTF-16LE byte strings. With them each test can hand exact bytes to
 * LoadBuffer or LoadFile and compare the exact bytes Save writes. Table-driven cases run through
 * parameterized suites, and each generated test is named after its case. The save-failure test
 * lowers the process file size limit so that writing fails partway, as on a full medium.
 */
#include "common/ini/IniFile.h"

#include "platform/sys/Paths.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes a uniquely named folder under the system temp directory and deletes it, with everything in
// it, on destruction.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the trailing XXXXXX of this buffer in place, so the template must be
        // a writable string handed over through data().
        std::string tmpl = (fs::temp_directory_path() / "ini-test-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        // Owner permissions are restored first so that remove_all can enter the folder even if a
        // test narrowed them. The error_code overloads keep the destructor from throwing.
        fs::permissions(m_path, fs::perms::owner_all, ec);
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const char* name) const { return m_path / name; }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Binary mode writes the bytes unchanged, with no newline translation and with embedded NULs kept.
// An existing file is truncated.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file byte for byte. A file that cannot be opened yields an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Emits each UTF-16 code unit low byte first, optionally after the FF FE byte order mark. For
// example, u"A" gives FF FE 41 00 with the mark and 41 00 without it. Surrogate pairs pass through
// as their two units.
std::string Utf16Le(const std::u16string& text, bool bom = true) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

CString Path(const fs::path& p) { return corvane::FromPath(p); }

// Feeds UTF-8 text without a byte order mark, the 8-bit path of LoadBuffer.
BOOL LoadText(CIniFile& ini, const std::string& utf8) { return ini.LoadBuffer(utf8.data(), utf8.size()); }

}  // namespace

// ---- reading rules -------------------------------------------------------------------------

struct LookupCase {
    // Used as the generated test name, so it must be a valid identifier.
    const char* name;
    const char* document;
    const char* section;  // nullptr: the default section
    const char* key;
    // Expected return of GetString. When false, the value must still hold the "<default>"
    // fallback.
    bool found;
    const char* value;
};

class IniReadingRules : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniReadingRules, LookupGivesExpectedValue) {
    const LookupCase& c = GetParam();
    CIniFile ini;
    ASSERT_TRUE(LoadText(ini, c.document));
    CString value;
    // A null section maps to std::nullopt, meaning the default section, rather than to a section
    // with an empty name.
    const CIniFile::SectionName section = c.section ? CIniFile::SectionName(CString(c.section)) : std::nullopt;
    // The visible fallback "<default>" shows whether the lookup wrote the value: a found key must
    // replace it and a missing one must leave it.
    EXPECT_EQ(ini.GetString(section, CString(c.key), value, CString(u"<default>")), c.found ? TRUE : FALSE);
    EXPECT_EQ(value.ToUtf8(), c.found ? std::string(c.value) : std::string("<default>"));
}

// Worked rules from the table. In 'abc ; def  the quote never closes, so the semicolon survives
// but trailing blanks are still trimmed. In "a\"b" the value ends at the second quote, giving a\.
// "[ text ]" is trimmed and case-folded into the default section, and a later [TEXT] adds to it.
// [texts] does not count. After "[ ]" keys belong nowhere until the next header. A lone \r inside
// a value is dropped, so "a\rb" becomes "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadingRules,
    ::testing::Values(
        LookupCase{"QuotedValueKeepsSemicolon", "[s]\nk = \"a ; b \"\n", "s", "k", true, "a ; b "},
        LookupCase{"UnquotedValueCutAtSemicolon", "[s]\nk =  value   ; note\n", "s", "k", true, "value"},
        LookupCase{"UnclosedQuoteRunsToLineEnd", "[s]\nk = 'abc ; def  \n", "s", "k", true, "abc ; def"},
        LookupCase{"TextAfterClosingQuoteDropped", "[s]\nk = \"abc\" tail\n", "s", "k", true, "abc"},
        LookupCase{"BackslashDoesNotEscapeQuote", "[s]\nk = \"a\\\"b\"\n", "s", "k", true, "a\\"},
        LookupCase{"QuotedKeyKeepsBlank", "[s]\n\"my key\"   = v\n", "s", "my key", true, "v"},
        LookupCase{"QuotedKeyMayHoldEquals", "[s]\n'a=b'\t= v\n", "s", "a=b", true, "v"},
        LookupCase{"QuotedKeyNotFollowedByEqualsIgnored", "[s]\n\"my key\" x = v\n", "s", "my key", false, ""},
        LookupCase{"QuotedKeyUnclosedIgnored", "[s]\n\"my key = v\n", "s", "\"my key", false, ""},
        LookupCase{"LineStartingWithEqualsIgnored", "[s]\n= v\n", "s", "", false, ""},
        LookupCase{"WordWithoutEqualsIsEmptyKey", "[s]\n  lonely  \n", "s", "lonely", true, ""},
        LookupCase{"WordBeforeAnySectionIgnored", "lonely\nk=v\n[s]\n", "s", "lonely", false, ""},
        LookupCase{"KeyBeforeAnySectionIgnored", "k=v\n[s]\n", "s", "k", false, ""},
        LookupCase{"DefaultSectionFromBlankedText", "[ text ]\na=1\n[other]\nb=2\n[TEXT]\nc=3\n", nullptr, "c", true,
                   "3"},
        LookupCase{"DefaultSectionFirstKeys", "[ text ]\na=1\n[TEXT]\nc=3\n", nullptr, "a", true, "1"},
        LookupCase{"NoDefaultSectionWithoutText", "[texts]\na=1\n", nullptr, "a", false, ""},
        LookupCase{"EmptySectionNameDropsKeys", "[s]\na=1\n[ ]\nb=2\n[s]\nc=3\n", "s", "b", false, ""},
        LookupCase{"KeysAfterEmptySectionResume", "[s]\na=1\n[]\nb=2\n[s]\nc=3\n", "s", "c", true, "3"},
        LookupCase{"KeyCaseFoldedLastWins", "[s]\nKey=1\nKEY=2\nkey=3\n", "s", "kEy", true, "3"},
        LookupCase{"SectionCaseFolded", "[Install]\nlanguage=korean\n", "INSTALL", "LANGUAGE", true, "korean"},
        LookupCase{"CommentLineIgnored", "[s]\n;k=v\n", "s", ";k", false, ""},
        LookupCase{"CarriageReturnsDropped", "[s]\r\nk = a\rb\r\n", "s", "k", true, "ab"},
        LookupCase{"LastLineWithoutEnd", "[s]\nk = last", "s", "k", true, "last"},
        LookupCase{"RepeatedSectionContinues", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "a", true, "1"},
        LookupCase{"SectionNeedsClosingBracket", "[s]\n[t\nk=v\n", "s", "k", true, "v"},
        LookupCase{"EmptyValue", "[s]\nk =\n", "s", "k", true, ""},
        LookupCase{"TabsAroundValue", "[s]\n\tk\t=\t\"\tv\"\n", "s", "k", true, "\tv"},
        LookupCase{"MissingSectionGivesDefault", "[s]\nk=v\n", "t", "k", false, ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Both blanks only and empty quotes count as an empty key and are rejected. Blanks around "=" are
// trimmed from the key and the value.
TEST(IniFile, ParseKeyValueRejectsEmptyKey) {
    CString key, value;
    EXPECT_FALSE(CIniFile::ParseKeyValue(CString(u"  = v"), key, value));
    EXPECT_FALSE(CIniFile::ParseKeyValue(CString(u"\"\" = v"), key, value));
    ASSERT_TRUE(CIniFile::ParseKeyValue(CString(u"a = b"), key, value));
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "b");
}

// ---- encodings -----------------------------------------------------------------------------

TEST(IniFile, Utf16WithBomIsRead) {
    CIniFile ini;
    // With the BOM, the bytes are read as UTF-16. The lookup uses nullopt to reach [text] as the
    // default section and lowercase "ids" to show key case folding. The quotes keep the blank
    // inside the value.
    const std::string bytes = Utf16Le(u"[text]\r\nIDS = \"\uD55C\uAE00 \u00E9\"\r\n");
    ASSERT_TRUE(ini.LoadBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(ini.GetValue(std::nullopt, CString(u"ids")).ToU16(), u"\uD55C\uAE00 \u00E9");
}

TEST(IniFile, Utf16OddLastByteIgnored) {
    std::string bytes = Utf16Le(u"[s]\nk=abc");
    // A trailing odd byte is less than one code unit. It is expected to be dropped, and the text
    // before it still parsed.
    bytes.push_back('\x41');  // half a character
    CIniFile ini;
    ASSERT_TRUE(ini.LoadBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"k")), "abc");
}

TEST(IniFile, Utf16StopsAtNul) {
    // The explicit length keeps the embedded NUL, where a pointer-only constructor would stop at
    // it. Everything after the NUL, including x=1, must be ignored.
    const std::string bytes = Utf16Le(std::u16string(u"[s]\nk=ab\0c\nx=1", 15));
    CIniFile ini;
    ASSERT_TRUE(ini.LoadBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"k")), "ab");
    CString unused;
    EXPECT_FALSE(ini.GetString(CString(u"s"), CString(u"x"), unused));
}

TEST(IniFile, EightBitReadAsUtf8UpToFirstZero) {
    // The length drops only the literal's terminator and keeps the embedded \0. The valid UTF-8
    // pair must decode to one character, while the lone 0xFF byte must become U+FFFD and the
    // following b must survive.
    static const char kText[] = "[s]\nk=caf\xC3\xA9\nbad=a\xFF\x62\n\0hidden=1\n";
    const std::string bytes(kText, sizeof kText - 1);
    CIniFile ini;
    ASSERT_TRUE(ini.LoadBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"k")).ToU16(), u"caf\u00E9");
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"bad")).ToU16(), u"a\uFFFDb");
    CString unused;
    EXPECT_FALSE(ini.GetString(CString(u"s"), CString(u"hidden"), unused));
}

// One byte is too short to be accepted. A null pointer is refused whatever the size. The BOM alone
// is accepted but yields no sections.
TEST(IniFile, LoadBufferRejectsTinyOrEmptyText) {
    CIniFile ini;
    EXPECT_FALSE(ini.LoadBuffer("x", 1));
    EXPECT_FALSE(ini.LoadBuffer(nullptr, 10));
    // A leading zero byte ends the text before anything is read, so the buffer counts as empty.
    EXPECT_FALSE(ini.LoadBuffer(std::string("\0[s]", 4).data(), 4));
    EXPECT_TRUE(ini.LoadBuffer("\xFF\xFE", 2));  // a BOM alone parses (nothing)
    EXPECT_EQ(ini.SectionCount(), 0u);
}

// A second LoadBuffer merges rather than replaces: [S] folds into the existing section, b is
// overwritten with 3, c is added, and the section count stays 1.
TEST(IniFile, LoadBufferAddsToDocument) {
    CIniFile ini;
    ASSERT_TRUE(LoadText(ini, "[s]\na=1\nb=2\n"));
    ASSERT_TRUE(LoadText(ini, "[S]\nb=3\nc=4\n"));
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"a")), "1");
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"b")), "3");
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"c")), "4");
    EXPECT_EQ(ini.SectionCount(), 1u);
}

// ---- files ---------------------------------------------------------------------------------

TEST(IniFile, FileAtSizeLimitIsReadOneMoreIsRefused) {
    TempDir dir;
    std::string content = "[s]\r\nk=v\r\n";
    // Blank padding brings the file to exactly kMaxFileSize. The next assertion pins that constant
    // at 1,000,000, and over.ini is one byte longer.
    std::string atLimit = content + std::string(CIniFile::kMaxFileSize - content.size(), ' ');
    ASSERT_EQ(atLimit.size(), 1'000'000u);
    WriteBytes(dir / "limit.ini", atLimit);
    WriteBytes(dir / "over.ini", atLimit + " ");

    CIniFile ini;
    ASSERT_TRUE(ini.LoadFile(Path(dir / "limit.ini")));
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"k")), "v");
    EXPECT_FALSE(ini.LoadFile(Path(dir / "over.ini")));
    // A refused file also discards what the earlier successful load put in the document.
    EXPECT_EQ(ini.SectionCount(), 0u) << "a refused file leaves an empty document";
    CString unused;
    EXPECT_FALSE(ini.GetString(CString(u"s"), CString(u"k"), unused));
}

// Unlike LoadBuffer("x", 1), an empty or one-byte file loads successfully but leaves no sections.
// A missing file and a directory both fail.
TEST(IniFile, EmptyOneByteMissingAndDirectory) {
    TempDir dir;
    WriteBytes(dir / "empty.ini", "");
    WriteBytes(dir / "one.ini", "[");
    CIniFile ini;
    // Loading a section before each LoadFile shows that each call clears the existing document,
    // whether it succeeds or not.
    ASSERT_TRUE(LoadText(ini, "[s]\nk=v\n"));
    EXPECT_TRUE(ini.LoadFile(Path(dir / "empty.ini")));
    EXPECT_EQ(ini.SectionCount(), 0u);
    ASSERT_TRUE(LoadText(ini, "[s]\nk=v\n"));
    EXPECT_TRUE(ini.LoadFile(Path(dir / "one.ini")));
    EXPECT_EQ(ini.SectionCount(), 0u);
    ASSERT_TRUE(LoadText(ini, "[s]\nk=v\n"));
    EXPECT_FALSE(ini.LoadFile(Path(dir / "missing.ini")));
    EXPECT_EQ(ini.SectionCount(), 0u);
    EXPECT_FALSE(ini.LoadFile(Path(dir.path())));
}

TEST(IniFile, ConstructorLoadsFile) {
    TempDir dir;
    WriteBytes(dir / "a.ini", Utf16Le(u"[install]\r\nlanguage = korean\r\n"));
    // The path constructor loads the file at once, here UTF-16 with a BOM and CRLF line ends.
    CIniFile ini(Path(dir / "a.ini"));
    EXPECT_EQ(ini.GetValue(CString(u"install"), CString(u"language")), "korean");
}

TEST(IniFile, TruncatedUtf16FileIsReadAsFarAsItGoes) {
    TempDir dir;
    std::string bytes = Utf16Le(u"[s]\r\na=1\r\nb=2");
    // Removing the high byte of the final '2' leaves an odd length. The half unit is dropped, so b
    // is present with an empty value.
    bytes.pop_back();  // cut the last character in half
    WriteBytes(dir / "cut.ini", bytes);
    CIniFile ini;
    EXPECT_TRUE(ini.LoadFile(Path(dir / "cut.ini")));
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"a")), "1");
    EXPECT_EQ(ini.GetValue(CString(u"s"), CString(u"b")), "");
}

// ---- numbers -------------------------------------------------------------------------------

struct IntCase {
    const char* name;
    const char* text;
    int radix;
    std::uint32_t expected;
};

class IniNumbers : public ::testing::TestWithParam<IntCase> {};

// Each case stores its text with SetString and reads it back with fallback 777, which no case
// expects because the key always exists. Radix 0 picks the base from a 0x or 0 prefix. "-1" wraps
// to 0xFFFFFFFF, overflow saturates at that maximum, and radix 1 gives 0.
TEST_P(IniNumbers, GetIntConvertsLikeWcstoul) {
    CIniFile ini;
    ASSERT_TRUE(ini.SetString(CString(u"n"), CString(u"k"), CString(GetParam().text)));
    EXPECT_EQ(ini.GetInt(CString(u"n"), CString(u"k"), 777, GetParam().radix), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniNumbers,
                         ::testing::Values(IntCase{"Decimal", "42", 10, 42},
                                           IntCase{"LeadingBlanksAndTrailingText", "  13px", 10, 13},
                                           IntCase{"HexWithPrefix", "0x1F", 16, 31},
                                           IntCase{"HexWithoutPrefix", "1F", 16, 31},
                                           IntCase{"AutoRadixHex", "0x10", 0, 16},
                                           IntCase{"AutoRadixOctal", "010", 0, 8},
                                           IntCase{"MinusWrapsAround", "-1", 10, 0xFFFFFFFFu},
                                           IntCase{"PlusSign", "+7", 10, 7},
                                           IntCase{"Largest", "4294967295", 10, 0xFFFFFFFFu},
                                           IntCase{"OverflowSaturates", "99999999999", 10, 0xFFFFFFFFu},
                                           IntCase{"NoDigits", "abc", 10, 0},
                                           IntCase{"Empty", "", 10, 0},
                                           IntCase{"InvalidRadix", "12", 1, 0}),
                         [](const ::testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

// QueryInt reports whether the key exists and writes the fallback when it does not. GetInt on a
// missing section returns its fallback. SetInt stores the signed decimal text.
TEST(IniFile, QueryIntReportsMissingKey) {
    CIniFile ini;
    ASSERT_TRUE(LoadText(ini, "[n]\nk=5\n"));
    std::uint32_t number = 0;
    EXPECT_TRUE(ini.QueryInt(CString(u"n"), CString(u"k"), number, 9));
    EXPECT_EQ(number, 5u);
    EXPECT_FALSE(ini.QueryInt(CString(u"n"), CString(u"x"), number, 9));
    EXPECT_EQ(number, 9u);
    EXPECT_EQ(ini.GetInt(CString(u"none"), CString(u"k"), 11), 11u);
    EXPECT_TRUE(ini.SetInt(CString(u"n"), CString(u"neg"), -12));
    EXPECT_EQ(ini.GetValue(CString(u"n"), CString(u"neg")), "-12");
}

// Leading blanks are skipped and parsing stops at the first non-digit. Text with no leading digits
// gives 0. Out-of-range values clamp to the int limits.
TEST(IniFile, ToIntLikeWtoi) {
    EXPECT_EQ(IniStrToInt(CString(u"13")), 13);
    EXPECT_EQ(IniStrToInt(CString(u" -4x")), -4);
    EXPECT_EQ(IniStrToInt(CString(u"x4")), 0);
    EXPECT_EQ(IniStrToInt(CString(u"99999999999")), 2147483647);
    EXPECT_EQ(IniStrToInt(CString(u"-99999999999")), -2147483647 - 1);
}

// ---- sections and cache --------------------------------------------------------------------

TEST(IniFile, SectionCacheStaysCorrect) {
    // GetSection creates a missing section and returns a pointer that case-insensitive FindSection
    // hands back unchanged. After Clear, both named and default lookups must return null.
    CIniFile ini;
    CIniSection* a = ini.GetSection(CString(u"Alpha"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ini.FindSection(CString(u"ALPHA")), a);
    CIniSection* b = ini.GetSection(CString(u"beta"));
    EXPECT_NE(a, b);
    EXPECT_EQ(ini.FindSection(CString(u"alpha")), a);
    EXPECT_EQ(ini.FindSection(CString(u"BETA")), b);
    ini.Clear();
    EXPECT_EQ(ini.FindSection(CString(u"beta")), nullptr) << "the cache must not outlive Clear";
    EXPECT_EQ(ini.FindSection(std::nullopt), nullptr);
}

// With nullopt and no default section, SetString fails. Once [Text] is loaded it becomes the
// target, reachable under any case.
TEST(IniFile, SetWithoutSectionNameNeedsDefaultSection) {
    CIniFile ini;
    EXPECT_FALSE(ini.SetString(std::nullopt, CString(u"k"), CString(u"v")));
    ASSERT_TRUE(LoadText(ini, "[Text]\n"));
    EXPECT_TRUE(ini.SetString(std::nullopt, CString(u"k"), CString(u"v")));
    EXPECT_EQ(ini.GetValue(CString(u"TEXT"), CString(u"K")), "v");
}

// Clear also forgets which section was the default, so a later load without a text section leaves
// nullopt lookups failing.
TEST(IniFile, ClearForgetsDefaultSection) {
    CIniFile ini;
    ASSERT_TRUE(LoadText(ini, "[text]\na=1\n"));
    ini.Clear();
    ASSERT_TRUE(LoadText(ini, "[other]\na=2\n"));
    CString unused;
    EXPECT_FALSE(ini.GetString(std::nullopt, CString(u"a"), unused));
}

// ---- writing -------------------------------------------------------------------------------

TEST(IniFile, SaveWritesUtf16LeWithBomAndCrLf) {
    TempDir dir;
    CIniFile ini;
    ASSERT_TRUE(ini.SetString(CString(u"install"), CString(u"language"), CString(u"\uD55C")));
    ASSERT_TRUE(ini.Save(Path(dir / "out.ini")));
    // Expected layout: BOM, "[section]", "key = value" with single blanks around "=", CRLF line
    // ends, and a blank line closing each section.
    EXPECT_EQ(ReadBytes(dir / "out.ini"), Utf16Le(u"[install]\r\nlanguage = \uD55C\r\n\r\n"));
}

TEST(IniFile, SaveRoundTripsEveryEntry) {
    TempDir dir;
    CIniFile ini;
    // 5 sections × 30 keys give 150 entries, each value carrying a non-ASCII character through the
    // UTF-16 file.
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 30; ++k)
            ini.SetString(CString::Formatted(u"sec%d", s), CString::Formatted(u"key%d", k),
                          CString::Formatted(u"value %d.%d \u00E9", s, k));
    ASSERT_TRUE(ini.Save(Path(dir / "round.ini")));
    CIniFile back;
    ASSERT_TRUE(back.LoadFile(Path(dir / "round.ini")));
    EXPECT_EQ(back.SectionCount(), 5u);
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(back.GetValue(CString::Formatted(u"SEC%d", s), CString::Formatted(u"KEY%d", k)),
                      CString::Formatted(u"value %d.%d \u00E9", s, k));
}

// Save writes values unquoted, so reading them back applies the parse rules. ";" starts a comment,
// turning "a;b" into "a", and the surrounding blanks are trimmed.
TEST(IniFile, SaveNeverQuotesSoSpecialValuesChange) {
    TempDir dir;
    CIniFile ini;
    ini.SetString(CString(u"s"), CString(u"semi"), CString(u"a;b"));
    ini.SetString(CString(u"s"), CString(u"blank"), CString(u"  x  "));
    ASSERT_TRUE(ini.Save(Path(dir / "q.ini")));
    CIniFile back;
    ASSERT_TRUE(back.LoadFile(Path(dir / "q.ini")));
    EXPECT_EQ(back.GetValue(CString(u"s"), CString(u"semi")), "a");
    EXPECT_EQ(back.GetValue(CString(u"s"), CString(u"blank")), "x");
}

// Lowers the size files of this process may reach, so that writing fails as on a full medium
// (also for root, whom folder permissions do not stop); writes past it fail with EFBIG.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first so that a write past the limit fails with EFBIG instead of ending
    // the process. Only the soft limit is lowered, which leaves the hard limit for the destructor
    // to restore.
    explicit FileSizeLimit(rlim_t bytes) {
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // Undoes the constructor in reverse order: the limit first, then the earlier signal
    // disposition.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousSignal);
    }
    // Checked by the test so that a failed setrlimit cannot make the save failure pass without
    // ever happening.
    bool Set() const { return m_set; }

private:
    rlimit m_previous{};
    void (*m_previousSignal)(int) = nullptr;
    bool m_set = false;
};

TEST(IniFile, SaveFailureKeepsOldFileAndLeavesNoTemporary) {
    TempDir dir;
    WriteBytes(dir / "keep.ini", "[s]\nk=old\n");
    CIniFile ini;
    ini.SetString(CString(u"s"), CString(u"k"), CString(u"new value longer than the limit"));
    BOOL saved = TRUE;
    {
        // 16 bytes is less than the new document in UTF-16, so the write cannot complete.
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Set());
        // Runs inside the block while the limit is active. The block's end removes the limit
        // before the checks and the later save.
        saved = ini.Save(Path(dir / "keep.ini"));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(dir / "keep.ini"), "[s]\nk=old\n");
    std::vector<std::string> names;
    // Listing the whole folder catches a leftover temporary file whatever its name.
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"keep.ini"}) << "no temporary file left behind";
    // Without the limit the same document is saved.
    ASSERT_TRUE(ini.Save(Path(dir / "keep.ini")));
    EXPECT_NE(ReadBytes(dir / "keep.ini"), "[s]\nk=old\n");
}

// Save fails when the parent folder is missing or the target is a directory. Saving over a longer
// file must replace it completely, with no tail of the 5000 x's left.
TEST(IniFile, SaveIntoMissingFolderFailsAndReplacesWhole) {
    TempDir dir;
    CIniFile ini;
    ini.SetString(CString(u"s"), CString(u"k"), CString(u"v"));
    EXPECT_FALSE(ini.Save(Path(dir / "no/such/folder.ini")));
    EXPECT_FALSE(ini.Save(Path(dir.path())));
    WriteBytes(dir / "big.ini", std::string(5000, 'x'));
    ASSERT_TRUE(ini.Save(Path(dir / "big.ini")));
    EXPECT_EQ(ReadBytes(dir / "big.ini"), Utf16Le(u"[s]\r\nk = v\r\n\r\n"));
    int files = 0;
    // A count of one shows that the failed saves also left nothing behind.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1) << "no temporary file left behind";
}
