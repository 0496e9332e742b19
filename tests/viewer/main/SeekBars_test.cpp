// A click or a drag on either seek bar moves the recording and leaves it as it was: a playing
// one plays on from the new place, however short the press (a quick click or a touchpad tap
// gives the press and the release in one go), and a paused one stays paused.

#include "platform/media/VideoRenderer.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/support/FixtureCache.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrControlBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

using corvane::wintest::SyntheticInput;
using viewertest::WaitUntil;

constexpr int kSeconds = 40;

struct SeekRow {
    const char* what;
    bool fullScreen;   // the control box's seek bar over the expanded video, else the dialog's
};

// A card with a pair of recordings of kSeconds.
class SeekCard : public viewertest::DialogFixture {
protected:
    ::testing::AssertionResult MakeCard() {
        std::string err;
        const fs::path recordings = corvane::testsupport::CachedFixture(
            "seek-bars-pair",
            [](const fs::path& folder, std::string* error) {
                const recgen::Drive drive = recgen::MakeDrive(1797235200, kSeconds);
                recgen::Mp4Options o;
                o.width = 160;
                o.height = 90;
                for (const char* channel : {"F", "R"})
                    if (!recgen::WriteMp4(
                            (folder / recgen::RecordingName("REC", drive.startUtc, channel, "mp4", false)).string(),
                            drive, o, error))
                        return false;
                return true;
            },
            &err);
        if (recordings.empty()) return ::testing::AssertionFailure() << err;
        viewertest::WriteSetupCfg(card, "QA20");
        fs::create_directories(card / "cont_rec");
        fs::copy(recordings, card / "cont_rec", fs::copy_options::recursive);
        return ::testing::AssertionSuccess();
    }
};

class SeekBars : public SeekCard, public ::testing::WithParamInterface<SeekRow> {};

// A point of the slider at that share of its width, in screen coordinates.
CPoint Along(CWnd& slider, double share) {
    CRect r;
    slider.GetWindowRect(&r);
    return CPoint(r.left + static_cast<int>(r.Width() * share), r.CenterPoint().y);
}

TEST_P(SeekBars, AClickOrADragKeepsThePlayingStateAndMoves) {
    ASSERT_TRUE(MakeCard());
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        CWnd* slider = &dlg.SeekSlider();
        if (GetParam().fullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            CFullScrControlBox& box = dlg.MainVideo().ControlBox();
            ASSERT_TRUE(WaitUntil([&] { return dlg.MainVideo().IsFullScreen() && box.IsWindowVisible(); }))
                << "the control box never showed over the expanded video";
            slider = &box.SeekSlider();
        }
        SyntheticInput input;
        struct Step {
            const char* what;
            bool playing;
            double from, to;   // a click when the two are equal
        };
        const Step steps[] = {
            {"click while playing", true, 0.7, 0.7},
            {"drag while playing", true, 0.3, 0.4},
            {"click while paused", false, 0.8, 0.8},
            {"drag while paused", false, 0.5, 0.6},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            if (!step.playing && dlg.VideoMgr().GetState() == STATE_PLAY) dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            ASSERT_EQ(dlg.VideoMgr().GetState(), step.playing ? STATE_PLAY : STATE_PAUSE);
            // The control box hides when the pointer rests; any move over the video brings it back.
            if (GetParam().fullScreen) dlg.MainVideo().ShowFullScreenControls(FALSE);
            const CPoint from = Along(*slider, step.from);
            const CPoint to = Along(*slider, step.to);
            ASSERT_TRUE(input.WaitShownAt(*slider, from)) << "the seek bar never showed";
            // Press, any move and release in one go, with no event handled between them.
            input.MoveTo(from);
            input.LeftDown();
            if (to.x != from.x) input.MoveTo(to);
            input.LeftUp();
            corvane::wintest::ProcessEvents();
            const int wanted = static_cast<int>(kSeconds * step.to);
            EXPECT_TRUE(WaitUntil([&] { return std::abs(dlg.VideoMgr().GetPosition() - wanted) <= kSeconds / 10; }))
                << "the position is " << dlg.VideoMgr().GetPosition() << " s, wanted about " << wanted;
            EXPECT_EQ(dlg.VideoMgr().GetState(), step.playing ? STATE_PLAY : STATE_PAUSE);
            if (!GetParam().fullScreen) {
                EXPECT_EQ(dlg.Button(ID_BTN_PLAY)->IsWindowVisible() != FALSE, !step.playing)
                    << "the Play button shows as if " << (step.playing ? "paused" : "playing");
            }
        }
        if (GetParam().fullScreen) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const SeekRow kSeekRows[] = {
    {"DialogBar", false},
    {"FullScreenBar", true},
};

INSTANTIATE_TEST_SUITE_P(Bars, SeekBars, ::testing::ValuesIn(kSeekRows),
                         [](const ::testing::TestParamInfo<SeekRow>& info) { return std::string(info.param.what); });

struct EndRow {
    const char* what;
    bool fullScreen;
    bool drag;   // pressed inside and dragged past the right end, else a click on its last pixels
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.what; }

class SeekBarEnd : public SeekCard, public ::testing::WithParamInterface<EndRow> {};

constexpr std::int64_t kLastPicture = (kSeconds * 10 - 1) * 1'000'000LL;   // ten pictures a second
constexpr std::int64_t kEnd = kSeconds * 10'000'000LL;

std::int64_t ShownAt(const corvane::media::VideoRenderer* renderer) {
    return renderer ? renderer->CurrentFrame().StreamTime() : -1;
}

// Paused and sent to the end, both panes of the pair show the recording's last picture and the
// time reads the end; played on from there, the recording ends.
TEST_P(SeekBarEnd, PausedAtTheEndShowsTheLastPictureInBothPanes) {
    ASSERT_TRUE(MakeCard());
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }));
        if (dlg.IsContinuousPlay()) dlg.SendMessage(WM_COMMAND, ID_BTN_VIDEO_CONNECT);   // the end stops
        ASSERT_TRUE(dlg.Playlist().SelectNext());
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        CVideoMgr& mgr = dlg.VideoMgr();
        ASSERT_TRUE(WaitUntil([&] { return ShownAt(mgr.MainRenderer()) > 0 && ShownAt(mgr.SubRenderer()) > 0; }))
            << "timed out waiting for both panes to play past their first picture";
        dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
        ASSERT_EQ(mgr.GetState(), STATE_PAUSE);
        CWnd* slider = &dlg.SeekSlider();
        if (GetParam().fullScreen) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
            CFullScrControlBox& box = dlg.MainVideo().ControlBox();
            dlg.MainVideo().ShowFullScreenControls(FALSE);
            ASSERT_TRUE(WaitUntil([&] { return dlg.MainVideo().IsFullScreen() && box.IsWindowVisible(); }))
                << "the control box never showed over the expanded video";
            slider = &box.SeekSlider();
        }
        CRect bar;
        slider->GetWindowRect(&bar);
        const CPoint from = GetParam().drag ? Along(*slider, 0.9) : CPoint(bar.right - 3, bar.CenterPoint().y);
        SyntheticInput input;
        ASSERT_TRUE(input.WaitShownAt(*slider, from)) << "the seek bar never showed";
        input.MoveTo(from);
        input.LeftDown();
        if (GetParam().drag) input.MoveTo(CPoint(bar.right + 40, bar.CenterPoint().y));
        input.LeftUp();
        EXPECT_TRUE(WaitUntil([&] {
            return ShownAt(mgr.MainRenderer()) >= kLastPicture && ShownAt(mgr.SubRenderer()) >= kLastPicture;
        })) << "timed out waiting for the last picture (at " << kLastPicture / 10000 << " ms); the panes show the ones at "
            << ShownAt(mgr.MainRenderer()) / 10000 << " and " << ShownAt(mgr.SubRenderer()) / 10000 << " ms";
        EXPECT_LT(ShownAt(mgr.MainRenderer()), kEnd);
        EXPECT_LT(ShownAt(mgr.SubRenderer()), kEnd);
        EXPECT_EQ(mgr.GetState(), STATE_PAUSE);
        EXPECT_EQ(dlg.Text(ID_STATIC_CUR_TIME)->GetWindowText(), dlg.Text(ID_STATIC_TOTAL_TIME)->GetWindowText() + u" /")
            << "the time does not read the end";

        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        EXPECT_TRUE(WaitUntil([&] { return mgr.GetState() == STATE_STOP; }))
            << "timed out waiting for the recording to end once played on";
        if (GetParam().fullScreen && dlg.MainVideo().IsFullScreen()) dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
    });
}

const EndRow kEndRows[] = {
    {"DialogBarClick", false, false},
    {"DialogBarDrag", false, true},
    {"FullScreenBarClick", true, false},
    {"FullScreenBarDrag", true, true},
};

INSTANTIATE_TEST_SUITE_P(Bars, SeekBarEnd, ::testing::ValuesIn(kEndRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.what); });

}  // namespace
