// A child that was a top-level for a while (the video pane in full screen) comes back as a plain
// child: the native window it had as a top-level goes, and its siblings stay without one. A
// native child keeps the surface it was made with, which a window composed through OpenGL
// cannot flush.

#include "WinTestFixture.h"

#include "platform/win/WndWidget.h"
#include "platform/win/testing/SpyWnd.h"

#include <QWidget>

#include <string>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;

namespace {

// How the top-level got its native window: by being shown, made by the layer before it was
// shown, asked for its id before it was shown (which marks it native), marked once shown.
enum class Made { Shown, ByTheLayer, ByWinId, MarkedWhileShown };

struct NativeRow {
    const char* name;
    Made made;
};

constexpr NativeRow kNativeRows[] = {
    {"Shown", Made::Shown},
    {"ByTheLayer", Made::ByTheLayer},
    {"ByWinId", Made::ByWinId},
    {"MarkedWhileShown", Made::MarkedWhileShown},
};

::testing::AssertionResult NotNative(CWnd& wnd, const char* what)
{
    const QWidget* w = wnd.GetQWidget();
    if (!w->testAttribute(Qt::WA_NativeWindow) && !w->internalWinId())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " is native: mark " << w->testAttribute(Qt::WA_NativeWindow)
                                         << ", window " << w->internalWinId();
}

class NativeWindowsTest : public WinTest, public ::testing::WithParamInterface<NativeRow> {};

TEST_P(NativeWindowsTest, AChildBackFromBeingATopLevelLeavesItselfAndItsSiblingWithoutNativeWindows)
{
    CSpyWnd dialog, pane, sibling;
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("dialog"), WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, 0));
    ASSERT_TRUE(pane.Create(CString(), CString("pane"), WS_CHILD | WS_VISIBLE, CRect(2, 10, 202, 110), &dialog, 2000));
    ASSERT_TRUE(sibling.Create(CString(), CString("sibling"), WS_CHILD | WS_VISIBLE, CRect(210, 10, 260, 40), &dialog, 2001));
    ProcessEvents();
    ASSERT_TRUE(NotNative(pane, "the pane before"));
    ASSERT_TRUE(NotNative(sibling, "the sibling before"));

    pane.ShowWindow(SW_HIDE);
    pane.ModifyStyle(WS_CHILD, WS_POPUP);
    ASSERT_EQ(pane.SetParent(nullptr), &dialog);
    QWidget* top = pane.GetQWidget();
    ASSERT_TRUE(top->isWindow());
    const Made made = GetParam().made;
    if (made == Made::ByTheLayer) {
        static_cast<corvane::win::WndWidget*>(top)->CreateNativeWindow();
        ASSERT_NE(top->internalWinId(), 0u);
        EXPECT_FALSE(top->testAttribute(Qt::WA_NativeWindow)) << "the layer marked the top-level native";
    } else if (made == Made::ByWinId) {
        top->winId();
        ASSERT_TRUE(top->testAttribute(Qt::WA_NativeWindow));
    }
    pane.SetWindowPos(HWND_TOP, 0, 0, 640, 480, SWP_SHOWWINDOW);
    if (made == Made::MarkedWhileShown)
        top->setAttribute(Qt::WA_NativeWindow);
    ProcessEvents();   // the widget is read again after events: none is kept across them
    ASSERT_NE(pane.GetQWidget()->internalWinId(), 0u) << "the top-level has no native window";

    pane.ModifyStyle(WS_POPUP, WS_CHILD);
    ASSERT_EQ(pane.SetParent(&dialog), nullptr);
    pane.MoveWindow(2, 10, 200, 100);
    ProcessEvents();
    ASSERT_FALSE(pane.GetQWidget()->isWindow());
    EXPECT_TRUE(pane.IsWindowVisible());
    EXPECT_TRUE(NotNative(pane, "the pane"));
    EXPECT_TRUE(NotNative(sibling, "its sibling"));
}

INSTANTIATE_TEST_SUITE_P(Made, NativeWindowsTest, ::testing::ValuesIn(kNativeRows),
                         [](const ::testing::TestParamInfo<NativeRow>& info) { return std::string(info.param.name); });

}  // namespace
