// The viewer's language texts as the language store serves them: overlays of one language over
// another, English behind texts a language lacks, and the layout numbers the main dialog reads.

#include "common/config/Config.h"
#include "common/config/LanguageIni.h"
#include "tests/resources/lang/LangResourceCheck.h"

#include <gtest/gtest.h>

using namespace langtest;

namespace {

// The six download texts, K_331 to K_336, that French lacks and Korean has.
const char* const kDownloadTexts[] = {"IDS_STRING_K_331", "IDS_STRING_K_332", "IDS_STRING_K_333",
                                      "IDS_STRING_K_334", "IDS_STRING_K_335", "IDS_STRING_K_336"};

// Reads a text straight from the compiled-in resource, without the store, to give an expected
// value. It returns empty when the language or the key is missing.
QString ResourceText(const char* language, const char* key) {
    const std::optional<QByteArray> bytes = LoadLanguageResource(language);
    if (!bytes) return {};
    const ValueMap values = ParseResource(*bytes);
    const auto found = values.find(std::string("text/") + key);
    return found == values.end() ? QString() : found->second;
}

// The store's answer for a key of the viewer's texts.
QString StoreText(CLanguageIni& store, const char* key) { return store.GetString(CString(key)).ToQString(); }

TEST(LanguageStore, KoreanThenFrenchKeepsTheKoreanDownloadTexts) {
    CLanguageIni store;
    // The second argument names the language that fills the keys the first lacks.
    ASSERT_TRUE(store.LoadResources(CString("korean"), CString("english")));
    // Loading French after Korean must overlay the store, not reset it: keys French lacks keep
    // their Korean texts instead of falling back to English.
    ASSERT_TRUE(store.LoadResources(CString("french"), CString("english")));
    for (const char* key : kDownloadTexts) {
        const QString korean = ResourceText("KOREAN", key);
        ASSERT_FALSE(korean.isEmpty()) << key;
        // Korean must differ from English here, or the check below could not tell the two apart.
        EXPECT_NE(korean, ResourceText("ENGLISH", key)) << key;
        EXPECT_EQ(StoreText(store, key), korean) << key;
    }
    // Texts French has are French.
    EXPECT_EQ(StoreText(store, "IDS_STRING_K_001"), ResourceText("FRENCH", "IDS_STRING_K_001"));
    EXPECT_EQ(StoreText(store, "IDS_STRING_K_105"), ResourceText("FRENCH", "IDS_STRING_K_105"));
}

// With French loaded first, the download texts French lacks come from English.
TEST(LanguageStore, FrenchAloneShowsEnglishDownloadTexts) {
    CLanguageIni store;
    // The upper-case name must load the same as the lower-case ones.
    ASSERT_TRUE(store.LoadResources(CString("FRENCH"), CString("english")));
    for (const char* key : kDownloadTexts) {
        const QString english = ResourceText("ENGLISH", key);
        ASSERT_FALSE(english.isEmpty()) << key;
        EXPECT_EQ(StoreText(store, key), english) << key;
    }
    EXPECT_EQ(StoreText(store, "IDS_STRING_K_001"), QStringLiteral("Fichier"));
}

// Hebrew has no IDS_STRING_K_321, so English fills it, while its own K_325 is still served.
TEST(LanguageStore, HebrewShowsTheEnglishBrightnessTooltip) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString("hebrew"), CString("english")));
    EXPECT_EQ(StoreText(store, "IDS_STRING_K_321"), QStringLiteral("Increase Brightness"));
    EXPECT_EQ(StoreText(store, "IDS_STRING_K_325"), ResourceText("HEBREW", "IDS_STRING_K_325"));
}

// The "//n" marker reaches the caller as written, and any line break is left to the caller.
TEST(LanguageStore, LineBreakMarkersReachTheCallerUnchanged) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString("english"), CString("english")));
    const QString prompt = StoreText(store, "IDS_STRING_K_331");
    EXPECT_TRUE(prompt.contains(QStringLiteral("memory card.//nDownload")));
    EXPECT_FALSE(prompt.contains(u'\n'));
}

// Through the program-wide facade, as the main dialog reads its layout.
TEST(LanguageStore, FacadeGivesTheMainDialogNumbers) {
    ASSERT_TRUE(LoadLanguage(CString("english")));
    EXPECT_EQ(GetMenuValue(CString("SIZE_BOX_SETTING_WIDTH")), 300);
    // Menu height is 21 per item plus 14: 3 items give 77 and 14 give 308.
    EXPECT_EQ(GetMenuHeight(3), 3 * 21 + 14);
    EXPECT_EQ(GetMenuHeight(14), 14 * 21 + 14);
    EXPECT_EQ(GetFontValue(CString("TEXTSIZE_SPLASH")), 14);
    EXPECT_EQ(GetFontFaceName(), CString("Noto Sans"));

    // French has its own box width, and loading English again must restore 300 instead of keeping
    // French's value.
    ASSERT_TRUE(LoadLanguage(CString("french")));
    EXPECT_EQ(GetMenuValue(CString("SIZE_BOX_SETTING_WIDTH")), 335);
    ASSERT_TRUE(LoadLanguage(CString("english")));
    EXPECT_EQ(GetMenuValue(CString("SIZE_BOX_SETTING_WIDTH")), 300);

    ASSERT_TRUE(LoadLanguage(CString("korean")));
    // The [font] section also carries the per-language character set number.
    EXPECT_EQ(GetFontValue(CString("DEFAULT_UI_CHARSET")), 129);
    EXPECT_EQ(GetLangText(CString("IDS_STRING_K_105")).ToQString(), ResourceText("KOREAN", "IDS_STRING_K_105"));
}

}  // namespace
