// Texts of the main dialog must appear at the letter height their language asks for, in every
// language: a face with tall line metrics must not shrink the letters, and a language switch
// must redraw the playlist rows in the new font. Each control is grabbed as shown, and the
// height of its text's ink is compared with the same text drawn at the requested height.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/ImageLibrary.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "platform/win/testing/TestApp.h"
#include "tests/viewer/main/ViewerHome.h"
#include "tests/viewer/map/FakeWebPlatform.h"
#include "viewer/card/CardState.h"
#include "viewer/ids/ViewerIds.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using corvane::wintest::ProcessEvents;

namespace {

struct Language {
    const char* name;
    UINT command;
};

// In the order of the language menu.
const Language kLanguages[] = {
    {"english", 1069}, {"korean", 1070},   {"spanish", 1071}, {"chinesesimplified", 1072}, {"portuguese", 1073},
    {"french", 1074},  {"russian", 1075},  {"german", 1076},  {"italian", 1077},           {"japanese", 1078},
    {"chinesetraditional", 1079}, {"czech", 1080}, {"arabic", 1081}, {"hebrew", 1082},
};

// Rows of ink: the first and last row where the text covers at least half a pixel.
struct Ink {
    int top = -1;
    int bottom = -1;
    int Height() const { return top < 0 ? 0 : bottom - top + 1; }
};

int Difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The text's ink in a grab, against a grab of the same control without its text.
Ink InkAgainst(const QImage& shown, const QImage& background) {
    int strongest = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            strongest = std::max(strongest, Difference(shown.pixel(x, y), background.pixel(x, y)));
    Ink ink;
    if (strongest < 40) return ink;   // no text to speak of
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (Difference(shown.pixel(x, y), background.pixel(x, y)) * 2 >= strongest) {
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                break;
            }
    return ink;
}

// The same text drawn by itself in the face at the requested letter height.
Ink ReferenceInk(const CString& face, int pixels, const CString& text) {
    QImage img(1200, 4 * pixels + 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QFont font(face.ToQString());
    font.setPixelSize(pixels);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(10, 2 * pixels + 10, text.ToQString());
    }
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) >= 128) {
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                break;
            }
    return ink;
}

QImage Grab(CWnd* wnd) { return wnd->GetQWidget()->grab().toImage(); }

void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << "placeholder";
}

// The camera description that makes a folder a card.
void WriteSetupCfg(const fs::path& root) {
    std::vector<char> b(764, 0);
    std::memcpy(&b[8], "QA20", 4);
    std::memcpy(&b[40], "1.04.12", 7);
    const int32_t region = 82;
    std::memcpy(&b[460], &region, 4);
    fs::create_directories(root / "setting");
    std::ofstream(root / "setting" / "setup.cfg", std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

class Legibility : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        corvane::wintest::EnsureApplication();
        g_DPIScale.SetDPI(96);
        ASSERT_TRUE(LoadImageLibrary(fs::path(CORVANE_BIN_DIR) / kImageLibraryFileName));
        std::string t = (fs::temp_directory_path() / "corvane-legible-XXXXXX").string();
        base = mkdtemp(t.data());
        const fs::path card = base / "card";
        for (const char* name : {"REC_2026_12_14_08_00_00_F.mp4", "REC_2026_12_14_08_00_00_R.mp4",
                                 "REC_2026_12_14_08_01_00_F.mp4", "REC_2026_12_14_08_01_00_R.mp4"})
            Touch(card / "cont_rec" / name);
        WriteSetupCfg(card);
        viewertest::UseViewerHome(base, card);
        ASSERT_EQ(GetLanguageName(), CString(u"english"));
        previous = corvane::card::SetLauncherNotifier([](const corvane::LauncherDeviceInfo&) { return true; });
    }
    void TearDown() override {
        corvane::card::SetLauncherNotifier(previous);
        LoadLanguage(u"english");
        viewertest::LeaveViewerHome(base);
    }

    // Compares a control's text ink with the text drawn alone at the requested height.
    void ExpectLegible(const char* what, const Ink& shown, const CString& text, int requested) {
        const Ink reference = ReferenceInk(GetFontFaceName(), requested, text);
        ASSERT_GT(reference.Height(), 0) << what;
        EXPECT_GE(shown.Height() * 10, reference.Height() * 8)
            << GetParam().name << " " << what << " \"" << text.ToUtf8() << "\": ink " << shown.Height()
            << " px high, " << reference.Height() << " px at the requested " << requested << " px";
        EXPECT_LE(shown.Height() * 4, reference.Height() * 5 + 4) << GetParam().name << " " << what;
    }

    // Grabs a control with its text and without it (setText shows the given text).
    void ExpectLegibleControl(CWnd* control, const CString& text, const std::function<void(const CString&)>& setText,
                              int requested, const char* what) {
        ASSERT_NE(control, nullptr) << what;
        setText(text);
        const QImage shown = Grab(control);
        setText(CString());
        const QImage background = Grab(control);
        setText(text);
        ExpectLegible(what, InkAgainst(shown, background), text, requested);
    }

    void ExpectLegibleText(CCorvaneDlg& dlg, UINT id, const char* what) {
        CWnd* label = dlg.Text(id);
        ExpectLegibleControl(label, label ? label->GetWindowText() : CString(),
                             [label](const CString& text) {
                                 label->SetWindowText(text);
                                 label->UpdateWindow();
                             },
                             GetFontValue(u"TEXTSIZE_CORVANE_1"), what);
    }

    void ExpectLegibleButton(CCorvaneDlg& dlg, UINT id, const char16_t* key, const char16_t* sizeKey, const char* what) {
        CRButton* button = dlg.Button(id);
        ExpectLegibleControl(button, GetLangText(key),
                             [button](const CString& text) {
                                 button->SetText(text);
                                 button->Redraw();
                             },
                             GetFontValue(sizeKey), what);
    }

    void CheckAfterSwitch(CCorvaneDlg& dlg) {
        QElapsedTimer waited;
        waited.start();
        while (dlg.Playlist().GetEntries().size() < 4 && waited.elapsed() < 10000) ProcessEvents(10);
        ASSERT_EQ(dlg.Playlist().GetEntries().size(), 4u) << "the card's four recordings never reached the list";

        dlg.SendMessage(WM_COMMAND, GetParam().command);
        ASSERT_EQ(GetLanguageName(), CString(GetParam().name));
        ProcessEvents();

        ExpectLegibleText(dlg, ID_STATIC_MAIN_LABEL, "front pane label");
        ExpectLegibleText(dlg, ID_STATIC_MAP_LABEL, "map label");
        ExpectLegibleText(dlg, ID_STATIC_PLAYLIST_LABEL, "playlist label");
        ExpectLegibleButton(dlg, ID_BTN_FILE, u"IDS_STRING_K_001", u"TEXTSIZE_CORVANE_BTN", "File button");
        ExpectLegibleButton(dlg, ID_BTN_LIST_ALLFILE, u"IDS_STRING_K_307", u"TEXTSIZE_CORVANE_LIST_BTN", "All tab");

        // Playlist rows: entry 2 against the empty row 4 of the same shade, name cell only.
        CRListCtrl& list = dlg.Playlist();
        const QImage rows = Grab(&list);
        constexpr int kRow = 20, kNameCellWidth = 200;
        const QImage named = rows.copy(0, 2 * kRow, kNameCellWidth, kRow);
        const QImage empty = rows.copy(0, 4 * kRow, kNameCellWidth, kRow);
        const int rowSize = GetLanguageName() == CString(u"japanese") ? 11 : 13;
        ExpectLegible("playlist row", InkAgainst(named, empty), list.GetEntries()[2].name, rowSize);
    }

    fs::path base;
    corvane::maptest::FakeWebPlatform web;
    corvane::card::LauncherNotifier previous;
};

}  // namespace

TEST_P(Legibility, TextsShowAtTheRequestedLetterHeightAfterASwitch) {
    CCorvaneDlg dlg(nullptr, &web);
    QTimer::singleShot(0, [&] {
        CheckAfterSwitch(dlg);
        dlg.SendMessage(WM_CLOSE);
    });
    dlg.DoModal();
}

INSTANTIATE_TEST_SUITE_P(All, Legibility, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });
