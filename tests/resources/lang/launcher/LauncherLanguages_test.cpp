// The launcher's fifteen compiled-in language texts: raw form, key set, and that the prompts keep
// their printf arguments and are translated.

#include "tests/resources/lang/LanguageResourceTest.h"

#include <gtest/gtest.h>

using namespace langtest;

namespace {

// Each name is loaded as a LANGUAGE resource and also becomes the name of its test instance.
const char* const kLanguages[] = {"ARABIC",  "CHINESESIMPLIFIED", "CHINESETRADITIONAL", "CZECH",  "ENGLISH",
                                  "FRENCH",  "GERMAN",            "HEBREW",             "ITALIAN", "JAPANESE",
                                  "KOREAN",  "PORTUGUESE",        "RUSSIAN",            "SPANISH", "THAI"};

// IDS_STRING131 through IDS_STRING137, all in the [text] section: seven keys, which every language
// must have exactly.
KeySet ExpectedKeys() {
    KeySet keys;
    for (int n = 131; n <= 137; ++n) keys.insert("text/IDS_STRING" + std::to_string(n));
    return keys;
}

// The printf conversions of a text, in order ("%s%s").
std::string Conversions(const QString& text) {
    // A printf conversion: flags, width, optional precision, then a letter or %, so "%-5.2f" and
    // "%%" each count as one.
    static const QRegularExpression conversion(QStringLiteral("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]"));
    std::string out;
    for (auto it = conversion.globalMatch(text); it.hasNext();) out += it.next().captured(0).toStdString();
    return out;
}

class LauncherLanguage : public LanguageResourceTest {};

TEST_P(LauncherLanguage, IsUtf16WithByteOrderMarkAndTheRightLineEnds) {
    ASSERT_TRUE(StartsWithByteOrderMark(bytes_));
    const std::optional<QString> text = Utf16Body(bytes_);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QStringLiteral("[text]")));
    // CZECH alone must use LF line ends, while every other language must use CR LF.
    EXPECT_EQ(LineEndFault(*text, name_ == "CZECH"), "");
    const std::vector<std::string> bad = MalformedLines(*text);
    EXPECT_TRUE(bad.empty()) << "first malformed line " << (bad.empty() ? "" : bad.front());
}

TEST_P(LauncherLanguage, HasExactlyTheSevenTexts) {
    const KeySet actual = KeysOf(values_);
    EXPECT_EQ(actual, ExpectedKeys()) << "has: " << Describe(actual);
    // Beyond having the right keys, no text may be blank or only spaces.
    for (const auto& [key, value] : values_) EXPECT_FALSE(value.trimmed().isEmpty()) << key;
}

TEST_P(LauncherLanguage, PromptsKeepTheirArguments) {
    // values_[key] adds an empty text when the key is missing, and its empty conversion list then
    // differs from English wherever English has any.
    for (const auto& [key, english] : EnglishValues())
        EXPECT_EQ(Conversions(values_[key]), Conversions(english)) << key;
    // These pin the English reference too, so all languages cannot agree on a wrong count.
    EXPECT_EQ(Conversions(values_["text/IDS_STRING133"]), "%s");
    EXPECT_EQ(Conversions(values_["text/IDS_STRING135"]), "%s%s");
}

// The progress text is the base text followed by the byte counts or " ends. Installing".
TEST_P(LauncherLanguage, DownloadBaseTextEndsWithABlank) {
    // Without the trailing blank, the base text would run straight into the counts appended after
    // it.
    EXPECT_TRUE(values_["text/IDS_STRING131"].endsWith(u' '));
}

TEST_P(LauncherLanguage, TextsAreTranslated) {
    // English is the reference the others are compared with, so comparing it with itself would
    // always fail.
    if (name_ == "ENGLISH") GTEST_SKIP() << "the reference language";
    // Every text must differ from the English one.
    for (const auto& [key, english] : EnglishValues()) EXPECT_NE(values_[key], english) << key;
}

// The parameter's own name labels each instance in the report, instead of an index.
INSTANTIATE_TEST_SUITE_P(All, LauncherLanguage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// IDS_STRING136 is the only one of the seven texts whose English wording this test does not pin.
TEST(LauncherLanguages, EnglishHoldsTheQuotedTexts) {
    const ValueMap& english = EnglishValues();
    EXPECT_EQ(english.at("text/IDS_STRING131"), QStringLiteral("Downloading "));
    EXPECT_EQ(english.at("text/IDS_STRING132"),
              QStringLiteral("It may take longer depending on your network condition."));
    EXPECT_EQ(english.at("text/IDS_STRING133"),
              QStringLiteral("New version of Corvane(%s) is now available. Do you want to upgrade now?"));
    EXPECT_EQ(english.at("text/IDS_STRING134"), QStringLiteral("Failed to download updates"));
    EXPECT_EQ(english.at("text/IDS_STRING135"),
              QStringLiteral("New version of %s(%s) firmware is now available. Do you want to upgrade now?"));
    EXPECT_EQ(english.at("text/IDS_STRING137"), QStringLiteral("Cancel"));
}

TEST(LauncherLanguages, NamesMatchInAnyLetterCaseAndNoViewerTextsAreLinked) {
    const QByteArray thai = MustLoad("THAI");
    // Resource names are looked up in any letter case, so "thai" must give the same bytes as
    // "THAI".
    EXPECT_EQ(LoadLanguageResource("thai"), thai);
    // The viewer's texts carry a font section; the launcher's never do.
    const ValueMap english = ParseResource(MustLoad("english"));
    // Only the viewer's texts carry a [font] section, so finding one here would mean the viewer's
    // text was linked in under the launcher's name.
    EXPECT_EQ(english.count("font/DEFAULT_UI_FACENAME"), 0u);
    // An unknown language gives no value instead of an empty text.
    EXPECT_FALSE(LoadLanguageResource("klingon").has_value());
}

}  // namespace
