/*
 * Drives the main viewer dialog CCorvaneDlg end to end. Each MainDialog test writes a card — a
 * setup file plus placeholder or generated recordings — under the fixture's card folder, then runs
 * the dialog through Run. Run's callback acts on the dialog by sending commands and messages or
 * synthetic pointer and key input, then checks what the dialog shows. Effects of a sent command
 * are checked as soon as SendMessage returns, while work done later, on timers, threads or by the
 * window system, is awaited with WaitUntil. Message boxes and file dialogs are answered by test
 * doubles queued before the command. Settings the dialog saved are checked after Run through
 * LoadConfig and GetInstallValue.
 */
#include "viewer/main/CorvaneDlg.h"

#include "common/brand/ImageLibrary.h"
#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "platform/win/testing/TestApp.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/platform/media/GstTestUtil.h"
#include "tests/support/FixtureCache.h"
#include "tests/support/ModalScript.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/ViewerHome.h"
#include "tests/viewer/map/FakeWebPlatform.h"
#include "tools/recgen/RecGen.h"
#include "platform/win/WndWidget.h"
#include "viewer/card/CardState.h"
#include "viewer/dialogs/H265AlertDlg.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/map/JSObject.h"
#include "viewer/map/WebForm.h"
#include "viewer/map/WebViewHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using corvane::wintest::ProcessEvents;
using viewertest::Touch;
using viewertest::WaitUntil;
using viewertest::WriteSetupCfg;

namespace {

// The message value the tests send to make the dialog look for the card again.
constexpr UINT kDeviceChange = 0x0219;

// The key the library and playlist use for a file: its name without extension, upper-cased, so
// rec_a.mp4 gives REC_A.
CString RecordingKeyOf(const fs::path& file) {
    CString name = corvane::FromPath(file.stem());
    return name.MakeUpper();
}

// Entry names in the playlist's order.
std::vector<CString> Names(CRListCtrl& list) {
    std::vector<CString> names;
    for (const auto& e : list.GetEntries()) names.push_back(e.name);
    return names;
}

// Adds card builders to the shared dialog fixture; each builder fills the fixture's card folder
// before Run.
class MainDialog : public viewertest::DialogFixture {
protected:
    // A setup file for the model and three placeholder files rather than generated recordings: a
    // front/rear pair in cont_rec (category 0) and one event file in evt_rec (category 1).
    void MakeCard(const char* model = "QA20(2CH)") {
        WriteSetupCfg(card, model);
        Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4");
        Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_R.mp4");
        Touch(card / "evt_rec" / "EVT_2026_12_14_08_01_00_F.mp4");
    }
    // A QA20 card holding one playable 4-second front and rear pair without sound.
    bool MakePlayableCard(std::string* err) {
        // front and rear receive the written paths, which this caller does not use; err receives
        // recgen's message on failure.
        WriteSetupCfg(card, "QA20");
        recgen::Mp4Options o;
        o.audio = false;
        std::string front, rear;
        const auto drive = recgen::MakeDrive(1797235200, 4);
        return recgen::WriteMp4Pair((card / "cont_rec").string(), "REC", drive, o, {}, &front, &rear, err);
    }
    // A QA20 card holding one front and rear pair of a drive of that many seconds, without sound.
    ::testing::AssertionResult MakeFixedDriveCard(int seconds, const recgen::DriveOptions& options) {
        // Like MakePlayableCard but with DriveOptions and any length. Returning an AssertionResult
        // carries recgen's message into the failing ASSERT.
        WriteSetupCfg(card, "QA20");
        recgen::Mp4Options o;
        o.audio = false;
        std::string front, rear, err;
        const auto drive = recgen::MakeDrive(1797235200, seconds, options);
        if (recgen::WriteMp4Pair((card / "cont_rec").string(), "REC", drive, o, {}, &front, &rear, &err))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << err;
    }
    // Plays the first entry of the list (the pair's front file on a playable card).
    static void PlayFirstEntry(CCorvaneDlg& dlg) {
        // A void helper so its ASSERTs compile. Callers that must not go on after a failure in it
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
    }
};

// A card at start: the continuous list shows only the pair, the model text drops the part in
// brackets, and the launcher is told the model once. The parse walk's completion must reach the
// dialog's text, and the percent must hide.
TEST_F(MainDialog, StartsWithCardListsAndParses) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        EXPECT_TRUE(dlg.IsInitDone());
        EXPECT_FALSE(dlg.IsHintShown());
        EXPECT_EQ(Names(dlg.Playlist()),
                  (std::vector<CString>{u"REC_2026_12_14_08_00_00_F", u"REC_2026_12_14_08_00_00_R"}));
        // The card root keeps a trailing slash.
        EXPECT_EQ(dlg.CardRoot(), corvane::FromPath(card) + u"/");
        EXPECT_EQ(dlg.Text(ID_STATIC_MODEL)->GetWindowText(), CString(u"QA20"));
        // The map page is taken from the program's folder.
        EXPECT_EQ(dlg.MapPage(), dlg.ProgramDir() + u"mapView.htm");
        EXPECT_TRUE(dlg.IsDualAvailable());
        // The parsing thread runs through all three and reports completion on the UI thread.
        EXPECT_TRUE(WaitUntil([&] { return dlg.Text(ID_STATIC_PARSE_TEXT)->GetWindowText() == GetLangText(u"IDS_STRING_K_089"); }));
        EXPECT_FALSE(dlg.Text(ID_STATIC_PARSE_PERCENT)->IsWindowVisible());
        // One message to the launcher so far, naming the model without its brackets.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].modelName, "QA20");
    });
    // Closing tells the launcher there is no card and frees the description.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].IsNoCard());
    EXPECT_EQ(g_pBlackBoxData, nullptr);
    // The settings file exists under the config folder once the dialog has closed.
    EXPECT_TRUE(fs::exists(base / "config" / "corvane" / "registry.ini"));
}

// No card: the hint shows, there are no entries, and the launcher hears of no card at start. A
// dropped text file is not taken, so the hint stays. A dropped MP4 from a Parking folder is taken
// into category 3, its tab is chosen and the hint goes.
TEST_F(MainDialog, WithoutCardShowsHintAndTakesDroppedFiles) {
    fs::create_directories(card);
    const fs::path outside = base / "files";
    Touch(outside / "Parking" / "PRK_2026_12_14_09_00_00_F.mp4");
    Touch(outside / "notes.txt");
    Run([&](CCorvaneDlg& dlg) {
        EXPECT_TRUE(dlg.IsHintShown());
        EXPECT_TRUE(dlg.Playlist().GetEntries().empty());
        EXPECT_EQ(dlg.Text(ID_STATIC_MODEL)->GetWindowText(), CString(u"None"));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].IsNoCard());

        // The DropFiles object travels by address in WPARAM; the checks right after SendMessage
        // show it has been handled by then.
        DropFiles drop;
        drop.files = {corvane::FromPath(outside / "notes.txt")};
        dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
        EXPECT_TRUE(dlg.IsHintShown());

        drop.files = {corvane::FromPath(outside / "Parking" / "PRK_2026_12_14_09_00_00_F.mp4")};
        dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
        EXPECT_FALSE(dlg.IsHintShown());
        EXPECT_EQ(dlg.Category(), 3);
        EXPECT_EQ(dlg.CategoryTab(), ID_BOX_LIST_PARKING);
        EXPECT_EQ(Names(dlg.Playlist()), (std::vector<CString>{u"PRK_2026_12_14_09_00_00_F"}));
        EXPECT_TRUE(dlg.IsDualAvailable());   // an MP4 without a camera description
    });
}

// The card appears after start. A device-change message makes the dialog find it, though not by
// the time SendMessage returns, hence the waits. A second device change with the card unchanged
// keeps the list. A media-change message rebuilds it with the new file. Removing the card clears
// the root, the description, the library and the model text.
TEST_F(MainDialog, CardArrivalAndRemoval) {
    fs::create_directories(card);
    Run([&](CCorvaneDlg& dlg) {
        EXPECT_TRUE(dlg.IsHintShown());
        MakeCard();
        dlg.SendMessage(kDeviceChange);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown(); }));
        EXPECT_EQ(dlg.Playlist().GetEntries().size(), 2u);
        EXPECT_EQ(dlg.Text(ID_STATIC_MODEL)->GetWindowText(), CString(u"QA20"));

        // A device change with the card still there changes nothing.
        dlg.SendMessage(kDeviceChange);
        ProcessEvents(50);
        EXPECT_EQ(dlg.Playlist().GetEntries().size(), 2u);

        // The shell's media notification rebuilds the lists.
        Touch(card / "cont_rec" / "REC_2026_12_14_08_05_00_F.mp4");
        // The new file makes three entries in category 0 once the rebuild is done.
        dlg.SendMessage(WM_USER_MEDIACHANGED);
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetEntries().size() == 3u; }));

        fs::remove_all(card);
        dlg.SendMessage(kDeviceChange);
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsHintShown(); }));
        EXPECT_TRUE(dlg.Playlist().GetEntries().empty());
        EXPECT_TRUE(g_strCardRoot.IsEmpty());
        EXPECT_EQ(g_pBlackBoxData, nullptr);
        EXPECT_EQ(dlg.Library().TotalCount(), 0u);
        EXPECT_EQ(dlg.Text(ID_STATIC_MODEL)->GetWindowText(), CString(u"None"));
    });
}

// Delete asks first. No keeps the file and both entries. Yes, through the accelerator, removes
// only the front file, and its rear partner, now alone, shows channel 0.
TEST_F(MainDialog, DeleteAsksAndKeepsTheFileOnNo) {
    MakeCard();
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());   // the first entry
        const CString name = dlg.Playlist().GetSelectedName();
        ASSERT_EQ(name, CString(u"REC_2026_12_14_08_00_00_F"));
        // Answers are queued before the command because the question is asked while the command is
        // handled.
        boxes.QueueAnswer(IDNO);
        dlg.SendMessage(WM_COMMAND, ID_LIST_CONTEXT_DELETE);
        EXPECT_TRUE(fs::exists(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4"));
        EXPECT_EQ(dlg.Playlist().GetEntries().size(), 2u);

        boxes.QueueAnswer(IDYES);
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_DELETE);
        EXPECT_FALSE(fs::exists(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4"));
        ASSERT_EQ(dlg.Playlist().GetEntries().size(), 1u);
        EXPECT_EQ(dlg.Playlist().GetEntries()[0].channel, 0);   // the rear file lost its partner
        EXPECT_TRUE(fs::exists(card / "cont_rec" / "REC_2026_12_14_08_00_00_R.mp4"));
    });
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // The question and the recording are in the text, which a desktop without title bars shows.
    EXPECT_EQ(boxes.Shown()[0].text, CString(u"Delete\nREC_2026_12_14_08_00_00_F"));
    EXPECT_EQ(boxes.Shown()[0].caption, CString(u"Delete"));
}

// Category and channel tabs filter the list. The incident tab shows only the event file; back on
// continuous, the rear tab shows only the rear file.
TEST_F(MainDialog, CategoryAndChannelTabs) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, ID_BOX_LIST_C_INCIDENT);
        EXPECT_EQ(dlg.Category(), 1);
        EXPECT_EQ(Names(dlg.Playlist()), (std::vector<CString>{u"EVT_2026_12_14_08_01_00_F"}));
        dlg.SendMessage(WM_COMMAND, ID_BOX_LIST_CONTINUOUS);
        dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_REARFILE);
        EXPECT_EQ(dlg.ChannelTab(), ID_BTN_LIST_REARFILE);
        EXPECT_EQ(Names(dlg.Playlist()), (std::vector<CString>{u"REC_2026_12_14_08_00_00_R"}));
    });
}

// Escape and Enter are consumed by PreTranslateMessage (it returns true) and the dialog stays
// visible; only the exit accelerator closes it. The steps run from a zero-delay timer because
// DoModal does not return until the dialog ends.
TEST_F(MainDialog, EscapeAndEnterDoNotCloseCtrlQDoes) {
    MakeCard();
    CCorvaneDlg dlg(nullptr, &web);
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        MSG esc{dlg.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
        MSG enter{dlg.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
        EXPECT_TRUE(dlg.PreTranslateMessage(&esc));
        EXPECT_TRUE(dlg.PreTranslateMessage(&enter));
        ProcessEvents(20);
        stillOpen = dlg.IsWindowVisible();
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_EXIT);
    });
    const corvane::testsupport::ModalScript deadline({}, 2 * corvane::testsupport::kModalWaitMs);
    dlg.DoModal();
    EXPECT_TRUE(stillOpen);
    // Two launcher messages: the one at start and the no-card one at close.
    EXPECT_EQ(sent.size(), 2u);
}

// Choosing mph changes the dialog's unit at once; after Run the settings reread from disk hold
// mph.
TEST_F(MainDialog, SpeedUnitIsSaved) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        EXPECT_EQ(dlg.SpeedUnit(), 0);
        dlg.SendMessage(WM_COMMAND, ID_BOX_UNIT_MPH);
        EXPECT_EQ(dlg.SpeedUnit(), 1);
    });
    LoadConfig();
    EXPECT_EQ(GetInstallValue(u"unit"), CString(u"mph"));
}

}  // namespace

namespace {

// One menu pop-up is open at a time, and a pop-up's own button toggles it. Empty categories are
// disabled in the file list. A language switch relabels the dialog, checks exactly one language
// item and is saved.
TEST_F(MainDialog, MenusOpenAndCloseAndLanguageSwitches) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NE(dlg.Popup(u"File"), nullptr);
        dlg.SendMessage(WM_COMMAND, ID_BTN_FILE);
        EXPECT_TRUE(dlg.Popup(u"File")->IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);   // one pop-up at a time
        EXPECT_FALSE(dlg.Popup(u"File")->IsWindowVisible());
        EXPECT_TRUE(dlg.Popup(u"Setting")->IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);
        EXPECT_FALSE(dlg.Popup(u"Setting")->IsWindowVisible());

        // Categories without recordings cannot be picked.
        dlg.SendMessage(WM_COMMAND, ID_BTN_FILE_LIST);
        // The card fills categories 0 and 1 only, so the items of the four other categories, 2 to
        // 5, are disabled.
        int disabled = 0;
        for (const auto& item : dlg.Popup(u"FileList")->GetItems()) disabled += item.disabled;
        EXPECT_EQ(disabled, 4);
        // A right-button release from the list closes the open file-list menu.
        dlg.SendMessage(WM_LIST_RBUTTONUP);
        EXPECT_FALSE(dlg.Popup(u"FileList")->IsWindowVisible());

        const CString englishLabel = dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText();
        // Korean relabels the main label with that language's text; switching back to English
        // restores the first label, and English is what is saved.
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_KOREAN);
        EXPECT_EQ(GetLanguageName(), CString(u"korean"));
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText(), GetLangText(u"IDS_STRING_K_018"));
        EXPECT_NE(dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText(), englishLabel);
        int checked = 0;
        for (const auto& item : dlg.Popup(u"Lang")->GetItems()) {
            checked += item.checked;
            if (item.checked) {
                EXPECT_EQ(item.id, static_cast<int>(ID_BOX_LANG_KOREAN));
            }
        }
        EXPECT_EQ(checked, 1);
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_ENGLISH);
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText(), englishLabel);
    });
    LoadConfig();
    EXPECT_EQ(GetInstallValue(u"language"), CString(u"english"));
}

// Each pop-up takes the activation when opened. A click on the playlist then closes it and gives
// the activation back to the dialog, without the playlist acting itself. Afterwards, choosing the
// mirror item of Setting hides the menu, and the dialog is active again.
TEST_F(MainDialog, MenusAndPanelsOpenActiveAndCloseOnAClickElsewhere) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        corvane::wintest::SyntheticInput input;
        CRect list;
        dlg.Playlist().GetWindowRect(&list);
        const struct {
            UINT button;
            CWnd* popup;
        } cases[] = {{ID_BTN_SETTING, dlg.Popup(u"Setting")},
                     {ID_BTN_FILE_LIST, dlg.Popup(u"FileList")},
                     {ID_BTN_VOLUME, &dlg.VolumePanel()}};
        for (const auto& c : cases) {
            // The trace names the pop-up by its window text.
            SCOPED_TRACE(c.popup->GetWindowText().ToQString().toStdString());
            dlg.SendMessage(WM_COMMAND, c.button);
            ASSERT_TRUE(c.popup->IsWindowVisible());
            // The pop-up becomes active some time after the command, hence the wait.
            ASSERT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == c.popup; }));
            // The playlist closes nothing itself. (On a screen smaller than the dialog the
            // pop-ups are pushed onto it, over the list's top.)
            const CPoint onList(list.left + 40, list.bottom - 10);
            // Clicks are synthesised at screen points, so the test first waits until the window
            // system shows the dialog itself at that point.
            ASSERT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(dlg, onList))
                << "the dialog is not shown on top at the list";
            input.LeftClick(onList);
            EXPECT_TRUE(WaitUntil([&] { return !c.popup->IsWindowVisible(); }));
            EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == &dlg; }));
        }

        // A choice hides the menu, and the dialog has the keyboard again.
        CTDropBox* setting = dlg.Popup(u"Setting");
        dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == setting; }));
        const auto& items = setting->GetItems();
        const auto mirror = std::find_if(items.begin(), items.end(),
                                         [](const DropBoxItem& i) { return i.id == static_cast<int>(ID_BOX_SETTING_MIRROR_REAR); });
        ASSERT_NE(mirror, items.end());
        // The item's rectangle is in the menu's client coordinates; it is turned into screen
        // coordinates for the synthetic click.
        POINT at{mirror->rect.CenterPoint().x, mirror->rect.CenterPoint().y};
        setting->ClientToScreen(&at);
        ASSERT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(*setting, CPoint(at)))
            << "the menu is not shown on top";
        input.MoveTo(CPoint(at));
        input.LeftClick(CPoint(at));
        EXPECT_TRUE(WaitUntil([&] { return !setting->IsWindowVisible() && CWnd::GetActiveWindow() == &dlg; }));
    });
}

// Setting is open with its language sub-menu. A click on a playlist row or a dialog button closes
// both and reactivates the dialog. A click inside the sub-menu but on no item keeps both open and
// activates the sub-menu. Escape then closes the sub-menu first and Setting next, and no language
// is chosen on the way.
TEST_F(MainDialog, MenusAndPanelsCloseWithTheirSubMenuOnAClickOnAControlOrEscape) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        corvane::wintest::SyntheticInput input;
        CTDropBox* setting = dlg.Popup(u"Setting");
        CTDropBox* lang = dlg.Popup(u"Lang");
        ASSERT_TRUE(setting && lang);
        // The dialog is on the screen before its menus open over it.
        ASSERT_TRUE(WaitUntil([&] { return dlg.GetQWidget()->windowHandle()->isExposed(); }));
        const auto screenPoint = [](CWnd& wnd, CPoint client) {
            POINT p = client;
            wnd.ClientToScreen(&p);
            return CPoint(p);
        };
        // Setting open and active, its language sub-menu opened by hovering its item.
        const auto openLanguages = [&] {
            dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);
            EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == setting; }));
            const auto& items = setting->GetItems();
            const auto item = std::find_if(items.begin(), items.end(), [](const DropBoxItem& i) {
                return i.id == static_cast<int>(ID_BOX_SETTING_LANG);
            });
            ASSERT_NE(item, items.end());
            const CPoint at = screenPoint(*setting, item->rect.CenterPoint());
            ASSERT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(*setting, at)) << "the menu is not shown on top";
            input.MoveTo(at);
            // Hovering the Language item is what opens the sub-menu; no click is sent to it.
            ASSERT_TRUE(WaitUntil([&] { return lang->IsWindowVisible(); }));
        };
        const auto bothClosed = [&] { return !setting->IsWindowVisible() && !lang->IsWindowVisible(); };
        CRect list, tab;
        dlg.Playlist().GetWindowRect(&list);
        dlg.Button(ID_BTN_LIST_FRONTFILE)->GetWindowRect(&tab);
        const struct {
            const char* what;
            CPoint at;
        } clicks[] = {{"a playlist row", CPoint(list.left + 40, list.top + 30)}, {"a dialog button", tab.CenterPoint()}};
        for (const auto& c : clicks) {
            SCOPED_TRACE(c.what);
            openLanguages();
            input.MoveTo(c.at);
            input.LeftClick(c.at);
            // Both menus close, not only the one that had the activation.
            EXPECT_TRUE(WaitUntil(bothClosed));
            EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == &dlg; }));
        }

        // A click in the sub-menu (not on an item) takes the activation there and keeps both.
        openLanguages();
        const CPoint inLang = screenPoint(*lang, CPoint(3, 3));
        ASSERT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(*lang, inLang)) << "the sub-menu is not shown on top";
        input.MoveTo(inLang);
        input.LeftClick(inLang);
        EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == lang; }));
        ProcessEvents();   // what the activation's arrival brings
        EXPECT_TRUE(setting->IsWindowVisible());
        EXPECT_TRUE(lang->IsWindowVisible());
        // Escape closes the innermost menu, then the menu.
        EXPECT_TRUE(input.Key(Qt::Key_Escape));
        EXPECT_TRUE(WaitUntil([&] { return !lang->IsWindowVisible(); }));
        EXPECT_TRUE(setting->IsWindowVisible());
        EXPECT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == setting; }));
        EXPECT_TRUE(input.Key(Qt::Key_Escape));
        EXPECT_TRUE(WaitUntil(bothClosed));
        EXPECT_EQ(GetLanguageName(), CString(u"english"));
    });
}

// A menu closes once one of its items is chosen, whoever owns it: the playlist's and the video's
// context menus (whose owners hide nothing) as well as the title bar's menu with its language
// sub-menu.
TEST_F(MainDialog, MenusCloseOnceAnItemIsChosen) {
    // Needs a playable card: the list menu's Play starts playback, and the video menu's Play then
    // pauses it.
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        corvane::wintest::SyntheticInput input;
        ASSERT_TRUE(WaitUntil([&] { return dlg.GetQWidget()->windowHandle()->isExposed(); }));
        const auto screenPoint = [](CWnd& wnd, CPoint client) {
            POINT p = client;
            wnd.ClientToScreen(&p);
            return CPoint(p);
        };
        // Over the item, once the window system shows the menu there.
        const auto itemPoint = [&](CTDropBox& menu, UINT id) {
            EXPECT_TRUE(WaitUntil([&] { return menu.IsWindowVisible(); }));
            const auto& items = menu.GetItems();
            const auto item = std::find_if(items.begin(), items.end(),
                                           [id](const DropBoxItem& i) { return i.id == static_cast<int>(id); });
            EXPECT_NE(item, items.end());
            // On a missing item the EXPECT above has already failed; a default point is returned
            // so the lambda still has a value to give.
            if (item == items.end()) return CPoint();
            const CPoint at = screenPoint(menu, item->rect.CenterPoint());
            EXPECT_TRUE(corvane::wintest::SyntheticInput::WaitShownAt(menu, at)) << "the menu is not shown on top";
            input.MoveTo(at);
            return at;
        };
        // A right click is a press and release at the pointer's place, after moving there.
        const auto rightClick = [&](CPoint at) {
            input.MoveTo(at);
            input.RightDown();
            input.RightUp();
        };

        // The playlist's own context menu, a CTDropBox like the dialog's menus.
        CTDropBox& listMenu = dlg.Playlist().GetContextMenu();
        // (40, 10) in the playlist's client area lies on its first row.
        rightClick(screenPoint(dlg.Playlist(), CPoint(40, 10)));   // the first row
        input.LeftClick(itemPoint(listMenu, ID_LIST_CONTEXT_PLAY));
        EXPECT_TRUE(WaitUntil([&] { return dlg.VideoMgr().GetState() == STATE_PLAY; }));
        EXPECT_TRUE(WaitUntil([&] { return !listMenu.IsWindowVisible(); })) << "the playlist's menu stayed";

        // The video pane's context menu, opened by a right click at the pane's centre.
        CTDropBox& videoMenu = dlg.MainVideo().ContextMenu();
        CRect pane;
        dlg.MainVideo().GetWindowRect(&pane);
        rightClick(pane.CenterPoint());
        input.LeftClick(itemPoint(videoMenu, ID_BOX_CONTEXT_PLAY));
        // The video menu's Play toggles, so with playback running it pauses.
        EXPECT_TRUE(WaitUntil([&] { return dlg.VideoMgr().GetState() == STATE_PAUSE; }));
        EXPECT_TRUE(WaitUntil([&] { return !videoMenu.IsWindowVisible(); })) << "the video's menu stayed";
        EXPECT_EQ(videoMenu.GetHoveredItem(), -1);   // it opens next time with no highlight

        CTDropBox* setting = dlg.Popup(u"Setting");
        CTDropBox* lang = dlg.Popup(u"Lang");
        ASSERT_TRUE(setting && lang);
        dlg.SendMessage(WM_COMMAND, ID_BTN_SETTING);
        // Hovering the Language item opens the sub-menu, and German is then clicked in it.
        itemPoint(*setting, ID_BOX_SETTING_LANG);
        input.LeftClick(itemPoint(*lang, ID_BOX_LANG_GERMAN));
        EXPECT_TRUE(WaitUntil([&] { return GetLanguageName() == CString(u"german"); }));
        EXPECT_TRUE(WaitUntil([&] { return !setting->IsWindowVisible() && !lang->IsWindowVisible(); }));
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_ENGLISH);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// Records what the dialog asks of the window manager when dragged, instead of asking it.
class DragRequestsDlg : public CCorvaneDlg {
public:
    using CCorvaneDlg::CCorvaneDlg;
    // Every left press in the non-client area is kept: its hit-test code, carried in wParam, is
    // recorded and the message goes no further, so no real move or resize starts. All other
    // messages reach the dialog as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_NCLBUTTONDOWN) return CCorvaneDlg::WindowProc(message, wParam, lParam);
        requests.push_back(static_cast<UINT>(wParam));
        return 0;
    }
    // Hit-test codes in the order the dialog asked for them.
    std::vector<UINT> requests;
};

// The place of the press decides the drag for its whole length. From the grip every request is a
// bottom-right resize, even once the pointer has left the grip. From the background every request
// is a caption move, even across the grip.
TEST_F(MainDialog, ADragKeepsWhatItsPressChoseWhereverThePointerGoes) {
    MakeCard();
    DragRequestsDlg dlg(nullptr, &web);
    Run(dlg, [&](CCorvaneDlg&) {
        corvane::wintest::SyntheticInput input;
        CRect rc;
        dlg.GetWindowRect(&rc);
        // The grip is the bottom-right 18-pixel square; just above it is bare background.
        const CPoint grip(rc.right - 5, rc.bottom - 5), background(rc.right - 5, rc.bottom - 19);
        // The background point, rc.bottom - 19, lies one row above the grip's 18 rows, rc.bottom -
        // 18 to rc.bottom - 1.
        const struct {
            const char* what;
            CPoint press, to;
            UINT expected;
        } drags[] = {{"from the grip off it", grip, background, HTBOTTOMRIGHT},
                     {"from the background onto the grip", background, grip, HTCAPTION}};
        for (const auto& d : drags) {
            SCOPED_TRACE(d.what);
            dlg.requests.clear();
            input.MoveTo(d.press);
            input.LeftDown();
            // A one-pixel move after the press starts the drag; the later moves take the pointer
            // off or onto the grip and then far away.
            input.MoveTo(CPoint(d.press.x - 1, d.press.y));
            input.MoveTo(d.to);
            input.MoveTo(CPoint(d.to.x - 200, d.to.y - 100));
            ProcessEvents();   // the move request is posted
            input.LeftUp();
            ASSERT_FALSE(dlg.requests.empty());
            // Every request carries the expected code: its count equals the number of requests.
            EXPECT_EQ(std::count(dlg.requests.begin(), dlg.requests.end(), d.expected),
                      static_cast<std::ptrdiff_t>(dlg.requests.size()));
        }
        // Moves with the button up ask for nothing.
        dlg.requests.clear();
        input.MoveTo(grip);
        input.MoveTo(background);
        ProcessEvents();
        EXPECT_TRUE(dlg.requests.empty());
    });
}

// Without a card, Play and the file-list button are disabled. A device change that finds a card
// enables both.
TEST_F(MainDialog, PlayerControlsFollowTheCard) {
    fs::create_directories(card);
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NE(dlg.Button(ID_BTN_PLAY), nullptr);
        EXPECT_FALSE(dlg.Button(ID_BTN_PLAY)->IsWindowEnabled());
        EXPECT_FALSE(dlg.Button(ID_BTN_FILE_LIST)->IsWindowEnabled());
        MakeCard();
        dlg.SendMessage(kDeviceChange);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown(); }));
        EXPECT_TRUE(dlg.Button(ID_BTN_PLAY)->IsWindowEnabled());
        EXPECT_TRUE(dlg.Button(ID_BTN_FILE_LIST)->IsWindowEnabled());
    });
}

}  // namespace

namespace {

// A child's rectangle in the dialog's client coordinates.
CRect ChildRect(CCorvaneDlg& dlg, UINT id) {
    CRect r;
    dlg.GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    return r;
}

// Each control keeps its own anchor when the dialog grows by 100 x 50 from 965 x 711. The close
// button follows the right edge (+100, 0), and Play moves by half the width's growth and the full
// height's (+50, +50). The playlist follows the right edge and stretches down by 50, while the
// graph moves down 50 and widens by 100. The title stays put and the model text moves down 50.
// Restoring the size restores every rectangle.
TEST_F(MainDialog, ResizeMovesControlsByTheirRules) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        CRect client;
        dlg.GetClientRect(&client);
        EXPECT_EQ(client.Width(), 965);
        EXPECT_EQ(client.Height(), 711);
        const CRect close = ChildRect(dlg, ID_BTN_CLOSE), play = ChildRect(dlg, ID_BTN_PLAY),
                    list = ChildRect(dlg, IDC_PLAYLIST), graph = ChildRect(dlg, ID_GSENSOR_GRAPH),
                    title = ChildRect(dlg, ID_STATIC_MAIN_TITLE), model = ChildRect(dlg, ID_STATIC_MODEL);
        dlg.MoveWindow(0, 0, 965 + 100, 711 + 50);
        EXPECT_EQ(ChildRect(dlg, ID_BTN_CLOSE), CRect(close.left + 100, close.top, close.right + 100, close.bottom));
        EXPECT_EQ(ChildRect(dlg, ID_BTN_PLAY), CRect(play.left + 50, play.top + 50, play.right + 50, play.bottom + 50));
        EXPECT_EQ(ChildRect(dlg, IDC_PLAYLIST), CRect(list.left + 100, list.top, list.right + 100, list.bottom + 50));
        EXPECT_EQ(ChildRect(dlg, ID_GSENSOR_GRAPH), CRect(graph.left, graph.top + 50, graph.right + 100, graph.bottom + 50));
        EXPECT_EQ(ChildRect(dlg, ID_STATIC_MAIN_TITLE), title);
        EXPECT_EQ(ChildRect(dlg, ID_STATIC_MODEL).top, model.top + 50);
        dlg.MoveWindow(0, 0, 965, 711);   // back: everything returns
        EXPECT_EQ(ChildRect(dlg, IDC_PLAYLIST), list);
        EXPECT_EQ(ChildRect(dlg, ID_BTN_PLAY), play);
    });
}

// The transport row keeps its place under the video's middle: every button of 1100-1106 moves
// by half the width's growth (the "10 s" buttons would otherwise end up over the video).
TEST_F(MainDialog, TransportButtonsMoveTogetherOnResize) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        const UINT ids[] = {ID_BTN_PLAY, ID_BTN_PAUSE, ID_BTN_STOP, ID_BTN_PRE, ID_BTN_NEXT, ID_BTN_SEC, ID_BTN_SEC2};
        std::map<UINT, CRect> before;
        // Each button's rectangle before the resize.
        for (UINT id : ids) before[id] = ChildRect(dlg, id);
        dlg.MoveWindow(0, 0, 965 + 101, 711 + 40);
        for (UINT id : ids) {
            CRect want = before[id];
            // 101 / 2 is 50 in integer arithmetic, so an odd growth moves the row by the half
            // rounded down.
            want.OffsetRect(101 / 2, 40);
            EXPECT_EQ(ChildRect(dlg, id), want) << id;
        }
        dlg.MoveWindow(0, 0, 965, 711);
        for (UINT id : ids) EXPECT_EQ(ChildRect(dlg, id), before[id]) << id;
    });
}

}  // namespace

namespace {

// A pair with GPS from the first second. Playing the selected front file makes it the current name
// and title, gives the dialog text data with GPS points and sends the map a polyline script. Pause
// then Play resumes; Stop clears the current name and resets the time text.
TEST_F(MainDialog, PlaysTheSelectedPairAndFollowsThePosition) {
    recgen::DriveOptions d;
    // No seconds without a fix, so the drive has positions from its start.
    d.noFixSeconds = 0;
    ASSERT_TRUE(MakeFixedDriveCard(4, d));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_EQ(dlg.Playlist().GetEntries().size(), 2u);
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        const CString name = dlg.Playlist().GetSelectedName();
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_EQ(dlg.CurrentName(), name);
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_TITLE)->GetWindowText(), name);
        // The playing recording's parsed text data.
        ASSERT_NE(dlg.CurrentTextData(), nullptr);
        EXPECT_FALSE(dlg.CurrentTextData()->GPS().empty());
        bool track = false;
        // A script whose first 12 characters are addPolyLine( draws the track on the map.
        for (const CString& s : dlg.MapScripts()) track = track || s.Left(12) == CString(u"addPolyLine(");
        EXPECT_TRUE(track);
        // The tick moves the time text once the position passes a whole second.
        EXPECT_TRUE(WaitUntil([&] { return dlg.Text(ID_STATIC_CUR_TIME)->GetWindowText() != CString(u"00:00:00 /"); }));
        // After some playback the G-sensor X text is no longer in its zero form.
        EXPECT_NE(dlg.Text(ID_STATIC_GSENSOR_X)->GetWindowText(), CString(u"X : 0000"));

        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);   // resumes
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
        EXPECT_TRUE(dlg.CurrentName().IsEmpty());
        EXPECT_EQ(dlg.Text(ID_STATIC_CUR_TIME)->GetWindowText(), CString(u"00:00:00 /"));
    });
}

// Speed digits convert on a unit change even while paused. The mph value is km/h times
// 0.621371192, rounded half up: 20 km/h gives 12.43 + 0.5, so 12 mph. Waiting for at least 8 km/h
// keeps the two values apart. Once stopped, the digits stay blank (-1) whatever the unit.
TEST_F(MainDialog, SpeedDigitsFollowTheUnitWhilePaused) {
    recgen::DriveOptions d;
    d.noFixSeconds = 0;
    d.hardBrake = false;
    ASSERT_TRUE(MakeFixedDriveCard(10, d));
    Run([&](CCorvaneDlg& dlg) {
        PlayFirstEntry(dlg);
        // A longer limit than the other waits, for the drive to reach 8 km/h.
        ASSERT_TRUE(WaitUntil([&] { return dlg.SpeedDigits().GetValue() >= 8; }, 10000)) << "no speed shown";
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        // Read while paused, so the value cannot change between the two unit switches.
        const int kmh = dlg.SpeedDigits().GetValue();
        const int mph = static_cast<int>(kmh * 0.621371192 + 0.5);
        ASSERT_NE(mph, kmh);
        dlg.SendMessage(WM_COMMAND, ID_BOX_UNIT_MPH);
        EXPECT_EQ(dlg.SpeedDigits().GetValue(), mph);
        dlg.SendMessage(WM_COMMAND, ID_BOX_UNIT_KMH);
        EXPECT_EQ(dlg.SpeedDigits().GetValue(), kmh);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        dlg.SendMessage(WM_COMMAND, ID_BOX_UNIT_MPH);   // nothing open: the digits stay blank
        EXPECT_EQ(dlg.SpeedDigits().GetValue(), -1);
    });
}

// Two one-second recordings a minute apart: continuous play moves from the first to the second
// once the first ends. With continuous play then turned off, the end of the second stops playback
// instead.
TEST_F(MainDialog, ContinuousPlayMovesToTheNextRecordingAtTheEnd) {
    WriteSetupCfg(card, "QA20");
    recgen::Mp4Options o;
    o.audio = false;
    std::string err;
    fs::create_directories(card / "cont_rec");
    for (int i = 0; i < 2; ++i) {
        // 60 * i seconds apart, so each recording gets a name and key of its own.
        const auto drive = recgen::MakeDrive(1797235200 + 60 * i, 1);
        ASSERT_TRUE(recgen::WriteMp4((card / "cont_rec" / recgen::RecordingName("REC", drive.startUtc, "F", "mp4", false)).string(),
                                     drive, o, &err)) << err;
    }
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_EQ(dlg.Playlist().GetEntries().size(), 2u);
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        const CString first = dlg.Playlist().GetSelectedName();
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.CurrentName(), first);
        // Waits until the current name is another recording's, not merely empty between the two.
        EXPECT_TRUE(WaitUntil([&] { return !dlg.CurrentName().IsEmpty() && dlg.CurrentName() != first; }));
        // Continuous play off: the end stops playback.
        dlg.SendMessage(WM_COMMAND, ID_BTN_VIDEO_CONNECT);
        EXPECT_FALSE(dlg.IsContinuousPlay());
        EXPECT_TRUE(WaitUntil([&] { return dlg.VideoMgr().GetState() == STATE_STOP; }));
    });
}

}  // namespace

namespace {

// The rear pane folds away to show the map. With nothing open, a placeholder button fills the map
// area: 965 - 322 to 965 - 2 across and 146 to 386 down, so 320 x 240 at the right edge. Opening a
// recording unfolds the rear pane again; folding it then lets a tick show the map at that same 320
// x 240 and move it to a position. Unfolding gives the map zero width.
TEST_F(MainDialog, FoldingTheRearPaneShowsTheMapWithTheTrack) {
    WriteSetupCfg(card, "QA20");
    recgen::Mp4Options o;
    o.audio = false;
    recgen::DriveOptions d;
    d.noFixSeconds = 0;
    std::string err;
    fs::create_directories(card / "cont_rec");
    for (int i = 0; i < 2; ++i) {
        const auto drive = recgen::MakeDrive(1797235200 + 60 * i, 4, d);
        ASSERT_TRUE(recgen::WriteMp4((card / "cont_rec" / recgen::RecordingName("REC", drive.startUtc, "F", "mp4", false)).string(),
                                     drive, o, &err)) << err;
    }
    Run([&](CCorvaneDlg& dlg) {
        // Completing the fake browser gives the controller whose bounds are checked below.
        auto controller = web.Complete();   // the browser is there
        EXPECT_EQ(dlg.PanelLayout(), 1);
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);
        EXPECT_EQ(dlg.PanelLayout(), 0);
        CWnd* sub = dlg.GetDlgItem(IDC_VIDEO_SUB);
        ASSERT_NE(sub, nullptr);
        EXPECT_FALSE(sub->IsWindowVisible());
        // No recording: the placeholder covers the map area.
        EXPECT_TRUE(dlg.Button(ID_BTN_MAP_EMPTY)->IsWindowVisible());
        EXPECT_EQ(ChildRect(dlg, ID_BTN_MAP_EMPTY), CRect(965 - 322, 146, 965 - 2, 386));

        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        // Opening a recording shows the sub pane again; folding it shows the map.
        EXPECT_EQ(dlg.PanelLayout(), 1);
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);
        ASSERT_EQ(dlg.PanelLayout(), 0);
        // With a fix, a tick shows the map where the placeholder was.
        EXPECT_TRUE(WaitUntil([&] {
            const RECT b = controller->GetBounds();
            return b.right - b.left == 320 && b.bottom - b.top == 240;
        }));
        bool moved = false;
        // A move script other than the fixed MapMoveToAuto call it is compared with shows that a
        // real position was sent.
        for (const CString& s : dlg.MapScripts()) moved = moved || (s.Left(14) == CString(u"MapMoveToAuto(") && s != CString(u"MapMoveToAuto('0','0',-1)"));
        EXPECT_TRUE(moved);
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLUP);
        EXPECT_EQ(dlg.PanelLayout(), 1);
        const RECT b = controller->GetBounds();
        // Unfolded, the map view has no width left.
        EXPECT_EQ(b.right - b.left, 0);
    });
}

}  // namespace

namespace {

// The Setting pop-up's width depends on the language: 300 in English, 335 in French, and 300 again
// back in English.
TEST_F(MainDialog, SettingPopupWidthFollowsTheLanguage) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        auto width = [&] {
            CRect r;
            dlg.Popup(u"Setting")->GetWindowRect(&r);
            return r.Width();
        };
        EXPECT_EQ(width(), 300);
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_FRENCH);
        EXPECT_EQ(width(), 335);
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_ENGLISH);
        EXPECT_EQ(width(), 300);
    });
}

}  // namespace

namespace {

TEST_F(MainDialog, WheelOverTheDialogGoesToTheOpenVolumePanelElseToThePlaylist) {
    WriteSetupCfg(card, "QA20(2CH)");
    for (int minute = 10; minute < 40; ++minute) {   // more entries than the playlist has rows
        const std::string name = "REC_2026_12_14_08_" + std::to_string(minute) + "_00_F.mp4";
        Touch(card / "cont_rec" / name);
    }
    Run([&](CCorvaneDlg& dlg) {
        // The list is filled through the card's parse, so the test waits for all 30 entries.
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetEntries().size() == 30u; }));
        corvane::wintest::SyntheticInput input;
        CRect list;
        dlg.Playlist().GetWindowRect(&list);
        input.MoveTo(CPoint(list.left + 40, list.top + 30));
        // One wheel step down over the list, with no panel open, scrolls the list.
        input.Wheel(-120);
        const int scrolled = dlg.Playlist().GetFirstVisible();
        EXPECT_GT(scrolled, 0);   // no panel open: the playlist scrolls

        // An open panel takes the wheel turned over the playlist, each for its own value.
        struct Case {
            const char* panel;
            UINT opener;
            std::function<CWnd&()> window;
            std::function<void()> expectTurned;
        };
        // Each case opens a panel and turns the wheel up over the list. It checks that the panel's
        // value and the player's changed while the list did not scroll, then closes the panel.
        const Case cases[] = {
            {"volume", ID_BTN_VOLUME, [&]() -> CWnd& { return dlg.VolumePanel(); },
             [&] {
                 // One wheel step up gives a volume of 51, in the panel and in the player alike.
                 EXPECT_EQ(dlg.VolumePanel().GetVolume(), 51);
                 EXPECT_EQ(dlg.VideoMgr().GetVolume(), 51);
             }},
            // The pointer lies below the panel's rate row, so the rate steps one entry: 1.0 to 2.0.
            {"rate", ID_BTN_VIDEO_SETTING, [&]() -> CWnd& { return dlg.RatePanel(); },
             [&] {
                 EXPECT_FLOAT_EQ(dlg.RatePanel().GetRate(), 2.0f);
                 EXPECT_FLOAT_EQ(dlg.VideoMgr().GetVideoSpeed(), 2.0f);
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.panel);
            dlg.SendMessage(WM_COMMAND, c.opener);
            ASSERT_TRUE(c.window().IsWindowVisible());
            input.MoveTo(CPoint(list.left + 40, list.top + 50));
            input.Wheel(120);
            c.expectTurned();
            // The list keeps the first visible row it had after the earlier scroll.
            EXPECT_EQ(dlg.Playlist().GetFirstVisible(), scrolled);
            dlg.SendMessage(WM_COMMAND, c.opener);
            ASSERT_FALSE(c.window().IsWindowVisible());
        }
    });
}

// The volume button's icon follows the volume in steps: 3 at start, then 19 gives 1, 20 gives 2,
// 80 gives 5 and 0 gives 0. Each slider change also reaches the player.
TEST_F(MainDialog, VolumePanelSetsVolumeAndIcon) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NE(dlg.Button(ID_BTN_VOLUME), nullptr);
        EXPECT_EQ(dlg.Button(ID_BTN_VOLUME)->GetIcon(), 3);
        dlg.SendMessage(WM_COMMAND, ID_BTN_VOLUME);
        EXPECT_TRUE(dlg.VolumePanel().IsWindowVisible());
        const std::pair<int, int> cases[] = {{19, 1}, {20, 2}, {80, 5}, {0, 0}};
        for (const auto& [volume, icon] : cases) {
            dlg.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_VOLUME, volume);
            EXPECT_EQ(dlg.VideoMgr().GetVolume(), volume);
            EXPECT_EQ(dlg.Button(ID_BTN_VOLUME)->GetIcon(), icon) << volume;
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_VOLUME);
        EXPECT_FALSE(dlg.VolumePanel().IsWindowVisible());
        // Size and picture settings wait for a recording.
        EXPECT_FALSE(dlg.Button(ID_BTN_SIZE)->IsWindowEnabled());
        EXPECT_FALSE(dlg.Button(ID_BTN_VIDEO_SETTING)->IsWindowEnabled());
    });
}

}  // namespace

namespace {

// The checked state of the item with that id, or -1 when the box has no such item, so a missing
// item cannot pass as unchecked.
int ItemChecked(CTDropBox* box, UINT id) {
    for (const auto& item : box->GetItems())
        if (item.id == static_cast<int>(id)) return item.checked;
    return -1;
}
// The disabled state of the item with that id, or -1 when there is none.
int ItemDisabled(CTDropBox* box, UINT id) {
    for (const auto& item : box->GetItems())
        if (item.id == static_cast<int>(id)) return item.disabled;
    return -1;
}

// The Play Front and Rear Views item starts checked and enabled, and choosing it turns on single
// view. Without a card the item is disabled and choosing it changes nothing; single is what is
// saved.
TEST_F(MainDialog, PlayTypeItemFollowsCardAndIsSaved) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        CTDropBox* setting = dlg.Popup(u"Setting");
        EXPECT_EQ(ItemChecked(setting, ID_BOX_SETTING_PLAY), 1);   // both views at start
        EXPECT_EQ(ItemDisabled(setting, ID_BOX_SETTING_PLAY), 0);
        dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);
        EXPECT_TRUE(dlg.IsSingleView());
        EXPECT_EQ(ItemChecked(setting, ID_BOX_SETTING_PLAY), 0);
        fs::remove_all(card);
        dlg.SendMessage(kDeviceChange);
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsHintShown(); }));
        EXPECT_EQ(ItemDisabled(setting, ID_BOX_SETTING_PLAY), 1);
        dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);   // disabled: nothing changes
        EXPECT_TRUE(dlg.IsSingleView());
    });
    LoadConfig();
    EXPECT_EQ(GetInstallValue(u"playtype"), CString(u"single"));
}

}  // namespace

namespace {

// A tab whose list still holds the playing recording keeps it playing. The rear tab's list lacks
// the playing front file, so playback stops and the swap button is disabled.
TEST_F(MainDialog, SameChannelTabKeepsPlayingAnotherStops) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_TRUE(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled());   // a pair plays
        dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_ALLFILE);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_REARFILE);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
        EXPECT_FALSE(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled());
    });
}

}  // namespace

namespace {

// Space cycles play, pause, play, and PreTranslateMessage returns true for each press, consuming
// the key. The maximise button toggles view modes 0 and 1. The expand button goes to mode 2,
// hiding the dialog, and back to 0.
TEST_F(MainDialog, SpaceTogglesPlaybackAndMaximizeTogglesViewMode) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        MSG space{dlg.GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0};
        EXPECT_TRUE(dlg.PreTranslateMessage(&space));
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_TRUE(dlg.PreTranslateMessage(&space));
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        EXPECT_TRUE(dlg.PreTranslateMessage(&space));
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);

        EXPECT_EQ(dlg.ViewMode(), 0);
        dlg.SendMessage(WM_COMMAND, ID_BTN_MAX);
        EXPECT_EQ(dlg.ViewMode(), 1);
        dlg.SendMessage(WM_COMMAND, ID_BTN_MAX);
        EXPECT_EQ(dlg.ViewMode(), 0);
        // The expanded video and back.
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        EXPECT_EQ(dlg.ViewMode(), 2);
        EXPECT_FALSE(dlg.IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        EXPECT_EQ(dlg.ViewMode(), 0);
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace

namespace {

// The first key goes to the expanded video window itself; the next ones go to whatever has the
// keyboard, by then that window. Ctrl+Return leaves the expanded view.
TEST_F(MainDialog, KeysInTheExpandedViewReachTheAccelerators) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        // The expanded pane is a window of its own; the user types into it.
        corvane::wintest::SyntheticInput input;
        ASSERT_TRUE(input.Key(&dlg.MainVideo(), Qt::Key_Space));
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ASSERT_TRUE(input.Key(Qt::Key_Space));
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        ASSERT_TRUE(input.Key(Qt::Key_Return, Qt::ControlModifier));   // back to the dialog
        EXPECT_EQ(dlg.ViewMode(), 0);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// File > Open with an MP4 and an AVI from evt_rec shows one multi-select open dialog, adds both to
// category 1 and makes dual view available. Save As with nothing open asks nothing. With one
// playing, the save dialog proposes its name in the folder Open used, and the copy has the
// source's size. Three targets that cannot be written then each show one box naming the target and
// the system's reason, and leave base/out exactly as before.
TEST_F(MainDialog, OpenAndSaveThroughTheFileDialogs) {
    fs::create_directories(card);
    const fs::path files = base / "files";
    recgen::Mp4Options o;
    o.audio = false;
    std::string err;
    fs::create_directories(files / "evt_rec");
    const auto drive = recgen::MakeDrive(1797235200, 2);
    const fs::path clip = files / "evt_rec" / recgen::RecordingName("EVT", drive.startUtc, "F", "mp4", false);
    ASSERT_TRUE(recgen::WriteMp4(clip.string(), drive, o, &err)) << err;
    const fs::path other = files / "evt_rec" / "EVT_2026_12_14_09_00_00_F.avi";
    Touch(other);
    corvane::wintest::TestFileDialogs dialogs;
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        // The queued answer is what the open dialog double returns the next time a dialog is
        // shown.
        dialogs.QueueAnswer({corvane::FromPath(clip), corvane::FromPath(other)});
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_OPEN);
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_TRUE(dialogs.Shown()[0].open);
        EXPECT_TRUE(dialogs.Shown()[0].flags & OFN_ALLOWMULTISELECT);
        EXPECT_FALSE(dlg.IsHintShown());
        EXPECT_EQ(dlg.Category(), 1);
        EXPECT_EQ(dlg.Playlist().GetEntries().size(), 2u);
        EXPECT_TRUE(dlg.IsDualAvailable());   // one of them was an MP4

        // Nothing open: Save As asks nothing.
        dlg.SendMessage(WM_COMMAND, ID_BTN_SAVE);
        // Still one dialog shown: Save As with nothing open asks nothing.
        EXPECT_EQ(dialogs.Shown().size(), 1u);

        ASSERT_EQ(dlg.Playlist().GetSelectedName(), RecordingKeyOf(clip));   // the first one opened
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_FALSE(dlg.CurrentName().IsEmpty());
        const fs::path copy = base / "copy.mp4";
        dialogs.QueueAnswer({corvane::FromPath(copy)});
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
        ASSERT_EQ(dialogs.Shown().size(), 2u);
        EXPECT_FALSE(dialogs.Shown()[1].open);
        // The proposed file name is the current recording's key.
        EXPECT_EQ(dialogs.Shown()[1].fileName, dlg.CurrentName());
        EXPECT_EQ(dialogs.Shown()[1].folder, corvane::FromPath(clip.parent_path()));   // where Open was used
        // Equal sizes are the check of the copy here; the Save As tests below compare content.
        EXPECT_EQ(fs::file_size(copy), fs::file_size(clip));
        EXPECT_TRUE(boxes.Shown().empty());

        // A copy that cannot be made is told, naming the target and the system's reason, and
        // leaves nothing behind (also when the temporary copy was already written).
        fs::create_directories(base / "out" / "taken.mp4");
        std::ofstream(base / "out" / "plain", std::ios::binary) << "a file, not a folder";
        const struct {
            const char* what;
            fs::path target;
            int error;
        } failures[] = {
            {"a folder that is not there", base / "out" / "gone" / "copy.mp4", ENOENT},
            {"a file taken for a folder", base / "out" / "plain" / "copy.mp4", ENOTDIR},
            {"a folder of that name", base / "out" / "taken.mp4", EISDIR},
        };
        const auto listing = [&] {
            std::vector<fs::path> all;
            for (const auto& e : fs::recursive_directory_iterator(base / "out")) all.push_back(e.path());
            std::sort(all.begin(), all.end());
            return all;
        };
        // The listing before the failures; each failure must leave it unchanged, temporary files
        // included.
        const auto before = listing();
        for (const auto& f : failures) {
            SCOPED_TRACE(f.what);
            const std::size_t shown = boxes.Shown().size();
            dialogs.QueueAnswer({corvane::FromPath(f.target)});
            dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
            ASSERT_EQ(boxes.Shown().size(), shown + 1);
            const CString text = boxes.Shown().back().text;
            EXPECT_GE(text.Find(corvane::FromPath(f.target)), 0) << text.ToUtf8();
            // The reason is the C library's text for the error, in the local encoding.
            EXPECT_GE(text.Find(CString(QString::fromLocal8Bit(std::strerror(f.error)))), 0) << text.ToUtf8();
            // The same error caption as a gone recording's failure box further down.
            EXPECT_EQ(boxes.Shown().back().caption, GetLangText(u"IDS_STRING_K_008"));
            EXPECT_EQ(listing(), before);
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// Save As onto the playing recording itself, by whatever path leads to it: the dialog says so
// before it would ask to replace the file, and nothing is copied or changed.
TEST_F(MainDialog, SaveAsOntoTheRecordingItselfIsRefusedAndCopiesNothing) {
    // A pair on the card, plus, in elsewhere, a link to the front file and a link to the cont_rec
    // folder, so one file has several spellings.
    WriteSetupCfg(card, "QA20");
    recgen::Mp4Options o;
    o.audio = false;
    std::string err, front, rear;
    ASSERT_TRUE(recgen::WriteMp4Pair((card / "cont_rec").string(), "REC", recgen::MakeDrive(1797235200, 2), o, {}, &front,
                                     &rear, &err)) << err;
    const fs::path source = fs::path(front);
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_symlink(source, elsewhere / "link.mp4");
    fs::create_directory_symlink(card / "cont_rec", elsewhere / "folder");
    const auto bytesOf = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto listing = [&] {
        std::vector<fs::path> all;
        for (const fs::path& root : {card, elsewhere})
            for (const auto& e : fs::recursive_directory_iterator(root)) all.push_back(e.path());
        std::sort(all.begin(), all.end());
        return all;
    };
    // The source's bytes and both trees' listings before the attempts, for the checks after each
    // refusal.
    const std::string original = bytesOf(source);
    const auto before = listing();
    corvane::wintest::TestFileDialogs dialogs;
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        const struct {
            const char* what;
            fs::path target;
            fs::path used;   // the name as the dialog adds the extension to it
        } targets[] = {
            {"its own path", source, source},
            {"a link to it", elsewhere / "link.mp4", elsewhere / "link.mp4"},
            {"its name in a linked folder", elsewhere / "folder" / source.filename(), elsewhere / "folder" / source.filename()},
            {"its path with a detour", card / "cont_rec" / ".." / "cont_rec" / "." / source.filename(),
             card / "cont_rec" / ".." / "cont_rec" / "." / source.filename()},
            {"its name without the extension", source.parent_path() / source.stem(), source},
        };
        // Each spelling is refused while the save dialog is still open, and the refusal names the
        // path as used, with the extension added. No further answer is queued, so the user cancels
        // and no box shows.
        for (const auto& t : targets) {
            SCOPED_TRACE(t.what);
            const std::size_t refused = dialogs.Refusals().size();
            dialogs.QueueAnswer({corvane::FromPath(t.target)});   // then nothing: the user cancels
            dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
            ASSERT_EQ(dialogs.Refusals().size(), refused + 1);   // while the dialog is open
            EXPECT_EQ(dialogs.Refusals().back(),
                      CString::Formatted(GetLangText(u"IDS_STRING_K_373"), corvane::FromPath(t.used)));
            EXPECT_TRUE(boxes.Shown().empty());   // no failed copy to tell of
            EXPECT_EQ(bytesOf(source), original);
            EXPECT_EQ(listing(), before);
        }
        // The type list names its pattern once.
        EXPECT_EQ(ToQtFileFilter(dialogs.Shown().back().filters), CString(u"mp4 (*.mp4)"));
        // Another name is copied as before.
        dialogs.QueueAnswer({corvane::FromPath(elsewhere / "copy.mp4")});
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
        EXPECT_EQ(bytesOf(elsewhere / "copy.mp4"), original);
        // Exactly one refusal per target, and none for the copy to a new name.
        EXPECT_EQ(dialogs.Refusals().size(), std::size(targets));
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace

namespace {

// The whole file as bytes; a path that cannot be read gives an empty string.
std::string BytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Save As while playback goes on behind its modal dialog: what the dialog was opened for is
// what is copied, or, when that is gone meanwhile, what the failure says.
class SaveAsMeanwhile : public MainDialog {
protected:
    // A QA20 card of one-second front recordings of distinct content, one after the other.
    ::testing::AssertionResult MakeSuccessiveRecordings(int count) {
        // Each recording starts a minute after the previous one, so names differ. The last loop
        // makes sure the contents differ too, so a copy of the wrong file would fail the byte
        // comparison.
        WriteSetupCfg(card, "QA20");
        recgen::Mp4Options o;
        o.audio = false;
        fs::create_directories(card / "cont_rec");
        for (int i = 0; i < count; ++i) {
            std::string err;
            const auto drive = recgen::MakeDrive(1797235200 + 60 * i, 1);
            recordings.push_back(card / "cont_rec" / recgen::RecordingName("REC", drive.startUtc, "F", "mp4", false));
            if (!recgen::WriteMp4(recordings.back().string(), drive, o, &err)) return ::testing::AssertionFailure() << err;
        }
        for (int i = 1; i < count; ++i)
            if (BytesOf(recordings[i]) == BytesOf(recordings[0])) return ::testing::AssertionFailure() << "same content";
        return ::testing::AssertionSuccess();
    }
    // Paths of the recordings made, in play order.
    std::vector<fs::path> recordings;
    corvane::wintest::TestFileDialogs dialogs;
    corvane::wintest::TestMessageBoxes boxes;
};

// The save dialog is answered twice. The first answer, the first recording's own path, comes with
// a callback that waits until continuous play has moved to the second recording; it is refused.
// The second answer, a new target, is taken, and the copy holds the bytes of the recording the
// dialog was opened for.
TEST_F(SaveAsMeanwhile, CopiesTheRecordingItProposedThoughTheNextOnePlaysByThen) {
    ASSERT_TRUE(MakeSuccessiveRecordings(2));
    const fs::path target = base / "copy.mp4";
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        ASSERT_EQ(dlg.CurrentName(), RecordingKeyOf(recordings[0]));
        ASSERT_TRUE(dlg.IsContinuousPlay());
        // The first recording ends and the next one plays before the user answers: first with
        // the first one's own file, which is refused, then with a new name.
        bool movedOn = false;
        dialogs.QueueAnswer({corvane::FromPath(recordings[0])}, [&] {
            movedOn = WaitUntil([&] { return dlg.CurrentName() == RecordingKeyOf(recordings[1]); });
        });
        dialogs.QueueAnswer({corvane::FromPath(target)});
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
        ASSERT_TRUE(movedOn) << "the next recording never played while the dialog was open";
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        // Both answers came from one dialog: the refusal kept it open for the second.
        EXPECT_EQ(dialogs.Shown()[0].fileName, RecordingKeyOf(recordings[0]));
        EXPECT_EQ(dialogs.Refusals(), (std::vector<CString>{CString::Formatted(
                                          GetLangText(u"IDS_STRING_K_373"), corvane::FromPath(recordings[0]))}));
        EXPECT_EQ(BytesOf(target), BytesOf(recordings[0]));
        EXPECT_TRUE(boxes.Shown().empty());
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// The recording goes while the dialog is open: deleted from the list, or its card taken out.
// The failure box says so, naming the recording and the target, and nothing is copied.
class SaveAsOfARecordingGoneMeanwhile : public SaveAsMeanwhile, public ::testing::WithParamInterface<bool> {};

// The parameter picks the way the recording goes. True removes the card folder and sends a device
// change; false deletes the playing entry from the list, answering Yes. Either happens while the
// save dialog is open. The failure box then names the recording's file and the target, and out
// stays empty.
TEST_P(SaveAsOfARecordingGoneMeanwhile, SaysSoAndCopiesNothing) {
    const bool cardRemoved = GetParam();
    ASSERT_TRUE(MakeSuccessiveRecordings(2));
    const fs::path out = base / "out";
    fs::create_directories(out);
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        bool gone = false;
        dialogs.QueueAnswer({corvane::FromPath(out / "copy.mp4")}, [&] {
            if (cardRemoved) {
                fs::remove_all(card);
                dlg.SendMessage(kDeviceChange);
                gone = WaitUntil([&] { return dlg.IsHintShown(); });
            } else {
                boxes.QueueAnswer(IDYES);
                dlg.SendMessage(WM_COMMAND, ID_LIST_CONTEXT_DELETE);   // the playing entry is the selected one
                // Only the first recording is deleted; the second is kept.
                gone = !fs::exists(recordings[0]) && fs::exists(recordings[1]);
            }
        });
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
        ASSERT_TRUE(gone);
        ASSERT_FALSE(boxes.Shown().empty());
        const MessageBoxRequest& box = boxes.Shown().back();
        // The same error caption as the other failed copies.
        EXPECT_EQ(box.caption, GetLangText(u"IDS_STRING_K_008"));
        EXPECT_GE(box.text.Find(CString::Formatted(GetLangText(u"IDS_STRING_K_374"),
                                                   corvane::FromPath(recordings[0].filename()))), 0)
            << box.text.ToUtf8();
        EXPECT_GE(box.text.Find(corvane::FromPath(out / "copy.mp4")), 0) << box.text.ToUtf8();
        EXPECT_TRUE(fs::is_empty(out));
    });
}

// The test names say which way the recording went.
INSTANTIATE_TEST_SUITE_P(Ways, SaveAsOfARecordingGoneMeanwhile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CardRemoved" : "DeletedFromTheList");
                         });

// File > Open and a drop add recordings by their folder's category: the first one added is
// shown, selected and in view, in its category's list of every channel, whichever was shown.
class AddingRecordings : public MainDialog, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter chooses the way in: true drops the files, false answers File > Open with them.
    void Add(CCorvaneDlg& dlg, const std::vector<fs::path>& paths) {
        std::vector<CString> texts;
        for (const fs::path& p : paths) texts.push_back(corvane::FromPath(p));
        if (GetParam()) {
            DropFiles drop;
            drop.files = texts;
            dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
        } else {
            dialogs.QueueAnswer(texts);
            dlg.SendMessage(WM_COMMAND, ID_ACCEL_OPEN);
        }
    }
    // The selected row is the file's, and it lies within the visible rows, from the first visible
    // up to the first visible plus the row count.
    static void ExpectSelectedInView(CCorvaneDlg& dlg, const fs::path& file) {
        CRListCtrl& list = dlg.Playlist();
        EXPECT_EQ(list.GetSelectedName(), RecordingKeyOf(file));
        EXPECT_GE(list.GetSelectedIndex(), list.GetFirstVisible());
        EXPECT_LT(list.GetSelectedIndex(), list.GetFirstVisible() + list.GetRowCount());
    }
    corvane::wintest::TestFileDialogs dialogs;
};

// The incident category with the front tab is shown before adding. Adding a continuous and a
// parking file switches to the continuous category on the all tab, with that category's label, and
// selects the continuous file. It sorts last among 33 entries: MakeCard's pair, the 30 extra files
// and the added one. The parking file goes to category 3. Adding to the category shown keeps it
// and selects the new entry, one of 34 now.
TEST_P(AddingRecordings, ShowsTheFirstAddedSelectedInItsCategory) {
    MakeCard();
    for (int i = 0; i < 30; ++i)   // more than the list shows at once
        Touch(card / "cont_rec" / CString::Formatted(u"REC_2026_12_14_09_%02d_00_F.mp4", i).ToUtf8());
    const fs::path files = base / "files";
    const fs::path continuous = files / "Driving" / "REC_2026_12_14_23_00_00_F.mp4";   // listed last
    const fs::path parking = files / "Parking" / "PRK_2026_12_14_23_30_00_F.mp4";
    const fs::path earlier = files / "cont_rec" / "REC_2026_12_14_07_00_00_F.mp4";     // listed first
    for (const fs::path& f : {continuous, parking, earlier}) Touch(f);
    Run([&](CCorvaneDlg& dlg) {
        const auto labelWidth = [&] {
            CRect r;
            dlg.Button(ID_BTN_FILE_LIST)->GetWindowRect(&r);
            return r.Width();
        };
        const int continuousWidth = labelWidth();
        dlg.SendMessage(WM_COMMAND, ID_BOX_LIST_C_INCIDENT);
        dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_FRONTFILE);
        ASSERT_EQ(Names(dlg.Playlist()), (std::vector<CString>{u"EVT_2026_12_14_08_01_00_F"}));
        // The file-list button's width follows its category's label, so it tells which category is
        // shown.
        ASSERT_NE(labelWidth(), continuousWidth);

        Add(dlg, {continuous, parking});
        EXPECT_EQ(dlg.Category(), 0);
        EXPECT_EQ(dlg.CategoryTab(), ID_BOX_LIST_CONTINUOUS);
        EXPECT_EQ(labelWidth(), continuousWidth);   // its label
        EXPECT_EQ(dlg.ChannelTab(), ID_BTN_LIST_ALLFILE);
        EXPECT_TRUE(dlg.Button(ID_BTN_LIST_ALLFILE)->GetCheck());
        EXPECT_FALSE(dlg.Button(ID_BTN_LIST_FRONTFILE)->GetCheck());
        EXPECT_EQ(dlg.Playlist().GetEntries().size(), 33u);
        ExpectSelectedInView(dlg, continuous);
        // The parking file is in category 3's list though category 0 is shown.
        EXPECT_NE(dlg.Library().Find(3, RecordingKeyOf(parking)), nullptr);   // in its own category

        // Into the category shown: it stays, with the one added selected.
        Add(dlg, {earlier});
        EXPECT_EQ(dlg.Category(), 0);
        EXPECT_EQ(dlg.Playlist().GetEntries().size(), 34u);
        ExpectSelectedInView(dlg, earlier);
    });
}

INSTANTIATE_TEST_SUITE_P(Ways, AddingRecordings, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Dropped" : "Opened");
                         });

}  // namespace

namespace {

// Watches for the H.265 notice while playback opens: counts it, ticks its box when asked and
// confirms it, so that the nested modal loop ends.
class HevcNoticeWatcher {
public:
    // A 5 ms timer keeps polling while the dialog's nested modal loop runs, so the notice can be
    // seen and answered from inside it.
    explicit HevcNoticeWatcher(bool tick) : m_tick(tick) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    int Shown() const { return m_shown; }

private:
    void Poll() {
        // Only an active modal widget that wraps a CH265AlertDlg counts; anything else is ignored.
        auto* widget = dynamic_cast<corvane::win::WndWidget*>(QApplication::activeModalWidget());
        auto* alert = widget ? dynamic_cast<CH265AlertDlg*>(widget->Wnd()) : nullptr;
        if (!alert || !alert->IsWindowVisible()) return;
        ++m_shown;
        if (m_tick) alert->CheckBox().Click();
        // Confirming ends the notice's modal loop; ticking before that is what the saved-off case
        // relies on.
        alert->OkButton().Click();
    }
    bool m_tick;
    int m_shown = 0;
    QTimer m_timer;
};

struct HevcNoticeCase {
    const char* name;
    recgen::VideoCodec codec;
    // A front/rear pair, else two single recordings.
    bool pair;
    // The hevc_alert value written before the run.
    const char16_t* setting;
    bool singleView;
    bool tick;
    // How many notices the two openings show in all.
    int shownOnTwoPlays;
    // hevc_alert as saved after the run.
    const char16_t* settingAfter;
};

class HevcNotice : public MainDialog, public ::testing::WithParamInterface<HevcNoticeCase> {
protected:
    // The case's recordings, made once for the build: a pair, or two recordings without a
    // companion (the list's key navigation needs two entries).
    static fs::path Recordings(recgen::VideoCodec codec, bool pair, std::string* err) {
        // The cache key tells codec and layout apart, so each of the four recording sets is made
        // once and reused.
        const bool hevc = codec == recgen::VideoCodec::HEVC;
        const std::string key = std::string(hevc ? "notice-hevc" : "notice-h264") + (pair ? "-pair" : "-singles");
        return corvane::testsupport::CachedFixture(
            key,
            [&](const fs::path& folder, std::string* error) {
                recgen::Mp4Options o;
                o.audio = false;
                o.codec = codec;
                const auto drive = recgen::MakeDrive(1797235200, 2);
                if (pair) {
                    std::string front, rear;
                    return recgen::WriteMp4Pair(folder.string(), "REC", drive, o, {}, &front, &rear, error);
                }
                // Two single front recordings a minute apart, both with the same drive's content.
                for (const int64_t start : {drive.startUtc, drive.startUtc + 60})
                    if (!recgen::WriteMp4((folder / recgen::RecordingName("REC", start, "F", "mp4", false)).string(),
                                          drive, o, error))
                        return false;
                return true;
            },
            err);
    }
};

// The setting is written before Run; then the same recording is opened twice, by Play and by a
// forced Play. The notice never stops playback. It shows only when the setting is exactly true,
// the recordings are an HEVC pair and both views play.
TEST_P(HevcNotice, OnlyForHevcPairsWithTheSettingExactlyTrue) {
    const HevcNoticeCase& c = GetParam();
    std::string err;
    const fs::path recordings = Recordings(c.codec, c.pair, &err);
    ASSERT_FALSE(recordings.empty()) << err;
    WriteSetupCfg(card, "QA20");
    // The cached recordings are copied into cont_rec, so nothing the dialog does touches the
    // cache.
    fs::copy(recordings, card / "cont_rec", fs::copy_options::recursive);
    LoadConfig();
    // Written and saved before the dialog starts, so the dialog finds it in the settings file.
    SetInstallValue(u"hevc_alert", c.setting);
    ASSERT_TRUE(SaveConfig());
    HevcNoticeWatcher watcher(c.tick);
    Run([&](CCorvaneDlg& dlg) {
        // Choosing the play-type item turns on single view.
        if (c.singleView) dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);
        ASSERT_EQ(dlg.IsSingleView(), c.singleView);
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);   // the notice does not stop playback
        EXPECT_EQ(dlg.VideoMgr().IsHEVC(), c.codec == recgen::VideoCodec::HEVC);
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);   // opens the recording again
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
    // Counted across both openings; a ticked notice does not show the second time.
    EXPECT_EQ(watcher.Shown(), c.shownOnTwoPlays);
    LoadConfig();
    // Reread after Run to see what the dialog saved.
    EXPECT_EQ(GetInstallValue(u"hevc_alert"), CString(c.settingAfter));
}

// Ticking saves false, while not ticking keeps true and shows the notice each time. True in other
// case, false, single view, an H.264 pair and HEVC singles show nothing and leave the setting as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, HevcNotice,
    ::testing::Values(
        HevcNoticeCase{"TickedShowsOnceThenSavedOff", recgen::VideoCodec::HEVC, true, u"true", false, true, 1, u"false"},
        HevcNoticeCase{"NotTickedShowsEveryTime", recgen::VideoCodec::HEVC, true, u"true", false, false, 2, u"true"},
        HevcNoticeCase{"SettingNotExactlyTrue", recgen::VideoCodec::HEVC, true, u"True", false, false, 0, u"True"},
        HevcNoticeCase{"SettingOff", recgen::VideoCodec::HEVC, true, u"false", false, false, 0, u"false"},
        HevcNoticeCase{"SingleView", recgen::VideoCodec::HEVC, true, u"true", true, false, 0, u"true"},
        HevcNoticeCase{"H264Pair", recgen::VideoCodec::H264, true, u"true", false, false, 0, u"true"},
        HevcNoticeCase{"HevcWithoutCompanion", recgen::VideoCodec::HEVC, false, u"true", false, false, 0, u"true"}),
    [](const ::testing::TestParamInfo<HevcNoticeCase>& info) { return std::string(info.param.name); });

// An AVI whose video stream is not H.264: the camera's H.264 AVI with another FOURCC.
bool WriteAviWithHandler(const fs::path& path, const recgen::Drive& drive, const char* handler, std::string* err) {
    recgen::AviOptions a;
    a.audio = false;
    recgen::AviLayout layout = recgen::AviLayoutFor(drive, a, err);
    for (auto& stream : layout.streams)
        if (stream.kind == recgen::AviStream::Kind::Video) stream.handler = handler;
    fs::create_directories(path.parent_path());
    return recgen::WriteBytes(path.string(), recgen::BuildAvi(layout), err);
}

// With a card, an AVI whose video is not H.264 is refused each time with an OK box, and its
// entry's checkState of 2 remembers the result. Rewriting the file as a playable AVI changes
// nothing: the file is not examined again for the rest of the run.
TEST_F(MainDialog, AviWithoutH264IsRefusedWithAMessageWhileACardIsPresent) {
    WriteSetupCfg(card, "QA20");
    std::string err;
    const auto drive = recgen::MakeDrive(1797235200, 2);
    const fs::path avi = card / "cont_rec" / recgen::RecordingName("REC", drive.startUtc, "F", "avi", false);
    // MJPG in place of the H.264 tag.
    ASSERT_TRUE(WriteAviWithHandler(avi, drive, "MJPG", &err)) << err;
    // A second recording so that the list's key navigation works.
    recgen::AviOptions playable;
    playable.audio = false;
    const auto later = recgen::MakeDrive(1797235200 + 60, 2);
    ASSERT_TRUE(recgen::WriteAvi((card / "cont_rec" / recgen::RecordingName("REC", later.startUtc, "F", "avi", false)).string(),
                                 later, playable, &err)) << err;
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        const CString name = dlg.Playlist().GetSelectedName();
        ASSERT_EQ(name, RecordingKeyOf(avi));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
            EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
            EXPECT_TRUE(dlg.CurrentName().IsEmpty());
            // One more box per attempt.
            ASSERT_EQ(boxes.Shown().size(), static_cast<std::size_t>(attempt));
            EXPECT_EQ(boxes.Shown().back().text, GetLangText(u"IDS_STRING_K_086"));
            // The low four bits of the type are the button set, MB_OK here.
            EXPECT_EQ(boxes.Shown().back().type & 0xF, MB_OK);
            const RecordingEntry* entry = dlg.Library().Find(dlg.Category(), name);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->checkState, 2);   // remembered: the file is not examined again
        }
        // The refusal holds when the file is changed afterwards: the mark lasts for the run.
        recgen::AviOptions a;
        a.audio = false;
        // A valid H.264 AVI written over the refused file.
        ASSERT_TRUE(recgen::WriteAvi(avi.string(), drive, a, &err)) << err;
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
        EXPECT_EQ(boxes.Shown().size(), 3u);
    });
}

// Without a card, dropped AVIs are checked too. The H.264 one plays alone, with no dual view, and
// gets checkState 1. The XVID one is refused with checkState 2 and no box at all.
TEST_F(MainDialog, AviChecksWithoutACardStopSilentlyAndH264AvisPlaySingly) {
    fs::create_directories(card);   // no memory card
    const fs::path files = base / "files";
    std::string err;
    const auto first = recgen::MakeDrive(1797235200, 2), second = recgen::MakeDrive(1797235200 + 60, 2);
    const fs::path h264 = files / "evt_rec" / recgen::RecordingName("EVT", first.startUtc, "F", "avi", false);
    const fs::path other = files / "evt_rec" / recgen::RecordingName("EVT", second.startUtc, "F", "avi", false);
    recgen::AviOptions a;
    a.audio = false;
    fs::create_directories(h264.parent_path());
    ASSERT_TRUE(recgen::WriteAvi(h264.string(), first, a, &err)) << err;
    ASSERT_TRUE(WriteAviWithHandler(other, second, "XVID", &err)) << err;
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        DropFiles drop;
        drop.files = {corvane::FromPath(h264), corvane::FromPath(other)};
        dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
        ASSERT_EQ(dlg.Playlist().GetEntries().size(), 2u);

        ASSERT_EQ(dlg.Playlist().GetSelectedName(), RecordingKeyOf(h264));   // the first one dropped
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_FALSE(dlg.IsDualAvailable());   // an H.264 AVI plays on its own
        const RecordingEntry* played = dlg.Library().Find(dlg.Category(), RecordingKeyOf(h264));
        ASSERT_NE(played, nullptr);
        // 1 for the accepted H.264 AVI, against 2 for a refused one.
        EXPECT_EQ(played->checkState, 1);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);

        ASSERT_TRUE(dlg.Playlist().SelectNext());
        ASSERT_EQ(dlg.Playlist().GetSelectedName(), RecordingKeyOf(other));
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
        const RecordingEntry* refused = dlg.Library().Find(dlg.Category(), RecordingKeyOf(other));
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->checkState, 2);
    });
    EXPECT_TRUE(boxes.Shown().empty());   // the message needs a memory card
}

// Nothing of a failed opening looks like playback.
void ExpectStopped(CCorvaneDlg& dlg) {
    // No playback state, current name or Pause button stays behind.
    EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
    EXPECT_TRUE(dlg.CurrentName().IsEmpty());
    EXPECT_FALSE(dlg.Button(ID_BTN_PAUSE)->IsWindowVisible());
    EXPECT_TRUE(dlg.Button(ID_BTN_PLAY)->IsWindowVisible());
}

// Three failures, each reported and each leaving the player stopped: a missing H.264 decoder, a
// pipeline read error during play, and a file cut to 100 bytes after it was first checked.
TEST_F(MainDialog, MissingDecoderAndDamagedFileAreToldAndNothingStaysPlaying) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        const CString name = dlg.Playlist().GetSelectedName();
        // The selected recording's path, used at the end to damage the file.
        const auto path = dlg.Library().PathOf(dlg.Category(), name);
        ASSERT_TRUE(path);
        {
            // The decoder prompt in the user's language (right to left here), with the
            // package to install and the prompt's own button texts.
            ASSERT_TRUE(LoadLanguage(u"arabic"));
            // Hides the decoder element for this block only; it is back once hidden goes out of
            // scope.
            corvane::testing::HiddenElement hidden("avdec_h264");
            ASSERT_TRUE(hidden.Hidden());
            dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
            ExpectStopped(dlg);
            ASSERT_EQ(boxes.Shown().size(), 1u);
            const MessageBoxRequest& box = boxes.Shown().back();
            CString prompt = GetLangText(u"IDS_STRING_K_328");
            // The language text writes its line breaks as //n; the prompt shows them as real
            // newlines.
            prompt.Replace(CString(u"//n"), CString(u"\n"));
            EXPECT_EQ(box.text.Left(prompt.GetLength()), prompt);
            EXPECT_GE(box.text.Find(CString(u"gstreamer1.0-libav")), 0);
            // The hint text is matched by its first 10 characters only.
            EXPECT_GE(box.text.Find(GetLangText(u"IDS_STRING_K_370").Left(10)), 0);   // the hint's own words
            EXPECT_EQ(box.caption, GetLangText(u"IDS_STRING_K_327"));
            // A yes/no prompt whose button texts come from the language.
            EXPECT_EQ(box.type & 0xF, MB_YESNO);
            EXPECT_EQ(box.yesText, GetLangText(u"IDS_STRING_K_329"));
            EXPECT_EQ(box.noText, GetLangText(u"IDS_STRING_K_330"));
            ASSERT_TRUE(LoadLanguage(u"english"));
        }
        // With the decoder back it plays. A read error of the pipeline is told and stops
        // continuous play rather than moving on through the card.
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ASSERT_TRUE(dlg.IsContinuousPlay());
        // Queues the error as the pipeline would post it; the dialog receives it later, hence the
        // waits.
        dlg.VideoMgr().Graph()->QueueEvent(
            corvane::media::GraphEvent{corvane::media::EC_ERRORABORT, corvane::media::E_FAIL, 0, "filesrc0: read error"});
        ASSERT_TRUE(WaitUntil([&] { return boxes.Shown().size() == 2u; }));
        // The read-error box starts with its language text.
        EXPECT_EQ(boxes.Shown().back().text.Left(GetLangText(u"IDS_STRING_K_371").GetLength()),
                  GetLangText(u"IDS_STRING_K_371"));
        EXPECT_TRUE(WaitUntil([&] { return dlg.VideoMgr().GetState() == STATE_STOP && dlg.CurrentName().IsEmpty(); }));
        ExpectStopped(dlg);

        // The file is damaged on the card after its first check.
        fs::resize_file(corvane::ToPath(*path), 100);
        // Sets the damaged recording as the one to play, so Play opens it again.
        dlg.Playlist().SetPlayingByName(name);
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ExpectStopped(dlg);
        ASSERT_EQ(boxes.Shown().size(), 3u);
        EXPECT_GE(boxes.Shown().back().text.Find(CString(u"Failed to Load File")), 0);
    });
}

// MP4 pair, then AVI, then the MP4 pair again: each opening sets pairing, dual availability, the
// swap button and the sub title anew, so nothing carries over from the AVI. Then the single-view
// setting replays the selected MP4, first with one view and then with both.
TEST_F(MainDialog, EachOpeningStartsFromFreshPairAndDualState) {
    WriteSetupCfg(card, "QA20");
    std::string err, front, rear;
    recgen::Mp4Options o;
    o.audio = false;
    const auto first = recgen::MakeDrive(1797235200, 2), second = recgen::MakeDrive(1797235200 + 60, 2);
    ASSERT_TRUE(recgen::WriteMp4Pair((card / "cont_rec").string(), "REC", first, o, {}, &front, &rear, &err)) << err;
    recgen::AviOptions a;
    a.audio = false;
    const fs::path avi = card / "cont_rec" / recgen::RecordingName("REC", second.startUtc, "F", "avi", false);
    ASSERT_TRUE(recgen::WriteAvi(avi.string(), second, a, &err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        struct Step { fs::path file; bool paired; bool dual; };
        // MP4 -> AVI -> MP4, the MP4 already checked the second time.
        for (const Step& step : {Step{front, true, true}, Step{avi, false, false}, Step{front, true, true}}) {
            const CString name = RecordingKeyOf(step.file);
            dlg.Playlist().SetPlayingByName(name);
            dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
            ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY) << name.ToUtf8();
            EXPECT_EQ(dlg.VideoMgr().IsPaired(), step.paired) << name.ToUtf8();
            // != FALSE turns the BOOL into a bool for the comparison.
            EXPECT_EQ(dlg.IsDualAvailable() != FALSE, step.dual) << name.ToUtf8();
            EXPECT_EQ(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled() != FALSE, step.paired) << name.ToUtf8();
            EXPECT_EQ(dlg.Text(ID_STATIC_SUB_TITLE)->GetWindowText().IsEmpty(), !step.paired) << name.ToUtf8();
        }
        // Settings > Play Front and Rear Views acts on the MP4 after the AVI: one view, then both
        // (it plays the selected row again, as after the user's double-click).
        const CString frontName = RecordingKeyOf(front);
        while (dlg.Playlist().GetSelectedName() != frontName) ASSERT_TRUE(dlg.Playlist().SelectNext());
        CTDropBox* setting = dlg.Popup(u"Setting");
        EXPECT_EQ(ItemDisabled(setting, ID_BOX_SETTING_PLAY), 0);
        ASSERT_FALSE(dlg.IsSingleView());
        dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);
        EXPECT_TRUE(dlg.IsSingleView());
        // Unchecked means one view.
        EXPECT_EQ(ItemChecked(setting, ID_BOX_SETTING_PLAY), 0);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_FALSE(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled());   // one view: nothing to swap
        dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);
        EXPECT_FALSE(dlg.IsSingleView());
        EXPECT_EQ(ItemChecked(setting, ID_BOX_SETTING_PLAY), 1);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_TRUE(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled());
        EXPECT_FALSE(dlg.Text(ID_STATIC_SUB_TITLE)->GetWindowText().IsEmpty());
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace

namespace {

CPoint Offset(CPoint p, CPoint by) { return CPoint(p.x + by.x, p.y + by.y); }

// A window's top-left corner on the screen.
CPoint TopLeft(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r.TopLeft();
}

// The size, rate and volume pop-ups open at fixed offsets. In the dialog these are taken from the
// client's bottom-left corner; in the expanded view, from the full-screen bar's top-left corner.
// There, opening one closes the others, so after the loop only the volume panel, opened last, is
// visible.
TEST_F(MainDialog, PlayerPopupsOpenAboveTheFullScreenBarWhenExpanded) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        struct Case {
            UINT button;
            std::function<CWnd*()> popup;
            CPoint normal;   // offsets from the client's bottom-left corner
            CPoint expanded; // offsets from the bar's top-left corner
        };
        // The expanded offsets are written as the sums they come from, in integer arithmetic: 67 /
        // 4 is 16, 151 / 2 is 75 and 43 / 4 is 10.
        const Case cases[] = {
            {ID_BTN_SIZE, [&] { return static_cast<CWnd*>(dlg.Popup(u"ScrSize")); }, {516, -332}, {551 - 67 / 4, 36 - 102}},
            {ID_BTN_VIDEO_SETTING, [&] { return static_cast<CWnd*>(&dlg.RatePanel()); }, {438, -380}, {551 + 16 - 151 / 2, 36 - 150}},
            {ID_BTN_VOLUME, [&] { return static_cast<CWnd*>(&dlg.VolumePanel()); }, {599, -346}, {623 + 6 - 43 / 4, 36 - 116}},
        };
        CRect client;
        dlg.GetClientRect(&client);
        // The client's bottom-left corner in screen coordinates, the origin of the normal offsets.
        CPoint bottomLeft(0, client.Height());
        dlg.ClientToScreen(&bottomLeft);
        for (const Case& c : cases) {
            dlg.SendMessage(WM_COMMAND, c.button);
            CWnd* popup = c.popup();
            ASSERT_TRUE(popup->IsWindowVisible()) << c.button;
            EXPECT_EQ(TopLeft(*popup), Offset(bottomLeft, c.normal)) << c.button;
            dlg.SendMessage(WM_COMMAND, c.button);
            EXPECT_FALSE(popup->IsWindowVisible()) << c.button;
        }

        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        // The full-screen control bar, the origin of the expanded offsets.
        CWnd& bar = dlg.MainVideo().ControlBox();
        ASSERT_NE(bar.GetSafeHwnd(), nullptr);
        const CPoint barOrigin = TopLeft(bar);
        for (const Case& c : cases) {
            dlg.SendMessage(WM_COMMAND, c.button);
            CWnd* popup = c.popup();
            ASSERT_TRUE(popup->IsWindowVisible()) << c.button;
            EXPECT_EQ(TopLeft(*popup), Offset(barOrigin, c.expanded)) << c.button;
        }
        // One pop-up at a time in the expanded view as well.
        EXPECT_TRUE(dlg.VolumePanel().IsWindowVisible());
        EXPECT_FALSE(dlg.RatePanel().IsWindowVisible());
        EXPECT_FALSE(dlg.Popup(u"ScrSize")->IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        EXPECT_EQ(dlg.ViewMode(), 0);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// The caption's swap button is enabled only while a pair plays. In the expanded view the pane's
// window title is its text. A forced reopening keeps the bar's total time equal to the player's
// duration and its position moving. The bar's night-vision and volume buttons behave as the
// dialog's do. Leaving the view hides the bar and caption and returns the pane to the dialog;
// stopping disables the night-vision buttons.
TEST_F(MainDialog, ExpandedViewKeepsTheTimesAndFollowsThePair) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        CVideoMainWnd& pane = dlg.MainVideo();
        CFullScrControlBox& box = pane.ControlBox();
        CRButton* swap = pane.Caption().GetButton(ID_BTN_CAP_CHANGE);
        ASSERT_NE(swap, nullptr);
        EXPECT_FALSE(swap->IsWindowEnabled());
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ASSERT_TRUE(dlg.VideoMgr().IsPaired());
        EXPECT_TRUE(swap->IsWindowEnabled());   // a pair plays: the caption can swap the views

        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        ASSERT_TRUE(pane.IsFullScreen());
        ASSERT_TRUE(box.IsWindowVisible());
        EXPECT_EQ(pane.GetQWidget()->windowTitle(), pane.GetWindowText().ToQString());

        // Opened anew while expanded, as continuous play, Next and Previous do: the size change
        // the playback manager posts resets the zoom, and the bar still shows the duration and
        // the position.
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ProcessEvents();
        // The bar's total time is the player's duration, and it is not zero.
        EXPECT_EQ(box.GetTotalTime(), dlg.VideoMgr().GetDuration());
        EXPECT_GT(box.GetTotalTime(), 0);
        EXPECT_TRUE(WaitUntil([&] { return box.GetCurrentTime() >= 1; }));
        EXPECT_EQ(box.GetTotalTime(), dlg.VideoMgr().GetDuration());
        // The seek slider has moved off its start.
        EXPECT_GT(box.SeekSlider().GetPos(), 0.0f);

        // The bar's night-vision button steps through the modes as the dialog's does.
        const UINT night[] = {ID_BTN_NIGHTVISION_1, ID_BTN_NIGHTVISION_2, ID_BTN_NIGHTVISION_OFF};
        // True when only the button at index is visible, with the given enabled state.
        const auto shown = [&](int index, bool enabled) {
            for (int i = 0; i < 3; ++i) {
                CTButton* b = box.GetButton(night[i]);
                if (b->IsWindowVisible() != (i == index)) return false;
                if (i == index && (b->IsWindowEnabled() != FALSE) != enabled) return false;
            }
            return true;
        };
        // Where the player supports picture adjustment, the three buttons cycle: pressing the
        // shown one, night[(step - 1) % 3], shows night[step % 3], so the third press returns to
        // the first. Otherwise the first is shown disabled.
        if (dlg.VideoMgr().IsProcAmpSupported()) {
            EXPECT_TRUE(shown(0, true));
            for (int step = 1; step <= 3; ++step) {
                box.SendMessage(WM_COMMAND, night[(step - 1) % 3]);
                EXPECT_TRUE(shown(step % 3, true)) << step;
            }
        } else {
            EXPECT_TRUE(shown(0, false));
        }

        // The bar's volume icon follows the volume.
        for (const auto& [volume, icon] : {std::pair{0, 0}, std::pair{45, 3}, std::pair{100, 5}}) {
            // The volumes 0, 45 and 100 give the icons 0, 3 and 5.
            dlg.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_VOLUME, volume);
            EXPECT_EQ(box.GetButton(ID_BTN_VOLUME)->GetIcon(), icon) << volume;
        }

        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        EXPECT_EQ(dlg.ViewMode(), 0);
        EXPECT_FALSE(box.IsWindowVisible());
        EXPECT_FALSE(pane.Caption().IsWindowVisible());
        EXPECT_TRUE(dlg.IsWindowVisible());
        // The pane is a child of the dialog again.
        EXPECT_EQ(pane.GetParent(), &dlg);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        for (const UINT id : night) EXPECT_FALSE(box.GetButton(id)->IsWindowEnabled()) << id;
    });
}

}  // namespace

namespace {

// True when any pixel is within tolerance of color on each of red, green and blue.
bool HasPixelNear(const QImage& image, QColor color, int tolerance) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

// The window's own rendering as an image.
QImage Grab(CWnd* wnd) { return wnd->GetQWidget()->grab().toImage(); }

// The title, sub title, model, G-sensor and parse texts are drawn text controls; the time text is
// not. The main title has a plate of its own under the text, drawn in the title colour, and it
// follows playback and the pane swap. After a resize the text is still drawn.
TEST_F(MainDialog, TitlesAndStatusTextsAreDrawnTexts) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        for (UINT id : {ID_STATIC_MAIN_TITLE, ID_STATIC_SUB_TITLE, ID_STATIC_MODEL, ID_STATIC_GSENSOR_X, ID_STATIC_GSENSOR_Y,
                        ID_STATIC_GSENSOR_Z, ID_STATIC_PARSE_TEXT, ID_STATIC_PARSE_PERCENT})
            EXPECT_NE(dynamic_cast<CRStaticText*>(dlg.Text(id)), nullptr) << id;
        EXPECT_EQ(dynamic_cast<CRStaticText*>(dlg.Text(ID_STATIC_CUR_TIME)), nullptr);
        auto* main = dynamic_cast<CRStaticText*>(dlg.Text(ID_STATIC_MAIN_TITLE));
        auto* sub = dynamic_cast<CRStaticText*>(dlg.Text(ID_STATIC_SUB_TITLE));
        auto* model = dynamic_cast<CRStaticText*>(dlg.Text(ID_STATIC_MODEL));
        ASSERT_TRUE(main && sub && model);
        EXPECT_EQ(main->GetText(), GetLangText(u"IDS_STRING_K_105"));
        EXPECT_EQ(model->GetText(), CString(u"QA20"));

        // The title sits on its plate: the empty title differs from the dialog's picture under it.
        CRect rc;
        main->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        // Hiding the title lets the grab show what the dialog paints beneath it.
        main->ShowWindow(SW_HIDE);   // the dialog's own picture, without the title over it
        const QImage dialogPicture = Grab(&dlg);
        main->ShowWindow(SW_SHOW);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        // The text is emptied just for the grab of the plate alone, then restored.
        const CString idle = main->GetText();
        main->SetText(CString());
        const QImage plate = Grab(main);
        main->SetText(idle);
        ASSERT_FALSE(plate.isNull());
        int differing = 0;
        // Every 4th column of the middle row is sampled, so there are width / 4 samples; more than
        // width / 8 differing means more than half of them.
        for (int x = 0; x < plate.width(); x += 4)
            differing += plate.pixelColor(x, plate.height() / 2) != dialogPicture.pixelColor(rc.left + x, rc.top + plate.height() / 2);
        EXPECT_GT(differing, plate.width() / 8);
        // The empty plate has no pixel near the title colour, so the colour found next comes from
        // the text.
        EXPECT_FALSE(HasPixelNear(plate, QColor(63, 168, 235), 40));
        // The text is drawn in the title colour.
        EXPECT_TRUE(HasPixelNear(Grab(main), QColor(63, 168, 235), 40));

        // The drawn text follows playback and the swap of the panes.
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        const CString name = dlg.Playlist().GetSelectedName();
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_EQ(main->GetText(), name);
        const CString companion = sub->GetText();
        // The sub title shows the companion; the swap then exchanges the two titles.
        EXPECT_FALSE(companion.IsEmpty());
        EXPECT_NE(companion, GetLangText(u"IDS_STRING_K_105"));
        dlg.SendMessage(WM_COMMAND, ID_BTN_CHANGE);
        EXPECT_EQ(main->GetText(), companion);
        EXPECT_EQ(sub->GetText(), name);
        // The window text is kept equal to the drawn text.
        EXPECT_EQ(main->GetWindowText(), main->GetText());
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        EXPECT_EQ(main->GetText(), GetLangText(u"IDS_STRING_K_105"));

        // A resize keeps the plate and the text (the background under them is taken again).
        dlg.MoveWindow(0, 0, 965 + 60, 711 + 40);
        // After a resize the text is drawn again in the title colour.
        EXPECT_TRUE(HasPixelNear(Grab(main), QColor(63, 168, 235), 40));
        dlg.MoveWindow(0, 0, 965, 711);
    });
}

// Without OpenGL the notice stands in for the map. It covers the whole map area, also the rows
// where the other layout's title bar lies in the dialog's picture under it.
TEST_F(MainDialog, NoOpenGlNoticeFillsTheWholeMapArea) {
    WriteSetupCfg(card, "QA20");
    recgen::Mp4Options o;
    o.audio = false;
    recgen::DriveOptions d;
    d.noFixSeconds = 0;   // a position at once: the map area is the notice's
    std::string err, front, rear;
    ASSERT_TRUE(recgen::WriteMp4Pair((card / "cont_rec").string(), "REC", recgen::MakeDrive(1797235200, 4, d), o, {}, &front,
                                     &rear, &err)) << err;
    // The fake browser reports no OpenGL, so the host's fallback window stands in for the map.
    web.probeResult = corvane::web::E_NO_OPENGL;
    Run([&](CCorvaneDlg& dlg) {
        CAlternativeWebView& notice = dlg.MapHost()->GetFallbackWindow();
        ASSERT_NE(notice.GetSafeHwnd(), nullptr);
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);   // the map instead of the rear video
        ASSERT_EQ(dlg.PanelLayout(), 0);
        // The map area, 320 x 240 at the right edge, as in the fold test.
        const CRect map(965 - 322, 146, 965 - 2, 386);
        ASSERT_TRUE(WaitUntil([&] {
            CRect r;
            notice.GetWindowRect(&r);
            dlg.ScreenToClient(&r);
            return r == map;
        })) << "the notice over the map area";
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);   // no tick changes the area while it is read
        ProcessEvents();
        ASSERT_TRUE(notice.IsWindowVisible());
        const QImage shown = Grab(&dlg);
        // The text is centred 10 pixels in from the edges: the side columns are bare.
        const QColor fill(GetRValue(CAlternativeWebView::kBackground), GetGValue(CAlternativeWebView::kBackground),
                          GetBValue(CAlternativeWebView::kBackground));
        // Columns 2 pixels in from the area's left and right edges; every row of the map area in
        // them must be the notice's background colour.
        for (const int x : {map.left + 2, map.right - 3}) {
            std::vector<int> other;
            for (int y = map.top; y < map.bottom; ++y)
                if (shown.pixelColor(x, y) != fill) other.push_back(y);
            EXPECT_EQ(other, std::vector<int>{}) << "rows of column " << x << " not in the notice's colour";
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace

namespace {

// Deleting a file of the open pair stops playback first, whichever pane shows it: the display
// tick must never read the erased entry's data. Continuous play is off, so that nothing plays
// on after the stop. Each case runs a dialog of its own.
struct DeleteOpenRow {
    const char* what;
    // Swap the panes before selecting the file to delete.
    bool swap;
    int selectSteps;   // from the front file
};

class DeletingAnOpenFile : public MainDialog, public ::testing::WithParamInterface<DeleteOpenRow> {};

// Continuous play is turned off and the pair opened, the panes swapped or not; then one file of
// the pair is selected and deleted, answering Yes. Playback must stop, the dialog's text data must
// go and the entry must leave the library. Ticks sent afterwards must not touch it.
TEST_P(DeletingAnOpenFile, StopsPlaybackEvenAfterASwap) {
    const DeleteOpenRow& c = GetParam();
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, ID_BTN_VIDEO_CONNECT);
        ASSERT_FALSE(dlg.IsContinuousPlay());
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        const CString front = dlg.Playlist().GetSelectedName();
        ASSERT_TRUE(dlg.VideoMgr().IsPaired());
        if (c.swap) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_CHANGE);
            ASSERT_NE(dlg.CurrentName(), front);
        }
        for (int i = 0; i < c.selectSteps; ++i) ASSERT_TRUE(dlg.Playlist().SelectNext());
        const CString doomed = dlg.Playlist().GetSelectedName();
        boxes.QueueAnswer(IDYES);
        dlg.SendMessage(WM_COMMAND, ID_LIST_CONTEXT_DELETE);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
        // The dialog no longer points at any recording's text data.
        EXPECT_EQ(dlg.CurrentTextData(), nullptr);
        EXPECT_EQ(dlg.Library().Find(dlg.Category(), doomed), nullptr);
        // Display ticks after the deletion touch nothing of the erased entry.
        for (int i = 0; i < 3; ++i) dlg.SendMessage(WM_TIMER, ID_TIMER_PLAY_TICK);
        ProcessEvents(50);
    });
    // The only box was the delete question.
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// Front and rear selected after a swap, and the companion in the sub pane without one.
const DeleteOpenRow kDeleteOpenRows[] = {
    {"FrontFileAfterTheSwap", true, 0},
    {"RearFileAfterTheSwap", true, 1},
    {"CompanionInTheSubPane", false, 1},
};

INSTANTIATE_TEST_SUITE_P(Panes, DeletingAnOpenFile, ::testing::ValuesIn(kDeleteOpenRows),
                         [](const ::testing::TestParamInfo<DeleteOpenRow>& info) { return std::string(info.param.what); });

}  // namespace

namespace {

// Minimising while playing pauses first: Play shows, Pause hides and the window is iconic. The
// window is restored before Stop.
TEST_F(MainDialog, MinimisePausesFirst) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        dlg.SendMessage(WM_COMMAND, ID_BTN_MIN);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        EXPECT_TRUE(dlg.IsIconic());
        EXPECT_TRUE(dlg.Button(ID_BTN_PLAY)->IsWindowVisible());
        EXPECT_FALSE(dlg.Button(ID_BTN_PAUSE)->IsWindowVisible());
        dlg.ShowWindow(SW_RESTORE);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// In the expanded view the bar is brought up before each context Play. That Play toggles playback,
// pausing and then playing, and hides the bar each time.
TEST_F(MainDialog, VideoContextPlayHidesTheFullScreenBar) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        CWnd& bar = dlg.MainVideo().ControlBox();
        for (const VIDEO_STATE after : {STATE_PAUSE, STATE_PLAY}) {
            dlg.MainVideo().ShowFullScreenControls(FALSE);
            ASSERT_TRUE(bar.IsWindowVisible());
            dlg.SendMessage(WM_COMMAND, ID_BOX_CONTEXT_PLAY);
            EXPECT_EQ(dlg.VideoMgr().GetState(), after);
            EXPECT_FALSE(bar.IsWindowVisible());
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// Play and Delete from the playlist's context menu give the playlist the focus, even when the
// delete is answered No. Each time, the focus starts on the Stop button.
TEST_F(MainDialog, PlaylistContextCommandsGiveTheListTheFocus) {
    MakeCard();
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        dlg.SetForegroundWindow();
        // Focus checks need the dialog to be the active window.
        ASSERT_TRUE(WaitUntil([&] { return CWnd::GetActiveWindow() == &dlg; })) << "the dialog never became active";
        for (const UINT command : {ID_LIST_CONTEXT_PLAY, ID_LIST_CONTEXT_DELETE}) {
            dlg.Button(ID_BTN_STOP)->SetFocus();
            ASSERT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == dlg.Button(ID_BTN_STOP); })) << command;
            ASSERT_TRUE(dlg.Playlist().SelectNext());
            boxes.QueueAnswer(IDNO);   // the delete is not confirmed: only the focus moves
            dlg.SendMessage(WM_COMMAND, command);
            EXPECT_TRUE(WaitUntil([&] { return CWnd::GetFocus() == &dlg.Playlist(); })) << command;
            dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        }
    });
}

// With the map shown instead of the rear pane, swapping the panes brings the sub pane back (layout
// 1) and swaps the main and sub labels.
TEST_F(MainDialog, SwappingThePanesShowsTheSubPaneAndSwapsTheLabels) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);   // the map instead of the rear video
        ASSERT_EQ(dlg.PanelLayout(), 0);
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText(), GetLangText(u"IDS_STRING_K_018"));
        dlg.SendMessage(WM_COMMAND, ID_BTN_CHANGE);
        // The swap shows as reverse mode in the player.
        ASSERT_TRUE(dlg.VideoMgr().GetReverseMode());
        EXPECT_EQ(dlg.PanelLayout(), 1);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_VIDEO_SUB)->IsWindowVisible());
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText(), GetLangText(u"IDS_STRING_K_019"));
        EXPECT_EQ(dlg.Text(ID_STATIC_SUB_LABEL)->GetWindowText(), GetLangText(u"IDS_STRING_K_018"));
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace

namespace {

// The balloon text of a dialog button.
CString TooltipOf(CCorvaneDlg& dlg, UINT id) { return dlg.Button(id)->Balloon().GetText(); }

// After a switch to Korean every listed button's balloon is its language text, the three
// night-vision buttons sharing one. In the folded layout, a switch to Japanese gives the fold
// buttons that layout's texts.
TEST_F(MainDialog, TooltipsFollowTheLanguage) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        const std::pair<UINT, const char16_t*> expected[] = {
            {ID_BTN_CHANGE, u"IDS_STRING_K_325"},        {ID_BTN_EXPAND, u"IDS_STRING_K_051"},
            {ID_BTN_SIZE, u"IDS_STRING_K_053"},          {ID_BTN_VIDEO_SETTING, u"IDS_STRING_K_054"},
            {ID_BTN_SAVE, u"IDS_STRING_K_055"},          {ID_BTN_VOLUME, u"IDS_STRING_K_057"},
            {ID_BTN_VIDEO_CONNECT, u"IDS_STRING_K_081"}, {ID_BTN_NIGHTVISION_1, u"IDS_STRING_K_321"},
            {ID_BTN_NIGHTVISION_2, u"IDS_STRING_K_321"}, {ID_BTN_NIGHTVISION_OFF, u"IDS_STRING_K_321"},
            {ID_BTN_FOLUP, u"IDS_STRING_K_058"},         {ID_BTN_FOLDN, u"IDS_STRING_K_064"},
        };
        const CString englishExpand = TooltipOf(dlg, ID_BTN_EXPAND);
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_KOREAN);
        ASSERT_EQ(GetLanguageName(), CString(u"korean"));
        // Korean changes the expand button's balloon, so the switch took effect.
        EXPECT_NE(TooltipOf(dlg, ID_BTN_EXPAND), englishExpand);
        for (const auto& [id, key] : expected) EXPECT_EQ(TooltipOf(dlg, id), GetLangText(key)) << id;
        // In the folded layout the switch keeps that layout's texts.
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_JAPANESE);
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLDN), GetLangText(u"IDS_STRING_K_063"));
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLUP), GetLangText(u"IDS_STRING_K_059"));
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_ENGLISH);
    });
}

// The pointer rests on a fold button while the panel's texts or layout change under it (a
// language switch; a recording that opens and unfolds the rear pane): a balloon in view is
// beside its button, never where the button was nor in the screen's corner.
TEST_F(MainDialog, FoldTooltipStaysBesideItsButtonWhenTheLayoutChangesUnderThePointer) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        corvane::wintest::SyntheticInput input;
        // The fold buttons whose balloons are visible; each must sit 8 pixels right of its
        // button's left edge and 8 below its bottom.
        const auto shownBalloons = [&] {
            std::vector<UINT> shown;
            for (const UINT id : {ID_BTN_FOLUP, ID_BTN_FOLDN}) {
                CRButton* b = dlg.Button(id);
                if (!b->Balloon().IsWindowVisible()) continue;
                shown.push_back(id);
                CRect button, balloon;
                b->GetWindowRect(&button);
                b->Balloon().GetWindowRect(&balloon);
                EXPECT_EQ(balloon.TopLeft(), CPoint(button.left + 8, button.bottom + 8)) << id;
            }
            return shown;
        };
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);   // the map shows; "Show Rear Video" at the top
        ASSERT_EQ(dlg.PanelLayout(), 0);
        CRect down;
        dlg.Button(ID_BTN_FOLDN)->GetWindowRect(&down);
        input.MoveTo(down.CenterPoint());
        // With the pointer on it, only the fold-down button's balloon shows.
        ASSERT_EQ(shownBalloons(), std::vector<UINT>{ID_BTN_FOLDN});

        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_KOREAN);
        ProcessEvents();
        EXPECT_EQ(shownBalloons(), std::vector<UINT>{ID_BTN_FOLDN}) << "after a language switch";
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLDN), GetLangText(u"IDS_STRING_K_063"));
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_ENGLISH);
        ProcessEvents();

        // Opening the pair unfolds the rear pane: the button goes down, the other one comes up
        // under the pointer, which has not moved; that one hears of the pointer at once, as any
        // window that comes under it, and shows its own balloon beside it.
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        ProcessEvents();
        ASSERT_EQ(dlg.PanelLayout(), 1);
        EXPECT_EQ(shownBalloons(), std::vector<UINT>{ID_BTN_FOLUP}) << "after the layout changed";
        // The button now under the pointer reports state 1, the other 0.
        EXPECT_EQ(dlg.Button(ID_BTN_FOLDN)->GetState(), 0);
        EXPECT_EQ(dlg.Button(ID_BTN_FOLUP)->GetState(), 1);
        // The pointer moves on the button under it: the balloon stays beside it.
        input.MoveTo(CPoint(down.CenterPoint().x + 1, down.CenterPoint().y));
        EXPECT_EQ(shownBalloons(), std::vector<UINT>{ID_BTN_FOLUP});
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// Each fold button's balloon names what a click would do in the current layout and with the
// current front/rear order.
TEST_F(MainDialog, FoldTooltipsNameWhatTheClickFoldsOrUnfolds) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        // Nothing plays: the rear video and the map.
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLDN), GetLangText(u"IDS_STRING_K_063"));   // Show Rear Video
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLUP), GetLangText(u"IDS_STRING_K_059"));   // Hide Map
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLUP);
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLDN), GetLangText(u"IDS_STRING_K_064"));   // Show Map
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLUP), GetLangText(u"IDS_STRING_K_058"));   // Hide Rear Video
        // Swapped, the sub pane shows the front video.
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        dlg.SendMessage(WM_COMMAND, ID_BTN_CHANGE);
        ASSERT_TRUE(dlg.VideoMgr().GetReverseMode());
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLUP), GetLangText(u"IDS_STRING_K_083"));   // Hide Front Video
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);
        EXPECT_EQ(TooltipOf(dlg, ID_BTN_FOLDN), GetLangText(u"IDS_STRING_K_084"));   // Show Front Video
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

}  // namespace

namespace {

// The parse percent sits 30 pixels wide to the right of the parse text, on the same top, in
// English and in French. Removing the card unticks and disables the three channel tabs. A new card
// ticks the all tab again, not the rear one.
TEST_F(MainDialog, CardRemovalUnticksTheChannelTabsAndTheParsePercentFollowsItsText) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        const UINT tabs[] = {ID_BTN_LIST_ALLFILE, ID_BTN_LIST_FRONTFILE, ID_BTN_LIST_REARFILE};
        EXPECT_TRUE(dlg.Button(ID_BTN_LIST_ALLFILE)->GetCheck());
        for (const UINT language : {ID_BOX_LANG_ENGLISH, ID_BOX_LANG_FRENCH}) {
            dlg.SendMessage(WM_COMMAND, language);
            const CRect text = ChildRect(dlg, ID_STATIC_PARSE_TEXT), percent = ChildRect(dlg, ID_STATIC_PARSE_PERCENT);
            EXPECT_EQ(percent.Width(), 30) << language;
            EXPECT_GT(percent.left, text.left) << language;
            EXPECT_EQ(percent.top, text.top) << language;
        }
        dlg.SendMessage(WM_COMMAND, ID_BOX_LANG_ENGLISH);
        fs::remove_all(card);
        dlg.SendMessage(kDeviceChange);
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsHintShown(); }));
        for (const UINT id : tabs) {
            EXPECT_FALSE(dlg.Button(id)->GetCheck()) << id;
            EXPECT_FALSE(dlg.Button(id)->IsWindowEnabled()) << id;
        }
        // A card again: the tab of the list shown is ticked again.
        MakeCard();
        dlg.SendMessage(kDeviceChange);
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown(); }));
        EXPECT_TRUE(dlg.Button(ID_BTN_LIST_ALLFILE)->GetCheck());
        EXPECT_FALSE(dlg.Button(ID_BTN_LIST_REARFILE)->GetCheck());
    });
}

}  // namespace

namespace {

// The web form host exists but stays idle: its script object is held once, it is the IDC_WEBFORM
// child, and it never started loading.
TEST_F(MainDialog, DormantIeHostWithItsScriptObject) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NE(dlg.ScriptObject(), nullptr);
        EXPECT_EQ(dlg.ScriptObject()->RefCount(), 1u);
        ASSERT_NE(dlg.IeHost(), nullptr);
        EXPECT_EQ(dlg.GetDlgItem(IDC_WEBFORM), static_cast<CWnd*>(dlg.IeHost()));
        // At (0, 320), no width, 200 high: it covers nothing.
        EXPECT_EQ(ChildRect(dlg, IDC_WEBFORM), CRect(0, 320, 0, 520));
        EXPECT_EQ(dlg.IeHost()->GetFlags() & WebForm::kLoading, 0);   // never navigated
    });
}

// Grid rows of the graph are every 6 pixels; the rows between show the dialog's picture.
TEST_F(MainDialog, GraphShowsTheDialogsPictureUnderIt) {
    MakeCard();
    Run([&](CCorvaneDlg& dlg) {
        CWnd* graph = dlg.GetDlgItem(ID_GSENSOR_GRAPH);
        ASSERT_NE(graph, nullptr);
        // Grabs the dialog with the graph hidden and compares the graph's own surface with it,
        // every 6th row from row 3 and every 7th column; all sampled pixels must match, before and
        // after a resize.
        auto compare = [&](const char* when) {
            const CRect rc = ChildRect(dlg, ID_GSENSOR_GRAPH);
            graph->ShowWindow(SW_HIDE);
            const QImage picture = Grab(&dlg);
            graph->ShowWindow(SW_SHOW);
            const QImage drawn = graph->GetSurfaceImage();
            ASSERT_EQ(drawn.width(), rc.Width()) << when;
            int same = 0, total = 0;
            for (int y = 3; y < rc.Height(); y += 6)
                for (int x = 0; x < rc.Width(); x += 7, ++total)
                    same += drawn.pixel(x, y) == picture.pixel(rc.left + x, rc.top + y);
            EXPECT_EQ(same, total) << when;
        };
        compare("at start");
        dlg.MoveWindow(0, 0, 965 + 80, 711 + 30);
        compare("after a resize");
        dlg.MoveWindow(0, 0, 965, 711);
    });
}

}  // namespace

namespace {

// Whether the graph window shows any pixel of a curve's colour.
bool GraphShows(CCorvaneDlg& dlg, COLORREF color) {
    // Compares RGB only: the 0xFFFFFF mask drops the alpha byte.
    CWnd* graph = dlg.GetDlgItem(ID_GSENSOR_GRAPH);
    if (!graph) return false;
    const QImage image = graph->GetSurfaceImage();
    const QRgb want = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (want & 0xFFFFFFu)) return true;
    return false;
}

// The Z curve's colour appears once a recording opens and is still drawn after folding the rear
// pane.
TEST_F(MainDialog, GraphKeepsItsCurvesThroughPlayAndLayoutChanges) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        // No curve is drawn before anything opens.
        EXPECT_FALSE(GraphShows(dlg, CGPSViewer::kZColor));
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_TRUE(GraphShows(dlg, CGPSViewer::kZColor)) << "after opening";
        dlg.SendMessage(WM_COMMAND, ID_BTN_FOLDN);   // the dialog recomposes its picture
        EXPECT_TRUE(GraphShows(dlg, CGPSViewer::kZColor)) << "after folding the rear pane";
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// The columns of the graph that show the position marker from top to bottom.
std::vector<int> MarkerColumns(CCorvaneDlg& dlg) {
    // A column counts only when every row of it has the marker colour.
    std::vector<int> columns;
    const QImage image = dlg.GetDlgItem(ID_GSENSOR_GRAPH)->GetSurfaceImage();
    const QRgb want = qRgb(GetRValue(CGPSViewer::kMarkerColor), GetGValue(CGPSViewer::kMarkerColor),
                           GetBValue(CGPSViewer::kMarkerColor));
    for (int x = 0; x < image.width(); ++x) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) rows += (image.pixel(x, y) & 0xFFFFFFu) == (want & 0xFFFFFFu);
        if (rows == image.height()) columns.push_back(x);
    }
    return columns;
}

// Paused, the dialog is maximised and restored (and so repainted at new sizes): the graph
// keeps showing where the recording stands. Stopped, it shows no position.
TEST_F(MainDialog, GraphKeepsThePositionMarkerWhilePausedThroughResizes) {
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_NO_FATAL_FAILURE(PlayFirstEntry(dlg));
        auto* graph = dynamic_cast<CGPSViewer*>(dlg.GetDlgItem(ID_GSENSOR_GRAPH));
        ASSERT_NE(graph, nullptr);
        // Waits for a position past 0; value_or(0) treats no position as 0.
        ASSERT_TRUE(WaitUntil([&] { return graph->GetPosition().value_or(0) > 0; })) << "a position after the start";
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        const int percent = *graph->GetPosition();
        // The marker's single column: percent of the client width, rounded down, so 25 on 400
        // pixels gives column 100.
        const auto expected = [&] {
            CRect rc;
            graph->GetClientRect(&rc);
            return std::vector<int>{percent * rc.Width() / 100};
        };
        EXPECT_EQ(MarkerColumns(dlg), expected()) << "paused";
        for (const CSize size : {CSize(965 + 200, 711 + 100), CSize(965, 711)}) {
            dlg.MoveWindow(0, 0, size.cx, size.cy);
            ProcessEvents();
            EXPECT_EQ(MarkerColumns(dlg), expected()) << size.cx << " x " << size.cy;
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        ProcessEvents();
        EXPECT_EQ(MarkerColumns(dlg), std::vector<int>{}) << "stopped";
    });
}

}  // namespace

namespace {

// Next, Previous and the end of a recording in continuous play, over a category that holds a
// one-channel recording, a front/rear pair and a side pair, in this order:
//   0 REC_..._08_00_00_F (alone)   1 ..._08_01_00_F   2 ..._08_01_00_R   3 ..._08_02_00_SL   4 ..._08_02_00_SR
// The main pane shows what the step chose, labelled with its channel.
enum class Step { Next, Previous, End };

struct StepRow {
    const char* what;
    // Single view turned on before playing.
    bool singleView;
    int start;             // the entry playing before the step
    Step step;
    int expected;          // the entry playing after it
    const char16_t* mainLabel;   // the main pane's channel label
};

// Prints a row by its name.
void PrintTo(const StepRow& row, std::ostream* os) { *os << row.what; }

class PlaylistStep : public MainDialog, public ::testing::WithParamInterface<StepRow> {
protected:
    // One-second recordings, so that the end of one comes soon.
    bool MakeCard(std::vector<CString>* keys, std::string* err) {
        // Writes a lone front recording, a front/rear pair a minute later and a side pair (SL, SR)
        // a minute after that, each one second long. Their keys are returned in that order, which
        // is also key order.
        WriteSetupCfg(card, "QA20");
        const std::string folder = (card / "cont_rec").string();
        fs::create_directories(folder);
        recgen::Mp4Options o;
        o.audio = false;
        const int64_t start = 1797235200;
        const auto alone = recgen::MakeDrive(start, 1);
        const std::string single = folder + "/" + recgen::RecordingName("REC", alone.startUtc, "F", "mp4", false);
        std::string f, r, sl, sr;
        recgen::PairNames side;
        side.side = true;
        if (!recgen::WriteMp4(single, alone, o, err) ||
            !recgen::WriteMp4Pair(folder, "REC", recgen::MakeDrive(start + 60, 1), o, {}, &f, &r, err) ||
            !recgen::WriteMp4Pair(folder, "REC", recgen::MakeDrive(start + 120, 1), o, side, &sl, &sr, err))
            return false;
        // Keys from the full paths: upper-cased stems, matching the list's names.
        for (const std::string& path : {single, f, r, sl, sr}) keys->push_back(RecordingKeyOf(path));
        return true;
    }
};

TEST_P(PlaylistStep, PlaysTheChosenEntryWithItsChannelInTheMainPane) {
    const StepRow& row = GetParam();
    std::vector<CString> keys;
    std::string err;
    ASSERT_TRUE(MakeCard(&keys, &err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        CRListCtrl& list = dlg.Playlist();
        // The list is in key order: the five keys MakeCard returned.
        ASSERT_EQ(Names(list), keys);
        // The lone file has no partner, so its channel is 0.
        ASSERT_EQ(list.GetEntries()[0].channel, 0);
        if (row.singleView) {
            dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);
            ASSERT_TRUE(dlg.IsSingleView());
        }
        // As a double click on the row does.
        list.SetPlayingByName(keys[static_cast<size_t>(row.start)]);
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ASSERT_EQ(dlg.CurrentName(), keys[static_cast<size_t>(row.start)]);

        // Next and Previous are commands; the end is awaited with continuous play on, with a
        // longer limit than usual.
        switch (row.step) {
            case Step::Next: dlg.SendMessage(WM_COMMAND, ID_BTN_NEXT); break;
            case Step::Previous: dlg.SendMessage(WM_COMMAND, ID_BTN_PRE); break;
            case Step::End:
                ASSERT_TRUE(dlg.IsContinuousPlay());
                ASSERT_TRUE(WaitUntil([&] { return dlg.CurrentName() != keys[static_cast<size_t>(row.start)]; }, 15000))
                    << "waited for the next recording after the end of the first";
                break;
        }
        const CString& expected = keys[static_cast<size_t>(row.expected)];
        // The playing index in the list is the expected entry's.
        EXPECT_EQ(list.GetPlayingIndex(), row.expected);
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_EQ(dlg.CurrentName().ToUtf8(), expected.ToUtf8());
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_TITLE)->GetWindowText().ToUtf8(), expected.ToUtf8());
        EXPECT_EQ(dlg.Text(ID_STATIC_MAIN_LABEL)->GetWindowText().ToUtf8(), GetLangText(row.mainLabel).ToUtf8());
        // No step leaves the panes swapped.
        EXPECT_FALSE(dlg.VideoMgr().GetReverseMode());
        // When the list's linked name is not the entry's own, both views play and the partner, the
        // next key, is in the sub title.
        if (!row.singleView && list.GetLinkedName() != expected) {
            // Both channels of the pair: its partner in the small pane.
            EXPECT_TRUE(dlg.VideoMgr().IsPaired());
            EXPECT_EQ(dlg.Text(ID_STATIC_SUB_TITLE)->GetWindowText().ToUtf8(),
                      keys[static_cast<size_t>(row.expected + 1)].ToUtf8());
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// Language keys of the main label for each channel.
constexpr const char16_t* kFront = u"IDS_STRING_K_018";
constexpr const char16_t* kRear = u"IDS_STRING_K_019";
constexpr const char16_t* kSideLeft = u"IDS_STRING_K_322";
constexpr const char16_t* kSideRight = u"IDS_STRING_K_323";

// In both views a pair is played from its first file: Previous from the lone file wraps to entry
// 3, the side pair's first, and Next from the side pair wraps to 0. In single view each file is a
// step of its own: Next from 1 reaches the rear file 2, and Previous from 0 wraps to the last
// file, 4.
const StepRow kStepRows[] = {
    {"SingleThenPairNext", false, 0, Step::Next, 1, kFront},
    {"SingleThenPairEnd", false, 0, Step::End, 1, kFront},
    {"PairThenSidePairNext", false, 2, Step::Next, 3, kSideLeft},
    {"PairThenSidePairEnd", false, 2, Step::End, 3, kSideLeft},
    {"PairThenSidePairPrevious", false, 3, Step::Previous, 1, kFront},
    {"PairAtTheEndPreviousWraps", false, 0, Step::Previous, 3, kSideLeft},
    {"PairAtTheEndNextWraps", false, 3, Step::Next, 0, kFront},
    {"PairAtTheEndEndWraps", false, 4, Step::End, 0, kFront},
    {"SingleViewNext", true, 1, Step::Next, 2, kRear},
    {"SingleViewEnd", true, 2, Step::End, 3, kSideLeft},
    {"SingleViewPreviousWraps", true, 0, Step::Previous, 4, kSideRight},
};

INSTANTIATE_TEST_SUITE_P(Layouts, PlaylistStep, ::testing::ValuesIn(kStepRows),
                         [](const ::testing::TestParamInfo<StepRow>& info) { return std::string(info.param.what); });

// The map's browser makes Qt compose the whole dialog through OpenGL. The video pane leaves
// for a top-level window of its own in full screen and comes back; the dialog's controls must
// be painted afterwards as before, whatever was zoomed or swapped on the way. Runs on a virtual
// X server with GLX (the real-X-server group); elsewhere nothing composes through OpenGL.
enum class DlgRoute { ZoomInFullScreen, ZoomBeforeFullScreen, SwapInFullScreen };

struct DlgRouteRow {
    const char* what;
    DlgRoute route;
};

// Parameterised by the route taken through full screen.
class ComposedDialog : public MainDialog, public ::testing::WithParamInterface<DlgRouteRow> {};

// Share of the dialog, as the X server shows it, that is black, leaving out the given
// rectangles (screen coordinates). The skin's darkest colours are well above the threshold;
// a window Qt fails to flush stays black.
double BlackShare(CWnd& dlg, const std::vector<CRect>& leftOut) {
    // Grabs the screen region of the dialog's window rather than the widget, so what the X server
    // shows is what is judged.
    CRect window;
    dlg.GetWindowRect(&window);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, window.left, window.top, window.Width(), window.Height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    // A failed grab counts as all black, as does an image with every pixel left out.
    if (shot.isNull()) return 1.0;
    long counted = 0, black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const POINT p{window.left + x, window.top + y};
            if (std::any_of(leftOut.begin(), leftOut.end(), [&](const CRect& r) { return r.PtInRect(p); })) continue;
            const QRgb c = shot.pixel(x, y);
            ++counted;
            // Black here means every channel below 8.
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 8) ++black;
        }
    return counted ? static_cast<double>(black) / static_cast<double>(counted) : 1.0;
}

TEST_P(ComposedDialog, ControlsArePaintedAfterFullScreenAsBefore) {
    // Only the xcb platform composes through OpenGL here; on other platforms the test is skipped.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform on a virtual X server with GLX";
    const DlgRouteRow& row = GetParam();
    std::string err;
    ASSERT_TRUE(MakePlayableCard(&err)) << err;
    Run([&](CCorvaneDlg& dlg) {
        // Stands in for the browser's view: a texture-based child, which makes Qt compose
        // the dialog through OpenGL. Owned by the dialog's widget.
        auto* view = new QOpenGLWidget(dlg.GetQWidget());
        // The same rectangle, stand, is left out of the black count below.
        view->setGeometry(700, 150, 120, 90);
        view->show();
        ASSERT_TRUE(WaitUntil([&] {
            const QWindow* w = dlg.GetQWidget()->windowHandle();
            return w && w->surfaceType() == QSurface::OpenGLSurface;
        })) << "the dialog is not composed through OpenGL (the X server needs GLX and Mesa)";
        PlayFirstEntry(dlg);
        ASSERT_TRUE(dlg.VideoMgr().IsPaired());
        // Paused, the recording stays open however slowly the route runs: at its end the
        // player would stop, and a stopped player takes no zoom.
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);

        CVideoMainWnd& pane = dlg.MainVideo();
        CWnd* sub = dlg.GetDlgItem(IDC_VIDEO_SUB);
        ASSERT_NE(sub, nullptr);
        // The panes' pictures are left out; the controls around them are what is judged.
        const auto leftOut = [&] {
            CRect main, rear, stand(700, 150, 820, 240);
            pane.GetWindowRect(&main);
            sub->GetWindowRect(&rear);
            dlg.ClientToScreen(&stand);
            return std::vector<CRect>{main, rear, stand};
        };
        double before = 1.0;
        // The first black share below 0.2 is kept as the baseline.
        ASSERT_TRUE(WaitUntil([&] { return (before = BlackShare(dlg, leftOut())) < 0.2; }))
            << "the dialog was not painted before full screen: " << before << " of it is black";

        // Zoom 2.0 from the size command; done once the zoom is above 1.9 and the vertical scroll
        // bar shows.
        const auto zoom = [&] {
            dlg.SendMessage(WM_COMMAND, SCRSIZE_04);
            return WaitUntil([&] { return pane.GetZoom() > 1.9f && pane.VerticalBar().IsWindowVisible(); });
        };
        // The route decides whether the zoom, and the swap, happen before or inside full screen.
        if (row.route == DlgRoute::ZoomBeforeFullScreen) {
            ASSERT_TRUE(zoom()) << "zoom 2.0";
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 2);
        if (row.route != DlgRoute::ZoomBeforeFullScreen) {
            ASSERT_TRUE(zoom()) << "zoom 2.0";
        }
        if (row.route == DlgRoute::SwapInFullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_CHANGE);
            ASSERT_TRUE(zoom()) << "zoom 2.0 after the swap";
        }
        ProcessEvents();
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        ASSERT_EQ(dlg.ViewMode(), 0);
        // Back from full screen, the pane is a child of the dialog again.
        ASSERT_EQ(pane.GetParent(), &dlg);

        double after = 1.0;
        // After returning, the black share may exceed the baseline by at most 0.02.
        EXPECT_TRUE(WaitUntil([&] { return (after = BlackShare(dlg, leftOut())) <= before + 0.02; }))
            << "after full screen " << after << " of the dialog is black, before " << before;
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

// One row per route, named for the test.
const DlgRouteRow kDlgRouteRows[] = {
    {"ZoomInFullScreen", DlgRoute::ZoomInFullScreen},
    {"ZoomBeforeFullScreen", DlgRoute::ZoomBeforeFullScreen},
    {"SwapInFullScreen", DlgRoute::SwapInFullScreen},
};

INSTANTIATE_TEST_SUITE_P(Routes, ComposedDialog, ::testing::ValuesIn(kDlgRouteRows),
                         [](const ::testing::TestParamInfo<DlgRouteRow>& info) { return std::string(info.param.what); });

}  // namespace
