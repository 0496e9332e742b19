// Each video pane's title names the file that pane plays, also when the list holds only one
// file of a front and rear pair: the other was away when the card was read, its row was
// deleted, or the list shows one channel. A rear row then plays as it does beside its front row:
// the rear file in the main pane, the front file named beside it; Save As copies the file of the
// main pane.

#include "common/config/Config.h"
#include "platform/sys/Paths.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrCaption.h"
#include "viewer/video/VideoPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using viewertest::WaitUntil;

namespace {

// The two files differ in width, so the picture in a pane tells which file plays there.
constexpr int kFrontWidth = 160;
constexpr int kRearWidth = 128;

enum class Before {
    Nothing,          // the pair is listed whole
    FrontAway,        // the front file was away while the card was read, and is back
    RearAway,         // the same for the rear file
    FrontRowDeleted,  // the front row was deleted with its file, and the file copied back
    RearTab,          // the list shows the rear channel only
};

struct TitleRow {
    const char* what;
    Before before;
    bool playRear;   // the row double-clicked
    bool swap;       // then the swap button
    bool rearInMain;
};

void PrintTo(const TitleRow& row, std::ostream* os) { *os << row.what; }

class PaneTitles : public viewertest::DialogFixture, public ::testing::WithParamInterface<TitleRow> {
protected:
    ::testing::AssertionResult MakePair() {
        viewertest::WriteSetupCfg(card, "QA20");
        const fs::path folder = card / "cont_rec";
        fs::create_directories(folder);
        // Long enough to be still playing when a busy machine shows its first pictures.
        const auto drive = recgen::MakeDrive(1797235200, 20);
        front = folder / recgen::RecordingName("REC", drive.startUtc, "F", "mp4", false);
        rear = folder / recgen::RecordingName("REC", drive.startUtc, "R", "mp4", false);
        frontKey = corvane::FromPath(front.stem()).MakeUpper();
        rearKey = corvane::FromPath(rear.stem()).MakeUpper();
        recgen::Mp4Options o;
        o.audio = false;
        std::string err;
        o.width = kFrontWidth;
        if (!recgen::WriteMp4(front.string(), drive, o, &err)) return ::testing::AssertionFailure() << err;
        o.width = kRearWidth;
        if (!recgen::WriteMp4(rear.string(), drive, o, &err)) return ::testing::AssertionFailure() << err;
        return ::testing::AssertionSuccess();
    }
    // Width of the picture a pane shows, 0 while none.
    static int PictureWidth(CCorvaneDlg& dlg, const corvane::media::IVideoWindow* pane) {
        const auto* renderer = corvane::video::RendererOf(&dlg.VideoMgr(), pane);
        return renderer && renderer->CurrentFrame().IsValid() ? renderer->CurrentFrame().Width() : 0;
    }
    static CString TextOf(CCorvaneDlg& dlg, UINT id) { return dlg.Text(id)->GetWindowText(); }

    fs::path front, rear;
    CString frontKey, rearKey;
};

TEST_P(PaneTitles, EachPaneNamesTheFileItPlays) {
    const TitleRow& row = GetParam();
    ASSERT_TRUE(MakePair());
    const fs::path aside = base / "aside.mp4";
    if (row.before == Before::FrontAway) fs::rename(front, aside);
    if (row.before == Before::RearAway) fs::rename(rear, aside);
    corvane::wintest::TestMessageBoxes boxes;
    corvane::wintest::TestFileDialogs files;
    Run([&](CCorvaneDlg& dlg) {
        CRListCtrl& list = dlg.Playlist();
        switch (row.before) {
            case Before::FrontAway: fs::rename(aside, front); break;
            case Before::RearAway: fs::rename(aside, rear); break;
            case Before::FrontRowDeleted:
                fs::copy_file(front, aside);
                ASSERT_TRUE(list.SelectByName(frontKey));
                boxes.QueueAnswer(IDYES);
                dlg.SendMessage(WM_COMMAND, ID_ACCEL_DELETE);
                ASSERT_FALSE(fs::exists(front));
                fs::rename(aside, front);
                break;
            case Before::RearTab: dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_REARFILE); break;
            case Before::Nothing: break;
        }
        const CString& played = row.playRear ? rearKey : frontKey;
        ASSERT_GE(list.FindItem(played), 0) << "the played row is not listed";
        list.SetPlayingByName(played);   // as a double click on its row does
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY_FORCE);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        ASSERT_TRUE(dlg.VideoMgr().IsPaired()) << "the partner file plays beside the row";
        EXPECT_TRUE(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled());
        // The All tab clicked again while the pair plays (the rear tab's list would stop it):
        // the partner still plays, so the panes can still swap.
        if (row.before != Before::RearTab) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_LIST_ALLFILE);
            ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
            EXPECT_TRUE(dlg.Button(ID_BTN_CHANGE)->IsWindowEnabled()) << "the All tab disabled swap";
            EXPECT_TRUE(dlg.MainVideo().Caption().GetButton(ID_BTN_CAP_CHANGE)->IsWindowEnabled())
                << "the All tab disabled the full-screen swap";
        }
        if (row.swap) dlg.SendMessage(WM_COMMAND, ID_BTN_CHANGE);

        const CString& mainKey = row.rearInMain ? rearKey : frontKey;
        const CString& subKey = row.rearInMain ? frontKey : rearKey;
        EXPECT_EQ(TextOf(dlg, ID_STATIC_MAIN_TITLE).ToUtf8(), mainKey.ToUtf8());
        EXPECT_EQ(TextOf(dlg, ID_STATIC_SUB_TITLE).ToUtf8(), subKey.ToUtf8());
        EXPECT_EQ(dlg.CurrentName().ToUtf8(), mainKey.ToUtf8());
        const char16_t* mainLabel = row.rearInMain ? u"IDS_STRING_K_019" : u"IDS_STRING_K_018";
        const char16_t* subLabel = row.rearInMain ? u"IDS_STRING_K_018" : u"IDS_STRING_K_019";
        EXPECT_EQ(TextOf(dlg, ID_STATIC_MAIN_LABEL).ToUtf8(), GetLangText(mainLabel).ToUtf8());
        EXPECT_EQ(TextOf(dlg, ID_STATIC_SUB_LABEL).ToUtf8(), GetLangText(subLabel).ToUtf8());

        const int mainWidth = row.rearInMain ? kRearWidth : kFrontWidth;
        const int subWidth = row.rearInMain ? kFrontWidth : kRearWidth;
        EXPECT_TRUE(WaitUntil([&] {
            return PictureWidth(dlg, &dlg.MainVideo()) == mainWidth && PictureWidth(dlg, &dlg.SubVideo()) == subWidth;
        }, 10000)) << "waited for the " << (row.rearInMain ? "rear" : "front") << " picture in the main pane: it shows "
            << PictureWidth(dlg, &dlg.MainVideo()) << " pixels wide, the sub pane " << PictureWidth(dlg, &dlg.SubVideo());

        // Save As offers and copies the file of the main pane, listed or not.
        const fs::path copy = base / "copy.mp4";
        files.QueueAnswer({corvane::FromPath(copy)});
        dlg.SendMessage(WM_COMMAND, ID_ACCEL_SAVE_AS);
        ASSERT_EQ(files.Shown().size(), 1u) << "Save As asked nothing";
        EXPECT_EQ(files.Shown()[0].fileName.ToUtf8(), mainKey.ToUtf8());
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(fs::file_size(copy), fs::file_size(row.rearInMain ? rear : front));
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
    });
}

const TitleRow kTitleRows[] = {
    {"PairListedFront", Before::Nothing, false, false, false},
    {"PairListedRear", Before::Nothing, true, false, true},
    {"PairListedRearSwapped", Before::Nothing, true, true, false},
    {"FrontAwayWhenReadRear", Before::FrontAway, true, false, true},
    {"FrontAwayWhenReadRearSwapped", Before::FrontAway, true, true, false},
    {"RearAwayWhenReadFront", Before::RearAway, false, false, false},
    {"RearAwayWhenReadFrontSwapped", Before::RearAway, false, true, true},
    {"FrontRowDeletedRear", Before::FrontRowDeleted, true, false, true},
    {"RearTabRear", Before::RearTab, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Routes, PaneTitles, ::testing::ValuesIn(kTitleRows),
                         [](const ::testing::TestParamInfo<TitleRow>& info) { return std::string(info.param.what); });

}  // namespace
