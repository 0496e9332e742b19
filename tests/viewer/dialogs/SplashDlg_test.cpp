/*
 * Tests the splash dialog's progress bar, texts and picture loading, using a single-colour picture
 * placed in a temporary skin folder. Each fixture test points the skin folder at its own temporary
 * directory and replaces the brand splash text, and both are restored in TearDown. ManualSplash
 * ignores the splash timer, so a test moves the bar by sending WM_SPLASH_PROGRESS itself; a
 * progress of 100 ends the dialog with IDOK. Pixels are sampled on the track row, y 183, and on
 * two text bands below the picture. The last test checks that the bright wordmark in the shipped
 * splash picture stays clear of the track area.
 */
#include "DialogTestSupport.h"

#include "common/brand/BrandConfig.h"
#include "common/brand/ImageLibrary.h"
#include "controls/skin/SkinPictures.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "viewer/dialogs/SplashDlg.h"
#include "viewer/ids/ViewerIds.h"

#include <QTemporaryDir>

#include <filesystem>

using dlgtest::Pixel;

namespace {

// The fill of the test picture; kBar and kTrack are the filled and empty track colours expected on
// the surface.
constexpr QRgb kPicture = 0xFF1E50A0;   // the test's splash picture: one colour
const QColor kBar(108, 180, 235);
const QColor kTrack(34, 37, 39);

// A splash whose timer steps are ignored, so that the test moves the bar itself.
class ManualSplash : public CSplashDlg {
protected:
    void OnTimer(UINT_PTR id) override {
        // Only the splash timer is swallowed; any other timer still reaches the base class.
        if (id != ID_TIMER_SPLASH) CSplashDlg::OnTimer(id);
    }
};

class SplashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dlgtest::SetUpDialogs(); }
    // Saves the brand config before changing it, so TearDown can put it back for the next test.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        corvane::SetSkinPictureFolder(dir.path().toStdString());
        saved = g_brandConfig;
        g_brandConfig.strSplashText = u"Dash camera viewer";
    }
    void TearDown() override {
        corvane::SetSkinPictureFolder({});
        g_brandConfig = saved;
    }
    // A 480 by 320 picture of one colour, saved under the name the dialog loads.
    void SavePicture() {
        QImage img(480, 320, QImage::Format_ARGB32);
        img.fill(kPicture);
        ASSERT_TRUE(img.save(dir.filePath("splash.png"), "PNG"));
    }
    // Pixels of the text colour's neighbourhood in a band of the surface.
    static int TextPixels(const QImage& s, int top, int bottom) {
        // Counts pixels brighter than 120 in every channel, in columns 30 to 329 and rows top to
        // bottom - 1.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 30; x < 330; ++x) {
                const QColor c = Pixel(s, x, y);
                if (c.red() > 120 && c.green() > 120 && c.blue() > 120) ++n;
            }
        return n;
    }

    QTemporaryDir dir;
    BrandConfig saved;
};

}  // namespace

TEST_F(SplashTest, TimerFillsTheBarAndEndsWithOk) {
    SavePicture();
    CSplashDlg dlg;
    int sawProgressBelow100 = -1;
    // Polls the progress every 20 ms while the dialog's own timer runs, and records any value
    // strictly between 0 and 100.
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (dlg.GetSafeHwnd() && dlg.GetProgress() > 0 && dlg.GetProgress() < 100) sawProgressBelow100 = dlg.GetProgress();
    });
    probe.start();
    // The action does nothing and the deadline is doubled, because the dialog's own timer has to
    // carry it to 100.
    dlgtest::WhenRunning([] {}, 2 * corvane::testsupport::kModalWaitMs);   // its own timer ends it
    EXPECT_EQ(dlg.DoModal(), IDOK);
    probe.stop();
    EXPECT_EQ(dlg.GetProgress(), 100);
    EXPECT_GT(sawProgressBelow100, 0) << "the bar should move in steps";
}

TEST_F(SplashTest, BarReachesItsPositionOnTheWindow) {
    SavePicture();
    ManualSplash dlg;
    // The track runs over 180 columns from x 34, so 50 fills 90 of them (34 to 123), 99 fills 178
    // (34 to 211) and 1 fills only column 34.
    const struct { int position; int lastFilled; } cases[] = {{1, 34}, {50, 123}, {99, 211}};
    std::vector<std::pair<QColor, QColor>> seen;
    dlgtest::WhenRunning([&] {
        dlg.UpdateWindow();
        const QImage before = dlg.GetSurfaceImage();
        EXPECT_EQ(Pixel(before, 100, 183), kTrack);          // the empty track after painting
        EXPECT_EQ(Pixel(before, 100, 100), QColor(kPicture));   // the picture
        for (const auto& c : cases) {
            dlg.SendMessage(WM_SPLASH_PROGRESS, static_cast<WPARAM>(c.position), 0);
            const QImage s = dlg.GetSurfaceImage();
            // The bar covers rows 182 and 183 and ends at the last filled column; the next column
            // and row 185 below the track are not bar-coloured.
            EXPECT_EQ(Pixel(s, c.lastFilled, 183), kBar) << c.position;
            EXPECT_EQ(Pixel(s, c.lastFilled, 182), kBar) << c.position;
            EXPECT_NE(Pixel(s, c.lastFilled + 1, 183), kBar) << c.position;
            EXPECT_NE(Pixel(s, c.lastFilled, 185), kBar) << c.position;
            EXPECT_EQ(dlg.GetProgress(), c.position);
        }
        // A repaint shows the empty track again until the next step.
        dlg.Invalidate(FALSE);
        dlg.UpdateWindow();
        EXPECT_EQ(Pixel(dlg.GetSurfaceImage(), 100, 183), kTrack);
        // Progress 100 ends the dialog, so DoModal returns IDOK.
        dlg.SendMessage(WM_SPLASH_PROGRESS, 100, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CRect window;
    // The track rectangle spans x 34 to 214 and y 182 to 185.
    EXPECT_EQ(dlg.GetTrackRect(), CRect(34, 182, 214, 185));
    (void)window;
}

TEST_F(SplashTest, EnterAndEscapeDoNotEndIt) {
    SavePicture();
    ManualSplash dlg;
    bool stillOpen = false;
    dlgtest::WhenRunning([&] {
        corvane::wintest::SyntheticInput input;
        // Enter and Escape are sent both as synthetic keys and as posted key messages;
        // ProcessEvents(30) lets them be handled before visibility is checked.
        input.Key(&dlg, Qt::Key_Return);
        input.Key(&dlg, Qt::Key_Escape);
        dlg.PostMessage(WM_KEYDOWN, VK_RETURN, 0);
        dlg.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        corvane::wintest::ProcessEvents(30);
        stillOpen = ::IsWindow(dlg.GetSafeHwnd()) && dlg.IsWindowVisible();
        dlg.SendMessage(WM_SPLASH_PROGRESS, 100, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
}

TEST_F(SplashTest, TextsOnThePictureAndEmptyBrandText) {
    SavePicture();
    // With empty brand text, the band under the version line must have no bright pixels at all.
    const struct { const char16_t* brand; bool brandLine; } cases[] = {{u"Dash camera viewer", true}, {u"", false}};
    for (const auto& c : cases) {
        // TearDown restores the brand config, so changing it inside the loop affects only this
        // test.
        g_brandConfig.strSplashText = c.brand;
        ManualSplash dlg;
        int versionPixels = 0, brandPixels = 0;
        dlgtest::WhenRunning([&] {
            dlg.UpdateWindow();
            const QImage s = dlg.GetSurfaceImage();
            // The version text is in rows 267 to 283 and the brand line in rows 284 to 300.
            versionPixels = TextPixels(s, 267, 284);
            brandPixels = TextPixels(s, 284, 301);
            dlg.SendMessage(WM_SPLASH_PROGRESS, 100, 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_GT(versionPixels, 20);
        if (c.brandLine) EXPECT_GT(brandPixels, 20);
        else EXPECT_EQ(brandPixels, 0);
    }
}

// No picture is saved, so splash.png is missing: one message box names the file, while the texts,
// track and bar are still drawn.
TEST_F(SplashTest, MissingPictureStillDrawsTextsAndBar) {
    corvane::wintest::TestMessageBoxes boxes;
    ManualSplash dlg;
    int versionPixels = 0;
    QColor track, bar;
    dlgtest::WhenRunning([&] {
        dlg.UpdateWindow();
        versionPixels = TextPixels(dlg.GetSurfaceImage(), 267, 284);
        track = Pixel(dlg.GetSurfaceImage(), 100, 183);
        dlg.SendMessage(WM_SPLASH_PROGRESS, 50, 0);
        bar = Pixel(dlg.GetSurfaceImage(), 100, 183);
        dlg.SendMessage(WM_SPLASH_PROGRESS, 100, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.Find(u"splash.png"), -1);
    EXPECT_GT(versionPixels, 20);
    EXPECT_EQ(track, kTrack);
    EXPECT_EQ(bar, kBar);
}

// The shipped splash picture keeps its wordmark clear of the progress track (34-214, 182-185),
// which the dialog paints over it.
TEST(SplashPicture, TrackRunsBelowTheWordmark) {
    // Reads the shipped picture from the image library in the build's binary folder.
    const auto library = corvane::ImageLibrary::Open(std::filesystem::path(CORVANE_BIN_DIR) / kImageLibraryFileName);
    ASSERT_NE(library, nullptr);
    const auto bytes = library->LoadPicture(u"splash.png");
    ASSERT_TRUE(bytes.has_value());
    const QImage picture = QImage::fromData(*bytes).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(480, 320));
    auto bright = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 120 && c.green() > 120 && c.blue() > 120) ++n;
            }
        return n;
    };
    EXPECT_GT(bright(0, 0, 480, 320), 500);   // the wordmark is there
    // This area extends the track (34 to 214, 182 to 185) by six pixels on each side and must
    // contain no bright pixel.
    EXPECT_EQ(bright(28, 176, 220, 192), 0);  // but not around the track
}
