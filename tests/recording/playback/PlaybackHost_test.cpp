/*
 * Checks that ShowHookedMessageBox hands a host the loaded language's button texts together with
 * the caller's text and type, and returns the host's answer. It also checks that a host overriding
 * only MessageBox gets exactly one plain call.
 */
#include "common/config/Config.h"
#include "recording/playback/PlaybackHost.h"

#include <gtest/gtest.h>

using namespace corvane::playback;

namespace {

class LabelHost : public IPlaybackHost {
public:
    CString yes, no, text;
    UINT type = 0;
    int MessageBox(const CString&, const CString&, UINT) override { return kAnswerOk; }
    int MessageBoxWithButtonTexts(const CString& t, const CString&, UINT ty, const CString& y,
                                  const CString& n) override
    {
        text = t;
        type = ty;
        yes = y;
        no = n;
        // A distinctive answer, so the test can see ShowHookedMessageBox return the host's value
        // unchanged.
        return 6;
    }
};

class PlainHost : public IPlaybackHost {
public:
    int calls = 0;
    // Overrides only the plain box; the returned count shows how many times it was called.
    int MessageBox(const CString&, const CString&, UINT) override { return ++calls; }
};

}  // namespace

TEST(PlaybackHost, HookedBoxCarriesTheLanguageButtonTexts)
{
    // The buttons read "download" and "cancel" in the language loaded, each in its place.
    const struct { const char16_t *language, *yes, *no; } cases[] = {
        {u"english", u"Download", u"Cancel"},
        {u"german", u"Herunterladen", u"Abbrechen"},
    };
    for (const auto& c : cases) {
        // Loaded before each host is made, so the texts must come from this language.
        ASSERT_TRUE(LoadLanguage(c.language));
        LabelHost host;
        EXPECT_EQ(ShowHookedMessageBox(&host, CString("Get it?"), CString("Codec"), 4), 6);
        EXPECT_EQ(host.text, CString("Get it?"));
        EXPECT_EQ(host.type, 4u);
        EXPECT_EQ(host.yes, CString(c.yes));
        EXPECT_EQ(host.no, CString(c.no));
    }

    // A host without labelled boxes shows the plain box.
    PlainHost plain;
    EXPECT_EQ(ShowHookedMessageBox(&plain, CString("x"), CString("y"), 4), 1);
    EXPECT_EQ(plain.calls, 1);
}
