// The full-screen control box on a real X server: when the controls come back over a
// recording that went on while they were hidden, the box shows the times of that moment.

#include "XServer.h"

#include "tests/support/EventWait.h"
#include "tests/viewer/video/VideoTestSupport.h"

namespace stackingtest {
namespace {

class ControlBoxTimes : public videotest::PaneTest {
protected:
    CFullScrControlBox& Box() { return mainPane.ControlBox(); }
    // The box's picture as it last handed it to the window system.
    QImage Shown() { return Box().GetLayeredImage().copy(); }
};

TEST_F(ControlBoxTimes, ShowTheCurrentTimesWhenTheControlsReappear)
{
    Expand(videotest::MonitorRect());
    ASSERT_TRUE(mainPane.IsFullScreen());
    ASSERT_TRUE(WaitMapped({&Box()}));
    const QImage zero = Shown();

    // What each play tick does while the box is visible.
    Box().SetTotalTime(125);
    Box().SetCurrentTime(100);
    Box().UpdateWindow();
    const QImage at100 = Shown();
    Box().SetCurrentTime(101);
    Box().UpdateWindow();
    const QImage at101 = Shown();
    ASSERT_NE(at101, at100);
    ASSERT_NE(at100, zero);

    // The controls hide while the recording plays on: only the current time changes.
    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
    ASSERT_TRUE(WaitMapped({&Box()}, false));
    Box().SetCurrentTime(100);

    // The mouse moves: the controls come back showing 100 of 125 seconds.
    mainPane.ShowFullScreenControls(FALSE);
    ASSERT_TRUE(WaitMapped({&Box()}));
    EXPECT_TRUE(corvane::testsupport::RunEventsUntil([&] { return Shown() == at100; }, 5000))
        << "the box did not show 00:01:40 / 00:02:05 after it came back"
        << (Shown() == at101 ? " (it showed the time from before it hid)" : "");

    // They hide again, and a size change resets and restores the position display as the
    // main dialog does.
    Box().SetCurrentTime(101);
    Box().UpdateWindow();
    mainPane.SendMessage(WM_TIMER, ID_TIMER_AUTOHIDE);
    ASSERT_TRUE(WaitMapped({&Box()}, false));
    Box().SetCurrentTime(99);
    Box().ResetPosition();
    Box().SetTotalTime(125);
    Box().SetCurrentTime(100);

    // Back again, showing 100 of 125 seconds.
    mainPane.ShowFullScreenControls(FALSE);
    ASSERT_TRUE(WaitMapped({&Box()}));
    const bool current = corvane::testsupport::RunEventsUntil([&] { return Shown() == at100; }, 5000);
    EXPECT_TRUE(current) << "the box did not show 00:01:40 / 00:02:05 after it came back"
                         << (Shown() == zero ? " (it showed zeros)" : "");
    Collapse();
}

}  // namespace
}  // namespace stackingtest
