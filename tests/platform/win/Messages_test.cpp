/*
 * Tests for the window message layer: sent messages run at once through the window procedure and
 * return its result, while posted messages wait in the queue until the event loop runs and keep
 * the order they were posted in. Most tests create a window, clear the spy's record, act, then
 * read the record back with Sequence, Only and Count. Messages posted or sent from a worker thread
 * must be handled on the UI thread, so that test keeps the loop running until the worker's send is
 * answered. Other tests cover creation messages, filtering by PreTranslateMessage, destruction of
 * children and owned popups, timers, and MulDiv rounding.
 */
#include "WinTestFixture.h"

#include "platform/win/testing/SpyWnd.h"
#include "tests/support/EventWait.h"
#include "tests/support/PollUntil.h"

#include <QThread>

#include <thread>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;

namespace {
// Values in the WM_USER range have no built-in meaning, so the spy records only what each test
// sends itself.
constexpr UINT WM_A = WM_USER + 1;
constexpr UINT WM_B = WM_USER + 2;

// Creates a hidden popup, because WS_VISIBLE is not set. A gtest ASSERT inside a void helper
// returns only from the helper.
void MakeTop(CWnd& w, int x = 10, int y = 10, int cx = 200, int cy = 150) {
    ASSERT_TRUE(w.CreateEx(0, CString(), CString("top"), WS_POPUP, x, y, cx, cy, nullptr, 0));
}
}  // namespace

using MessagesTest = WinTest;

TEST_F(MessagesTest, SendRunsAtOncePostWaitsForTheLoopInOrder) {
    CSpyWnd spy;
    MakeTop(spy);
    // Drops the messages recorded during creation, so the sequence starts with this test's own
    // posts.
    spy.Clear();
    spy.PostMessage(WM_A, 1, 0);
    spy.PostMessage(WM_A, 2, 0);
    EXPECT_EQ(spy.SendMessage(WM_B, 3, 0), 0);
    EXPECT_EQ(spy.Sequence({WM_A, WM_B}), (std::vector<UINT>{WM_B}));
    ProcessEvents();
    EXPECT_EQ(spy.Sequence({WM_A, WM_B}), (std::vector<UINT>{WM_B, WM_A, WM_A}));
    const auto posted = spy.Only(WM_A);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[1].wParam, 2u);
}

TEST_F(MessagesTest, SendAnswersWithTheWindowProcedureResult) {
    CSpyWnd spy;
    MakeTop(spy);
    // The spy's window procedure returns 42 for WM_A, and ::SendMessage by handle must pass that
    // value back.
    spy.Answer(WM_A, 42);
    EXPECT_EQ(::SendMessage(spy.GetSafeHwnd(), WM_A, 0, 0), 42);
}

TEST_F(MessagesTest, OtherThreadsPostAndSendThroughTheUiThread) {
    CSpyWnd spy;
    MakeTop(spy);
    spy.Answer(WM_B, 7);
    spy.Clear();
    const HWND h = spy.GetSafeHwnd();
    LRESULT sent = 0;
    // The send blocks this thread until the UI thread handles WM_B, so the loop below has to keep
    // running until WM_B is recorded.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) ::PostMessage(h, WM_A, static_cast<WPARAM>(i), 0);
        sent = ::SendMessage(h, WM_B, 0, 0);
    });
    // The send waits for the UI thread: keep the loop running until it is answered.
    if (!corvane::testsupport::RunEventsUntil([&] { return spy.Count(WM_B) > 0; }, 10000))
        corvane::testsupport::FailAndEndProgram("the sent message to reach the window", 10000);   // the worker waits on
    // The join comes only after the send has been answered, so it cannot wait forever.
    worker.join();
    ProcessEvents();
    EXPECT_EQ(sent, 7);
    const auto posted = spy.Only(WM_A);
    ASSERT_EQ(posted.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(posted[i].wParam, static_cast<WPARAM>(i));
        EXPECT_EQ(posted[i].thread, QThread::currentThread());
    }
    EXPECT_EQ(spy.Only(WM_B)[0].thread, QThread::currentThread());
}

TEST_F(MessagesTest, MessagesToAGoneWindowAreDropped) {
    auto spy = std::make_unique<CSpyWnd>();
    MakeTop(*spy);
    const HWND h = spy->GetSafeHwnd();
    EXPECT_TRUE(::PostMessage(h, WM_A, 0, 0));
    // Destroying the CWnd destroys its window while the earlier WM_A is still queued.
    spy.reset();
    EXPECT_FALSE(IsWindow(h));
    ProcessEvents();   // the queued message finds no window: nothing happens
    EXPECT_FALSE(::PostMessage(h, WM_A, 0, 0));
    EXPECT_EQ(::SendMessage(h, WM_A, 0, 0), 0);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

TEST_F(MessagesTest, CreationSendsCreateSizeMoveThenShowsWhenVisible) {
    CSpyWnd spy;
    // WS_VISIBLE adds WM_SHOWWINDOW after the create, size and move messages, and the last
    // argument, 5, becomes the control id.
    ASSERT_TRUE(spy.CreateEx(0, CString(), CString("w"), WS_POPUP | WS_VISIBLE, 20, 30, 120, 80, nullptr, 5));
    EXPECT_EQ(spy.Sequence({WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    const auto size = spy.Only(WM_SIZE)[0];
    // WM_SIZE packs the client width into the low word and the height into the high word, here 120
    // and 80.
    EXPECT_EQ(LOWORD(size.lParam), 120);
    EXPECT_EQ(HIWORD(size.lParam), 80);
    EXPECT_TRUE(spy.IsWindowVisible());
    EXPECT_EQ(spy.GetDlgCtrlID(), 5);
}

TEST_F(MessagesTest, MovingAHiddenWindowReportsTheNewSizeAtOnce) {
    CSpyWnd spy;
    MakeTop(spy);
    spy.Clear();
    // The window is hidden, yet the move is reported at once without running the loop.
    spy.MoveWindow(5, 6, 70, 40, TRUE);
    ASSERT_EQ(spy.Count(WM_SIZE), 1);
    EXPECT_EQ(LOWORD(spy.Only(WM_SIZE)[0].lParam), 70);
    EXPECT_EQ(spy.Count(WM_MOVE), 1);
    spy.Clear();
    spy.MoveWindow(5, 6, 70, 40, TRUE);   // nothing changed: nothing reported
    EXPECT_EQ(spy.Count(WM_SIZE), 0);
    EXPECT_EQ(spy.Count(WM_MOVE), 0);
    CRect rc;
    spy.GetClientRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 70, 40));
}

class FailingCreate : public CWnd {
protected:
    // Returning -1 from OnCreate makes CreateEx fail and leaves the window with neither a handle
    // nor a widget.
    int OnCreate(CREATESTRUCT*) override { return -1; }
};

TEST_F(MessagesTest, CreateAnsweredWithMinusOneFails) {
    FailingCreate w;
    EXPECT_FALSE(w.CreateEx(0, CString(), CString(), WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(w.GetSafeHwnd(), nullptr);
    EXPECT_EQ(w.GetQWidget(), nullptr);
}

// Posted messages pass PreTranslateMessage of the target and then of its parents.
class Filtering : public CSpyWnd {
public:
    // A filter returning TRUE for this message id stops it from being delivered.
    UINT swallow = 0;
    std::vector<HWND>* order = nullptr;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (order) order->push_back(GetSafeHwnd());
        return msg->message == swallow ? TRUE : FALSE;
    }
};

TEST_F(MessagesTest, PostedMessagesPassPreTranslateFromTargetUpToTopLevel) {
    std::vector<HWND> order;
    Filtering top, child;
    top.order = child.order = &order;
    MakeTop(top);
    ASSERT_TRUE(child.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    // Trace: WM_A passes the child's filter and then top's, and is delivered. WM_B passes the
    // child's filter, whose swallow is 0, then top returns TRUE. That gives child, top, child,
    // top.
    top.swallow = WM_B;
    child.PostMessage(WM_A);
    child.PostMessage(WM_B);
    ProcessEvents();
    EXPECT_EQ(order, (std::vector<HWND>{child.GetSafeHwnd(), top.GetSafeHwnd(), child.GetSafeHwnd(), top.GetSafeHwnd()}));
    EXPECT_EQ(child.Count(WM_A), 1);
    EXPECT_EQ(child.Count(WM_B), 0);   // swallowed by the parent's filter
    order.clear();
    child.SendMessage(WM_B);          // sent messages are not filtered
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(child.Count(WM_B), 1);
}

TEST_F(MessagesTest, DestroyingAWindowDestroysItsChildrenAndOwnedPopups) {
    auto top = std::make_unique<CSpyWnd>();
    CSpyWnd child, popup;
    MakeTop(*top);
    ASSERT_TRUE(child.Create(CString(), CString(), WS_CHILD, CRect(0, 0, 10, 10), top.get(), 1));
    // A WS_POPUP given &child is owned by it, so destroying top reaches the popup through the
    // child.
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP, 0, 0, 10, 10, &child, 0));
    top->DestroyWindow();
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_EQ(popup.GetSafeHwnd(), nullptr);
    EXPECT_EQ(child.Count(WM_DESTROY), 1);
    EXPECT_EQ(popup.Count(WM_DESTROY), 1);
    EXPECT_EQ(top->Count(WM_DESTROY), 1);
}

TEST_F(MessagesTest, TimersDeliverTheirIdUntilKilled) {
    CSpyWnd spy;
    MakeTop(spy);
    EXPECT_EQ(spy.SetTimer(77, 5), 77u);
    // Polls in 10 ms steps for up to 5000 ms until at least two ticks arrive.
    for (int waited = 0; spy.Count(WM_TIMER) < 2 && waited < 5000; waited += 10) ProcessEvents(10);
    const int ticks = spy.Count(WM_TIMER);
    ASSERT_GE(ticks, 2);
    EXPECT_EQ(spy.Only(WM_TIMER)[0].wParam, 77u);
    EXPECT_TRUE(spy.KillTimer(77));
    // The timer is already gone, so the second kill fails.
    EXPECT_FALSE(spy.KillTimer(77));
    ProcessEvents(40);
    EXPECT_EQ(spy.Count(WM_TIMER), ticks);
}

TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Case { int v, n, d, expected; };
    // Traces: 120*100/96 is exactly 125. 3/2 = 1.5 gives 2 and -3/2 gives -2. 7*-1/2 = -3.5 gives
    // -4. A divisor of 0 gives -1. 2000000000*3 exceeds int, so the product must be kept wider to
    // reach 1500000000.
    const Case cases[] = {{10, 100, 100, 10}, {-10, 100, 100, -10}, {96, 100, 96, 100}, {120, 100, 96, 125},
                          {1, 1, 2, 1},       {-1, 1, 2, -1},       {3, 1, 2, 2},        {5, 3, 0, -1},
                          {-3, 1, 2, -2},     {7, -1, 2, -4},       {2000000000, 3, 4, 1500000000}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.v, c.n, c.d), c.expected) << c.v << "*" << c.n << "/" << c.d;
}
