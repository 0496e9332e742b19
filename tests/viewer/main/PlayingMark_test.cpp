// The playing recording's mark in the playlist, which continuous play goes on from, where the
// list is refilled from the top or the recording reopened: it stays on what plays wherever its
// row lands, on screen or not, and at the end of that recording the next one in the list plays.
// A delete goes on from what plays in the list as it now stands; when the delete stops what
// plays, the next recording plays at once.

#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/support/FixtureCache.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"
#include "viewer/ids/ViewerIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using viewertest::Touch;
using viewertest::WaitUntil;

namespace {

constexpr int kPairs = 8;   // 16 rows, more than the playlist shows at once (11)

// A card of front and rear pairs of one second, a minute apart; keys F0 R0 F1 R1 ... by index.
class PlayingMark : public viewertest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        std::string err;
        const fs::path pairs = corvane::testsupport::CachedFixture(
            "playing-mark-pairs",
            [](const fs::path& folder, std::string* error) {
                recgen::Mp4Options o;
                o.audio = false;
                for (int i = 0; i < kPairs; ++i) {
                    std::string front, rear;
                    if (!recgen::WriteMp4Pair(folder.string(), "REC", recgen::MakeDrive(1797235200 + 60 * i, 1), o,
                                              {}, &front, &rear, error))
                        return false;
                }
                return true;
            },
            &err);
        ASSERT_FALSE(pairs.empty()) << err;
        viewertest::WriteSetupCfg(card, "QA20");
        folder = card / "cont_rec";
        fs::create_directories(folder);
        fs::copy(pairs, folder, fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), 2u * kPairs);
    }
    CString Key(int i) const { return corvane::FromPath(files.at(static_cast<size_t>(i)).stem()).MakeUpper(); }

    // The middle of the row showing that recording, on the screen; none when it is not in view.
    static std::optional<CPoint> RowOf(CRListCtrl& list, const CString& key) {
        for (int i = 0; i < list.GetRowCount(); ++i) {
            if (list.GetRow(i).GetName() != key) continue;
            CPoint at = list.GetRow(i).GetRect().CenterPoint();
            list.ClientToScreen(&at);
            return at;
        }
        return std::nullopt;
    }
    // The wheel over the list until it shows its last row, or its first.
    static void Wheel(CRListCtrl& list, corvane::wintest::SyntheticInput& input, int delta) {
        CRect r;
        list.GetWindowRect(&r);
        input.MoveTo(CPoint(r.left + 40, r.top + 30));
        for (int before = -1; before != list.GetFirstVisible();) {
            before = list.GetFirstVisible();
            input.Wheel(delta);
        }
    }
    static void WheelToTheBottom(CRListCtrl& list, corvane::wintest::SyntheticInput& input) {
        Wheel(list, input, -120);
        ASSERT_EQ(list.GetFirstVisible() + list.GetRowCount(), static_cast<int>(list.GetEntries().size()));
    }
    static void WheelToTheTop(CRListCtrl& list, corvane::wintest::SyntheticInput& input) {
        Wheel(list, input, 120);
        ASSERT_EQ(list.GetFirstVisible(), 0);
    }
    // A double click on the recording's row plays it.
    void PlayRow(CCorvaneDlg& dlg, corvane::wintest::SyntheticInput& input, int index) {
        const auto at = RowOf(dlg.Playlist(), Key(index));
        ASSERT_TRUE(at) << "the row of " << Key(index).ToUtf8() << " is not in view";
        input.LeftDoubleClick(*at);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ASSERT_EQ(dlg.CurrentName().ToUtf8(), Key(index).ToUtf8());
    }
    // What plays is marked in the list, and at its end the next recording plays, marked.
    void ExpectPlaysOn(CCorvaneDlg& dlg, int playing, int next) {
        CRListCtrl& list = dlg.Playlist();
        EXPECT_EQ(dlg.CurrentName().ToUtf8(), Key(playing).ToUtf8());
        EXPECT_EQ(list.GetPlayingName().ToUtf8(), Key(playing).ToUtf8()) << "the mark continuous play goes on from";
        ASSERT_TRUE(WaitUntil([&] { return dlg.CurrentName() == Key(next); }, 8000))
            << "waited for " << Key(next).ToUtf8() << " to play on; the name is now '" << dlg.CurrentName().ToUtf8()
            << "', the state " << static_cast<int>(dlg.VideoMgr().GetState());
        EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_EQ(list.GetPlayingName().ToUtf8(), Key(next).ToUtf8());
    }

    fs::path folder;
    std::vector<fs::path> files;   // in key order
};

// ---- deleting ------------------------------------------------------------------------------

enum class Tab { All, Front };

struct DeleteRow {
    const char* what;
    Tab tab;
    bool wheeled;      // the list wheeled to its bottom before its rows are clicked
    bool fullScreen;   // deleted with the key while the video is expanded
    bool paused;       // deleted while what plays is paused
    int playing;       // the recording whose row is double-clicked
    int deleted;       // the one deleted, its row clicked first
    int next;          // the one that plays on; -1: none
};

void PrintTo(const DeleteRow& row, std::ostream* os) { *os << row.what; }

class DeletingWhilePlaying : public PlayingMark, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(DeletingWhilePlaying, RefillsEveryChannelFromTheTopAndPlaysOnFromWhatPlays) {
    const DeleteRow& row = GetParam();
    corvane::wintest::TestMessageBoxes boxes;
    Run([&](CCorvaneDlg& dlg) {
        CRListCtrl& list = dlg.Playlist();
        ASSERT_TRUE(dlg.IsContinuousPlay());
        if (row.tab == Tab::Front) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_FRONTFILE);
            ASSERT_EQ(list.GetEntries().size(), static_cast<size_t>(kPairs));
        }
        corvane::wintest::SyntheticInput input;
        if (row.wheeled) {
            ASSERT_NO_FATAL_FAILURE(WheelToTheBottom(list, input));
        }
        ASSERT_NO_FATAL_FAILURE(PlayRow(dlg, input, row.playing));
        const auto doomed = RowOf(list, Key(row.deleted));
        ASSERT_TRUE(doomed);
        input.LeftClick(*doomed);
        ASSERT_EQ(list.GetSelectedName().ToUtf8(), Key(row.deleted).ToUtf8());
        if (row.fullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            ASSERT_EQ(dlg.ViewMode(), 2);
        }
        if (row.paused) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        }
        boxes.QueueAnswer(IDYES);
        dlg.SendMessage(WM_COMMAND, row.fullScreen ? ID_ACCEL_DELETE : ID_LIST_CONTEXT_DELETE);

        // That file, and only it, is gone; every channel is listed from the top, as the lit tab says.
        EXPECT_FALSE(fs::exists(files[static_cast<size_t>(row.deleted)]));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2 * kPairs - 1);
        EXPECT_EQ(list.GetEntries().size(), 2u * kPairs - 1);
        EXPECT_EQ(dlg.ChannelTab(), ID_BTN_LIST_ALLFILE);
        EXPECT_TRUE(dlg.Button(ID_BTN_LIST_ALLFILE)->GetCheck());
        EXPECT_FALSE(dlg.Button(ID_BTN_LIST_FRONTFILE)->GetCheck());
        EXPECT_FALSE(dlg.Button(ID_BTN_LIST_REARFILE)->GetCheck());
        // Deleting what plays, or its partner beside it, stops it: what follows plays at once.
        // Any other recording plays on to its end.
        const bool stopped = row.deleted / 2 == row.playing / 2;
        if (row.paused) {
            // Nothing went on, so nothing plays on: stopped, as at the end of a list.
            ASSERT_TRUE(stopped);
            EXPECT_EQ(dlg.VideoMgr().GetState(), STATE_STOP);
            EXPECT_EQ(dlg.CurrentName().ToUtf8(), "");
            EXPECT_EQ(list.GetPlayingName().ToUtf8(), "");
        } else if (!stopped) {
            EXPECT_EQ(list.GetFirstVisible(), 0);
            EXPECT_EQ(RowOf(list, Key(row.playing)), std::nullopt) << "its row is out of view after the refill";
            ASSERT_NO_FATAL_FAILURE(ExpectPlaysOn(dlg, row.playing, row.next));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return dlg.VideoMgr().GetState() == STATE_PLAY; }));
            EXPECT_EQ(dlg.CurrentName().ToUtf8(), Key(row.next).ToUtf8());
            EXPECT_EQ(list.GetPlayingName().ToUtf8(), Key(row.next).ToUtf8());
        }
        EXPECT_EQ(dlg.ViewMode(), row.fullScreen ? 2 : 0);
        if (row.fullScreen) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

// Rows: 0 F0, 1 R0, ... 12 F6, 13 R6, 14 F7, 15 R7. Both channels play, so after a front row
// the next pair's front row plays.
const DeleteRow kDeleteRows[] = {
    {"WheeledListAnotherRow", Tab::All, true, false, false, 12, 6, 14},
    {"WheeledListThePlayingRow", Tab::All, true, false, false, 12, 12, 13},   // its rear row follows it
    {"WheeledListThePartnerRow", Tab::All, true, false, false, 12, 13, 14},
    {"WheeledListTheLastRowPlaying", Tab::All, true, false, false, 15, 15, 0},   // after the last, the first
    {"WheeledListThePausedRow", Tab::All, true, false, true, 12, 12, -1},
    {"FrontTabAnotherRow", Tab::Front, false, false, false, 12, 0, 14},
    {"FullScreenAnotherRow", Tab::All, true, true, false, 12, 6, 14},
};

INSTANTIATE_TEST_SUITE_P(Rows, DeletingWhilePlaying, ::testing::ValuesIn(kDeleteRows),
                         [](const ::testing::TestParamInfo<DeleteRow>& info) { return std::string(info.param.what); });

// ---- other refills and reopenings ----------------------------------------------------------------

enum class RefillRoute { SameCategoryTab, DroppedRecording, PlayButtonAfterWheelingAway, PlayTypeAfterNext };

struct RefillRow {
    const char* what;
    RefillRoute route;
    int playing;   // what plays after the route
    int next;      // what plays at its end
};

void PrintTo(const RefillRow& row, std::ostream* os) { *os << row.what; }

class MarkThroughRoutes : public PlayingMark, public ::testing::WithParamInterface<RefillRow> {};

TEST_P(MarkThroughRoutes, StaysOnWhatPlaysWhereverItsRowStands) {
    const RefillRow& row = GetParam();
    const fs::path added = base / "files" / "cont_rec" / "REC_2026_12_14_07_00_00_F.mp4";   // listed first
    Touch(added);
    Run([&](CCorvaneDlg& dlg) {
        CRListCtrl& list = dlg.Playlist();
        ASSERT_TRUE(dlg.IsContinuousPlay());
        corvane::wintest::SyntheticInput input;
        ASSERT_NO_FATAL_FAILURE(WheelToTheBottom(list, input));
        switch (row.route) {
            case RefillRoute::SameCategoryTab:
                ASSERT_NO_FATAL_FAILURE(PlayRow(dlg, input, 12));
                dlg.SendMessage(WM_COMMAND, ID_BOX_LIST_CONTINUOUS);   // the category shown
                ASSERT_EQ(list.GetFirstVisible(), 0);
                break;
            case RefillRoute::DroppedRecording: {
                ASSERT_NO_FATAL_FAILURE(PlayRow(dlg, input, 12));
                DropFiles drop;
                drop.files = {corvane::FromPath(added)};
                dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
                ASSERT_EQ(list.GetEntries().size(), 2u * kPairs + 1);
                ASSERT_EQ(list.GetFirstVisible(), 0) << "the added recording in view";
                break;
            }
            case RefillRoute::PlayButtonAfterWheelingAway: {
                const auto at = RowOf(list, Key(12));
                ASSERT_TRUE(at);
                input.LeftClick(*at);
                ASSERT_NO_FATAL_FAILURE(WheelToTheTop(list, input));
                dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);   // plays the selected recording
                break;
            }
            case RefillRoute::PlayTypeAfterNext:
                ASSERT_NO_FATAL_FAILURE(PlayRow(dlg, input, 12));
                dlg.SendMessage(WM_COMMAND, ID_BTN_NEXT);
                ASSERT_EQ(dlg.CurrentName().ToUtf8(), Key(14).ToUtf8());
                ASSERT_NO_FATAL_FAILURE(WheelToTheTop(list, input));
                dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);   // one view: reopened so
                ASSERT_TRUE(dlg.IsSingleView());
                break;
        }
        EXPECT_EQ(RowOf(list, Key(row.playing)), std::nullopt) << "its row is out of view";
        ASSERT_NO_FATAL_FAILURE(ExpectPlaysOn(dlg, row.playing, row.next));
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

const RefillRow kRefillRows[] = {
    {"SameCategoryTab", RefillRoute::SameCategoryTab, 12, 14},
    {"DroppedRecording", RefillRoute::DroppedRecording, 12, 14},
    {"PlayButtonAfterWheelingAway", RefillRoute::PlayButtonAfterWheelingAway, 12, 14},
    {"PlayTypeAfterNext", RefillRoute::PlayTypeAfterNext, 14, 15},   // one view: the rear row is next
};

INSTANTIATE_TEST_SUITE_P(Routes, MarkThroughRoutes, ::testing::ValuesIn(kRefillRows),
                         [](const ::testing::TestParamInfo<RefillRow>& info) { return std::string(info.param.what); });

}  // namespace
