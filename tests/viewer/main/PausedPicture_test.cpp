// A picture paused on the way back from the expanded video keeps its shape in the dialog. The
// expanded view stretches both pictures over their panes; back in the dialog each pane shows its
// picture letterboxed again, also when nothing new is decoded for it. The front recording is 4:3
// and the rear one 16:9, so that both panes show black bars where the picture keeps its aspect.
// The way back through the expanded video's minimize and a taskbar needs a real window manager
// (openbox on the real X server group); the others run anywhere.
// The expanded video itself fills the monitor with the main pane's picture, also after the panes
// were swapped there; back in the dialog both panes keep their pictures' shapes again.

#include "platform/media/VideoFrame.h"
#include "platform/media/VideoRenderer.h"
#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/support/FixtureCache.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/WindowGeometry.h"
#include "tools/recgen/RecGen.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrCaption.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using corvane::wintest::SyntheticInput;
using viewertest::Centre;
using viewertest::WaitUntil;

const QSize kFrontPicture(160, 120);   // 4:3: bars left and right in the front pane
const QSize kRearPicture(160, 90);     // 16:9: bars above and below in the rear pane

enum class PausedRoute {
    MinimizedInFullScreen,   // the caption's minimize pauses; a taskbar gives the video back
    PausedInFullScreen,      // paused in full screen (the control box's pause), then back
    ZoomedInFullScreen,      // zoomed out to 0.5 in full screen, paused, then back (the zoom stays)
};

struct PausedRouteRow {
    const char* what;
    PausedRoute route;
    bool needsWindowManager;
    float zoom;   // of the front picture, from full screen on
};

const PausedRouteRow kRoutes[] = {
    {"MinimizedInFullScreen", PausedRoute::MinimizedInFullScreen, true, 1.0f},
    {"PausedInFullScreen", PausedRoute::PausedInFullScreen, false, 1.0f},
    {"ZoomedInFullScreen", PausedRoute::ZoomedInFullScreen, false, 0.5f},
};

// Where a pane's picture lies: the bounds of what is not black in what the pane shows.
QRect DrawnPicture(CWnd& pane) {
    const QImage shown = pane.GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect bounds;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) > 16) bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

// The picture as the pane lays it out when it keeps its aspect, at that zoom (centred below
// 1.0, else anchored at the top-left corner and cut by the pane).
QRect KeptShape(CWnd& pane, QSize picture, float zoom) {
    CRect client;
    pane.GetClientRect(&client);
    const QRect area(0, 0, client.Width(), client.Height());
    QRect dest(0, 0, static_cast<int>(static_cast<float>(area.width()) * zoom),
               static_cast<int>(static_cast<float>(area.height()) * zoom));
    if (zoom < 1.0f) dest.translate((area.width() - dest.width()) / 2, (area.height() - dest.height()) / 2);
    return corvane::media::PictureRect(picture, dest, true).intersected(area);
}

// Within a pixel on every side: the scaler may leave an edge row or column dark.
bool Near(const QRect& a, const QRect& b) {
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
           std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

std::string Describe(const QRect& r) {
    std::ostringstream s;
    s << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    return s.str();
}

class PanePictures : public viewertest::DialogFixture {
protected:
    // A front and a rear recording of one drive with these pictures, long enough to outlast
    // every route.
    fs::path Pair(std::string* err) const {
        const QSize front = frontPicture, rear = rearPicture;
        const std::string name = "pane-pictures-" + std::to_string(front.width()) + "x" + std::to_string(front.height()) +
                                 "-" + std::to_string(rear.width()) + "x" + std::to_string(rear.height());
        return corvane::testsupport::CachedFixture(
            name,
            [front, rear](const fs::path& folder, std::string* error) {
                const recgen::Drive drive = recgen::MakeDrive(1797235200, 30);
                recgen::Mp4Options o;
                o.audio = false;
                for (const auto& [channel, size] : {std::pair{"F", front}, std::pair{"R", rear}}) {
                    o.width = size.width();
                    o.height = size.height();
                    const fs::path file = folder / recgen::RecordingName("REC", drive.startUtc, channel, "mp4", false);
                    if (!recgen::WriteMp4(file.string(), drive, o, error)) return false;
                }
                return true;
            },
            err);
    }

    ::testing::AssertionResult MakeCard() {
        std::string err;
        const fs::path pair = Pair(&err);
        if (pair.empty()) return ::testing::AssertionFailure() << err;
        viewertest::WriteSetupCfg(card, "QA20");
        fs::create_directories(card / "cont_rec");
        fs::copy(pair, card / "cont_rec", fs::copy_options::recursive);
        return ::testing::AssertionSuccess();
    }

    // Both panes show their pictures with their own shapes: the main one at that zoom (the
    // front picture there, or the rear one when the panes are swapped).
    ::testing::AssertionResult ShapesKept(CCorvaneDlg& dlg, float zoom, bool swapped = false) const {
        CWnd& mainPane = dlg.MainVideo();
        CWnd& subPane = dlg.SubVideo();
        const QRect mainWanted = KeptShape(mainPane, swapped ? rearPicture : frontPicture, zoom);
        const QRect subWanted = KeptShape(subPane, swapped ? frontPicture : rearPicture, 1.0f);
        QRect mainSeen, subSeen;
        if (WaitUntil([&] {
                mainSeen = DrawnPicture(mainPane);
                subSeen = DrawnPicture(subPane);
                return Near(mainSeen, mainWanted) && Near(subSeen, subWanted);
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the main pane's picture lies at " << Describe(mainSeen) << ", wanted "
                                             << Describe(mainWanted) << "; the sub pane's at " << Describe(subSeen)
                                             << ", wanted " << Describe(subWanted);
    }

    QSize frontPicture = kFrontPicture;
    QSize rearPicture = kRearPicture;

    // The front row plays with its rear beside it, both pictures in shape; then the video expands.
    ::testing::AssertionResult PlayThePairAndExpand(CCorvaneDlg& dlg) const {
        if (!WaitUntil([&] { return !dlg.IsHintShown() && dlg.IsWindowVisible(); }))
            return ::testing::AssertionFailure() << "the dialog never showed its list";
        if (!dlg.Playlist().SelectNext() || dlg.Playlist().GetSelectedName().Right(2) != CString(u"_F"))
            return ::testing::AssertionFailure() << "the first row is not the front recording";
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        if (dlg.VideoMgr().GetState() != STATE_PLAY || !dlg.VideoMgr().IsPaired())
            return ::testing::AssertionFailure() << "the pair does not play";
        if (::testing::AssertionResult kept = ShapesKept(dlg, 1.0f); !kept) return kept << " (playing in the dialog)";
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        if (!WaitUntil([&] { return dlg.ViewMode() == 2 && dlg.MainVideo().IsFullScreen(); }))
            return ::testing::AssertionFailure() << "the video never expanded";
        return ::testing::AssertionSuccess();
    }

    // The user clicks a caption button once the window system shows the caption there.
    static ::testing::AssertionResult ClickCaption(SyntheticInput& input, CVideoMainWnd& pane, UINT id) {
        CFullScrCaption& caption = pane.Caption();
        const CPoint over = Centre(pane);
        input.MoveTo(over);
        input.MoveTo(CPoint(over.x + 10, over.y + 10));   // brings the bars if they hid
        const CPoint at = Centre(*caption.GetButton(id));
        if (!WaitUntil([&] { return SyntheticInput::WindowAt(at) == caption.GetQWidget()->windowHandle(); }))
            return ::testing::AssertionFailure() << "the caption bar never showed over the video for button " << id;
        input.LeftClick(at);
        return ::testing::AssertionSuccess();
    }
};

class PausedPicture : public PanePictures, public ::testing::WithParamInterface<PausedRouteRow> {};

TEST_P(PausedPicture, KeepsItsShapeBackInTheDialog) {
    const PausedRouteRow& row = GetParam();
    std::optional<corvane::wintest::RealWindowManager> manager;
    if (row.needsWindowManager) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a window manager on the xcb platform (the real X server group)";
        manager.emplace();
        if (!manager->Started()) GTEST_SKIP() << manager->Error();
    }
    ASSERT_TRUE(MakeCard());
    using corvane::wintest::ManagedState;
    using corvane::wintest::Viewable;
    constexpr int kNormal = 1;   // WM_STATE
    constexpr int kIconic = 3;
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(PlayThePairAndExpand(dlg));
        CVideoMainWnd& pane = dlg.MainVideo();
        SyntheticInput input;
        if (row.route == PausedRoute::ZoomedInFullScreen) {
            dlg.SendMessage(WM_COMMAND, SCRSIZE_01);
            ASSERT_FLOAT_EQ(dlg.VideoMgr().GetVideoViewSize(), row.zoom);
        }
        // The hidden rear pane takes pictures stretched as the expanded view lays them out.
        const corvane::media::VideoRenderer* rear = dlg.VideoMgr().SubRenderer();
        ASSERT_NE(rear, nullptr);
        const std::uint64_t presented = rear->FramesPresented();
        ASSERT_TRUE(WaitUntil([&] { return rear->FramesPresented() > presented; }))
            << "the rear picture never moved in full screen";

        if (row.route == PausedRoute::MinimizedInFullScreen) {
            const auto video = [&]() -> const QWidget& { return *pane.GetQWidget(); };   // read again after events
            ASSERT_TRUE(ClickCaption(input, pane, ID_BTN_CAP_MIN));
            ASSERT_TRUE(WaitUntil([&] { return ManagedState(video()) == kIconic && pane.IsIconic(); }))
                << "the window manager never iconified the expanded video";
            ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
            corvane::wintest::ActivateAsATaskbarDoes(video());
            ASSERT_TRUE(WaitUntil([&] { return ManagedState(video()) == kNormal && Viewable(video()) && !pane.IsIconic(); }))
                << "the window manager never gave the expanded video back";
        } else {
            dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
            ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        }

        ASSERT_TRUE(ClickCaption(input, pane, ID_BTN_CAP_BACK));
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 0 && dlg.IsWindowVisible(); }))
            << "never back in the dialog";
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PAUSE);
        EXPECT_FLOAT_EQ(dlg.VideoMgr().GetVideoViewSize(), row.zoom);
        EXPECT_TRUE(ShapesKept(dlg, row.zoom)) << "paused, back in the dialog";

        // And so they stay once the pictures move again.
        const std::uint64_t paused = rear->FramesPresented();
        dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return rear->FramesPresented() > paused; })) << "never played on";
        EXPECT_TRUE(ShapesKept(dlg, row.zoom)) << "playing on";
    });
}

INSTANTIATE_TEST_SUITE_P(Routes, PausedPicture, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<PausedRouteRow>& info) { return std::string(info.param.what); });

// The main pane's picture covers the whole expanded pane, stretched.
::testing::AssertionResult FillsThePane(CWnd& pane) {
    CRect client;
    pane.GetClientRect(&client);
    const QRect whole(0, 0, client.Width(), client.Height());
    QRect seen;
    if (WaitUntil([&] { return Near(seen = DrawnPicture(pane), whole); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the expanded picture lies at " << Describe(seen) << ", the pane is "
                                         << Describe(whole);
}

struct ExpandRow {
    const char* what;
    bool swapInFullScreen;   // the caption's swap button, while expanded
};

// Neither picture has the shape of a pane (16:9 main, 4:3 sub) or of a test monitor (5:4, 1:1),
// so that a picture stretched over a pane shows, wherever the swap puts it.
class ExpandedPicture : public PanePictures, public ::testing::WithParamInterface<ExpandRow> {
protected:
    void SetUp() override {
        PanePictures::SetUp();
        frontPicture = QSize(150, 100);
        rearPicture = QSize(160, 80);
    }
};

TEST_P(ExpandedPicture, FillsTheMonitorAndKeepsItsShapeBack) {
    const bool swap = GetParam().swapInFullScreen;
    ASSERT_TRUE(MakeCard());
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(PlayThePairAndExpand(dlg));
        CVideoMainWnd& pane = dlg.MainVideo();
        SyntheticInput input;
        EXPECT_TRUE(FillsThePane(pane)) << "expanded";
        if (swap) {
            ASSERT_TRUE(ClickCaption(input, pane, ID_BTN_CAP_CHANGE));
            ASSERT_TRUE(WaitUntil([&] { return dlg.VideoMgr().GetReverseMode(); })) << "the panes never swapped";
            EXPECT_TRUE(FillsThePane(pane)) << "swapped while expanded";
        }

        ASSERT_TRUE(ClickCaption(input, pane, ID_BTN_CAP_BACK));
        ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 0 && dlg.IsWindowVisible(); }))
            << "never back in the dialog";
        ASSERT_EQ(dlg.VideoMgr().GetState(), STATE_PLAY);
        EXPECT_TRUE(ShapesKept(dlg, 1.0f, swap)) << "playing, back in the dialog";
    });
}

const ExpandRow kExpandRows[] = {
    {"Plain", false},
    {"SwappedInFullScreen", true},
};

INSTANTIATE_TEST_SUITE_P(Routes, ExpandedPicture, ::testing::ValuesIn(kExpandRows),
                         [](const ::testing::TestParamInfo<ExpandRow>& info) { return std::string(info.param.what); });

}  // namespace
