// Play reaching a recording that is no longer there, whichever way it gets there: the box names
// the recording as gone (not as a format the viewer cannot play, nor by an error code), play
// stops, and once the file is back it plays.

#include "common/config/Config.h"
#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "recording/extract/Extract.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"
#include "viewer/graph/GPSViewer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/DisplayRules.h"
#include "viewer/main/PlaybackBoxes.h"
#include "viewer/video/FullScrControlBox.h"
#include "viewer/video/VideoMainWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using corvane::viewer::GSensorTexts;
using corvane::viewer::GSensorTextsAt;
using corvane::viewer::TrackScript;
using viewertest::WaitUntil;

namespace {

class GoneRecording : public viewertest::DialogFixture {
protected:
    // Three one-second front recordings, one after the other, at speed with a GPS fix: on
    // a QA20 card, or in a folder of their own to be dropped on a viewer without a card. MP4
    // files, or the camera's H.264 AVI files.
    ::testing::AssertionResult MakeRecordings(bool onCard, bool avi = false) {
        const fs::path folder = onCard ? card / "cont_rec" : base / "files" / "cont_rec";
        if (onCard) viewertest::WriteSetupCfg(card, "QA20");
        else fs::create_directories(card);
        fs::create_directories(folder);
        recgen::Mp4Options o;
        o.audio = false;
        recgen::AviOptions a;
        a.audio = false;
        recgen::DriveOptions fixed;
        fixed.noFixSeconds = 0;
        for (int i = 0; i < 3; ++i) {
            std::string err;
            auto drive = recgen::MakeDrive(1797235200 + 60 * i, 1, fixed);
            drive.fixes.front().knots = 27.0;   // on the move, so that a speed shows
            files.push_back(folder / recgen::RecordingName("REC", drive.startUtc, "F", avi ? "avi" : "mp4", false));
            keys.push_back(corvane::FromPath(files.back().stem()).MakeUpper());
            if (!(avi ? recgen::WriteAvi(files.back().string(), drive, a, &err)
                      : recgen::WriteMp4(files.back().string(), drive, o, &err)))
                return ::testing::AssertionFailure() << err;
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
        return ::testing::AssertionFailure() << key.ToUtf8() << " does not play (state " << int(dlg.VideoMgr().GetState())
                                             << ", current \"" << dlg.CurrentName().ToUtf8() << "\")";
    }
    // count boxes shown, the last one naming the file as gone in the language loaded.
    void ExpectToldGone(const fs::path& file, std::size_t count = 1) {
        ASSERT_EQ(boxes.Shown().size(), count);
        const MessageBoxRequest& box = boxes.Shown().back();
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
    // Played, the recording shows its own data at its start: the speed, the G-sensor values
    // and graph, and its track on the map. Stopped afterwards.
    void ExpectPlaysWithItsData(CCorvaneDlg& dlg, std::size_t i) {
        CTextData own;
        ASSERT_TRUE(ExtractText(corvane::FromPath(files[i]), own));
        const auto track = TrackScript(own);
        ASSERT_TRUE(track);
        ASSERT_TRUE(Plays(dlg, keys[i]));
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);   // held before its one second ends
        dlg.SendMessage(WM_SLIDER_CHANGE, ID_SLIDER_SEEK, 0);
        const CTextData* shown = dlg.CurrentTextData();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GPS().size(), own.GPS().size()) << keys[i].ToUtf8();
        EXPECT_EQ(shown->GSensor().size(), own.GSensor().size()) << keys[i].ToUtf8();
        EXPECT_NE(dlg.SpeedDigits().GetValue(), -1) << keys[i].ToUtf8() << ": no speed";
        const int pos = dlg.VideoMgr().GetPosition(), dur = dlg.VideoMgr().GetDuration();
        const GSensorTexts want = GSensorTextsAt(own, pos, dur);
        ASSERT_NE(want.z, GSensorTextsAt(CTextData(), pos, dur).z);
        EXPECT_EQ(dlg.Text(ID_STATIC_GSENSOR_X)->GetWindowText(), want.x) << keys[i].ToUtf8();
        EXPECT_EQ(dlg.Text(ID_STATIC_GSENSOR_Y)->GetWindowText(), want.y) << keys[i].ToUtf8();
        EXPECT_EQ(dlg.Text(ID_STATIC_GSENSOR_Z)->GetWindowText(), want.z) << keys[i].ToUtf8();
        const auto* graph = dynamic_cast<const CGPSViewer*>(dlg.GetDlgItem(ID_GSENSOR_GRAPH));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->GetData(), shown);
        // What the map was asked since it was reset for this recording.
        const auto& scripts = dlg.MapScripts();
        const auto reset = std::find(scripts.rbegin(), scripts.rend(), CString(u"initialize()"));
        EXPECT_NE(std::find(scripts.rbegin(), reset, *track), reset) << keys[i].ToUtf8() << ": no track drawn";
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    }
    // After the one box: stopped, the second recording not marked; put back from aside, it
    // plays with its data.
    void ExpectStoppedAndPlayedOnceBack(CCorvaneDlg& dlg, const fs::path& aside) {
        ExpectStopped(dlg);
        ExpectNotRefused(dlg, keys[1]);
        fs::rename(aside, files[1]);
        ExpectPlaysWithItsData(dlg, 1);
        EXPECT_EQ(boxes.Shown().size(), 1u);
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

// The library's reading of recordings, with one of them taken away at chosen moments, each once
// and in turn: as the parsing thread reads the one before it, in the middle of the thread's
// reading of it, or in the middle of play's. Runs under the parse lock, on the parsing thread
// and on the UI thread (where it is made).
class GoingWhileRead {
public:
    enum class Moment { WhenTheThreadComesToIt, WhileTheThreadReadsIt, WhilePlayReadsIt };

    GoingWhileRead(fs::path file, fs::path aside, std::initializer_list<Moment> moments)
        : m_file(std::move(file)), m_aside(std::move(aside)), m_moments(moments) {}

    bool operator()(const CString& path, CTextData& data) {
        std::lock_guard lock(m_lock);
        ++m_reads[path];
        const bool it = path == corvane::FromPath(m_file);
        const bool onThread = std::this_thread::get_id() != m_uiThread;
        if (!m_moments.empty()) {
            const Moment now = m_moments.front();
            if (now == Moment::WhenTheThreadComesToIt && onThread && !it) {
                TakeAway();
            } else if (now != Moment::WhenTheThreadComesToIt && it &&
                       onThread == (now == Moment::WhileTheThreadReadsIt)) {
                // A first record read, then the file goes.
                data.ParseTextLine(std::string_view("gsensor,1,2,3"), 0);
                TakeAway();
                return false;
            }
        }
        return ExtractText(path, data);
    }
    int Reads(const fs::path& file) const {
        std::lock_guard lock(m_lock);
        const auto at = m_reads.find(corvane::FromPath(file));
        return at == m_reads.end() ? 0 : at->second;
    }
    bool AllTaken() const {
        std::lock_guard lock(m_lock);
        return m_moments.empty();
    }

private:
    void TakeAway() {
        fs::rename(m_file, m_aside);
        m_moments.pop_front();
    }
    const fs::path m_file, m_aside;
    const std::thread::id m_uiThread = std::this_thread::get_id();
    mutable std::mutex m_lock;
    std::deque<Moment> m_moments;
    std::map<CString, int> m_reads;
};

using Moment = GoingWhileRead::Moment;

class GoneWhileRead : public GoneRecording {
protected:
    // Runs the dialog on a card of three recordings, the second taken away at the moments
    // given, and calls body once the parsing thread has read the list and ended.
    void RunWhileGoing(bool avi, std::initializer_list<Moment> moments,
                       const std::function<void(CCorvaneDlg&, const GoingWhileRead&)>& body) {
        ASSERT_TRUE(MakeRecordings(true, avi));
        GoingWhileRead reading(files[1], Aside(), moments);
        CCorvaneDlg dlg(nullptr, &web);
        dlg.Library().SetExtractor(std::ref(reading));
        Run(dlg, [&](CCorvaneDlg& dlg) {
            ASSERT_TRUE(Listed(dlg, true));
            ASSERT_TRUE(WaitUntil([&] { return reading.Reads(files[2]) > 0; })) << "waited for the last one to be read";
            dlg.StopParsing();   // joins the thread, past its last reading by now
            body(dlg, reading);
        });
    }
    fs::path Aside() const { return base / "aside"; }
};

class GoneWhileTheListIsRead : public GoneWhileRead, public ::testing::WithParamInterface<Moment> {};

// The recording goes while the list's data is read and is back once the window is up: played,
// it shows its own data, and the others show theirs without being read again.
TEST_P(GoneWhileTheListIsRead, PlaysWithItsDataOnceBackAndTheOthersKeepTheirs) {
    RunWhileGoing(false, {GetParam()}, [&](CCorvaneDlg& dlg, const GoingWhileRead& reading) {
        ASSERT_TRUE(reading.AllTaken()) << "the recording did not go while the list was read";
        fs::rename(Aside(), files[1]);
        for (std::size_t i : {1, 0, 2}) ExpectPlaysWithItsData(dlg, i);
        for (std::size_t i : {0, 2}) EXPECT_EQ(reading.Reads(files[i]), 1) << keys[i].ToUtf8() << " read again";
        EXPECT_TRUE(boxes.Shown().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Moments, GoneWhileTheListIsRead,
                         ::testing::Values(Moment::WhenTheThreadComesToIt, Moment::WhileTheThreadReadsIt),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param == Moment::WhenTheThreadComesToIt ? "WhenTheThreadComesToIt"
                                                                                              : "WhileTheThreadReadsIt");
                         });

class GoneWhilePlayReadsIt : public GoneWhileRead, public ::testing::WithParamInterface<bool> {};

// Away when the list was read, back, then gone again while Next's play reads its data: the
// file went after play first looked for it and before its format was judged. It is named as
// gone, not marked as a format the viewer cannot play, and once back it plays with its data.
TEST_P(GoneWhilePlayReadsIt, NamesTheRecordingAsGoneAndPlaysItWithItsDataOnceBack) {
    RunWhileGoing(GetParam(), {Moment::WhenTheThreadComesToIt, Moment::WhilePlayReadsIt},
                  [&](CCorvaneDlg& dlg, const GoingWhileRead& reading) {
                      fs::rename(Aside(), files[1]);
                      ASSERT_TRUE(Plays(dlg, keys[0]));
                      dlg.SendMessage(WM_COMMAND, ID_BTN_NEXT);
                      ASSERT_TRUE(reading.AllTaken()) << "play did not read the recording";
                      ASSERT_NO_FATAL_FAILURE(ExpectToldGone(files[1]));
                      ExpectStoppedAndPlayedOnceBack(dlg, Aside());
                  });
}

INSTANTIATE_TEST_SUITE_P(Files, GoneWhilePlayReadsIt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Avi" : "Mp4"); });

// An AVI file of the camera's whose video is not H.264: its stream declares another FOURCC.
::testing::AssertionResult WriteAviNotH264(const fs::path& path, std::int64_t startUtc) {
    recgen::AviOptions a;
    a.audio = false;
    std::string err;
    recgen::AviLayout layout = recgen::AviLayoutFor(recgen::MakeDrive(startUtc, 1), a, &err);
    for (auto& stream : layout.streams)
        if (stream.kind == recgen::AviStream::Kind::Video) stream.handler = "MJPG";
    if (!err.empty() || !recgen::WriteBytes(path.string(), recgen::BuildAvi(layout), &err))
        return ::testing::AssertionFailure() << err;
    return ::testing::AssertionSuccess();
}

class RefusedThenGone : public GoneRecording, public ::testing::WithParamInterface<bool> {};

// A recording refused as a format the viewer cannot play (a box says so only while a card is
// present), then gone: play names it as gone, with or without a card. Back, it is refused again.
TEST_P(RefusedThenGone, IsNamedAsGoneAndRefusedOnceBack) {
    const bool onCard = GetParam();
    ASSERT_TRUE(MakeRecordings(onCard));
    fs::remove(files[1]);
    files[1].replace_extension(".avi");
    ASSERT_TRUE(WriteAviNotH264(files[1], 1797235200 + 60));
    const fs::path aside = base / "aside.avi";
    const std::size_t perRefusal = onCard ? 1 : 0;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(Listed(dlg, onCard));
        const auto play = [&] {
            dlg.Playlist().SetPlayingByName(keys[1]);   // as a double click on its row does
            dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
        };
        play();
        ExpectStopped(dlg);
        const RecordingEntry* entry = dlg.Library().Find(dlg.Category(), keys[1]);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->checkState, 2);
        ASSERT_EQ(boxes.Shown().size(), perRefusal);

        fs::rename(files[1], aside);
        play();
        ASSERT_NO_FATAL_FAILURE(ExpectToldGone(files[1], perRefusal + 1));
        ExpectStopped(dlg);

        fs::rename(aside, files[1]);
        play();
        ExpectStopped(dlg);
        ASSERT_EQ(boxes.Shown().size(), 2 * perRefusal + 1);
        if (onCard) {
            EXPECT_EQ(boxes.Shown().back().text, GetLangText(u"IDS_STRING_K_086"));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cards, RefusedThenGone, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OnACard" : "DroppedWithoutACard");
                         });

}  // namespace
