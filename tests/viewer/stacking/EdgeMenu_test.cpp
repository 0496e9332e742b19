// A pop-up opened near the edge of the screen lies on it: the video's context menu, opened 20
// pixels from the right edge in full screen, opens to the left of the pointer, above the video.

#include "XServer.h"

#include "controls/dropbox/TDropBox.h"
#include "platform/win/Monitor.h"
#include "tests/support/EventWait.h"
#include "tests/viewer/video/VideoTestSupport.h"

namespace stackingtest {
namespace {

using corvane::testsupport::RunEventsUntil;

constexpr int kWaitMs = 15000;

class EdgeMenuTest : public videotest::PaneTest {};

TEST_F(EdgeMenuTest, VideoMenuAtTheRightEdgeInFullScreenOpensLeftOfThePointer)
{
    ExpandAsTheDialogDoes(mainPane, dialog);
    ASSERT_TRUE(WaitMapped({&mainPane}));
    ASSERT_TRUE(RunEventsUntil([&] { return mainPane.IsFullScreen(); }, kWaitMs)) << "the pane never filled the monitor";
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &info));
    const CRect monitor(info.rcMonitor);

    const struct {
        const char* what;
        CPoint at;
    } clicks[] = {{"20 px from the right edge", CPoint(monitor.right - 20, monitor.top + 300)},
                  {"bottom-right corner", CPoint(monitor.right - 2, monitor.bottom - 2)}};
    CTDropBox& menu = mainPane.ContextMenu();
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        input.MoveTo(c.at);
        input.RightDown();
        input.RightUp();
        ASSERT_TRUE(WaitMapped({&menu}));
        CRect placed;
        menu.GetWindowRect(&placed);
        EXPECT_GE(placed.left, monitor.left);
        EXPECT_GE(placed.top, monitor.top);
        EXPECT_LE(placed.right, monitor.right);
        EXPECT_LE(placed.bottom, monitor.bottom);
        EXPECT_EQ(placed.right, c.at.x);   // flipped to the left of the pointer, not pushed
        EXPECT_TRUE(Above(menu, mainPane));
        menu.ShowWindow(SW_HIDE);
        ASSERT_TRUE(WaitMapped({&menu}, false));
    }
    Collapse();
    dialog.ShowWindow(SW_RESTORE);
}

}  // namespace
}  // namespace stackingtest
