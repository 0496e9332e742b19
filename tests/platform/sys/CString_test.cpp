/*
 * Checks CString's substring, search, replace, case, trim, format, byte-conversion and tokenizing
 * behaviour against fixed expected strings. Each test builds its inputs inline and compares whole
 * results, so no state passes between tests.
 */
#include "platform/sys/CString.h"

#include <gtest/gtest.h>

TEST(CString, SubstringsClampLikeTheOriginal) {
    const CString s(u"Corvane");
    EXPECT_EQ(s.Mid(3), CString(u"vane"));
    EXPECT_EQ(s.Mid(3, 2), CString(u"va"));
    // A start past the end yields an empty string rather than failing.
    EXPECT_EQ(s.Mid(10), CString());
    // The negative start is clamped to 0 and the count is kept, so -2 with 3 gives the first three
    // characters "Cor".
    EXPECT_EQ(s.Mid(-2, 3), CString(u"Cor"));
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Right(4), CString(u"vane"));
    // A negative count gives an empty string, and an index past the end reads as character 0.
    EXPECT_EQ(s.Right(-1), CString());
    EXPECT_EQ(s.GetAt(99), 0);
}

TEST(CString, FindAndReplace) {
    CString s(u"a_R_b_R");
    EXPECT_EQ(s.Find(u"_R"), 1);
    // The search starts at index 2, which skips the match at 1 and finds the one at 5.
    EXPECT_EQ(s.Find(u"_R", 2), 5);
    EXPECT_EQ(s.Find(u"x"), -1);
    // A start past the end gives -1 instead of reading out of range.
    EXPECT_EQ(s.Find(u'b', 100), -1);
    EXPECT_EQ(s.ReverseFind(u'_'), 5);
    EXPECT_EQ(s.Replace(u"_R", u"_F"), 2);
    EXPECT_EQ(s, CString(u"a_F_b_F"));
    // An empty search string is refused, so it reports zero replacements and leaves the text
    // unchanged.
    EXPECT_EQ(s.Replace(u"", u"x"), 0);
    // Three underscores are left after the earlier replace, and all of them go.
    EXPECT_EQ(s.Remove(u'_'), 3);
    EXPECT_EQ(s, CString(u"aFbF"));
}

TEST(CString, CaseAndTrim) {
    // Ä is not ASCII, so upper-casing and CompareNoCase must handle it beyond the ASCII range;
    // Trim also drops the tab.
    CString s(u"  Ärger km/H \t");
    s.Trim();
    EXPECT_EQ(s, CString(u"Ärger km/H"));
    CString up = s;
    up.MakeUpper();
    EXPECT_EQ(up, CString(u"ÄRGER KM/H"));
    EXPECT_EQ(s.CompareNoCase(u"äRGER KM/h"), 0);
    EXPECT_LT(CString(u"abc").CompareNoCase(u"ABD"), 0);
    EXPECT_TRUE(CString(u"TEXT").EqualsNoCaseAscii(u"text"));
    CString q(u"\"quoted\"");
    // The character overload trims only that character from both ends.
    q.Trim(u'"');
    EXPECT_EQ(q, CString(u"quoted"));
}

// Each case pairs a Formatted call with its expected text, and the failure message prints the
// actual UTF-8 output.
TEST(CString, FormatConversions) {
    struct Case { CString got; const char16_t* want; };
    const CString name(u"btn_play_normal.png");
    const Case cases[] = {
        {CString::Formatted(u"%d.%d.%d.%d", 1, 5, 2, 0), u"1.5.2.0"},
        {CString::Formatted(u"[%s]", name), u"[btn_play_normal.png]"},
        {CString::Formatted(u"%s|%s", "utf8 é", L"wide"), u"utf8 é|wide"},
        {CString::Formatted(u"%02d:%02d", 5, 7), u"05:07"},
        {CString::Formatted(u"%-5s|", u"ab"), u"ab   |"},
        {CString::Formatted(u"%5.1f", 3.14159), u"  3.1"},
        {CString::Formatted(u"%x %X %u", 255, 255u, -1), u"ff FF 4294967295"},
        {CString::Formatted(u"%I64d %lld", 1LL << 40, -3LL), u"1099511627776 -3"},
        {CString::Formatted(u"100%% %c", u'x'), u"100% x"},
        {CString::Formatted(u"MapMoveToAuto('%f','%f',-1)", 37.5, 127.25), u"MapMoveToAuto('37.500000','127.250000',-1)"},
        {CString::Formatted(u"%d %d", 1), u"1 0"},  // a missing argument prints as zero, never reads past the list
        {CString::Formatted(u"%*d|%.*s", 4, 7, 2, u"abc"), u"   7|ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, CString(c.want)) << c.got.ToUtf8();
}

TEST(CString, AnsiBoundaryIsUtf8WithReplacement) {
    // 0xC3 0xA9 form a valid UTF-8 é, while the lone 0xFF becomes U+FFFD, so the output is four
    // characters.
    const char bytes[] = {'a', char(0xC3), char(0xA9), char(0xFF), 'b'};
    const CString s = AnsiToWide(bytes, sizeof bytes);
    EXPECT_EQ(s, CString(u"aé\uFFFDb"));
    EXPECT_EQ(WideToAnsi(CString(u"한국어")), std::string("한국어"));
    // A null buffer of length zero gives an empty string.
    EXPECT_TRUE(AnsiToWide(nullptr, 0).IsEmpty());
}

TEST(CString, TokenizeAndSpan) {
    const CString s(u"a,,b;c");
    int pos = 0;
    std::vector<CString> parts;
    // Tokenize moves pos past each token and sets it to -1 when no token is left, so the value
    // returned by that last call is never stored; the empty field between the two commas produces
    // no token, which leaves three parts.
    for (CString t = s.Tokenize(u",;", pos); pos != -1; t = s.Tokenize(u",;", pos)) parts.push_back(t);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], CString(u"c"));
    EXPECT_EQ(CString(u"123abc").SpanIncluding(u"0123456789"), CString(u"123"));
}
