// Play reaching a recording that is no longer there, whichever way it gets there: the box names
// the recording as gone (not as a format the viewer cannot play, nor by an error code), play
// stops, and once the file is back it plays.

#include "common/config/Config.h"
#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/PlaybackBoxes.h"
#include "viewer/video/FullScrControlBox.h"
#include "viewer/video/VideoMainWnd.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using viewertest::WaitUntil;

namespace {

class GoneRecording : public viewertest::DialogFixture {
protected:
    // Three one-second front recordings, one after the other: on a QA20 card, or in a folder
    // of their own to be dropped on a viewer without a card.
    ::testing::AssertionResult MakeRecordings(bool onCard) {
        const fs::path folder = onCard ? card / "cont_rec" : base / "files" / "cont_rec";
        if (onCard) viewertest::WriteSetupCfg(card, "QA20");
        else fs::create_directories(card);
        fs::create_directories(folder);
        recgen::Mp4Options o;
        o.audio = false;
        for (int i = 0; i < 3; ++i) {
            std::string err;
            const auto drive = recgen::MakeDrive(1797235200 + 60 * i, 1);
            files.push_back(folder / recgen::RecordingName("REC", drive.startUtc, "F", "mp4", false));
            keys.push_back(corvane::FromPath(files.back().stem()).MakeUpper());
            if (!recgen::WriteMp4(files.back().string(), drive, o, &err)) return ::testing::AssertionFailure() << err;
        }
        return ::testing::AssertionSuccess();
    }
    // The recordings in the list: a card lists them by itself, dropped files are added.
    ::testing::AssertionResult Listed(CCorvaneDlg& dlg, bool onCard) {
        if (!onCard) {
            DropFiles drop;
            for (const fs::path& f : files) drop.files.push_back(corvane::FromPath(f));
            dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
        }
        std::vector<CString> names;
        for (const auto& e : dlg.Playlist().GetEntries()) names.push_back(e.name);
        if (names == keys) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << names.size() << " entries listed, not the three recordings";
    }
    static ::testing::AssertionResult Plays(CCorvaneDlg& dlg, const CString& key) {
        dlg.Playlist().SetPlayingByName(key);   // as a double click on its row does
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
        if (dlg.VideoMgr().GetState() == STATE_PLAY && dlg.CurrentName() == key) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << key.ToUtf8() << " does not play";
    }
    // The one box shown names the file as gone, in the language loaded.
    void ExpectToldGone(const fs::path& file) {
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const MessageBoxRequest& box = boxes.Shown().front();
        const CString name = corvane::FromPath(file.filename());
        EXPECT_EQ(box.text.ToUtf8(), CString::Formatted(GetLangText(u"IDS_STRING_K_374"), name).ToUtf8());
        EXPECT_GE(box.text.Find(name), 0);
        EXPECT_EQ(box.type & 0xF, MB_OK);
    }
    static void ExpectStopped(CCorvaneDlg& dlg) {
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
        EXPECT_TRUE(dlg.CurrentName().IsEmpty());
        EXPECT_FALSE(dlg.Button(ID_BTN_PAUSE)->IsWindowVisible());
        EXPECT_TRUE(dlg.Button(ID_BTN_PLAY)->IsWindowVisible());
    }
    // The entry is not marked as a format the viewer cannot play.
    static void ExpectNotRefused(CCorvaneDlg& dlg, const CString& key) {
        const RecordingEntry* entry = dlg.Library().Find(dlg.Category(), key);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->checkState, 2);
    }
    // After the one box: stopped, the second recording not marked; put back from aside, it plays.
    void ExpectStoppedAndPlayedOnceBack(CCorvaneDlg& dlg, const fs::path& aside) {
        ExpectStopped(dlg);
        ExpectNotRefused(dlg, keys[1]);
        fs::rename(aside, files[1]);
        EXPECT_TRUE(Plays(dlg, keys[1]));
        EXPECT_EQ(boxes.Shown().size(), 1u);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    }

    std::vector<fs::path> files;
    std::vector<CString> keys;
    corvane::wintest::TestMessageBoxes boxes;
};

enum class Route { End, Next, Previous, FullScreenNext, RowDoubleClick, RowMenuPlay, PlayButton };

struct RouteRow {
    const char* what;
    Route route;
    int playing;            // the entry playing before the step; -1: stopped, the gone one selected
    bool onCard;
    bool playedBefore;      // the gone recording was played, and so checked, earlier in the run
    const char16_t* language;
};

void PrintTo(const RouteRow& row, std::ostream* os) { *os << row.what; }

class GoneRecordingRoutes : public GoneRecording, public ::testing::WithParamInterface<RouteRow> {
protected:
    void TearDown() override {
        LoadLanguage(u"english");
        GoneRecording::TearDown();
    }
};

// The middle recording of three goes; play reaches it.
TEST_P(GoneRecordingRoutes, NamesTheRecordingAsGoneStopsAndPlaysItOnceBack) {
    const RouteRow& row = GetParam();
    ASSERT_TRUE(MakeRecordings(row.onCard));
    const fs::path aside = base / "aside.mp4";
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(Listed(dlg, row.onCard));
        ASSERT_TRUE(LoadLanguage(row.language));
        if (row.playedBefore) {
            ASSERT_TRUE(Plays(dlg, keys[1]));
            dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        }
        if (row.playing >= 0) {
            ASSERT_TRUE(Plays(dlg, keys[static_cast<size_t>(row.playing)]));
        } else {
            ASSERT_TRUE(dlg.Playlist().SelectByName(keys[1]));
        }
        fs::rename(files[1], aside);   // deleted from a shell, as far as the viewer can tell

        corvane::wintest::SyntheticInput input;
        switch (row.route) {
            case Route::End:
                ASSERT_TRUE(dlg.IsContinuousPlay());
                ASSERT_TRUE(WaitUntil([&] { return !boxes.Shown().empty(); }, 8000))
                    << "waited for continuous play to reach the gone recording";
                break;
            case Route::Next: dlg.SendMessage(WM_COMMAND, ID_BTN_NEXT); break;
            case Route::Previous: dlg.SendMessage(WM_COMMAND, ID_BTN_PRE); break;
            case Route::FullScreenNext: {
                dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
                ASSERT_EQ(dlg.ViewMode(), 2);
                CFullScrControlBox& bar = dlg.MainVideo().ControlBox();
                ASSERT_TRUE(bar.IsWindowVisible());
                CRect button;
                bar.GetButton(ID_BTN_NEXT)->GetWindowRect(&button);
                input.LeftClick(button.CenterPoint());
                ASSERT_TRUE(WaitUntil([&] { return !boxes.Shown().empty(); })) << "the bar's Next did nothing";
                break;
            }
            case Route::RowDoubleClick: {
                CRListCtrl& list = dlg.Playlist();
                std::optional<CPoint> at;
                for (int i = 0; i < list.GetRowCount() && !at; ++i)
                    if (list.GetRow(i).GetName() == keys[1]) at = list.GetRow(i).GetRect().CenterPoint();
                ASSERT_TRUE(at) << "the gone recording's row is not in view";
                list.ClientToScreen(&*at);
                input.LeftDoubleClick(*at);
                ASSERT_TRUE(WaitUntil([&] { return !boxes.Shown().empty(); })) << "the double click did nothing";
                break;
            }
            case Route::RowMenuPlay: dlg.SendMessage(WM_COMMAND, ID_LIST_CONTEXT_PLAY); break;
            case Route::PlayButton: dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY); break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectToldGone(files[1]));
        if (dlg.ViewMode() == 2) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);   // the buttons in view
        ExpectStoppedAndPlayedOnceBack(dlg, aside);
    });
}

const RouteRow kRouteRows[] = {
    {"ContinuousPlay", Route::End, 0, true, false, u"english"},
    {"ContinuousPlayToARecordingPlayedBefore", Route::End, 0, true, true, u"english"},
    {"Next", Route::Next, 0, true, false, u"english"},
    {"PreviousInHebrew", Route::Previous, 2, true, false, u"hebrew"},
    {"FullScreenBarNext", Route::FullScreenNext, 0, true, false, u"english"},
    {"RowDoubleClick", Route::RowDoubleClick, 0, true, false, u"english"},
    {"RowMenuPlayInJapanese", Route::RowMenuPlay, -1, true, false, u"japanese"},
    {"PlayButtonWithoutACard", Route::PlayButton, -1, false, false, u"english"},
    {"NextWithoutACardToARecordingPlayedBefore", Route::Next, 0, false, true, u"english"},
};

INSTANTIATE_TEST_SUITE_P(Routes, GoneRecordingRoutes, ::testing::ValuesIn(kRouteRows),
                         [](const ::testing::TestParamInfo<RouteRow>& info) { return std::string(info.param.what); });

// The recording is there when play looks and goes before the player loads it: the player's own
// error box with its code would tell the user nothing.
class VanishingHost : public corvane::viewer::CPlaybackBoxes {
public:
    VanishingHost(CWnd& owner, fs::path file, fs::path aside, bool afterTheProbe)
        : CPlaybackBoxes(owner), m_file(std::move(file)), m_aside(std::move(aside)), m_afterTheProbe(afterTheProbe) {}
    bool IsMp4Recording(const CString& path) override {
        if (!m_afterTheProbe) TakeAway();
        return CPlaybackBoxes::IsMp4Recording(path);
    }
    bool IsHevcRecording(const CString& path) override {
        TakeAway();
        return CPlaybackBoxes::IsHevcRecording(path);
    }
    bool TakenAway() const { return m_taken; }

private:
    void TakeAway() {
        if (m_taken || !fs::exists(m_file)) return;
        fs::rename(m_file, m_aside);
        m_taken = true;
    }
    fs::path m_file, m_aside;
    bool m_afterTheProbe;
    bool m_taken = false;
};

class GoneWhileOpening : public GoneRecording, public ::testing::WithParamInterface<bool> {};

TEST_P(GoneWhileOpening, NamesTheRecordingAsGoneAndPlaysItOnceBack) {
    ASSERT_TRUE(MakeRecordings(true));
    const fs::path aside = base / "aside.mp4";
    std::optional<VanishingHost> host;   // outlives the dialog's player
    CCorvaneDlg dlg(nullptr, &web);
    host.emplace(dlg, files[1], aside, GetParam());
    Run(dlg, [&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(Listed(dlg, true));
        ASSERT_TRUE(Plays(dlg, keys[0]));
        dlg.VideoMgr().SetHost(&*host);
        dlg.SendMessage(WM_COMMAND, ID_BTN_NEXT);
        ASSERT_TRUE(host->TakenAway()) << "the recording was not opened";
        ASSERT_NO_FATAL_FAILURE(ExpectToldGone(files[1]));
        ExpectStoppedAndPlayedOnceBack(dlg, aside);
    });
}

INSTANTIATE_TEST_SUITE_P(Moments, GoneWhileOpening, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AfterItsProbe" : "BeforeItsProbe");
                         });

}  // namespace
