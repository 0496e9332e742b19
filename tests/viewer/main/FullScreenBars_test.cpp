// The expanded video's bars under a real pointer on the X server: the user goes straight from the
// dialog to a bar of the expanded video and rests there. The pane under which the pointer
// appeared had no move over it, so it never hears the pointer leave; when its auto-hide time
// comes, the bar under the pointer stays, and the click that follows works.
// And the other way round: however the user went into the expanded video, the pointer resting on
// the picture lets the bars and the cursor hide when their time comes. Going in from the keyboard
// takes the pane out of the dialog under the resting pointer, which the pane must not take for
// the pointer leaving it.
// Back in the dialog, the button the pointer rests on shows its hover at once, and the pane hears
// the pointer leave it later. And while the cursor is hidden with the bars, a click or the wheel
// shows it again.

#include "platform/win/Input.h"
#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/viewer/main/DialogFixture.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tests/viewer/main/WindowGeometry.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/video/FullScrCaption.h"
#include "viewer/video/FullScrControlBox.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

using viewertest::Centre;
using viewertest::WaitUntil;

// Each row's test is named after it.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.what;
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

INSTANTIATE_TEST_SUITE_P(Places, FullScreenBars, ::testing::ValuesIn(kBarRows), RowName<BarRow>);

enum class Into { Keyboard, ExpandButton, PaneMenu };

// A row that stands for one way of doing a thing.
template <class Way>
struct WayRow {
    const char* what;
    Way way;
};

template <class Way>
void PrintTo(const WayRow<Way>& row, std::ostream* os) {
    *os << row.what;
}

using IntoRow = WayRow<Into>;

bool OnTheXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Shown: on an X server, as the server shows it.
bool Shown(CWnd& wnd) {
    const QWidget& w = *wnd.GetQWidget();
    return OnTheXServer() ? corvane::wintest::Viewable(w) : w.isVisible();
}

class PointerFixture : public viewertest::DialogFixture {
protected:
    void TearDown() override {
        if (OnTheXServer()) QCursor::setPos(QPoint(0, 0));
        DialogFixture::TearDown();
    }
    // The pointer moves to a screen point: on an X server its own pointer, which the server
    // reports to the windows, and the synthetic one that clicks.
    void MoveTo(CPoint p) {
        if (OnTheXServer()) QCursor::setPos(QPoint(p.x, p.y));
        input.MoveTo(p);
    }
    corvane::wintest::SyntheticInput input;
};

class FullScreenEntry : public PointerFixture, public ::testing::WithParamInterface<IntoRow> {};

TEST_P(FullScreenEntry, BarsHideWhileThePointerRestsOnThePicture) {
    viewertest::WriteSetupCfg(card, "QA20(2CH)");
    viewertest::Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4");
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && Shown(dlg); })) << "the dialog never showed";
        CVideoMainWnd& pane = dlg.MainVideo();
        const CPoint picture = Centre(pane);
        switch (GetParam().way) {
            case Into::Keyboard:
                // The pointer moves onto the picture and rests there; then Ctrl+Enter.
                ASSERT_TRUE(input.WaitShownAt(pane, picture)) << "the X server never showed the picture";
                MoveTo(picture);
                MoveTo(CPoint(picture.x + 4, picture.y + 4));
                ASSERT_TRUE(WaitUntil([&] { return IsPointerOver(&pane) != FALSE; }))
                    << "the pointer never reached the picture";
                ASSERT_TRUE(input.Key(&dlg, Qt::Key_Return, Qt::ControlModifier)) << "the dialog never took the keys";
                break;
            case Into::ExpandButton: {
                CWnd& expand = *dlg.Button(ID_BTN_EXPAND);
                ASSERT_TRUE(input.WaitShownAt(expand, Centre(expand))) << "the X server never showed the button";
                MoveTo(Centre(expand));
                input.LeftClick(Centre(expand));
                break;
            }
            case Into::PaneMenu: {
                ASSERT_TRUE(input.WaitShownAt(pane, picture)) << "the X server never showed the picture";
                MoveTo(picture);
                input.RightDown();
                input.RightUp();
                CTDropBox& menu = pane.ContextMenu();
                ASSERT_TRUE(WaitUntil([&] { return menu.IsWindowVisible() != FALSE; })) << "the pane's menu never showed";
                const auto& items = menu.GetItems();
                const auto item = std::find_if(items.begin(), items.end(), [](const DropBoxItem& i) {
                    return i.id == static_cast<int>(ID_BOX_CONTEXT_FULLSCR);
                });
                ASSERT_NE(item, items.end());
                CRect rc;
                menu.GetWindowRect(&rc);
                const CPoint at(rc.left + item->rect.CenterPoint().x, rc.top + item->rect.CenterPoint().y);
                ASSERT_TRUE(input.WaitShownAt(menu, at)) << "the X server never showed the menu";
                MoveTo(at);
                input.LeftClick(at);
                break;
            }
        }
        CFullScrCaption& caption = pane.Caption();
        CFullScrControlBox& box = pane.ControlBox();
        ASSERT_TRUE(WaitUntil([&] {
            return pane.IsFullScreen() && Shown(pane) && Shown(caption) && Shown(box);
        })) << "the expanded video and its bars never showed";
        // On an X server, what the server tells of the pointer resting on the expanded picture.
        if (OnTheXServer()) {
            ASSERT_TRUE(WaitUntil([&] { return IsPointerOver(&pane) != FALSE; }))
                << "the X server never reported the pointer on the expanded picture";
        }
        corvane::wintest::ProcessEvents();
        EXPECT_TRUE(pane.IsAutoHideRunning()) << "the bars would stay over the picture for good";

        pane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);   // their time has come
        corvane::wintest::ProcessEvents();
        EXPECT_FALSE(caption.IsWindowVisible());
        EXPECT_FALSE(box.IsWindowVisible());
        EXPECT_FALSE(pane.IsCursorShown());
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);   // back, for a tidy close
    });
}

const IntoRow kIntoRows[] = {
    {"Keyboard", Into::Keyboard},
    {"ExpandButton", Into::ExpandButton},
    {"PaneMenu", Into::PaneMenu},
};

INSTANTIATE_TEST_SUITE_P(Routes, FullScreenEntry, ::testing::ValuesIn(kIntoRows), RowName<IntoRow>);


void WriteCardWithARecording(const std::filesystem::path& card) {
    viewertest::WriteSetupCfg(card, "QA20(2CH)");
    viewertest::Touch(card / "cont_rec" / "REC_2026_12_14_08_00_00_F.mp4");
}

// Into the expanded video from the keyboard, with the pointer resting on the picture.
::testing::AssertionResult ExpandUnderThePointer(CCorvaneDlg& dlg, corvane::wintest::SyntheticInput& input) {
    CVideoMainWnd& pane = dlg.MainVideo();
    if (!input.Key(&dlg, Qt::Key_Return, Qt::ControlModifier))
        return ::testing::AssertionFailure() << "the dialog never took the keys";
    if (!WaitUntil([&] { return dlg.ViewMode() == 2 && pane.IsFullScreen() && Shown(pane); }))
        return ::testing::AssertionFailure() << "the video never expanded";
    if (OnTheXServer() && !WaitUntil([&] { return IsPointerOver(&pane) != FALSE; }))
        return ::testing::AssertionFailure() << "the X server never reported the pointer on the expanded picture";
    corvane::wintest::ProcessEvents();
    return ::testing::AssertionSuccess();
}

// And back into the dialog from the keyboard.
::testing::AssertionResult BackFromTheKeyboard(CCorvaneDlg& dlg, corvane::wintest::SyntheticInput& input) {
    if (!input.Key(&dlg.MainVideo(), Qt::Key_Return, Qt::ControlModifier))
        return ::testing::AssertionFailure() << "the expanded video never took the keys";
    if (!WaitUntil([&] { return dlg.ViewMode() == 0 && Shown(dlg); }))
        return ::testing::AssertionFailure() << "the dialog never came back";
    return ::testing::AssertionSuccess();
}

// Back from the expanded video with the pointer resting on a button of the dialog: the button
// shows its hover at once, as any window that comes under a resting pointer does.
enum class In { ByTheButton, ByTheKeyboard };

struct RestRow {
    const char* what;
    UINT button;   // the pointer rests on it
    In in;
};

void PrintTo(const RestRow& row, std::ostream* os) { *os << row.what; }

class BackFromFullScreen : public PointerFixture, public ::testing::WithParamInterface<RestRow> {};

TEST_P(BackFromFullScreen, TheButtonUnderTheRestingPointerShowsItsHover) {
    WriteCardWithARecording(card);
    Run([&](CCorvaneDlg& dlg) {
        const RestRow& row = GetParam();
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && Shown(dlg); })) << "the dialog never showed";
        CRButton& button = *dlg.Button(row.button);
        const CPoint rest = Centre(button);
        ASSERT_TRUE(input.WaitShownAt(button, rest)) << "the X server never showed " << row.what;
        MoveTo(CPoint(rest.x - 3, rest.y - 3));
        MoveTo(rest);
        ASSERT_TRUE(WaitUntil([&] { return button.GetState() == 1; }))
            << row.what << " showed no hover under the moving pointer";
        if (row.in == In::ByTheButton) {
            input.LeftClick(rest);
            ASSERT_TRUE(WaitUntil([&] { return dlg.ViewMode() == 2 && Shown(dlg.MainVideo()); }))
                << "the video never expanded";
        } else {
            ASSERT_TRUE(ExpandUnderThePointer(dlg, input));
        }
        ASSERT_TRUE(WaitUntil([&] { return button.GetState() == 0; })) << row.what << " kept its hover while hidden";

        ASSERT_TRUE(BackFromTheKeyboard(dlg, input));
        EXPECT_TRUE(WaitUntil([&] { return button.GetState() == 1; }))
            << row.what << " under the resting pointer showed no hover";
    });
}

const RestRow kRestRows[] = {
    {"ExpandButton", ID_BTN_EXPAND, In::ByTheButton},
    {"PlayButton", ID_BTN_PLAY, In::ByTheKeyboard},
};

INSTANTIATE_TEST_SUITE_P(Routes, BackFromFullScreen, ::testing::ValuesIn(kRestRows), RowName<RestRow>);

// In the expanded video, after the cursor hid with the bars, any use of the mouse shows it again,
// not only a move: no click and no menu happen under an invisible pointer.
enum class Use { RightClick, LeftClick, Wheel };

using UseRow = WayRow<Use>;

bool CursorHidden() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::BlankCursor;
}

class HiddenCursor : public PointerFixture, public ::testing::WithParamInterface<UseRow> {};

TEST_P(HiddenCursor, ComesBackWithAnyUseOfTheMouse) {
    WriteCardWithARecording(card);
    Run([&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && Shown(dlg); })) << "the dialog never showed";
        CVideoMainWnd& pane = dlg.MainVideo();
        const CPoint picture = Centre(pane);
        ASSERT_TRUE(input.WaitShownAt(pane, picture)) << "the X server never showed the picture";
        MoveTo(picture);
        MoveTo(CPoint(picture.x + 4, picture.y + 4));
        ASSERT_TRUE(ExpandUnderThePointer(dlg, input));
        pane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);   // the bars' time has come
        corvane::wintest::ProcessEvents();
        ASSERT_FALSE(pane.IsCursorShown());
        ASSERT_TRUE(CursorHidden());

        // Already the press: the pointer shows before anything the click leads to.
        switch (GetParam().way) {
            case Use::RightClick: input.RightDown(); break;
            case Use::LeftClick: input.LeftDown(); break;
            case Use::Wheel: input.Wheel(-120); break;
        }
        EXPECT_TRUE(WaitUntil([&] { return pane.IsCursorShown() && !CursorHidden(); }))
            << "the pointer stayed invisible after a " << GetParam().what;
        if (GetParam().way == Use::RightClick) {
            input.RightUp();
            EXPECT_TRUE(WaitUntil([&] { return pane.ContextMenu().IsWindowVisible() != FALSE; }))
                << "the right click opened no menu";
            EXPECT_FALSE(CursorHidden()) << "the menu opened under an invisible pointer";
        } else if (GetParam().way == Use::LeftClick) {
            input.LeftUp();
        }
        dlg.SendMessage(WM_COMMAND, ID_BTN_EXPAND);   // back, for a tidy close
    });
}

const UseRow kUseRows[] = {
    {"RightClick", Use::RightClick},
    {"LeftClick", Use::LeftClick},
    {"Wheel", Use::Wheel},
};

INSTANTIATE_TEST_SUITE_P(Uses, HiddenCursor, ::testing::ValuesIn(kUseRows), RowName<UseRow>);

// A dialog that counts the video pane's leave notifications as they are delivered.
class PaneLeaveCounter : public CCorvaneDlg {
public:
    using CCorvaneDlg::CCorvaneDlg;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_MOUSELEAVE && msg->hwnd == MainVideo().GetSafeHwnd()) ++paneLeaves;
        return CCorvaneDlg::PreTranslateMessage(msg);
    }
    int paneLeaves = 0;
};

using PaneAfterFullScreen = PointerFixture;

// Expanded and back under the resting pointer, the pane is a child of the dialog again: the
// pointer leaving it later is heard, as before.
TEST_F(PaneAfterFullScreen, HearsThePointerLeaveIt) {
    WriteCardWithARecording(card);
    PaneLeaveCounter counter(nullptr, &web);
    Run(counter, [&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitUntil([&] { return !dlg.IsHintShown() && Shown(dlg); })) << "the dialog never showed";
        CVideoMainWnd& pane = dlg.MainVideo();
        const CPoint picture = Centre(pane);
        ASSERT_TRUE(input.WaitShownAt(pane, picture)) << "the X server never showed the picture";
        MoveTo(picture);
        MoveTo(CPoint(picture.x + 4, picture.y + 4));
        ASSERT_TRUE(ExpandUnderThePointer(dlg, input));
        ASSERT_TRUE(BackFromTheKeyboard(dlg, input));
        MoveTo(CPoint(picture.x + 8, picture.y + 8));
        corvane::wintest::ProcessEvents();
        counter.paneLeaves = 0;
        CRect rc;
        pane.GetWindowRect(&rc);
        MoveTo(CPoint(rc.CenterPoint().x, rc.top - 15));   // off the pane, still over the dialog
        ASSERT_TRUE(WaitUntil([&] { return counter.paneLeaves > 0; })) << "the pane never heard the pointer leave it";
        corvane::wintest::ProcessEvents();
        EXPECT_EQ(counter.paneLeaves, 1);
    });
}

}  // namespace
