/*
 * Tests the camera information dialog by installing a camera description built by the test,
 * opening the dialog modally and reading what it shows while it runs. Open is the shared path for
 * the dialog tests: it installs the description, queues a snapshot action and runs DoModal. The
 * action fills a Shown record with the caption, label and value texts, value visibility, label
 * positions, separator lines and OK button placement, then clicks OK. Row geometry follows a
 * 33-pixel pitch, with the first separator at y 46. The last two tests check how CameraInfo
 * decodes its raw fields and that ReadCameraInfo copies the global card state.
 */
#include "DialogTestSupport.h"

#include "viewer/card/CardState.h"
#include "viewer/dialogs/BbInfoDlg.h"

using dlgtest::Camera;
using dlgtest::Pixel;
using dlgtest::PutText;

namespace {

class BbInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dlgtest::SetUpDialogs(); }
};

// A snapshot of the running dialog, filled inside the modal loop and compared after DoModal
// returns.
struct Shown {
    CString caption;
    int rows = 0;
    CString labels[CBbInfoDlg::kRows];
    CString values[CBbInfoDlg::kRows];
    bool valueVisible[CBbInfoDlg::kRows] = {};
    CRect labelRects[CBbInfoDlg::kRows];
    int lines = 0;   // separator lines found at the expected heights
    // Set when a separator is found at the height of the last placed row.
    bool lineBelowLastRow = false;
    CRect ok;
    CRect client;
};

// A separator counts only where it is exactly one pixel tall at column 100: row y has the line
// colour and row y + 1 does not, so a wider band of that colour is not taken for a line.
bool IsLine(const QImage& s, int y) { return Pixel(s, 100, y) == ToQColor(CBbInfoDlg::kLineColor) && Pixel(s, 100, y + 1) != ToQColor(CBbInfoDlg::kLineColor); }

Shown Open(const CameraInfo* info) {
    std::unique_ptr<dlgtest::ScopedCamera> camera;
    // With no description, the reader that is already installed stays in place, which the no-card
    // test relies on.
    if (info) camera = std::make_unique<dlgtest::ScopedCamera>(*info);
    CBbInfoDlg dlg;
    Shown shown;
    dlgtest::WhenRunning([&] {
        // Forces a paint before the surface is read, so the separators are already on the image.
        dlg.Invalidate();
        dlg.UpdateWindow();
        const QImage s = dlg.GetSurfaceImage();
        shown.caption = dlg.GetWindowText();
        shown.rows = dlg.GetPlacedRows();
        for (int r = 0; r < CBbInfoDlg::kRows; ++r) {
            shown.labels[r] = dlg.Label(r).GetWindowText();
            shown.values[r] = dlg.Value(r).GetWindowText();
            shown.valueVisible[r] = dlg.Value(r).IsWindowVisible();
            dlg.Label(r).GetWindowRect(&shown.labelRects[r]);
            // Converted to client coordinates, so tests can compare against fixed offsets such as
            // left 15.
            dlg.ScreenToClient(&shown.labelRects[r]);
        }
        // Checks the six possible separator heights 46, 79, 112, 145, 178 and 211.
        for (int i = 0; i < 6; ++i)
            if (IsLine(s, 46 + 33 * i)) ++shown.lines;
        // With six rows this is y 211, below the last row, where the full-description test expects
        // no line.
        shown.lineBelowLastRow = IsLine(s, 46 + 33 * (shown.rows - 1));
        dlg.OkButton().GetWindowRect(&shown.ok);
        dlg.ScreenToClient(&shown.ok);
        dlg.GetClientRect(&shown.client);
        // Clicking OK is the last step, because it ends the modal loop and DoModal then returns
        // IDOK.
        dlg.OkButton().Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return shown;
}

}  // namespace

TEST_F(BbInfoTest, FullDescriptionShowsSixRows) {
    CameraInfo info = Camera("QA20", "1.02.03", 7.42F);
    // Bytes 224 to 227 appear as two-digit fields in reverse order, so 1, 2, 3, 4 shows as
    // 04.03.02.01.
    info.description[224] = 1;
    info.description[225] = 2;
    info.description[226] = 3;
    info.description[227] = 4;
    PutText(info, 356, "MC 2.1");
    // Only the low byte of the four-byte Local ID at 460 is set, so it shows as 45.
    info.description[460] = 45;
    const Shown s = Open(&info);
    EXPECT_EQ(s.caption, u"Vida Cam Info");
    EXPECT_EQ(s.rows, 6);
    const char16_t* labels[] = {u"Model Name", u"Firmware Ver.", u"Memory Size", u"Safety Camera Version",
                                u"MICOM Ver.", u"Local ID"};
    const char16_t* values[] = {u"QA20", u"1.02.03", u"7.42 GB", u"04.03.02.01", u"MC 2.1", u"45"};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(s.labels[r], labels[r]) << r;
        EXPECT_EQ(s.values[r], values[r]) << r;
        EXPECT_TRUE(s.valueVisible[r]) << r;
        // Each label sits 20 pixels above its separator: row 0 at 26, row 5 at 191.
        EXPECT_EQ(s.labelRects[r].top, 46 + 33 * r - 20) << r;
        EXPECT_EQ(s.labelRects[r].left, 15) << r;
    }
    EXPECT_EQ(s.labelRects[2].Width(), 280);
    EXPECT_EQ(s.labelRects[3].Width(), 260);
    EXPECT_EQ(s.lines, 5);
    EXPECT_FALSE(s.lineBelowLastRow);
    // The OK button is anchored 85 pixels from the right and 35 from the bottom of the client
    // area.
    EXPECT_EQ(s.ok.left, s.client.Width() - 85);
    EXPECT_EQ(s.ok.top, s.client.Height() - 35);
}

TEST_F(BbInfoTest, OptionalRowsAndFormats) {
    const struct {
        const char* name;
        float size;
        std::int32_t region;
        bool db, micom;
        int rows;
        const char16_t *sizeText, *regionText;
    } cases[] = {
        // A card described by blackbox.cfg: model, firmware, size and Local ID.
        {"no db, no micom", 7.42F, 0, false, false, 4, u"7.42 GB", u"0"},
        {"size 0, region -1", 0.0F, -1, false, false, 4, u"0.00 GB", u"-1"},
        {"db only", 29.5F, 82, true, false, 5, u"29.50 GB", u"82"},
        {"micom only", 1.0F, 7, false, true, 5, u"1.00 GB", u"7"},
    };
    for (const auto& c : cases) {
        CameraInfo info = Camera("QC50", "2.0", c.size);
        if (c.db) info.description[227] = 9;
        if (c.micom) PutText(info, 356, "M1");
        // The region is written as four little-endian bytes, so -1 becomes FF FF FF FF and must
        // read back as signed.
        const auto u = static_cast<std::uint32_t>(c.region);
        for (int i = 0; i < 4; ++i) info.description[460 + i] = static_cast<std::uint8_t>(u >> (8 * i));
        const Shown s = Open(&info);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.rows, c.rows);
        // There is one separator fewer than placed rows, since none is drawn under the last row.
        EXPECT_EQ(s.lines, c.rows - 1);
        EXPECT_EQ(s.values[2], c.sizeText);
        EXPECT_EQ(s.values[5], c.regionText);
        EXPECT_EQ(s.labels[4].IsEmpty(), !c.micom);   // the label goes with its value
        if (c.db) {
            EXPECT_EQ(s.values[3], u"09.00.00.00");
        }
        // Local ID takes the last placed line.
        EXPECT_EQ(s.labelRects[5].top, 46 + 33 * (c.rows - 1) - 20);
    }
}

// Without a description, only three labels appear and every value is hidden and empty.
TEST_F(BbInfoTest, NoCardShowsThreeLabelsAndNoValues) {
    const Shown s = Open(nullptr);
    EXPECT_EQ(s.rows, 3);
    EXPECT_EQ(s.lines, 2);
    EXPECT_EQ(s.labels[0], u"Model Name");
    EXPECT_EQ(s.labels[2], u"Memory Size");
    for (int r = 0; r < 6; ++r) {
        EXPECT_FALSE(s.valueVisible[r]) << r;
        EXPECT_TRUE(s.values[r].IsEmpty()) << r;
    }
}

TEST_F(BbInfoTest, ValuesDrawInOrangeOnWhite) {
    const CameraInfo info = Camera("QA20WIDEMODEL", "1.0", 7.42F);
    dlgtest::ScopedCamera camera(info);
    CBbInfoDlg dlg;
    int orange = 0, white = 0;
    dlgtest::WhenRunning([&] {
        // Only the first value control is painted and sampled; the long model name gives it enough
        // text pixels to count.
        dlg.Value(0).Invalidate();
        dlg.Value(0).UpdateWindow();
        const QImage s = dlg.Value(0).GetSurfaceImage();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const QColor c = Pixel(s, x, y);
                // Counts pixels close to orange (red over 200, green between 90 and 200, blue
                // under 90) separately from pure white.
                if (c.red() > 200 && c.green() > 90 && c.green() < 200 && c.blue() < 90) ++orange;
                if (c == QColor(255, 255, 255)) ++white;
            }
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_GT(orange, 10);
    EXPECT_GT(white, 100);
}

TEST(CameraInfoFields, TextsEndAtTheirWidth) {
    CameraInfo info = Camera("", "", 0.0F);
    // A model name filling all 16 bytes does not run into the next field.
    PutText(info, 8, "ABCDEFGHIJKLMNOP");
    // The text at offset 24 starts right after the 16 model bytes at 8 to 23, so ModelName must
    // stop at 16 characters.
    PutText(info, 24, "XYZ");
    EXPECT_EQ(info.ModelName(), u"ABCDEFGHIJKLMNOP");
    PutText(info, 228, "SETTING/QC50_Setting.exe");
    EXPECT_EQ(info.SettingToolPath(), u"SETTING/QC50_Setting.exe");
    // FE FF FF FF read little-endian as a signed value gives -2.
    info.description[460] = 0xFE;
    info.description[461] = 0xFF;
    info.description[462] = 0xFF;
    info.description[463] = 0xFF;
    EXPECT_EQ(info.RegionCode(), -2);
    // A default CameraInfo has an empty model name and region 0.
    CameraInfo none;
    EXPECT_TRUE(none.ModelName().IsEmpty());
    EXPECT_EQ(none.RegionCode(), 0);
}

TEST(CameraInfoFields, DefaultReaderTakesTheCardState) {
    auto data = std::make_unique<BlackBoxData>();
    data->SetField(BlackBoxData::kModelOffset, BlackBoxData::kModelWidth, "QA20");
    g_pBlackBoxData = std::move(data);
    g_strCardRoot = u"/media/card/";
    g_fCardSizeGB = 7.5F;
    const CameraInfo info = ReadCameraInfo();
    EXPECT_TRUE(info.hasDescription);
    EXPECT_EQ(info.ModelName(), u"QA20");
    EXPECT_EQ(info.cardRoot, u"/media/card/");
    EXPECT_FLOAT_EQ(info.cardSizeGB, 7.5F);
    // After the card state is cleared, the reader reports no description and an empty card root.
    corvane::card::ClearCardState();
    const CameraInfo none = ReadCameraInfo();
    EXPECT_FALSE(none.hasDescription);
    EXPECT_TRUE(none.cardRoot.IsEmpty());
}
