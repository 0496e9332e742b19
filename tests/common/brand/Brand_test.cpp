/*
 * Checks the brand image library: opening a resource file, reading strings and yes/no flags by
 * numeric id, finding pictures by name, filling the global brand config, building service settings
 * with environment overrides, decoding the signing key, and tracing that keeps nothing on disk.
 * Most tests share one library that is opened once per suite from the fixture file and reached
 * through a const pointer. The program's own library file is checked on its own. Environment
 * variables are changed only through a guard that puts them back, so overrides never reach later
 * tests.
 */
#include "common/brand/BrandConfig.h"
#include "common/brand/ImageLibrary.h"
#include "common/brand/ServiceSettings.h"
#include "common/brand/Trace.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both paths come from build definitions; the second is the library file placed in the program's
// build folder, so the test that opens it depends on that file having been built.
const fs::path kFixture = BRAND_FIXTURE_RCC;
const fs::path kProgramLibrary = fs::path(CORVANE_BIN_DIR) / "VmImage.rcc";

// Opens the fixture library once for the whole suite. s_owner owns it and s_lib is the read-only
// view the tests use.
class FixtureLibrary : public ::testing::Test {
protected:
    // Open answers null when the file can't be read, as MissingOrBrokenFileIsRefused shows, so
    // s_lib may be null here.
    static void SetUpTestSuite() {
        s_owner = corvane::ImageLibrary::Open(kFixture);
        s_lib = s_owner.get();
    }
    // The view is cleared before the owner frees the library, so no pointer to freed memory is
    // left behind.
    static void TearDownTestSuite() {
        s_lib = nullptr;
        s_owner.reset();
    }
    // Fails each test with the fixture path when the suite-level open failed, instead of letting
    // it dereference a null library.
    void SetUp() override { ASSERT_NE(s_lib, nullptr) << kFixture; }
    static std::unique_ptr<corvane::ImageLibrary> s_owner;
    static const corvane::ImageLibrary* s_lib;
};
std::unique_ptr<corvane::ImageLibrary> FixtureLibrary::s_owner;
const corvane::ImageLibrary* FixtureLibrary::s_lib = nullptr;

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    // Saves any current value first. A null value unsets the variable, while an empty string sets
    // it to empty, and the two are different: ServiceSettingsWithOverrides relies on that.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // A variable that existed before is restored, even if its value was empty; one that did not
    // exist is removed. m_name keeps the caller's pointer, so the name must outlive the guard;
    // every caller here passes a literal.
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

// One row of the flag table: a string id and the flag value expected for it.
struct FlagCase {
    UINT id;
    BOOL on;
};

class BrandFlags : public FixtureLibrary, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(BrandFlags, SwitchTable) { EXPECT_EQ(LoadImageDllFlag(s_lib, GetParam().id), GetParam().on) << GetParam().id; }

// The trailing comments give each id's stored text. The rows expect yes, true or 1 in any letter
// case, with blanks or tabs around them, to read TRUE. Any other text, including 01, on, true1,
// empty text and ids that are missing, reads FALSE.
INSTANTIATE_TEST_SUITE_P(Table, BrandFlags,
                         ::testing::Values(FlagCase{100004, TRUE},    // " Yes "
                                           FlagCase{100005, TRUE},    // TRUE
                                           FlagCase{100006, TRUE},    // 1
                                           FlagCase{200004, TRUE},    // yes
                                           FlagCase{200005, TRUE},    // tab, true, blanks
                                           FlagCase{200006, TRUE},    // " 1 "
                                           FlagCase{200001, FALSE},   // 01
                                           FlagCase{200002, FALSE},   // on
                                           FlagCase{200003, FALSE},   // true1
                                           FlagCase{200007, FALSE},   // 0
                                           FlagCase{200008, FALSE},   // false
                                           FlagCase{200009, FALSE},   // empty
                                           FlagCase{100002, FALSE},   // missing
                                           FlagCase{424242, FALSE}),  // missing
                         [](const ::testing::TestParamInfo<FlagCase>& info) {
                             // Names each case after its id, for example Id200004, so a failing
                             // row can be found in the table.
                             return "Id" + std::to_string(info.param.id);
                         });

TEST_F(FixtureLibrary, StringsByIdWithCap) {
    EXPECT_EQ(LoadImageDllString(s_lib, 100000), "https://fixture.example/");
    EXPECT_EQ(LoadImageDllString(s_lib, 100001), "Splash words");
    // The flag table reads this same id as TRUE, so flags are compared after trimming while
    // strings keep their blanks.
    EXPECT_EQ(LoadImageDllString(s_lib, 100004), " Yes ") << "quoted blanks are kept";
    EXPECT_EQ(LoadImageDllString(s_lib, 100002), "") << "missing id";
    EXPECT_EQ(LoadImageDllString(nullptr, 100000), "") << "no library";

    // The stored text repeats the ten letters a to j and is cut at 254 units: 25 full runs make
    // 250 units, and 4 more end it with abcd.
    const CString longText = LoadImageDllString(s_lib, 200010);
    EXPECT_EQ(longText.GetLength(), 254);
    EXPECT_EQ(longText.Left(10), "abcdefghij");
    EXPECT_EQ(longText.Right(4), "abcd") << "254 = 25 * 10 + 4";

    // At this id a surrogate pair would straddle the 254-unit cut. Both halves are dropped, which
    // leaves 253 units ending in a plain a.
    const CString cutPair = LoadImageDllString(s_lib, 200011);
    EXPECT_EQ(cutPair.GetLength(), 253) << "a surrogate pair at the cut is dropped whole";
    EXPECT_EQ(LoadImageDllString(s_lib, 200011).Right(1), "a");
}

// Names match in any letter case. A missing name gives no data and an empty path, while a found
// one gives a path to a file that exists.
TEST_F(FixtureLibrary, PicturesByNameInAnyCase) {
    const auto data = s_lib->LoadPicture(CString(u"test_pic.PNG"));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->toStdString(), "not really a picture");
    EXPECT_FALSE(s_lib->LoadPicture(CString(u"missing.png")).has_value());
    EXPECT_TRUE(s_lib->PicturePath(CString(u"missing.png")).isEmpty());
    EXPECT_TRUE(QFile::exists(s_lib->PicturePath(CString(u"TEST_PIC.png"))));
}

// Goes through global state. LoadImageLibrary sets the global library (g_hImageDll, as checked
// below), LoadBrandStrings copies its texts and flags into g_brandConfig, and the overloads that
// take only an id read from that global library. The library stays loaded after this test.
TEST_F(FixtureLibrary, BrandConfigFromTheLoadedLibrary) {
    ASSERT_TRUE(LoadImageLibrary(kFixture));
    LoadBrandStrings();
    EXPECT_EQ(g_brandConfig.strWebAddress, "https://fixture.example/");
    EXPECT_EQ(g_brandConfig.strSplashText, "Splash words");
    EXPECT_EQ(g_brandConfig.strReserved, "");
    EXPECT_EQ(g_brandConfig.strWindowTitle, "Fixture Title");
    EXPECT_EQ(g_brandConfig.strModelName, "FIXMODEL");
    EXPECT_TRUE(g_brandConfig.bFirmwareUpdate);
    EXPECT_TRUE(g_brandConfig.bSafetyDbUpdate);
    EXPECT_TRUE(g_brandConfig.bViewerUpdate);
    EXPECT_EQ(LoadImageDllString(IDS_BRAND_WINDOW_TITLE), "Fixture Title");
    EXPECT_TRUE(LoadImageDllFlag(IDS_BRAND_FIRMWARE_UPDATE));
    EXPECT_TRUE(LoadImageLibrary()) << "a library is already loaded";
}

// With every override unset, and the support page override set to empty, all settings come from
// the library. The library's key decodes to the 32 bytes 0 to 31.
TEST_F(FixtureLibrary, ServiceSettingsWithOverrides) {
    ScopedEnv a("CORVANE_VERSION_SERVICE_URL", nullptr);
    ScopedEnv b("CORVANE_DOWNLOAD_SERVER_URL", nullptr);
    ScopedEnv c("CORVANE_SUPPORT_PAGE_URL", "");
    ScopedEnv d("CORVANE_SIGNING_PUBLIC_KEY", nullptr);
    ServiceSettings s = LoadServiceSettings(s_lib);
    EXPECT_EQ(s.strVersionServiceUrl, "http://version.fixture.example");
    EXPECT_EQ(s.strDownloadServerUrl, "http://db.fixture.example");
    EXPECT_EQ(s.strSupportPageUrl, "http://www.fixture.example/Support/Download") << "an empty override is ignored";
    const auto key = DecodeSigningPublicKey(s.strSigningPublicKey);
    ASSERT_TRUE(key.has_value());
    for (int i = 0; i < 32; ++i) EXPECT_EQ((*key)[i], i);

    // Guards declared later are destroyed first, so e to h restore the unset state made by a to d,
    // and a to d then restore the values from before the test.
    ScopedEnv e("CORVANE_VERSION_SERVICE_URL", "http://127.0.0.1:18080");
    ScopedEnv f("CORVANE_DOWNLOAD_SERVER_URL", "http://127.0.0.1:18081");
    ScopedEnv g("CORVANE_SUPPORT_PAGE_URL", "http://127.0.0.1:18082/Support/Download");
    ScopedEnv h("CORVANE_SIGNING_PUBLIC_KEY", "//////////////////////////////////////////8=");
    {
        // In test mode all four values, the signing key among them, are taken from the
        // environment.
        ScopedEnv test("CORVANE_TEST", "1");
        s = LoadServiceSettings(s_lib);
        EXPECT_EQ(s.strVersionServiceUrl, "http://127.0.0.1:18080");
        EXPECT_EQ(s.strDownloadServerUrl, "http://127.0.0.1:18081");
        EXPECT_EQ(s.strSupportPageUrl, "http://127.0.0.1:18082/Support/Download");
        EXPECT_EQ(s.strSigningPublicKey, "//////////////////////////////////////////8=");
    }
    {
        // Outside test mode the URL overrides still apply, but the key stays the library's.
        ScopedEnv test("CORVANE_TEST", nullptr);
        s = LoadServiceSettings(s_lib);
        EXPECT_EQ(s.strVersionServiceUrl, "http://127.0.0.1:18080");
        EXPECT_EQ(s.strSigningPublicKey, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=")
            << "outside test runs the key is never taken from the environment";
    }
}

// Blanks around the text are trimmed. The text must be valid base64 that decodes to exactly 32
// bytes, so 31 bytes, bad characters, empty text and a non-ASCII character are each refused.
TEST(SigningKey, DecodeOnlyWholeKeys) {
    EXPECT_TRUE(DecodeSigningPublicKey(CString(u" AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8= ")).has_value());
    EXPECT_FALSE(DecodeSigningPublicKey(CString(u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==")).has_value())
        << "31 bytes";
    EXPECT_FALSE(DecodeSigningPublicKey(CString(u"not base64 at all!")).has_value());
    EXPECT_FALSE(DecodeSigningPublicKey(CString()).has_value());
    EXPECT_FALSE(DecodeSigningPublicKey(CString(u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh\u00E9=")).has_value());
}

// A missing path, a folder, and a file that starts with qres but isn't a resource file are all
// refused.
TEST(ImageLibraryFile, MissingOrBrokenFileIsRefused) {
    EXPECT_EQ(corvane::ImageLibrary::Open("/nonexistent/VmImage.rcc"), nullptr);
    EXPECT_EQ(corvane::ImageLibrary::Open(fs::temp_directory_path()), nullptr);
    const fs::path junk = fs::temp_directory_path() / "brand-test-junk.rcc";
    {
        std::ofstream out(junk, std::ios::binary);
        out << "qres but not really";
    }
    EXPECT_EQ(corvane::ImageLibrary::Open(junk), nullptr);
    fs::remove(junk);

    // A failed LoadImageLibrary must leave the already loaded global library in place.
    HIMAGELIB before = g_hImageDll;
    EXPECT_FALSE(LoadImageLibrary("/nonexistent/VmImage.rcc"));
    EXPECT_EQ(g_hImageDll, before);
}

// The shipped library must carry a non-empty string for every id from IDS_BRAND_WEB_ADDRESS to
// IDS_BRAND_MODEL_NAME. The loop counts through them, so the ids must be consecutive.
TEST(ImageLibraryFile, ProgramLibraryCarriesTheBrand) {
    const auto lib = corvane::ImageLibrary::Open(kProgramLibrary);
    ASSERT_NE(lib, nullptr) << kProgramLibrary;
    EXPECT_EQ(LoadImageDllString(lib.get(), IDS_BRAND_WINDOW_TITLE), "Corvane");
    for (UINT id = IDS_BRAND_WEB_ADDRESS; id <= IDS_BRAND_MODEL_NAME; ++id)
        EXPECT_FALSE(LoadImageDllString(lib.get(), id).IsEmpty()) << id;
    EXPECT_TRUE(LoadImageDllString(lib.get(), IDS_BRAND_WEB_ADDRESS).Left(8) == "https://");
    // With test mode and the URL override off, the settings come only from the library, and the
    // library must give complete settings with a key that decodes.
    ScopedEnv test("CORVANE_TEST", nullptr);
    ScopedEnv a("CORVANE_VERSION_SERVICE_URL", nullptr);
    const ServiceSettings s = LoadServiceSettings(lib.get());
    EXPECT_FALSE(s.strVersionServiceUrl.IsEmpty());
    EXPECT_FALSE(s.strDownloadServerUrl.IsEmpty());
    EXPECT_FALSE(s.strSupportPageUrl.IsEmpty());
    EXPECT_TRUE(DecodeSigningPublicKey(s.strSigningPublicKey).has_value());
}

TEST(Trace, DiscardsLinesAndWritesNoFile) {
    // The trace is given a folder and traced to from several threads at once, from inside that
    // folder; neither it nor the working folder gets a log.
    std::string t = (std::filesystem::temp_directory_path() / "corvane-trace-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place inside t's buffer, so afterwards t names the folder it
    // created.
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    const std::filesystem::path folder = t;
    const auto previous = std::filesystem::current_path();
    // Moving into the folder means a log written relative to the working folder would also land
    // there and fail the emptiness check.
    std::filesystem::current_path(folder);
    EXPECT_TRUE(OpenTraceLog());
    SetTraceFolder(CString(folder.string() + "/"));
    std::vector<std::thread> threads;
    // Four threads each trace 200 lines, so 800 calls run at once, and each call must still return
    // true.
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([n] {
            for (int i = 0; i < 200; ++i)
                EXPECT_TRUE(DebugTrace(CString::Formatted(u"Corvane---->VideoPlay START. CurrentState[%d]", n * 1000 + i)));
        });
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(CloseTraceLog());
    // The working folder is restored before the temporary folder is removed.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << std::filesystem::directory_iterator(folder)->path();
    std::filesystem::remove_all(folder);
}
