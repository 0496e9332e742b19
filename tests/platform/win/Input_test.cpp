#include "WinTestFixture.h"

#include "platform/win/CDialog.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Input.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "tests/support/EventWait.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;
using corvane::wintest::SyntheticInput;

namespace {
// A window that asks for a leave notification on every move, as the controls do.
class Tracking : public CSpyWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEMOVE) {
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = GetSafeHwnd();
            TrackMouseEvent(&tme);
        }
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
};
}  // namespace

// The pointer has left the window: its one WM_MOUSELEAVE arrives (waited for), and no second.
::testing::AssertionResult OneLeaveArrives(const CSpyWnd& wnd) {
    if (!corvane::testsupport::RunEventsUntil([&] { return wnd.Count(WM_MOUSELEAVE) > 0; }, 5000))
        return ::testing::AssertionFailure() << "no WM_MOUSELEAVE within 5000 ms";
    ProcessEvents();
    if (wnd.Count(WM_MOUSELEAVE) != 1)
        return ::testing::AssertionFailure() << wnd.Count(WM_MOUSELEAVE) << " WM_MOUSELEAVE";
    return ::testing::AssertionSuccess();
}

class InputTest : public WinTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(top.CreateEx(0, CString(), CString("top"), WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0));
        ASSERT_TRUE(button.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &top, 1001));
        ASSERT_TRUE(SyntheticInput::WaitShownAt(top, CPoint(200, 180))) << "the window is not shown";
        input.MoveTo(CPoint(5, 5));   // outside everything
        top.Clear();
        button.Clear();
    }
    void TearDown() override {
        ReleaseCapture();
        WinTest::TearDown();
    }
    CSpyWnd top;
    Tracking button;
    SyntheticInput input;
};

TEST_F(InputTest, MouseMessagesCarryClientCoordinatesAndKeyState) {
    input.MoveTo(CPoint(120, 115));   // button client (10, 5)
    input.LeftDown();
    input.LeftUp();
    const auto seq = button.Sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_EQ(seq, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    const auto down = button.Only(WM_LBUTTONDOWN)[0];
    EXPECT_EQ(GET_X_LPARAM(down.lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(down.lParam), 5);
    EXPECT_TRUE(down.wParam & MK_LBUTTON);
    EXPECT_FALSE(button.Only(WM_LBUTTONUP)[0].wParam & MK_LBUTTON);
    EXPECT_EQ(top.Count(WM_LBUTTONDOWN), 0);   // the child got it, not the parent
}

TEST_F(InputTest, DoubleClickArrivesAsDownUpDoubleClickUp) {
    input.LeftDoubleClick(CPoint(120, 115));
    EXPECT_EQ(button.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(InputTest, LeavingATrackedWindowPostsOneMouseLeave) {
    input.MoveTo(CPoint(120, 115));
    input.MoveTo(CPoint(125, 118));
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 0);
    input.MoveTo(CPoint(200, 180));   // over the parent, outside the button
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 0);   // posted, not sent
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 1);
    input.MoveTo(CPoint(210, 180));
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 1);   // tracking ended with the notification
}

TEST_F(InputTest, HidingTheWindowUnderThePointerEndsItsHover) {
    // As when a click on a button closes its window: the button's tooltip must not stay.
    input.MoveTo(CPoint(120, 115));
    ProcessEvents();
    ASSERT_EQ(button.Count(WM_MOUSELEAVE), 0);
    top.ShowWindow(SW_HIDE);
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 1);
    top.ShowWindow(SW_SHOW);
}

// A window taken out of its parent and shown on its own, as the expanded video is, stays under
// a pointer resting on it: that is no leave. Placed away from the pointer, it is one.
TEST_F(InputTest, MovingTheWindowToAnotherParentIsALeaveOnlyWhenItLeavesThePointer) {
    struct Case {
        const char* what;
        CRect placed;   // screen rectangle right after it became a window of its own
        int leaves;
    };
    for (const Case c : {Case{"still under the pointer", CRect(0, 0, 640, 480), 0},
                         Case{"away from the pointer", CRect(400, 300, 500, 360), 1}}) {
        SCOPED_TRACE(c.what);
        input.MoveTo(CPoint(120, 115));
        input.MoveTo(CPoint(125, 118));   // asks for the leave
        ProcessEvents();
        button.Clear();
        button.ModifyStyle(WS_CHILD, WS_POPUP);
        button.SetParent(nullptr);
        button.SetWindowPos(nullptr, c.placed.left, c.placed.top, c.placed.Width(), c.placed.Height(),
                            SWP_NOZORDER | SWP_SHOWWINDOW);
        ProcessEvents();
        EXPECT_EQ(button.Count(WM_MOUSELEAVE), c.leaves);
        // And back into its parent, where the pointer still is.
        button.Clear();
        button.ModifyStyle(WS_POPUP, WS_CHILD);
        button.SetParent(&top);
        button.MoveWindow(CRect(10, 10, 60, 40));
        ProcessEvents();
        EXPECT_EQ(button.Count(WM_MOUSELEAVE), 0) << "back under the pointer";
        input.MoveTo(CPoint(5, 5));
        ProcessEvents();
    }
}

// Out of its parent and back, the window is an ordinary child again: the pointer's next leave
// reaches it, wherever it was placed meanwhile.
TEST_F(InputTest, AWindowMovedToAnotherParentAndBackHearsThePointerLeaveAgain) {
    struct Case {
        const char* what;
        CRect placed;   // screen rectangle while it is a window of its own
    };
    for (const Case c : {Case{"placed under the pointer", CRect(0, 0, 640, 480)},
                         Case{"placed away from the pointer", CRect(400, 300, 500, 360)}}) {
        SCOPED_TRACE(c.what);
        input.MoveTo(CPoint(120, 115));
        input.MoveTo(CPoint(125, 118));
        ProcessEvents();
        button.ModifyStyle(WS_CHILD, WS_POPUP);
        button.SetParent(nullptr);
        button.SetWindowPos(nullptr, c.placed.left, c.placed.top, c.placed.Width(), c.placed.Height(),
                            SWP_NOZORDER | SWP_SHOWWINDOW);
        ProcessEvents();
        button.ModifyStyle(WS_POPUP, WS_CHILD);
        button.SetParent(&top);
        button.MoveWindow(CRect(10, 10, 60, 40));
        ProcessEvents();
        input.MoveTo(CPoint(122, 116));   // over it again: it asks for the leave
        ProcessEvents();
        button.Clear();
        input.MoveTo(CPoint(200, 180));   // onto the parent
        EXPECT_TRUE(OneLeaveArrives(button)) << "the window moved out and back";
        input.MoveTo(CPoint(5, 5));
        ProcessEvents();
    }
}

// A window that comes under the resting pointer hears of it as if the pointer had moved onto it,
// so that a control shows its hover at once; the pointer's later leave reaches it too. One that
// comes elsewhere hears nothing.
TEST_F(InputTest, AWindowThatComesUnderTheRestingPointerGetsAMoveThere) {
    enum class Change { Shown, Moved, Adopted, Uncovered };
    struct Case {
        const char* what;
        Change change;
        CPoint rest;   // where the pointer rests on the screen; the window comes to (250, 160, 310, 200)
        int moves;
    };
    const CRect place(150, 60, 210, 100);   // in top's client area
    for (const Case c : {Case{"shown there", Change::Shown, CPoint(260, 172), 1},
                         Case{"moved there", Change::Moved, CPoint(260, 172), 1},
                         Case{"given this parent there", Change::Adopted, CPoint(260, 172), 1},
                         Case{"uncovered by a window that went", Change::Uncovered, CPoint(260, 172), 1},
                         Case{"shown away from the pointer", Change::Shown, CPoint(350, 250), 0},
                         Case{"moved away from the pointer", Change::Moved, CPoint(350, 250), 0}}) {
        SCOPED_TRACE(c.what);
        Tracking wnd;
        CSpyWnd cover;
        switch (c.change) {
            case Change::Shown:
                ASSERT_TRUE(wnd.Create(CString(), CString(), WS_CHILD, place, &top, 2001));
                break;
            case Change::Moved:
                ASSERT_TRUE(wnd.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(10, 150, 70, 190), &top, 2001));
                break;
            case Change::Adopted:
                ASSERT_TRUE(wnd.CreateEx(0, CString(), CString(), WS_POPUP | WS_VISIBLE, 600, 300, 60, 40, nullptr, 0));
                break;
            case Change::Uncovered:
                ASSERT_TRUE(wnd.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, place, &top, 2001));
                ASSERT_TRUE(cover.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, place, &top, 2002));
                break;
        }
        input.MoveTo(CPoint(c.rest.x - 2, c.rest.y - 2));
        input.MoveTo(c.rest);
        ProcessEvents();
        wnd.Clear();
        switch (c.change) {
            case Change::Shown: wnd.ShowWindow(SW_SHOW); break;
            case Change::Moved: wnd.MoveWindow(place); break;
            case Change::Adopted:
                wnd.ModifyStyle(WS_POPUP, WS_CHILD);
                wnd.SetParent(&top);
                wnd.MoveWindow(place);
                break;
            case Change::Uncovered: cover.ShowWindow(SW_HIDE); break;
        }
        if (c.moves > 0) {
            ASSERT_TRUE(corvane::testsupport::RunEventsUntil([&] { return wnd.Count(WM_MOUSEMOVE) > 0; }, 5000))
                << "the window under the resting pointer never heard of it";
        }
        ProcessEvents();
        ASSERT_EQ(wnd.Count(WM_MOUSEMOVE), c.moves);
        if (c.moves > 0) {
            const auto move = wnd.Only(WM_MOUSEMOVE)[0];
            EXPECT_EQ(GET_X_LPARAM(move.lParam), c.rest.x - 250);   // client coordinates
            EXPECT_EQ(GET_Y_LPARAM(move.lParam), c.rest.y - 160);
            input.MoveTo(CPoint(380, 280));   // off it, onto the parent
            EXPECT_TRUE(OneLeaveArrives(wnd));
        }
        input.MoveTo(CPoint(5, 5));
        ProcessEvents();
    }
}

// On an X server, its own pointer resting where a window appears: the server tells of the window
// entered without a move, and the window gets its move there as above.
TEST_F(InputTest, AWindowShownUnderTheServersRestingPointerGetsAMoveThere) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X server's own pointer";
    struct PointerBack {
        QPoint at = QCursor::pos();
        ~PointerBack() { QCursor::setPos(at); }
    } back;
    QCursor::setPos(700, 650);   // over no window of ours
    ASSERT_TRUE(corvane::testsupport::RunEventsUntil([] { return QCursor::pos() == QPoint(700, 650); }, 5000))
        << "the X server never moved its pointer";
    Tracking popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW, CString(), CString("popup"), WS_POPUP, 680, 630, 60, 40, nullptr, 0));
    popup.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(corvane::testsupport::RunEventsUntil([&] { return popup.Count(WM_MOUSEMOVE) > 0; }, 10000))
        << "the window shown under the resting pointer never heard of it";
    const auto move = popup.Only(WM_MOUSEMOVE)[0];
    EXPECT_EQ(GET_X_LPARAM(move.lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), 20);
}

TEST_F(InputTest, TrackingWhileOutsidePostsTheLeaveAtOnce) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = button.GetSafeHwnd();
    EXPECT_TRUE(TrackMouseEvent(&tme));
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 1);
}

TEST_F(InputTest, CaptureKeepsMovesComingAndDelaysTheLeaveUntilReleased) {
    input.MoveTo(CPoint(120, 115));
    input.LeftDown();
    button.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &button);
    input.MoveTo(CPoint(250, 250));   // outside the button and the top window
    ProcessEvents();
    const auto moves = button.Only(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 140);   // 250 - 110
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 140);
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 0);
    input.LeftUp();
    EXPECT_EQ(button.Count(WM_LBUTTONUP), 1);   // the release outside reaches the captured window
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSELEAVE), 1);
}

TEST_F(InputTest, HidingOrDisablingTheCaptureWindowReleasesIt) {
    button.SetCapture();
    button.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    button.EnableWindow(TRUE);
    button.SetCapture();
    button.ShowWindow(SW_HIDE);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(InputTest, DisabledWindowsGetNoMouseInput) {
    button.EnableWindow(FALSE);
    button.Clear();
    input.LeftClick(CPoint(120, 115));
    EXPECT_EQ(button.Count(WM_LBUTTONDOWN), 0);
}

TEST_F(InputTest, WheelGoesToTheParentWhenTheChildLeavesIt) {
    input.MoveTo(CPoint(120, 115));
    input.Wheel(-120);
    ASSERT_EQ(button.Count(WM_MOUSEWHEEL), 1);
    ASSERT_EQ(top.Count(WM_MOUSEWHEEL), 1);
    const auto w = top.Only(WM_MOUSEWHEEL)[0];
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w.wParam), -120);
    EXPECT_EQ(GET_X_LPARAM(w.lParam), 120);   // screen coordinates
    EXPECT_EQ(GET_Y_LPARAM(w.lParam), 115);
}

class CtrlWatcher : public CSpyWnd {
public:
    std::vector<bool> ctrl;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN) ctrl.push_back((GetKeyState(VK_CONTROL) & 0x8000) != 0);
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(InputTest, KeyStateFollowsTheKeyBeingHandled) {
    CtrlWatcher w;
    ASSERT_TRUE(w.CreateEx(0, CString(), CString(), WS_POPUP | WS_VISIBLE, 600, 400, 50, 50, nullptr, 0));
    input.Key(&w, Qt::Key_Return, Qt::ControlModifier);
    input.Key(&w, Qt::Key_Return);
    EXPECT_EQ(w.ctrl, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, KeysArriveAsVirtualKeys) {
    input.Key(&top, Qt::Key_Return);
    input.Key(&top, Qt::Key_Delete);
    input.Key(&top, Qt::Key_Return, Qt::AltModifier);
    const auto down = top.Only(WM_KEYDOWN);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].wParam, VK_RETURN);
    EXPECT_EQ(down[1].wParam, VK_DELETE);
    ASSERT_EQ(top.Count(WM_SYSKEYDOWN), 1);
    EXPECT_EQ(top.Only(WM_SYSKEYDOWN)[0].wParam, VK_RETURN);
}

namespace {
bool BecomesActive(CWnd& wnd) {
    return corvane::testsupport::RunEventsUntil([&] { return CWnd::GetActiveWindow() == &wnd; }, 5000);
}
}  // namespace

TEST_F(InputTest, MouseActivationIsAskedOfAnInactiveWindowAndCanBeRefused) {
    CSpyWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CString(), CString(), WS_POPUP, 500, 100, 50, 50,
                               nullptr, 0));
    popup.Answer(WM_MOUSEACTIVATE, MA_NOACTIVATE);
    // Shown without activation: on X an activation asked while a window is not mapped yet is
    // carried out once it is, and would take the focus back from the window activated below.
    popup.ShowWindow(SW_SHOWNA);
    top.SetForegroundWindow();
    ASSERT_TRUE(BecomesActive(top)) << "the window was not activated";
    ASSERT_TRUE(SyntheticInput::WaitShownAt(popup, CPoint(520, 120))) << "the pop-up is not shown on top";
    input.LeftClick(CPoint(520, 120));
    ProcessEvents();
    EXPECT_EQ(popup.Count(WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(popup.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CWnd::GetActiveWindow(), &top);
    popup.Answer(WM_MOUSEACTIVATE, MA_ACTIVATE);
    input.LeftClick(CPoint(520, 120));
    EXPECT_TRUE(BecomesActive(popup)) << "the click did not activate the pop-up that accepts it";
    // top saw its deactivation, naming the window that takes over
    const auto act = top.Only(WM_ACTIVATE);
    ASSERT_FALSE(act.empty());
    EXPECT_EQ(LOWORD(act.back().wParam), WA_INACTIVE);
}

class HandOverMe : public CSpyWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOUSEMOVE) SetCursor(LoadCursor(nullptr, IDC_HAND));
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(InputTest, CursorsAndItsVisibilityCounter) {
    EXPECT_NE(LoadCursor(nullptr, IDC_HAND), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursor(nullptr, 12345), 0);
    HandOverMe hand;
    ASSERT_TRUE(hand.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(100, 100, 150, 150), &top, 7));
    input.MoveTo(CPoint(220, 220));
    EXPECT_EQ(hand.GetQWidget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(InputTest, DroppedFilesArriveAsOneMessageWithTheirPaths) {
    std::vector<CString> received;
    class Drop : public CSpyWnd {
    public:
        std::vector<CString>* out = nullptr;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_DROPFILES) {
                const auto drop = reinterpret_cast<HDROP>(wParam);
                for (UINT i = 0; i < DragQueryFile(drop, 0xFFFFFFFF, nullptr); ++i) {
                    CString path;
                    DragQueryFile(drop, i, &path);
                    out->push_back(path);
                }
                EXPECT_EQ(DragQueryFile(drop, 5, nullptr), 0u);
                DragFinish(drop);
            }
            return CSpyWnd::WindowProc(message, wParam, lParam);
        }
    } target;
    target.out = &received;
    ASSERT_TRUE(target.CreateEx(0, CString(), CString(), WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr, 0));
    target.DragAcceptFiles(TRUE);
    EXPECT_TRUE(target.GetQWidget()->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/REC_0001_F.mp4")), QUrl(QStringLiteral("https://x.example/a.mp4")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/ü.avi"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target.GetQWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target.GetQWidget(), &drop);
    EXPECT_EQ(target.Count(WM_DROPFILES), 1);
    EXPECT_EQ(received, (std::vector<CString>{CString("/tmp/REC_0001_F.mp4"), CString("/tmp/ü.avi")}));   // local files only
}

TEST_F(InputTest, HoverIsReportedOnceWhileThePointerRestsInside) {
    input.MoveTo(CPoint(120, 115));
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_HOVER;
    tme.hwndTrack = button.GetSafeHwnd();
    tme.dwHoverTime = 0;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    ProcessEvents(20);
    ASSERT_EQ(button.Count(WM_MOUSEHOVER), 1);
    EXPECT_EQ(GET_X_LPARAM(button.Only(WM_MOUSEHOVER)[0].lParam), 10);
    ProcessEvents(20);
    EXPECT_EQ(button.Count(WM_MOUSEHOVER), 1);
    // Leaving before the hover time ends cancels it.
    tme.dwHoverTime = 30;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    input.MoveTo(CPoint(200, 180));
    ProcessEvents(60);
    EXPECT_EQ(button.Count(WM_MOUSEHOVER), 1);
}

TEST_F(InputTest, OwnedPopupThatRefusesActivationIsKeptFromTheFocus) {
    CSpyWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP, 500, 300, 40, 40, &top, 0));
    popup.Answer(WM_MOUSEACTIVATE, MA_NOACTIVATE);
    popup.ShowWindow(SW_SHOWNA);
    top.SetForegroundWindow();
    ProcessEvents();
    if (popup.GetQWidget()->isActiveWindow()) GTEST_SKIP() << "the platform activated the pop-up";
    input.MoveTo(CPoint(510, 310));   // entering asks before any click
    ASSERT_EQ(popup.Count(WM_MOUSEACTIVATE), 1);
    // The native window is read again after each move: the events it brings may replace it.
    const auto refusesFocus = [&] {
        const QWindow* win = popup.GetQWidget()->windowHandle();
        return win && win->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
    };
    ASSERT_NE(popup.GetQWidget()->windowHandle(), nullptr);
    EXPECT_TRUE(refusesFocus());
    popup.Answer(WM_MOUSEACTIVATE, MA_ACTIVATE);
    input.MoveTo(CPoint(5, 5));
    input.MoveTo(CPoint(510, 310));
    ASSERT_NE(popup.GetQWidget()->windowHandle(), nullptr);
    EXPECT_FALSE(refusesFocus());
}

// A child that refuses mouse activation refuses it for its click: the window around it takes the
// focus afterwards as before. (Marked for the child's sake, it would take no focus at all, and an
// activation asked of it would be refused, with Qt's warning.)
TEST_F(InputTest, AChildsRefusalOfMouseActivationHoldsForItsClickOnly) {
    CSpyWnd other;
    ASSERT_TRUE(other.CreateEx(0, CString(), CString("other"), WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, nullptr, 0));
    button.Answer(WM_MOUSEACTIVATE, MA_NOACTIVATE);
    other.SetForegroundWindow();
    ASSERT_TRUE(BecomesActive(other)) << "the other window was not activated";
    input.LeftClick(CPoint(120, 115));   // on the button
    ProcessEvents();
    EXPECT_EQ(button.Count(WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(button.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CWnd::GetActiveWindow(), &other) << "the refused click activated its window";
    top.SetForegroundWindow();
    EXPECT_TRUE(BecomesActive(top)) << "the window was not activated after its child's refusal";
    other.SetForegroundWindow();
    ASSERT_TRUE(BecomesActive(other));
    top.ShowWindow(SW_SHOW);
    EXPECT_TRUE(BecomesActive(top)) << "showing the window did not activate it";
}

// A pop-up that refuses mouse activation for itself takes no focus: hiding the active window it
// owns passes the activation on to the next owner in view, past it.
TEST_F(InputTest, HidingTheActiveWindowPassesTheActivationPastAnOwnerThatTakesNoFocus) {
    CSpyWnd refusing;
    ASSERT_TRUE(refusing.CreateEx(WS_EX_TOOLWINDOW, CString(), CString("refusing"), WS_POPUP, 500, 300, 60, 60, &top, 0));
    refusing.Answer(WM_MOUSEACTIVATE, MA_NOACTIVATE);
    refusing.ShowWindow(SW_SHOWNA);
    CSpyWnd owned;
    ASSERT_TRUE(owned.CreateEx(WS_EX_TOOLWINDOW, CString(), CString("owned"), WS_POPUP, 600, 300, 60, 60, &refusing, 0));
    ASSERT_EQ(owned.GetParent(), &refusing);
    top.SetForegroundWindow();
    ASSERT_TRUE(BecomesActive(top));
    ASSERT_TRUE(SyntheticInput::WaitShownAt(refusing, CPoint(510, 310))) << "the pop-up is not shown on top";
    input.LeftClick(CPoint(510, 310));   // asked before and at the click; refused
    ProcessEvents();
    ASSERT_GE(refusing.Count(WM_MOUSEACTIVATE), 1);
    ASSERT_EQ(CWnd::GetActiveWindow(), &top);
    // The program asks no activation of it either.
    refusing.SetForegroundWindow();
    ProcessEvents();
    EXPECT_EQ(CWnd::GetActiveWindow(), &top);
    owned.ShowWindow(SW_SHOW);
    ASSERT_TRUE(BecomesActive(owned));
    owned.ShowWindow(SW_HIDE);
    EXPECT_TRUE(BecomesActive(top)) << "the activation did not pass on to the owner's owner";
    EXPECT_TRUE(refusing.IsWindowVisible());
}

TEST_F(InputTest, SetFocusMovesTheKeyboardFocusToAChild) {
    top.SetForegroundWindow();
    ASSERT_TRUE(BecomesActive(top)) << "the window was not activated";
    CWnd* before = CWnd::GetFocus();
    EXPECT_NE(before, &button);
    EXPECT_EQ(button.SetFocus(), before);
    ProcessEvents();
    EXPECT_EQ(CWnd::GetFocus(), &button);
    EXPECT_EQ(top.SetFocus(), &button);
    ProcessEvents();
    EXPECT_EQ(CWnd::GetFocus(), &top);
}

namespace {
// A main window that takes Space as its accelerator.
class AccelMain : public CSpyWnd {
public:
    int accelerated = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
            ++accelerated;
            return TRUE;
        }
        return CSpyWnd::PreTranslateMessage(msg);
    }
};
}  // namespace

TEST_F(InputTest, KeysOfAnotherTopLevelWindowGetTheMainWindowsAcceleratorsButADialogsDoNot) {
    AccelMain main;
    ASSERT_TRUE(main.CreateEx(0, CString(), CString("main"), WS_POPUP | WS_VISIBLE, 600, 100, 100, 100, nullptr, 0));
    AfxSetMainWnd(&main);
    CSpyWnd pane;   // a pane taken out of the main window: a top-level window of its own
    ASSERT_TRUE(pane.CreateEx(0, CString(), CString("pane"), WS_POPUP | WS_VISIBLE, 600, 300, 100, 100, nullptr, 0));
    CDialog dialog;
    dialog.SetCreateStyle(WS_POPUP, 0, CRect(800, 300, 900, 400));
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString("dialog"), WS_POPUP | WS_VISIBLE, 800, 300, 100, 100, nullptr, 0));
    struct Case {
        CWnd* target;
        int accelerated;
    } cases[] = {{&pane, 1}, {&main, 2}, {&dialog, 2}};
    for (const Case& c : cases) {
        EXPECT_TRUE(input.Key(c.target, Qt::Key_Space));
        EXPECT_EQ(main.accelerated, c.accelerated) << c.target->GetWindowText().ToUtf8();
    }
    EXPECT_EQ(pane.Count(WM_KEYDOWN), 0);   // taken as an accelerator
    AfxSetMainWnd(nullptr);
}

namespace {
// An owner that shows its pop-up while it is being shown, as the panels show their sliders.
class ShowsItsPopup : public CSpyWnd {
public:
    CSpyWnd* popup = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SHOWWINDOW && wParam && popup) popup->ShowWindow(SW_SHOWNA);
        return CSpyWnd::WindowProc(message, wParam, lParam);
    }
};
}  // namespace

TEST_F(InputTest, APopUpShownWithItsOwnerLiesAboveIt) {
    ShowsItsPopup owner;
    CSpyWnd popup;
    ASSERT_TRUE(owner.CreateEx(WS_EX_TOOLWINDOW, CString(), CString("owner"), WS_POPUP, 600, 100, 100, 100, nullptr, 0));
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW, CString(), CString("popup"), WS_POPUP, 620, 120, 30, 30, &owner, 0));
    owner.popup = &popup;
    owner.ShowWindow(SW_SHOWNA);
    ASSERT_TRUE(corvane::testsupport::RunEventsUntil(
        [&] { return SyntheticInput::WindowAt(CPoint(630, 130)) != nullptr; }, 5000))
        << "the owner was never mapped";
    ProcessEvents();
    input.LeftClick(CPoint(630, 130));
    EXPECT_EQ(popup.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(owner.Count(WM_LBUTTONDOWN), 0);
}

namespace {
// What becomes of a window while SyntheticInput::Activate waits for the window system to give it
// the focus.
enum class WhileWaiting { MadeAnew, ComposedThroughOpenGL, Destroyed };

struct WhileWaitingRow {
    const char* what;
    WhileWaiting change;
};

void PrintTo(const WhileWaitingRow& row, std::ostream* os) { *os << row.what; }

const WhileWaitingRow kWhileWaitingRows[] = {
    {"MadeAnew", WhileWaiting::MadeAnew},
    {"ComposedThroughOpenGL", WhileWaiting::ComposedThroughOpenGL},
    {"Destroyed", WhileWaiting::Destroyed},
};
}  // namespace

class ActivationWhileWaiting : public InputTest, public ::testing::WithParamInterface<WhileWaitingRow> {};

// Qt may replace a top-level's native window while events run (a child for a moment, as the
// expanded video is; a texture-based child, which makes Qt compose the window through OpenGL):
// the activation follows the window to its new native window; a window that goes ends the wait.
TEST_P(ActivationWhileWaiting, FollowsTheWindowToItsNewNativeWindowOrEndsWhenItGoes) {
    const WhileWaiting change = GetParam().change;
    CSpyWnd warm;   // OpenGL started beforehand: the first start in software takes seconds
    if (change == WhileWaiting::ComposedThroughOpenGL) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform on a virtual X server with GLX";
        ASSERT_TRUE(warm.CreateEx(0, CString(), CString("warm"), WS_POPUP, 700, 400, 60, 40, nullptr, 0));
        warm.ShowWindow(SW_SHOWNA);
        const QPointer<QOpenGLWidget> view = new QOpenGLWidget(warm.GetQWidget());   // owned by the window's widget
        view->show();
        ASSERT_TRUE(corvane::testsupport::RunEventsUntil([&] { return view && view->isValid(); }, 20000))
            << "OpenGL never started (the X server needs GLX and Mesa)";
    }
    CSpyWnd wnd;
    const CRect place(500, 100, 620, 180);
    ASSERT_TRUE(wnd.CreateEx(0, CString(), CString("wnd"), WS_POPUP, place.left, place.top, place.Width(),
                             place.Height(), nullptr, 0));
    wnd.ShowWindow(SW_SHOWNA);   // the layer asks no activation: the wait below has it to do
    const QPointer<QWindow> first = wnd.GetQWidget()->windowHandle();
    ASSERT_FALSE(first.isNull());
    ASSERT_NE(QGuiApplication::focusWindow(), first.data());
    QObject context;
    QTimer::singleShot(0, &context, [&] {   // in the wait's first run of events
        switch (change) {
            case WhileWaiting::MadeAnew:
                wnd.ShowWindow(SW_HIDE);
                wnd.ModifyStyle(WS_POPUP, WS_CHILD);
                wnd.SetParent(&top);
                wnd.ModifyStyle(WS_CHILD, WS_POPUP);
                wnd.SetParent(nullptr);
                wnd.SetWindowPos(HWND_TOP, place.left, place.top, place.Width(), place.Height(),
                                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
                break;
            case WhileWaiting::ComposedThroughOpenGL: {
                auto* view = new QOpenGLWidget(wnd.GetQWidget());   // owned by the window's widget
                view->setGeometry(10, 10, 40, 30);
                view->show();
                break;
            }
            case WhileWaiting::Destroyed:
                wnd.DestroyWindow();
                break;
        }
    });
    const bool activated = SyntheticInput::Activate(&wnd);
    if (change == WhileWaiting::Destroyed) {
        EXPECT_FALSE(activated);
        return;
    }
    ASSERT_TRUE(first.isNull()) << "Qt kept the window's native window";
    EXPECT_TRUE(activated) << "the window never took the focus";
    ASSERT_NE(wnd.GetQWidget()->windowHandle(), nullptr);
    EXPECT_EQ(QGuiApplication::focusWindow(), wnd.GetQWidget()->windowHandle());
}

INSTANTIATE_TEST_SUITE_P(Changes, ActivationWhileWaiting, ::testing::ValuesIn(kWhileWaitingRows),
                         [](const ::testing::TestParamInfo<WhileWaitingRow>& info) { return std::string(info.param.what); });
