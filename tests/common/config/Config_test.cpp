/*
 * Tests the language store CLanguageIni, which is loaded from built-in resources with a fallback
 * language behind it. It also tests the global facade over the store (language name, text, and
 * menu and font metrics) and the per-user settings file. While nothing is loaded, text lookups
 * answer "Error Loading" and numeric ones answer 0. The settings tests run in a fixture that
 * points XDG_CONFIG_HOME at a fresh temporary folder and writes the file as UTF-16LE with a
 * byte-order mark.
 */
#include "common/config/Config.h"

#include "platform/sys/Paths.h"
#include "tests/support/TempFolderEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Texts expected from the korean resource, written as escapes.
const CString kKoreanDownload(u"\uC124\uC815 \uB2E4\uC6B4\uB85C\uB4DC");
const CString kKoreanOpen(u"\uC5F4\uAE30");

// Writes the byte-order mark FF FE, then each code unit low byte first. For example, u"A" (0x0041)
// becomes FF FE 41 00. Surrogate halves are written as plain units.
std::string Utf16Le(const std::u16string& text) {
    std::string out("\xFF\xFE", 2);
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// Points the per-user config folder at a fresh temporary folder for one test.
class ConfigFolderFixture : public corvane::testsupport::TempFolderEnv {
protected:
    // The base class takes the variable to point and a mkdtemp-style template for the folder.
    ConfigFolderFixture()
        : TempFolderEnv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "config-test-XXXXXX").string()) {}
    // The settings file lives in a corvane subfolder of the temporary folder, so the tests can
    // also check whether that subfolder was created.
    fs::path Folder() const { return m_folder / "corvane"; }
    // Writes in binary mode, so the \r\n in the text reaches the file unchanged.
    void WriteConfig(const std::u16string& text) {
        fs::create_directories(Folder());
        std::ofstream out(Folder() / "corvane.ini", std::ios::binary);
        const std::string bytes = Utf16Le(text);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace

// ---- CLanguageIni over resources ----------------------------------------------------------

TEST(LanguageIni, NotLoadedAnswersErrorLoading) {
    // A store that was never loaded refuses changes and saves.
    CLanguageIni store;
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_001")), "Error Loading");
    EXPECT_FALSE(store.SetString(CString(u"k"), CString(u"v"), CString(u"text")));
    EXPECT_FALSE(store.Save(CString(u"/nonexistent/never.ini")));
}

// Keys missing or empty in the first language are answered from the fallback. Keys in neither
// answer empty, not "Error Loading". The second argument picks a section other than the default.
TEST(LanguageIni, LanguageWithEnglishBehind) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString(u"french"), CString(u"english")));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_001")), "Ouvrir");
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_331")), "Download settings") << "missing: English";
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_004")), "English only") << "empty: English";
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_999")), "") << "missing in both";
    EXPECT_EQ(store.GetString(CString(u"DEFAULT_UI_FACENAME"), CString(u"FONT")), "Verdana");
}

// A later load is laid over the earlier one, not put in its place. Keys the new language has
// replace the old text, and keys it lacks keep the previous language's text.
TEST(LanguageIni, SecondLanguageIsLaidOverTheFirst) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString(u"KOREAN"), CString(u"english")));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_001")), kKoreanOpen);
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_005")), "Fallback for empty");
    ASSERT_TRUE(store.LoadResources(CString(u"FRENCH"), CString(u"english")));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_001")), "Ouvrir") << "present in both: the new text";
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_331")), kKoreanDownload)
        << "lacking in the new language: the previous language's text stays";
}

TEST(LanguageIni, EscapesBecomeLineBreaks) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString(u"english"), CString(u"english")));
    // K_003 shows that text containing //n is kept as it is and is not turned into a line break.
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_002")), CString(u"Line one\nLine two\r"));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_003")), "Keep//nthis");
}

// A failed load, whether the language or the fallback is missing, leaves the store wholly
// unloaded. An empty fallback name loads the primary language alone.
TEST(LanguageIni, MissingResourceFailsAndUnloads) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString(u"korean"), CString(u"english")));
    EXPECT_FALSE(store.LoadResources(CString(u"klingon"), CString(u"english")));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_001")), "Error Loading");
    EXPECT_FALSE(store.LoadResources(CString(u"korean"), CString(u"klingon"))) << "a missing fallback fails too";
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_TRUE(store.LoadResources(CString(u"korean"), CString()));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_001")), kKoreanOpen);
}

// SetString changes only the primary layer. Key and section names match in any letter case, and an
// unknown section is created.
TEST(LanguageIni, SetStringChangesPrimaryOnly) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString(u"french"), CString(u"english")));
    EXPECT_TRUE(store.SetString(CString(u"IDS_STRING_K_331"), CString(u"Paramètres"), CString(u"text")));
    EXPECT_EQ(store.GetString(CString(u"IDS_STRING_K_331")), CString(u"Paramètres"));
    EXPECT_TRUE(store.SetString(CString(u"NEW"), CString(u"x"), CString(u"newsection")));
    EXPECT_EQ(store.GetString(CString(u"new"), CString(u"NEWSECTION")), "x");
}

// Three readers look up one key while 300 reloads run. Each answer must be one of the three
// languages' texts, never "Error Loading" or empty, so a reload must not expose a half-loaded
// store.
TEST(LanguageIni, LookupsWhileLanguagesChange) {
    CLanguageIni store;
    ASSERT_TRUE(store.LoadResources(CString(u"english"), CString(u"english")));
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const CString v = store.GetString(CString(u"IDS_STRING_K_001"));
                if (v != "Open" && v != "Ouvrir" && v != kKoreanOpen) ++unexpected;
            }
        });
    }
    // i % 3 cycles through korean, french and english.
    for (int i = 0; i < 300; ++i)
        store.LoadResources(CString(i % 3 == 0 ? u"korean" : i % 3 == 1 ? u"french" : u"english"),
                            CString(u"english"));
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(unexpected, 0);
}

// ---- the facade ----------------------------------------------------------------------------

TEST(LanguageFacade, NamesInAnyCaseAndNumbers) {
    // The name is kept as it was typed. Menu height is lines times line height plus a border: for
    // korean, 4 × 20 + 10 = 90.
    ASSERT_TRUE(LoadLanguage(CString(u"KOREAN")));
    EXPECT_EQ(GetLanguageName(), "KOREAN");
    EXPECT_EQ(GetLangText(CString(u"IDS_STRING_K_001")), kKoreanOpen);
    ASSERT_TRUE(LoadLanguage(CString(u"korean")));
    EXPECT_EQ(GetLanguageName(), "korean");
    EXPECT_EQ(GetMenuHeight(4), 4 * 20 + 10);
    EXPECT_EQ(GetFontFaceName(), "Noto Sans CJK KR");

    // After a failed load the name stays, but every text reads "Error Loading" and every number
    // reads 0.
    EXPECT_FALSE(LoadLanguage(CString(u"klingon")));
    EXPECT_EQ(GetLanguageName(), "korean") << "a failed load keeps the name";
    EXPECT_EQ(GetLangText(CString(u"IDS_STRING_K_001")), "Error Loading");
    EXPECT_EQ(GetFontFaceName(), "Error Loading");
    EXPECT_EQ(GetFontValue(CString(u"TEXTSIZE_CORVANE_1")), 0);
    EXPECT_EQ(GetMenuHeight(4), 0);

    ASSERT_TRUE(LoadLanguage(CString(u"English")));
    EXPECT_EQ(GetLanguageName(), "English");
    // 4 × 21 + 14 = 98.
    EXPECT_EQ(GetMenuHeight(4), 98) << "4 lines of 21 plus a border of 14";
    EXPECT_EQ(GetMenuValue(CString(u"size_box_line_height")), 21);
    EXPECT_EQ(GetFontValue(CString(u"TEXTSIZE_CORVANE_1")), 13);
    EXPECT_EQ(GetFontValue(CString(u"TEXTSIZE_SPLASH")), 0) << "text starting with a letter";
    EXPECT_EQ(GetFontValue(CString(u"TEXTSIZE_MISSING")), 0);
    EXPECT_EQ(GetFontFaceName(), "Verdana");
}

// ---- the settings file ---------------------------------------------------------------------

TEST_F(ConfigFolderFixture, MissingSettingsFileIsNeverCreated) {
    // A missing file is never created: loading fails, values read "Error Loading", setting and
    // saving fail, and neither the file nor its folder appears.
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(GetInstallValue(CString(u"language")), "Error Loading");
    EXPECT_FALSE(SetInstallValue(CString(u"language"), CString(u"korean")));
    EXPECT_FALSE(SaveConfig());
    EXPECT_FALSE(fs::exists(Folder() / "corvane.ini"));
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(ConfigFolderFixture, SettingsReadChangedAndSaved) {
    // Quotes around a value and a trailing ; comment are removed, and keys match in any letter
    // case. A missing key in a loaded file reads empty, unlike the "Error Loading" answered while
    // nothing is loaded.
    WriteConfig(u"[install]\r\nlanguage = \"korean\"\r\nunit = mph ; user choice\r\nhevc_alert = true\r\n");
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(GetInstallValue(CString(u"LANGUAGE")), "korean");
    EXPECT_EQ(GetInstallValue(CString(u"unit")), "mph");
    EXPECT_EQ(GetInstallValue(CString(u"playtype")), "");
    EXPECT_TRUE(SetInstallValue(CString(u"hevc_alert"), CString(u"false")));
    EXPECT_EQ(GetInstallValue(CString(u"hevc_alert")), "false");
    ASSERT_TRUE(SaveConfig());

    // Reading the file again shows the change was written to disk along with the keys that were
    // not touched.
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(GetInstallValue(CString(u"hevc_alert")), "false");
    EXPECT_EQ(GetInstallValue(CString(u"language")), "korean");

    EXPECT_EQ(GetInstallValue(CString(u"unit")), "mph") << "untouched keys are kept";
}

// A file of 1,000,001 blanks must fail to load. The store stays unloaded, and SaveConfig must then
// refuse rather than overwrite the file.
TEST_F(ConfigFolderFixture, UnloadableSettingsFileLeavesStoreUnloaded) {
    fs::create_directories(Folder());
    {
        std::ofstream out(Folder() / "corvane.ini", std::ios::binary);
        out << std::string(1'000'001, ' ');
    }
    EXPECT_FALSE(LoadConfig());
    EXPECT_EQ(GetInstallValue(CString(u"language")), "Error Loading");
    EXPECT_FALSE(SaveConfig());
    EXPECT_EQ(fs::file_size(Folder() / "corvane.ini"), 1'000'001u) << "the file is left as it was";
}
