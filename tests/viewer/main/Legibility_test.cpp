// Texts must appear at the letter height their language asks for, whole and centred in the
// place the layout gives them, in every language: a face with tall line metrics must not shrink
// the letters, a line taller than its box must not lose its descenders or marks, and a language
// switch must redraw the playlist rows in the new font. Each control is grabbed as shown, and
// its text's ink is compared with the same text drawn alone at the requested height.

#include "viewer/main/CorvaneDlg.h"

#include "common/brand/ImageLibrary.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "platform/win/testing/TestApp.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/ViewerHome.h"
#include "tests/viewer/map/FakeWebPlatform.h"
#include "tests/support/ModalScript.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/BbInfoDlg.h"
#include "viewer/ids/ViewerIds.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;
using corvane::wintest::ProcessEvents;
using viewertest::Touch;

namespace {

struct Language {
    const char* name;
    UINT command;
};

// In the order of the language menu.
const Language kLegibilityLanguages[] = {
    {"english", 1069}, {"korean", 1070},   {"spanish", 1071}, {"chinesesimplified", 1072}, {"portuguese", 1073},
    {"french", 1074},  {"russian", 1075},  {"german", 1076},  {"italian", 1077},           {"japanese", 1078},
    {"chinesetraditional", 1079}, {"czech", 1080}, {"arabic", 1081}, {"hebrew", 1082},
};

void PrintTo(const Language& language, std::ostream* os) { *os << language.name; }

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
Ink ReferenceInk(const CString& face, int pixels, const CString& text, bool bold) {
    QImage img(1200, 4 * pixels + 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QFont font(face.ToQString());
    font.setPixelSize(pixels);
    font.setBold(bold);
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

QImage GrabImage(CWnd* wnd) { return wnd->GetQWidget()->grab().toImage(); }

// The camera description that makes a folder a card, with every row of the camera
// information: database version 04.03.02.01 and a microcontroller version.
void WriteLegibilitySetupCfg(const fs::path& root) {
    std::vector<char> b(764, 0);
    std::memcpy(&b[8], "QA20", 4);
    std::memcpy(&b[40], "1.04.12", 7);
    for (int i = 0; i < 4; ++i) b[224 + static_cast<std::size_t>(i)] = static_cast<char>(i + 1);
    std::memcpy(&b[356], "MC-2.1", 6);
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
        WriteLegibilitySetupCfg(card);
        viewertest::UseViewerHome(base, card);
        ASSERT_EQ(GetLanguageName(), CString(u"english"));
        previous = corvane::card::SetLauncherNotifier([](const corvane::LauncherDeviceInfo&) { return true; });
    }
    void TearDown() override {
        corvane::card::SetLauncherNotifier(previous);
        LoadLanguage(u"english");
        viewertest::LeaveViewerHome(base);
    }

    // The font a text is expected in: the language's face unless given, at the requested height.
    struct Font {
        int pixels;
        CString face;
        bool bold = false;
    };

    // Rows of a grab: top to top + height - 1.
    struct Rows {
        int top;
        int height;
    };

    // Compares a text's ink with the text drawn alone in its font: about as high (not shrunk),
    // no lower (nothing cut off), inside the box it is drawn in and centred on its place there:
    // the box itself, or for a text set at the top of a taller box, its first line.
    void ExpectLegible(const char* what, const Ink& shown, const CString& text, const Font& font, Rows box,
                       std::optional<Rows> place = std::nullopt) {
        const int boxTop = box.top, boxHeight = box.height;
        const Rows centreOn = place.value_or(box);
        const Ink reference = ReferenceInk(font.face.IsEmpty() ? GetFontFaceName() : font.face, font.pixels, text,
                                           font.bold);
        ASSERT_GT(reference.Height(), 0) << what;
        const auto said = [&] {
            std::ostringstream out;
            out << what << " \"" << text.ToUtf8() << "\": ink rows " << shown.top << " to " << shown.bottom << " in "
                << boxTop << " to " << boxTop + boxHeight - 1 << ", " << reference.Height() << " px high at the requested "
                << font.pixels << " px";
            return out.str();
        };
        EXPECT_GE(shown.Height() * 10, reference.Height() * 8) << said();
        EXPECT_LE(shown.Height() * 4, reference.Height() * 5 + 4) << said();
        EXPECT_GE(shown.Height(), reference.Height() - 1) << "cut off: " << said();
        EXPECT_GE(shown.top, boxTop) << said();
        EXPECT_LE(shown.bottom, boxTop + boxHeight - 1) << said();
        // Within 2 pixels of the best whole-pixel place (half a pixel off when the free rows
        // are odd).
        const double offCentre = (shown.top + shown.bottom) / 2.0 - (centreOn.top + (centreOn.height - 1) / 2.0);
        const double slack = (centreOn.height - shown.Height()) % 2 != 0 ? 0.5 : 0.0;
        EXPECT_LE(std::abs(offCentre), 2.0 + slack) << "not centred: " << said();
    }

    // The first line of a text set at the top of its box: the requested letter height with
    // room below for descenders.
    static int FirstLine(const Font& font) { return font.pixels * 6 / 5; }

    // Grabs a control with its text and without it (setText shows the given text). The text's
    // place is the whole control, or with atTop its first line.
    void ExpectLegibleControl(CWnd* control, const CString& text, const std::function<void(const CString&)>& setText,
                              const Font& font, const char* what, bool atTop = false) {
        ASSERT_NE(control, nullptr) << what;
        setText(text);
        const QImage shown = GrabImage(control);
        setText(CString());
        const QImage background = GrabImage(control);
        setText(text);
        const Rows all{0, shown.height()};
        ExpectLegible(what, InkAgainst(shown, background), text, font, all,
                      atTop ? std::optional<Rows>(Rows{0, std::min(FirstLine(font), shown.height())}) : std::nullopt);
    }

    void ExpectLegibleText(CCorvaneDlg& dlg, UINT id, const char* what) {
        CWnd* label = dlg.Text(id);
        ExpectLegibleControl(label, label ? label->GetWindowText() : CString(),
                             [label](const CString& text) {
                                 label->SetWindowText(text);
                                 label->UpdateWindow();
                             },
                             Font{GetFontValue(u"TEXTSIZE_CORVANE_1"), {}}, what, true);
    }

    void ExpectLegibleButton(CCorvaneDlg& dlg, UINT id, const char16_t* key, const char16_t* sizeKey, const char* what) {
        CRButton* button = dlg.Button(id);
        ExpectLegibleControl(button, GetLangText(key),
                             [button](const CString& text) {
                                 button->SetText(text);
                                 button->Redraw();
                             },
                             Font{GetFontValue(sizeKey), {}}, what);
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
        const QImage rows = GrabImage(&list);
        constexpr int kRow = 20, kNameCellWidth = 200;
        const QImage named = rows.copy(0, 2 * kRow, kNameCellWidth, kRow);
        const QImage empty = rows.copy(0, 4 * kRow, kNameCellWidth, kRow);
        const int rowSize = GetLanguageName() == CString(u"japanese") ? 11 : 13;
        ExpectLegible("playlist row", InkAgainst(named, empty), list.GetEntries()[2].name, Font{rowSize, {}}, Rows{0, kRow});

        CheckVideoContextMenu(dlg);
        CheckZoomMenus(dlg);
        CheckCameraInformation();
    }

    // WCAG relative luminance of an sRGB colour.
    static double Luminance(QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    }

    // The zoom pop-ups: their items ("x 0.5" to "x 2.0", and "Fit" on the second) at the requested
    // letter height on their rows, and their text colour readable on the row's background (a
    // contrast of at least 4.5:1, as for normal text).
    void CheckZoomMenus(CCorvaneDlg& dlg) {
        constexpr QRgb kItemText = qRgb(178, 193, 222);   // the zoom items' colour
        for (const char16_t* name : {u"ScrSize", u"ScrSize02"}) {
            CTDropBox* menu = dlg.Popup(name);
            ASSERT_NE(menu, nullptr);
            const MenuGrab grab = GrabMenu(*menu);
            ASSERT_FALSE(grab.items.empty());
            const Font font{GetFontValue(u"TEXTSIZE_TDROPBOX"), {}};
            for (const DropBoxItem& item : grab.items) {
                ExpectLegible("zoom item", grab.ItemInk(item), item.text, font, Rows{item.rect.top, CTDropBox::kRowHeight});
                // The row's background, taken where no text is drawn: opaque, and dark enough.
                const QRgb under = grab.background.pixel(item.rect.CenterPoint().x, item.rect.CenterPoint().y);
                EXPECT_EQ(qAlpha(under), 255) << "zoom item \"" << item.text.ToUtf8() << "\": the row shows through";
                const double text = Luminance(kItemText), row = Luminance(under);
                const double ratio = (std::max(text, row) + 0.05) / (std::min(text, row) + 0.05);
                EXPECT_GE(ratio, 4.5) << "zoom item \"" << item.text.ToUtf8() << "\" on rgb(" << qRed(under) << ","
                                      << qGreen(under) << "," << qBlue(under) << "): contrast " << ratio;
            }
        }
    }

    // A menu as shown, and without its texts.
    struct MenuGrab {
        std::vector<DropBoxItem> items;
        QImage shown, background;
        // The ink of an item's texts in menu coordinates, over its whole rectangle (separator
        // rows included, so that ink there counts).
        Ink ItemInk(const DropBoxItem& item) const {
            const QRect all(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height());
            Ink ink = InkAgainst(shown.copy(all), background.copy(all));
            if (ink.top >= 0) {
                ink.top += item.rect.top;
                ink.bottom += item.rect.top;
            }
            return ink;
        }
    };
    static MenuGrab GrabMenu(CTDropBox& menu) {
        MenuGrab grab;
        menu.ResetHover();
        menu.ShowWindow(SW_SHOWNA);
        ProcessEvents();
        grab.items = menu.GetItems();
        grab.shown = menu.GetLayeredImage().copy();
        for (const DropBoxItem& item : grab.items) menu.SetItemText(item.id, CString(), CString());
        menu.RefreshFont();
        grab.background = menu.GetLayeredImage().copy();
        for (const DropBoxItem& item : grab.items) menu.SetItemText(item.id, item.text, item.shortcut);
        menu.RefreshFont();
        menu.ShowWindow(SW_HIDE);
        EXPECT_EQ(grab.shown.size(), grab.background.size());
        return grab;
    }

    // The video pane's context menu: each item's texts on its own 20-pixel row, above the
    // separator that runs through the first one's row.
    void CheckVideoContextMenu(CCorvaneDlg& dlg) {
        CTDropBox& menu = dlg.MainVideo().ContextMenu();
        const MenuGrab grab = GrabMenu(menu);
        ASSERT_FALSE(grab.items.empty());
        const Font font{GetFontValue(u"TEXTSIZE_TDROPBOX"), {}};
        for (const DropBoxItem& item : grab.items) {
            const Ink ink = grab.ItemInk(item);
            int rowHeight = CTDropBox::kRowHeight;
            for (const DropBoxSeparator& separator : menu.GetSeparators())
                if (separator.y > item.rect.top && separator.y < item.rect.top + rowHeight)
                    rowHeight = separator.y - item.rect.top;
            const CString text = item.shortcut.IsEmpty() ? item.text : item.text + u" " + item.shortcut;
            ExpectLegible("context menu item", ink, text, font, Rows{item.rect.top, rowHeight});
        }
    }

    // The camera information dialog: every label and value in its row's 15-pixel box.
    void CheckCameraInformation() {
        CBbInfoDlg info;
        corvane::testsupport::WhenModalShown([&] {
            for (int r = 0; r < CBbInfoDlg::kRows; ++r) {
                if (info.Label(r).GetWindowText().IsEmpty()) continue;
                const auto setter = [](CStatic& control) {
                    return [&control](const CString& text) {
                        control.SetWindowText(text);
                        control.Invalidate();
                        control.UpdateWindow();
                    };
                };
                ExpectLegibleControl(&info.Label(r), info.Label(r).GetWindowText(), setter(info.Label(r)),
                                     Font{GetFontValue(u"TEXTSIZE_BBINFO_1"), {}}, "camera information label", true);
                ExpectLegibleControl(&info.Value(r), info.Value(r).GetWindowText(), setter(info.Value(r)),
                                     Font{GetFontValue(u"TEXTSIZE_BBINFO_3"), u"tahoma", true},
                                     "camera information value", true);
            }
            info.OkButton().Click();
        });
        EXPECT_EQ(info.DoModal(), IDOK);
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

INSTANTIATE_TEST_SUITE_P(All, Legibility, ::testing::ValuesIn(kLegibilityLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });
