// The expanded video's bars under a real pointer on the X server: the user goes straight from the
// dialog to a bar of the expanded video and rests there. The pane under which the pointer
// appeared had no move over it, so it never hears the pointer leave; when its auto-hide time
// comes, the bar under the pointer stays, and the click that follows works.

#include "platform/win/Input.h"
#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrCaption.h"
#include "viewer/video/FullScrControlBox.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using viewertest::WaitUntil;

CPoint Centre(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    return r.CenterPoint();
}

struct BarRow {
    const char* what;
    std::function<CWnd*(CVideoMainWnd&)> place;   // where the pointer goes and rests
};

void PrintTo(const BarRow& row, std::ostream* os) { *os << row.what; }

class FullScreenBars : public viewertest::DialogFixture, public ::testing::WithParamInterface<BarRow> {
protected:
    void TearDown() override {
        QCursor::setPos(QPoint(0, 0));
        DialogFixture::TearDown();
    }
};

TEST_P(FullScreenBars, ABarStaysUnderAPointerThatWentStraightToIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X server's own pointer, which moves without a move over the pane";
    viewertest::WriteSetupCfg(card, "QA20(2CH)");
    viewertest::Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4");
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && corvane::wintest::Viewable(*dlg.GetQWidget()); }))
            << "the dialog never showed";
        // The pointer rests on the expand button, and the video expands under it.
        QCursor::setPos(QPoint(Centre(*dlg.Button(ID_BTN_EXPAND)).x, Centre(*dlg.Button(ID_BTN_EXPAND)).y));
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);
        CVideoMainWnd& pane = dlg.MainVideo();
        CFullScrCaption& caption = pane.Caption();
        CFullScrControlBox& box = pane.ControlBox();
        ASSERT_TRUE(WaitUntil([&] {
            return pane.IsFullScreen() && corvane::wintest::Viewable(*caption.GetQWidget()) &&
                   corvane::wintest::Viewable(*box.GetQWidget());
        })) << "the bars of the expanded video never showed";

        // Straight onto the bar, with no move over the pane on the way.
        CWnd* target = GetParam().place(pane);
        ASSERT_NE(target, nullptr);
        const CPoint rest = Centre(*target);
        QCursor::setPos(QPoint(rest.x, rest.y));
        ASSERT_TRUE(WaitUntil([&] { return IsPointerOver(target) != FALSE; }))
            << "the X server never put the pointer on " << GetParam().what;

        pane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);   // the pane's auto-hide time has come
        corvane::wintest::ProcessEvents();
        EXPECT_TRUE(caption.IsWindowVisible()) << "the caption bar hid with the pointer on " << GetParam().what;
        EXPECT_TRUE(box.IsWindowVisible()) << "the control box hid with the pointer on " << GetParam().what;

        corvane::wintest::SyntheticInput input;
        CRButton& back = *caption.GetButton(ID_BTN_CAP_BACK);
        ASSERT_TRUE(input.WaitShownAt(back, Centre(back))) << "the X server never showed Back to Viewer";
        input.LeftClick(Centre(back));
        EXPECT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 0 && dlg.IsWindowVisible(); }))
            << "Back to Viewer did not bring the dialog back";
    });
}

const BarRow kBarRows[] = {
    {"BackToViewer", [](CVideoMainWnd& pane) -> CWnd* { return pane.Caption().GetButton(ID_BTN_CAP_BACK); }},
    {"CaptionTitle", [](CVideoMainWnd& pane) -> CWnd* { return &pane.Caption().Title(); }},
    {"ControlBoxStop", [](CVideoMainWnd& pane) -> CWnd* { return pane.ControlBox().GetButton(ID_BTN_STOP); }},
    {"ControlBoxSeekSlider", [](CVideoMainWnd& pane) -> CWnd* { return &pane.ControlBox().SeekSlider(); }},
};

INSTANTIATE_TEST_SUITE_P(Places, FullScreenBars, ::testing::ValuesIn(kBarRows),
                         [](const ::testing::TestParamInfo<BarRow>& info) { return std::string(info.param.what); });

}  // namespace
