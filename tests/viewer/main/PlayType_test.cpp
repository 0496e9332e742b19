// The play type chosen in Settings > Play Front and Rear Views comes back at the next start:
// only the saved "single" plays one view. What the menu ticks and what plays then agree: both
// views ticked and a front and rear pair in two panes, or unticked and the front alone with the
// sub pane's hint.

#include "common/config/Config.h"
#include "platform/sys/Paths.h"
#include "platform/win/DropFiles.h"
#include "tests/support/FixtureCache.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"
#include "viewer/ids/ViewerIds.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;
using viewertest::WaitUntil;

namespace {

int ItemState(CCorvaneDlg& dlg, bool disabled) {
    for (const auto& item : dlg.Popup(u"Setting")->GetItems())
        if (item.id == static_cast<int>(ID_BOX_SETTING_PLAY)) return disabled ? item.disabled : item.checked;
    return -1;
}

void SavePlayType(const CString& value) {
    LoadConfig();
    SetInstallValue(u"playtype", value);
    ASSERT_TRUE(SaveConfig());
    LoadConfig();   // what the next start reads
}

class PlayType : public viewertest::DialogFixture {
protected:
    // A front and rear pair of two seconds without sound, made once for the build.
    static fs::path Pair(std::string* err) {
        return corvane::testsupport::CachedFixture(
            "playtype-pair",
            [](const fs::path& folder, std::string* error) {
                recgen::Mp4Options o;
                o.audio = false;
                std::string front, rear;
                return recgen::WriteMp4Pair(folder.string(), "REC", recgen::MakeDrive(1797235200, 2), o, {}, &front,
                                            &rear, error);
            },
            err);
    }
    // The pair's front file: in the card's continuous folder, or (no card) in a folder of its own.
    fs::path PutPair(bool onCard) {
        std::string err;
        const fs::path pair = Pair(&err);
        EXPECT_FALSE(pair.empty()) << err;
        const fs::path to = onCard ? card / "cont_rec" : base / "files";
        if (onCard) viewertest::WriteSetupCfg(card, "QA20");
        else fs::create_directories(card);
        fs::create_directories(to);
        fs::copy(pair, to, fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(to))
            if (e.path().stem().string().ends_with("_F")) return e.path();
        return {};
    }
    // The menu and the panes show the play type; playing the pair's front follows it.
    static void ExpectPlayType(CCorvaneDlg& dlg, bool single) {
        ASSERT_EQ(dlg.IsSingleView() != FALSE, single);
        EXPECT_EQ(ItemState(dlg, false), single ? 0 : 1) << "the menu's tick";
        EXPECT_EQ(ItemState(dlg, true), 0);
        using Shown = CVideoSubWnd::Shown;
        const Shown idle = single ? Shown::Hint : Shown::Idle;
        EXPECT_TRUE(WaitUntil([&] { return dlg.SubVideo().LastPainted() == idle; }))
            << "the sub pane before playing shows " << static_cast<int>(dlg.SubVideo().LastPainted());

        for (int i = 0; dlg.Playlist().GetSelectedName().Right(2) != u"_F"; ++i) {
            ASSERT_LT(i, 3) << "no front recording in the list";
            ASSERT_TRUE(dlg.Playlist().SelectNext());
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_EQ(dlg.VideoMgr().GetSourceCount(), single ? 1 : 2);
        EXPECT_EQ(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled() != FALSE, !single) << "swapping the panes";
        // The companion's pictures, or the hint instead of them.
        const Shown playing = single ? Shown::Hint : Shown::Video;
        EXPECT_TRUE(WaitUntil(
            [&] {
                dlg.SubVideo().Invalidate();
                dlg.SubVideo().UpdateWindow();
                return dlg.SubVideo().LastPainted() == playing;
            },
            10000))
            << "the sub pane while playing shows " << static_cast<int>(dlg.SubVideo().LastPainted());
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        EXPECT_TRUE(WaitUntil([&] { return dlg.SubVideo().LastPainted() == idle; }))
            << "the sub pane after stopping shows " << static_cast<int>(dlg.SubVideo().LastPainted());
        corvane::wintest::ProcessEvents(50);   // nothing more to paint
    }
};

struct SavedRow {
    const char* name;
    const char16_t* saved;
    bool single;
};

class SavedPlayType : public PlayType, public ::testing::WithParamInterface<SavedRow> {};

TEST_P(SavedPlayType, ComesBackAtStartWithACard) {
    const SavedRow& row = GetParam();
    ASSERT_FALSE(PutPair(true).empty());
    ASSERT_NO_FATAL_FAILURE(SavePlayType(row.saved));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetEntries().size() == 2; }));
        ASSERT_NO_FATAL_FAILURE(ExpectPlayType(dlg, row.single));
    });
}

const SavedRow kSavedRows[] = {
    {"Single", u"single", true},
    {"Dual", u"dual", false},
    {"SingleInCapitals", u"Single", false},
    {"Other", u"front", false},
    {"Empty", u"", false},
};

INSTANTIATE_TEST_SUITE_P(Values, SavedPlayType, ::testing::ValuesIn(kSavedRows),
                         [](const ::testing::TestParamInfo<SavedRow>& info) { return std::string(info.param.name); });

// Without a card, a dropped MP4 makes both views possible: the item opens ticked as saved.
TEST_F(PlayType, SavedSingleHoldsForARecordingDroppedWithoutACard) {
    const fs::path front = PutPair(false);
    ASSERT_FALSE(front.empty());
    ASSERT_NO_FATAL_FAILURE(SavePlayType(u"single"));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(dlg.IsHintShown());
        EXPECT_EQ(ItemState(dlg, true), 1) << "nothing to play yet: the item is disabled";
        EXPECT_EQ(ItemState(dlg, false), 0);
        DropFiles drop;
        drop.files = {corvane::FromPath(front)};
        dlg.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop));
        ASSERT_FALSE(dlg.IsHintShown());
        ASSERT_NO_FATAL_FAILURE(ExpectPlayType(dlg, true));
    });
}

// The user's round: a choice made in the menu is there after each restart.
// Each row is one choice in the menu, then the next start: what was chosen must come back.
class PlayTypeChoice : public PlayType, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayTypeChoice, ComesBackAfterARestart) {
    const bool startedSingle = GetParam();
    ASSERT_FALSE(PutPair(true).empty());
    ASSERT_NO_FATAL_FAILURE(SavePlayType(startedSingle ? u"single" : u"dual"));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetEntries().size() == 2; }));
        ASSERT_NO_FATAL_FAILURE(ExpectPlayType(dlg, startedSingle));
        dlg.SendMessage(WM_COMMAND, ID_BOX_SETTING_PLAY);
        EXPECT_EQ(dlg.IsSingleView() != FALSE, !startedSingle);
        // Stopped: the sub pane follows at once.
        const auto now = !startedSingle ? CVideoSubWnd::Shown::Hint : CVideoSubWnd::Shown::Idle;
        ASSERT_TRUE(WaitUntil([&] { return dlg.SubVideo().LastPainted() == now; }))
            << "the sub pane after the change shows " << static_cast<int>(dlg.SubVideo().LastPainted());
    });
    if (HasFatalFailure()) return;
    LoadConfig();   // the next start
    EXPECT_EQ(GetInstallValue(u"playtype"), CString(startedSingle ? u"dual" : u"single"));
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return dlg.Playlist().GetEntries().size() == 2; }));
        ASSERT_NO_FATAL_FAILURE(ExpectPlayType(dlg, !startedSingle));
    });
}

INSTANTIATE_TEST_SUITE_P(Started, PlayTypeChoice, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Single" : "Dual");
                         });

}  // namespace
