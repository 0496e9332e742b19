// The viewer's fourteen compiled-in language texts: their raw form, their exact key sets, their
// font and layout numbers, and that the non-English ones are translations.

#include "tests/resources/lang/GuiApplication.h"
#include "tests/resources/lang/LanguageResourceTest.h"
#include "tests/resources/lang/viewer/ViewerLanguageNames.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include <cstdio>
#include <cstdlib>

using namespace langtest;

namespace {

// Pads the number to at least three digits: 7 gives "text/IDS_STRING_K_007" and 321 gives
// "text/IDS_STRING_K_321". A four-digit number such as 3170 keeps all four digits. The
// 18-character prefix plus any int fits in the 40-byte buffer.
std::string TextKey(int number) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "text/IDS_STRING_K_%03d", number);
    return buffer;
}

// Each pair is an inclusive range, so {312, 313} adds two keys and {307, 307} adds one. A pair
// whose first number is above its last adds nothing.
KeySet TextKeys(std::initializer_list<std::pair<int, int>> ranges) {
    KeySet keys;
    for (const auto& [first, last] : ranges)
        for (int n = first; n <= last; ++n) keys.insert(TextKey(n));
    return keys;
}

// The texts English holds: the 144 of the original set, the settings-download refusals, the map
// notices, the playback messages, the failed save, the save onto the recording itself and the
// recording gone before it was saved.
KeySet EnglishTextKeys() {
    // These ranges add up to 161 keys: 111 from the first range and 50 from the ten after it.
    return TextKeys({{1, 111}, {307, 307}, {310, 310}, {312, 313}, {315, 316}, {320, 336}, {338, 344},
                     {350, 358}, {360, 362}, {370, 374}, {410, 412}});
}

// Korean returns before the erase below, so it keeps 331 to 336 and adds five keys of its own.
// Every other language drops those six, leaving 155. Hebrew also drops 321, leaving 154. Czech
// adds 131 to 137 and 300 to 306, giving 169.
KeySet ExpectedTextKeys(const std::string& name) {
    KeySet keys = EnglishTextKeys();
    if (name == "ENGLISH") return keys;
    if (name == "KOREAN") {
        for (const char* extra : {"317", "3170", "319", "3190", "337"})
            keys.insert(std::string("text/IDS_STRING_K_") + extra);
        return keys;
    }
    for (int n = 331; n <= 336; ++n) keys.erase(TextKey(n));
    if (name == "HEBREW") keys.erase(TextKey(321));
    if (name == "CZECH") keys.merge(TextKeys({{131, 137}, {300, 306}}));
    return keys;
}

// The first two are the face name and the character set. The other fifteen begin with TEXTSIZE_,
// and the tests below read those as point sizes.
const char* const kFontKeys[] = {
    "DEFAULT_UI_FACENAME", "DEFAULT_UI_CHARSET",  "TEXTSIZE_BBINFO_1",    "TEXTSIZE_BBINFO_2",
    "TEXTSIZE_BBINFO_3",   "TEXTSIZE_FULLSCR",    "TEXTSIZE_CORVANE_1",   "TEXTSIZE_CORVANE_2",
    "TEXTSIZE_CORVANE_3",  "TEXTSIZE_CORVANE_4",  "TEXTSIZE_CORVANE_BTN", "TEXTSIZE_CORVANE_LIST_BTN",
    "TEXTSIZE_SPLASH",     "TEXTSIZE_TBALOON",    "TEXTSIZE_TBALOON_NUM", "TEXTSIZE_TBALOON_SPD",
    "TEXTSIZE_TDROPBOX"};

// The layout numbers every language holds (the Setting box is wider in French).
const std::pair<const char*, int> kMenuValues[] = {
    {"PO_BTN_FILE_X", 6},          {"PO_BTN_FILE_Y", 42},
    {"SIZE_BTN_FILE_HEIGHT", 25},  {"PO_BTN_SETTING_X", 14},
    {"PO_BTN_SETTING_Y", 42},      {"SIZE_BTN_SETTING_HEIGHT", 27},
    {"SIZE_BOX_LINE_HEIGHT", 21},  {"SIZE_BOX_VERT_BORDER", 14},
    {"SIZE_BOX_FILE_WIDTH", 280},  {"SIZE_BOX_SETTING_WIDTH", 300},
    {"SIZE_BOX_SETTING_LANG_WIDTH", 250}, {"SIZE_BOX_SETTING_UNIT_WIDTH", 100},
    {"PO_BTN_FILE_LIST_X", 160},   {"SIZE_BTN_FILE_LIST_HEIGHT", 25},
    {"SIZE_BOX_FILE_LIST_WIDTH", 160}, {"SIZE_BOX_FILE_LIST_HEIGHT", 140}};

// Only the key names of kMenuValues count here. Their numbers are checked in
// MenuLayoutNumbersAreThoseOfTheMainDialog.
KeySet ExpectedKeys(const std::string& name) {
    KeySet keys = ExpectedTextKeys(name);
    for (const char* key : kFontKeys) keys.insert(std::string("font/") + key);
    for (const auto& [key, value] : kMenuValues) keys.insert(std::string("menu/") + key);
    return keys;
}

// The anchored pattern needs at least one ASCII digit and nothing else, so "", "-3", " 12" and
// "1.5" all fail. Being static, it is compiled only once.
bool IsDecimal(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// Adds no members of its own. Each test reads the loaded resource through the base's bytes_,
// values_ and name_.
class ViewerLanguage : public LanguageResourceTest {};

TEST_P(ViewerLanguage, IsUtf16LittleEndianWithByteOrderMark) {
    ASSERT_TRUE(StartsWithByteOrderMark(bytes_));
    // An odd byte count would leave half a UTF-16 code unit at the end.
    EXPECT_EQ(bytes_.size() % 2, 0);
    const std::optional<QString> text = Utf16Body(bytes_);
    ASSERT_TRUE(text.has_value());
    // Read as big-endian or as 8-bit text, the first section header would not be there.
    EXPECT_TRUE(text->startsWith(QStringLiteral("[font]")));
    // U+FFFD marks data that would not decode, and a NUL character inside the text would end a C
    // string early, so neither may appear.
    EXPECT_FALSE(text->contains(QChar(0xFFFD)));
    EXPECT_FALSE(text->contains(QChar(0)));
}

TEST_P(ViewerLanguage, HasTheLineEndsOfItsLanguage) {
    const std::optional<QString> text = Utf16Body(bytes_);
    ASSERT_TRUE(text.has_value());
    // Czech is the only language whose line-end rule differs, through the second argument.
    // Comparing with "" rather than a bool makes a failure print the fault text.
    EXPECT_EQ(LineEndFault(*text, name_ == "CZECH"), "");
}

TEST_P(ViewerLanguage, EveryLineIsASectionOrAQuotedValue) {
    const std::optional<QString> text = Utf16Body(bytes_);
    ASSERT_TRUE(text.has_value());
    const std::vector<std::string> bad = MalformedLines(*text);
    // The ternary keeps front() from being called on an empty vector. Only the first bad line is
    // reported.
    EXPECT_TRUE(bad.empty()) << "first malformed line " << (bad.empty() ? "" : bad.front());
}

TEST_P(ViewerLanguage, HasExactlyTheKeysItMust) {
    const KeySet actual = KeysOf(values_);
    const KeySet expected = ExpectedKeys(name_);
    // The two directions are compared apart, so a failure lists missing keys and unexpected keys
    // separately.
    EXPECT_EQ(Minus(expected, actual), KeySet()) << "missing: " << Describe(Minus(expected, actual));
    EXPECT_EQ(Minus(actual, expected), KeySet()) << "not expected: " << Describe(Minus(actual, expected));
}

TEST_P(ViewerLanguage, NoTextIsEmptyOrPaddedExceptTheLauncherDownloadBase) {
    // Emptiness is checked before the skip below, so key 131 must still be non-empty.
    for (const auto& [key, value] : values_) {
        EXPECT_FALSE(value.isEmpty()) << key;
        // Czech keeps the launcher's download text, which ends with the blank before the count.
        if (key == "text/IDS_STRING_K_131") continue;
        EXPECT_EQ(value, value.trimmed()) << key;
    }
}

TEST_P(ViewerLanguage, FontValuesAreUsable) {
    EXPECT_FALSE(values_["font/DEFAULT_UI_FACENAME"].isEmpty());
    const QString charset = values_["font/DEFAULT_UI_CHARSET"];
    // Korean must be 129 and Simplified Chinese 134. Every other language, Japanese and
    // Traditional Chinese included, must be 1.
    const int expectedCharset = name_ == "KOREAN" ? 129 : name_ == "CHINESESIMPLIFIED" ? 134 : 1;
    EXPECT_EQ(charset, QString::number(expectedCharset));
    for (const char* key : kFontKeys) {
        const QString value = values_[std::string("font/") + key];
        if (QString(key).startsWith(QStringLiteral("TEXTSIZE_"))) {
            // ASSERT rather than EXPECT: a non-numeric size would read as 0 through toInt and fail
            // the range checks for the wrong reason.
            ASSERT_TRUE(IsDecimal(value)) << key << " = " << value.toStdString();
            EXPECT_GE(value.toInt(), 9) << key;
            EXPECT_LE(value.toInt(), 20) << key;
        }
    }
}

// No size may exceed the English one for the same key. The five listed languages must be smaller
// on at least four of the fifteen sizes, and every other language on none. English compares equal
// with itself, so it counts zero.
TEST_P(ViewerLanguage, AsianAndCyrillicTextsUseSmallerHeights) {
    static const std::set<std::string> smaller = {"CHINESESIMPLIFIED", "CHINESETRADITIONAL", "JAPANESE",
                                                  "KOREAN", "RUSSIAN"};
    int lower = 0;
    for (const char* key : kFontKeys) {
        if (!QString(key).startsWith(QStringLiteral("TEXTSIZE_"))) continue;
        const std::string id = std::string("font/") + key;
        const int own = values_[id].toInt();
        const int english = EnglishValues().at(id).toInt();
        EXPECT_LE(own, english) << id;
        if (own < english) ++lower;
    }
    if (smaller.count(name_))
        EXPECT_GE(lower, 4);
    else
        EXPECT_EQ(lower, 0);
}

TEST_P(ViewerLanguage, MenuLayoutNumbersAreThoseOfTheMainDialog) {
    for (const auto& [key, value] : kMenuValues) {
        // French alone differs, with 335 instead of 300. The values are compared as strings, so
        // "0300" would fail.
        const int expected = (name_ == "FRENCH" && std::string(key) == "SIZE_BOX_SETTING_WIDTH") ? 335 : value;
        EXPECT_EQ(values_[std::string("menu/") + key], QString::number(expected)) << key;
    }
}

// Only text keys that both languages hold are counted. Hebrew, for example, shares 154.
TEST_P(ViewerLanguage, MostTextsAreTranslated) {
    if (name_ == "ENGLISH") GTEST_SKIP() << "the reference language";
    int shared = 0;
    int same = 0;
    for (const auto& [key, english] : EnglishValues()) {
        if (key.rfind("text/", 0) != 0) continue;
        const auto own = values_.find(key);
        if (own == values_.end()) continue;
        ++shared;
        if (own->second == english) ++same;
    }
    // Requiring more than 130 shared keys keeps the bound of 12 identical texts meaningful: a file
    // holding only a few keys cannot pass by having few to compare.
    ASSERT_GT(shared, 130);
    // Key names and units ("Ctrl + O", "F1", "km/h") may stay as they are; words may not.
    EXPECT_LE(same, 12) << same << " of " << shared << " texts equal the English ones";
}

TEST_P(ViewerLanguage, KeepsTheLineBreakMarkersOfTheEnglishTexts) {
    // Every key held by both languages is checked, font and menu keys included. The literal "//n"
    // marker must appear as often as in English, and no value may hold a backslash.
    for (const auto& [key, english] : EnglishValues()) {
        const auto own = values_.find(key);
        if (own == values_.end()) continue;
        EXPECT_EQ(own->second.count(QStringLiteral("//n")), english.count(QStringLiteral("//n"))) << key;
        EXPECT_FALSE(own->second.contains(QStringLiteral("\\"))) << key;
    }
}

TEST_P(ViewerLanguage, LanguageMenuNamesAreDistinct) {
    std::set<QString> names;
    // These fourteen numbers match the fourteen languages. A set of size 14 means no two menu
    // entries show the same name.
    for (int n : {91, 92, 93, 94, 98, 99, 100, 108, 109, 110, 111, 410, 411, 412})
        names.insert(values_[TextKey(n)]);
    EXPECT_EQ(names.size(), 14u);
}

// The font face must exist on this system (fontconfig) and cover the language's own letters.
TEST_P(ViewerLanguage, FontFaceExistsAndCoversTheTexts) {
    // QFontDatabase and QRawFont need a running QGuiApplication, so one must exist before the face
    // is looked up.
    EnsureGuiApplication();

    const QString face = values_["font/DEFAULT_UI_FACENAME"];
    ASSERT_TRUE(QFontDatabase::families().contains(face)) << face.toStdString() << " is not installed";
    const QRawFont raw = QRawFont::fromFont(QFont(face));
    ASSERT_TRUE(raw.isValid());
    for (const auto& [key, value] : values_) {
        if (key.rfind("text/", 0) != 0) continue;
        for (const QChar c : value) {
            // Only non-ASCII letters and combining marks are checked. Digits, punctuation, spaces
            // and ASCII letters are skipped, so "km/h" checks nothing while each Hebrew or Hangul
            // letter is checked.
            if (c.unicode() < 0x80 || !(c.isLetter() || c.isMark())) continue;
            EXPECT_TRUE(raw.supportsCharacter(c)) << face.toStdString() << " lacks U+" << std::hex
                                                  << static_cast<unsigned>(c.unicode()) << " of " << key;
        }
    }
}

// Each resource name is an upper-case identifier, so it can serve as the test name suffix as
// given, for example "All/ViewerLanguage.IsUtf16LittleEndianWithByteOrderMark/KOREAN".
INSTANTIATE_TEST_SUITE_P(All, ViewerLanguage, ::testing::ValuesIn(kViewerLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Lower-case and mixed-case lookups must give the same bytes as the upper-case name. The English
// check shows that lookup does not return one resource for every name.
TEST(ViewerLanguages, ResourceNamesMatchInAnyLetterCase) {
    const QByteArray upper = MustLoad("KOREAN");
    ASSERT_FALSE(upper.isEmpty());
    EXPECT_EQ(LoadLanguageResource("korean"), upper);
    EXPECT_EQ(LoadLanguageResource("Korean"), upper);
    EXPECT_NE(LoadLanguageResource("english"), upper);
}

// An unknown language, an empty name and a file-name form with an extension all find nothing.
TEST(ViewerLanguages, HoldOnlyTheFourteenLanguages) {
    EXPECT_FALSE(LoadLanguageResource("thai").has_value());
    EXPECT_FALSE(LoadLanguageResource("").has_value());
    EXPECT_FALSE(LoadLanguageResource("english.ini").has_value());
}

// English wording that the rest of the viewer quotes and relies on.
TEST(ViewerLanguages, EnglishHoldsTheQuotedTexts) {
    const std::pair<int, const char*> quoted[] = {
        {28, "Playback Speed"}, {30, "Play (Pause)"}, {31, "Space"}, {34, "Full Screen"},
        {35, "Ctrl + Enter"}, {36, "Maximize"}, {37, "Alt + Enter"}, {53, "Zoom In"},
        {54, "Screen Settings"}, {55, "Save"}, {57, "Volume"}, {66, "Viewer Ver."},
        {67, "Update to the latest version"}, {68, "Update"}, {69, "Ok"}, {70, "Vida Cam Info"},
        {71, "Model Name"}, {73, "Firmware Ver."}, {74, "Memory Size"}, {75, "Safety Camera Version"},
        {81, "Resume"}, {82, "Cannot find setting files on the memory card."}, {85, "Back to Viewer"},
        {90, "MICOM Ver."}, {105, "Video not found."}, {321, "Increase Brightness"}, {325, "Toggle Videos"},
        {327, "Notice"}, {329, "Download"}, {330, "Cancel"},
        {331, "Cannot find the setup file on the memory card.//nDownload Setting.exe file and try again."},
        {332, "Downloading the Setting.exe file."},
        {333, "This may take a while depending on the network condition."},
        {334, "Please check your PC\u2019s internet connection."},
        {335, "Could not get the download information."}, {336, "Download Complete."},
        {338, "WebView2 Runtime is required. Click here to download the installation file."},
        {339, "When playing the front and rear files of H.265 encoded video at the same time, playback may "
              "not be smooth depending on the PC specifications. If playback is not smooth, disable the "
              "'Play Front and Rear Views' function in the settings menu."},
        {340, "Do not show this message again"}};
    // Comparing std::string values makes a mismatch print both texts in readable form.
    const ValueMap& english = EnglishValues();
    for (const auto& [number, text] : quoted)
        EXPECT_EQ(english.at(TextKey(number)).toStdString(), text) << TextKey(number);
    // The zoom item and the fit-area button show the same English text.
    EXPECT_EQ(english.at(TextKey(56)), english.at(TextKey(65)));
    EXPECT_EQ(english.at("font/TEXTSIZE_SPLASH"), QStringLiteral("14"));
}

TEST(ViewerLanguages, ZoomTextsDifferOutsideEnglish) {
    for (const char* name : kViewerLanguages) {
        if (std::string(name) == "ENGLISH") continue;
        // Every language is parsed anew from its raw resource rather than through the fixture. In
        // English the two keys are equal, as EnglishHoldsTheQuotedTexts requires, so each of the
        // other thirteen must give them distinct texts.
        const ValueMap values = ParseResource(MustLoad(name));
        EXPECT_NE(values.at(TextKey(56)), values.at(TextKey(65))) << name;
    }
}

}  // namespace
