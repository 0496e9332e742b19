// A top-level window maximized, restored and minimized with ShowWindow on an X server. Where no
// window manager says it maximizes, the window layer fills the monitor's available area itself
// and restore puts the window back where it was; where one says so, the layer leaves the work to
// it. Where no window manager runs at all, a minimized window stays as it is and is not taken
// for minimized. Under a real window manager, a window minimized, given back and later hidden
// and shown again comes back in view, normal or maximized as it was, also where the manager's
// word on it reaches the program only once it is hidden. A maximized window stays so through a
// word without maximized that its manager takes back at once, and a window made a child and a
// top-level window again forgets how it was as a top-level. Runs on xcb only (the xcb run of
// this program); elsewhere the platform does it all.

#include "WinTestFixture.h"

#include "platform/win/Monitor.h"
#include "platform/win/WindowManager.h"
#include "platform/win/Xcb.h"
#include "platform/win/testing/RealWindowManager.h"
#include "platform/win/testing/SpyWnd.h"
#include "tests/support/EventWait.h"
#include "tests/support/PollUntil.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using corvane::testsupport::RunEventsUntil;
using corvane::win::TakeReply;
using corvane::win::XcbAtom;
using corvane::win::XcbConnection;
using corvane::win::XcbRoot;
using corvane::wintest::ActivateAsATaskbarDoes;
using corvane::wintest::CSpyWnd;
using corvane::wintest::ManagedState;
using corvane::wintest::RealWindowManager;
using corvane::wintest::Viewable;

constexpr int kWaitMs = 15000;

// For the test's own connections to the X server, which play other clients.
xcb_atom_t AtomOn(xcb_connection_t* c, const char* name) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    const auto reply = TakeReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}
// Returns once the X server has run every request sent on the connection.
void SyncOn(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// What a window manager says on the root window (EWMH), played by a client of its own; it
// moves no window. Ended: it went away as a killed manager does, leaving the root's
// properties naming a window that is gone. Running: it also holds what makes a client the
// window manager (SubstructureRedirect on the root), so that no window maps any more.
enum class Manager { None, Maximizes, WithoutMaximize, WithPanel, Ended, Running };

class WindowManagerStandIn {
public:
    explicit WindowManagerStandIn(Manager kind) : m_kind(kind) {
        if (kind == Manager::None) return;
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_connection_t* c = m_connection;
        const xcb_window_t root = XcbRoot(c);
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = Atom("_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {check, root})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
        std::vector<xcb_atom_t> supported{Atom("_NET_SUPPORTING_WM_CHECK"), Atom("_NET_WM_STATE")};
        if (kind != Manager::WithoutMaximize && kind != Manager::WithPanel)
            supported.insert(supported.end(), {Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), Atom("_NET_WM_STATE_MAXIMIZED_VERT")});
        if (kind == Manager::WithPanel) {
            // A panel keeps the monitor's bottom 40 pixels.
            supported.push_back(Atom("_NET_WORKAREA"));
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const std::uint32_t area[] = {0, 0, screen->width_in_pixels, screen->height_in_pixels - 40u};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 32, 4, area);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(supported.size()), supported.data());
        if (kind == Manager::Running) {
            const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        }
        Sync();
        if (kind == Manager::Ended) End();
    }
    ~WindowManagerStandIn() {
        End();
        // What it said goes with it, for the tests that follow on this server (its hold on the
        // root went with its connection).
        xcb_connection_t* c = XcbConnection();
        if (m_kind == Manager::None || !c) return;
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WORKAREA"})
            xcb_delete_property(c, XcbRoot(c), XcbAtom(c, name));
        xcb_flush(c);
        RunEventsUntil(
            [] {
                const QScreen* screen = QGuiApplication::primaryScreen();   // Qt may replace it meanwhile
                return screen && screen->availableGeometry() == screen->geometry();
            },
            kWaitMs);
    }

private:
    xcb_atom_t Atom(const char* name) { return AtomOn(m_connection, name); }
    void Sync() { SyncOn(m_connection); }
    void End() {
        if (m_connection) xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    Manager m_kind;
    xcb_connection_t* m_connection = nullptr;
};

// A test of a table's row, run on an X server only.
template <typename Row>
class OnX : public WinTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        if (!XcbConnection()) GTEST_SKIP() << "needs an X server";
    }
};

// Where the X server has the window, on the screen.
std::optional<CRect> ServerRect(CWnd& wnd) {
    xcb_connection_t* c = XcbConnection();
    const QWidget* w = wnd.GetQWidget();
    if (!c || !w || !w->internalWinId()) return std::nullopt;
    const auto window = static_cast<xcb_window_t>(w->internalWinId());
    const auto geometry = TakeReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const auto origin =
        TakeReply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, XcbRoot(c), 0, 0), nullptr));
    if (!geometry || !origin) return std::nullopt;
    return CRect(origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height);
}

// Whether the window's _NET_WM_STATE says it is maximized: what the window system goes by, and
// a window manager that starts later.
bool StateSaysMaximized(const QWidget& window) {
    xcb_connection_t* c = XcbConnection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    const auto reply = TakeReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XcbAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const std::vector<xcb_atom_t> states(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    const auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), XcbAtom(c, name)) != states.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_HORZ") && has("_NET_WM_STATE_MAXIMIZED_VERT");
}

::testing::AssertionResult PlacedAt(CWnd& wnd, const CRect& expected) {
    CRect layer;
    wnd.GetWindowRect(&layer);
    std::optional<CRect> server;
    // The layer places the window at once; the server then has it once it ran the request.
    if (layer == expected)
        RunEventsUntil([&] { return (server = ServerRect(wnd)) && *server == expected; }, kWaitMs);
    else
        server = ServerRect(wnd);
    if (layer == expected && server && *server == expected) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    const auto print = [&](const char* what, const CRect& r) {
        failure << what << " (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ") ";
    };
    print("expected", expected);
    print("the layer has", layer);
    if (server) print("the X server has", *server);
    else failure << "the X server has no window";
    return failure;
}

struct MaximizeRow {
    const char* name;
    Manager manager;
    bool layerMaximizes;
};

class MaximizeTest : public OnX<MaximizeRow> {};

TEST_P(MaximizeTest, FillsTheAvailableAreaWhereNoWindowManagerDoesAndRestoreComesBack) {
    const MaximizeRow& row = GetParam();
    // The screen is asked for again on every step: Qt may replace it while events run.
    const QRect before = QGuiApplication::primaryScreen()->availableGeometry();
    WindowManagerStandIn manager(row.manager);
    if (row.manager == Manager::WithPanel) {
        ASSERT_TRUE(RunEventsUntil([&] { return QGuiApplication::primaryScreen()->availableGeometry() != before; }, kWaitMs))
            << "Qt never saw the panel's work area";
    }
    EXPECT_EQ(corvane::win::WindowSystemMaximizes(), !row.layerMaximizes);

    CSpyWnd wnd;
    const CRect normal(100, 80, 500, 380);
    ASSERT_TRUE(wnd.CreateEx(0, CString(), CString(u"window"), WS_POPUP | WS_VISIBLE, normal.left, normal.top,
                             normal.Width(), normal.Height(), nullptr, 0));
    ASSERT_TRUE(PlacedAt(wnd, normal));

    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &info));
    const CRect work(info.rcWork);
    if (row.manager == Manager::WithPanel) {
        EXPECT_EQ(CRect(info.rcMonitor).Height() - work.Height(), 40);
    }
    const CRect maximized = row.layerMaximizes ? work : normal;   // the stand-in itself moves nothing
    // Twice, as the main dialog asks on leaving the expanded video for the maximized view.
    for (int i = 0; i < 2; ++i) {
        wnd.Clear();
        wnd.ShowWindow(SW_SHOWMAXIMIZED);
        EXPECT_TRUE(wnd.IsZoomed());
        EXPECT_TRUE(PlacedAt(wnd, maximized)) << "maximized, time " << i + 1;
        if (row.layerMaximizes && i == 0) {
            const auto sizes = wnd.Only(WM_SIZE);
            ASSERT_FALSE(sizes.empty());
            EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
            EXPECT_EQ(sizes.back().lParam, MAKELPARAM(work.Width(), work.Height()));
        }
    }
    wnd.Clear();
    wnd.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(wnd.IsZoomed());
    EXPECT_TRUE(PlacedAt(wnd, normal)) << "restored";
    if (row.layerMaximizes) {
        const auto sizes = wnd.Only(WM_SIZE);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
        EXPECT_EQ(sizes.back().lParam, MAKELPARAM(normal.Width(), normal.Height()));
    }
}

const MaximizeRow kMaximizeRows[] = {
    {"NoWindowManager", Manager::None, true},
    {"ManagerThatMaximizes", Manager::Maximizes, false},
    {"ManagerWithoutMaximize", Manager::WithoutMaximize, true},
    {"ManagerWithoutMaximizeBesideAPanel", Manager::WithPanel, true},
    {"ManagerThatEnded", Manager::Ended, true},
};

INSTANTIATE_TEST_SUITE_P(Managers, MaximizeTest, ::testing::ValuesIn(kMaximizeRows),
                         [](const ::testing::TestParamInfo<MaximizeRow>& info) { return std::string(info.param.name); });

class MinimizeTest : public OnX<bool> {};

TEST_P(MinimizeTest, WithoutAWindowManagerTheWindowStaysAsItIs) {
    const bool managed = GetParam();
    CSpyWnd wnd;
    const CRect normal(100, 80, 500, 380);
    ASSERT_TRUE(wnd.CreateEx(0, CString(), CString(u"window"), WS_POPUP | WS_VISIBLE, normal.left, normal.top,
                             normal.Width(), normal.Height(), nullptr, 0));
    ASSERT_TRUE(PlacedAt(wnd, normal));
    WindowManagerStandIn manager(managed ? Manager::Running : Manager::None);
    EXPECT_EQ(corvane::win::WindowSystemIconifies(), managed);

    wnd.ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(wnd.IsIconic() != FALSE, managed) << "the window manager's to iconify";
    if (managed) return;
    EXPECT_TRUE(wnd.IsWindowVisible());
    wnd.Clear();
    wnd.MoveWindow(100, 80, 420, 320);
    ASSERT_EQ(wnd.Count(WM_SIZE), 1);
    EXPECT_EQ(wnd.Only(WM_SIZE)[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_TRUE(PlacedAt(wnd, CRect(100, 80, 520, 400)));
}

INSTANTIATE_TEST_SUITE_P(Managers, MinimizeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ManagerRunning" : "NoWindowManager";
                         });

// X window states (ICCCM WM_STATE).
constexpr int kWithdrawn = 0;
constexpr int kNormal = 1;
constexpr int kIconic = 3;

class AfterMinimizeTest : public OnX<bool> {};

// The window minimized by the program, brought back as a taskbar does, then hidden and shown
// (as the viewer's dialog is around the expanded video).
TEST_P(AfterMinimizeTest, AWindowGivenBackComesBackInViewWhenShownAgain) {
    const bool maximized = GetParam();
    RealWindowManager manager;
    if (!manager.Started()) GTEST_SKIP() << manager.Error();
    CSpyWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, CString(), CString(u"window"), WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, 0));
    const auto w = [&]() -> const QWidget& { return *wnd.GetQWidget(); };   // read again after events
    // Mapped and given the focus, as the manager does with a new window: only then does it
    // take a request to iconify the window.
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(w()) == kNormal && Viewable(w()) && w().isActiveWindow(); }, kWaitMs))
        << "the window manager never showed and activated the window";
    if (maximized) {
        wnd.ShowWindow(SW_SHOWMAXIMIZED);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                const auto r = ServerRect(wnd);
                return wnd.IsZoomed() && r && r->Width() == screen.width() && r->Height() == screen.height();
            },
            kWaitMs))
            << "the window manager never maximized the window";
    }

    wnd.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(w()) == kIconic && wnd.IsIconic(); }, kWaitMs))
        << "the window manager never iconified the window";
    ActivateAsATaskbarDoes(w());
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(w()) == kNormal && Viewable(w()) && !wnd.IsIconic(); }, kWaitMs))
        << "the window manager never gave the window back";
    EXPECT_EQ(wnd.IsZoomed() != FALSE, maximized);

    wnd.ShowWindow(SW_HIDE);
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(w()) == kWithdrawn && !Viewable(w()); }, kWaitMs))
        << "the window manager never let the hidden window go";
    wnd.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            const int state = ManagedState(w());
            return state == kIconic || (state == kNormal && Viewable(w()));
        },
        kWaitMs))
        << "the window manager never took the window again";
    EXPECT_EQ(ManagedState(w()), kNormal) << "mapped iconified: nothing of the window is in view";
    EXPECT_TRUE(Viewable(w()));
    EXPECT_FALSE(wnd.IsIconic());
    EXPECT_EQ(wnd.IsZoomed() != FALSE, maximized);
}

INSTANTIATE_TEST_SUITE_P(States, AfterMinimizeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Maximized" : "Normal";
                         });

// Another client on the X server, playing the part of the window manager's word on a window:
// what it writes to the window's _NET_WM_STATE reaches the program as a property notification,
// which the program answers by reading the property as it is by then.
class OtherClient : private QAbstractNativeEventFilter {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)), m_marker(Atom("CORVANE_TEST_MARKER")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~OtherClient() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_disconnect(m_connection);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // Says the window is maximized, as a window manager does of a window it maximized.
    void SayMaximized(const QWidget& window) {
        const xcb_atom_t states[] = {Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), Atom("_NET_WM_STATE_MAXIMIZED_VERT")};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, Id(window), Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            2, states);
        Sync();
    }
    // Says the window is in no state, as a window manager does of a window it restored.
    void SayNotMaximized(const QWidget& window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, Id(window), Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            0, nullptr);
        Sync();
    }
    // Takes the state off, as a window manager does once a window is withdrawn.
    void TakeStateOff(const QWidget& window) {
        xcb_delete_property(m_connection, Id(window), Atom("_NET_WM_STATE"));
        Sync();
    }
    // Runs the event loop until the program has handled every X event that reached it before
    // this call: a message of ours sent to the window now comes after them.
    ::testing::AssertionResult ProgramCaughtUp(const QWidget& window) {
        xcb_client_message_event_t marker{};
        marker.response_type = XCB_CLIENT_MESSAGE;
        marker.format = 32;
        marker.window = Id(window);
        marker.type = m_marker;
        marker.data.data32[0] = ++m_sent;
        xcb_send_event(m_connection, 0, Id(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&marker));
        xcb_flush(m_connection);
        if (!RunEventsUntil([&] { return m_seen == m_sent; }, kWaitMs))
            return ::testing::AssertionFailure() << "the program never got to a message sent to its window";
        // What it made of the events before reaches the window with the next turn of the loop.
        corvane::wintest::ProcessEvents();
        return ::testing::AssertionSuccess();
    }

private:
    // Sees the program's X events in the order it handles them; takes our message out.
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_marker) return false;
        m_seen = client->data.data32[0];
        return true;
    }
    static xcb_window_t Id(const QWidget& window) { return static_cast<xcb_window_t>(window.internalWinId()); }
    xcb_atom_t Atom(const char* name) { return AtomOn(m_connection, name); }
    void Sync() { SyncOn(m_connection); }
    xcb_connection_t* m_connection;
    xcb_atom_t m_marker;
    std::uint32_t m_sent = 0;
    std::uint32_t m_seen = 0;
};

// The manager's last word on a window, read by the program only once the window is withdrawn.
enum class LateWord {
    Maximized,                 // what the manager says of a window it maximized
    MaximizedAfterGiveBack,    // the same of a window minimized and given back from a taskbar
    GiveBack,                  // a minimized window given back from a taskbar
};

struct WithdrawnRow {
    const char* name;
    bool realManager;
    bool maximized;
    LateWord word;
};

void PrintTo(const WithdrawnRow& row, std::ostream* os) { *os << row.name; }

class WithdrawnStateTest : public OnX<WithdrawnRow> {};

// The window manager's last word on a window reaches the program only after the window was
// hidden, when the manager has taken its state off the withdrawn window (WM_STATE and
// _NET_WM_STATE, as ICCCM and EWMH have it): the program reads the empty properties then. The
// window still comes back as it was. Made certain here by holding the event loop from the last
// word until the window is withdrawn.
TEST_P(WithdrawnStateTest, AWindowComesBackAsItWasWhateverTheManagerSaidOfItLate) {
    const WithdrawnRow& row = GetParam();
    std::optional<RealWindowManager> manager;
    if (row.realManager) {
        manager.emplace();
        if (!manager->Started()) GTEST_SKIP() << manager->Error();
    }
    CSpyWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, CString(), CString(u"window"), WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, 0));
    const QWidget& w = *wnd.GetQWidget();
    const auto inView = [&] { return (!row.realManager || ManagedState(w) == kNormal) && Viewable(w); };
    ASSERT_TRUE(RunEventsUntil([&] { return inView() && (!row.realManager || w.isActiveWindow()); }, kWaitMs))
        << "the window never showed";
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const CRect work(available.left(), available.top(), available.right() + 1, available.bottom() + 1);
    const auto maximized = [&] {
        const auto server = ServerRect(wnd);
        CRect layer;
        wnd.GetWindowRect(&layer);
        return wnd.IsZoomed() && server && *server == work && layer == work;
    };
    if (row.maximized) {
        wnd.ShowWindow(SW_SHOWMAXIMIZED);
        ASSERT_TRUE(RunEventsUntil(maximized, kWaitMs)) << "the window was never maximized";
    }
    if (row.word != LateWord::Maximized) {
        wnd.ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(w) == kIconic && wnd.IsIconic(); }, kWaitMs))
            << "the window manager never iconified the window";
        ActivateAsATaskbarDoes(w);
    }
    OtherClient other;
    if (row.word == LateWord::GiveBack) {
        // The program is yet to hear of it.
        ASSERT_TRUE(corvane::testsupport::PollUntil(inView, kWaitMs))
            << "the window manager never gave the window back";
    } else {
        if (row.word == LateWord::MaximizedAfterGiveBack) {
            ASSERT_TRUE(RunEventsUntil([&] { return inView() && !wnd.IsIconic() && maximized(); }, kWaitMs))
                << "the window manager never gave the maximized window back";
        }
        other.SayMaximized(w);
        ASSERT_TRUE(other.ProgramCaughtUp(w));
        other.SayMaximized(w);   // the last word, not yet read when the window is hidden
    }
    wnd.ShowWindow(SW_HIDE);
    ASSERT_TRUE(corvane::testsupport::PollUntil([&] { return ManagedState(w) == kWithdrawn && !Viewable(w); }, kWaitMs))
        << "the window was never withdrawn";
    other.TakeStateOff(w);
    ASSERT_TRUE(other.ProgramCaughtUp(w));
    EXPECT_FALSE(wnd.IsIconic()) << "taken for minimized while hidden";
    EXPECT_EQ(wnd.IsZoomed() != FALSE, row.maximized) << "taken for " << (row.maximized ? "normal" : "maximized")
                                                      << " while hidden";

    wnd.Clear();
    wnd.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            const int state = ManagedState(w);
            return (row.realManager && state == kIconic) || inView();
        },
        kWaitMs))
        << "the window never showed again";
    EXPECT_TRUE(inView()) << "mapped iconified: nothing of the window is in view";
    EXPECT_FALSE(wnd.IsIconic());
    if (!row.maximized) {
        EXPECT_FALSE(wnd.IsZoomed());
        return;
    }
    const bool cameBackMaximized = RunEventsUntil(maximized, kWaitMs);
    CRect layer;
    wnd.GetWindowRect(&layer);
    const auto server = ServerRect(wnd);
    EXPECT_TRUE(cameBackMaximized) << "came back " << (wnd.IsZoomed() ? "maximized" : "normal") << ", the layer at ("
                                   << layer.left << "," << layer.top << ")-(" << layer.right << "," << layer.bottom
                                   << "), the X server at "
                                   << (server ? std::to_string(server->Width()) + "x" + std::to_string(server->Height())
                                              : std::string("nothing"));
    EXPECT_TRUE(StateSaysMaximized(w)) << "the window system was not told the window is maximized";
    for (const auto& size : wnd.Only(WM_SIZE))
        EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_MAXIMIZED)) << "a size change reported as not maximized, " << LOWORD(size.lParam) << "x" << HIWORD(size.lParam);
}

const WithdrawnRow kWithdrawnRows[] = {
    {"MaximizedUnderAWindowManager", true, true, LateWord::Maximized},
    {"MaximizedGivenBackFromATaskbar", true, true, LateWord::MaximizedAfterGiveBack},
    {"MaximizedWithoutAWindowManager", false, true, LateWord::Maximized},
    {"GiveBackOfANormalWindow", true, false, LateWord::GiveBack},
    {"GiveBackOfAMaximizedWindow", true, true, LateWord::GiveBack},
};

INSTANTIATE_TEST_SUITE_P(Managers, WithdrawnStateTest, ::testing::ValuesIn(kWithdrawnRows),
                         [](const ::testing::TestParamInfo<WithdrawnRow>& info) {
                             return std::string(info.param.name);
                         });

// The work area of the primary screen, read again each time: Qt may replace the screen.
CRect WorkArea() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return CRect(available.left(), available.top(), available.right() + 1, available.bottom() + 1);
}

// Whether the window is taken for maximized and fills the work area, for the layer and the X
// server alike.
bool ShownMaximized(CWnd& wnd) {
    const CRect work = WorkArea();
    const auto server = ServerRect(wnd);
    CRect layer;
    wnd.GetWindowRect(&layer);
    return wnd.IsZoomed() && server && *server == work && layer == work;
}

// Sees the window state changes Qt reports to a widget, before the widget handles them.
class StateReports : public QObject {
public:
    explicit StateReports(QWidget& widget, std::function<void(Qt::WindowStates)> seen)
        : m_widget(widget), m_seen(std::move(seen)) {
        m_widget.installEventFilter(this);
    }
    ~StateReports() override { m_widget.removeEventFilter(this); }

private:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) m_seen(m_widget.windowState());
        return false;
    }
    QWidget& m_widget;
    std::function<void(Qt::WindowStates)> m_seen;
};

struct ManagerWordRow {
    const char* name;
    bool takenBack;   // the manager says maximized again at once
};

void PrintTo(const ManagerWordRow& row, std::ostream* os) { *os << row.name; }

class ManagerWordTest : public OnX<ManagerWordRow> {};

// A window manager taking up a maximized window it shows may say for a moment that the window is
// in no state and at once again that it is maximized. Where Qt read the first word, the program
// still has the second on the server by the time it hears of the first: the window stays
// maximized. Replayed here by saying maximized again once Qt reported the first word, before
// the program has it. A word that stands is taken.
TEST_P(ManagerWordTest, AWordWithoutMaximizedIsTakenOnlyIfTheServerStillSaysIt) {
    const ManagerWordRow& row = GetParam();
    RealWindowManager manager;
    if (!manager.Started()) GTEST_SKIP() << manager.Error();
    CSpyWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, CString(), CString(u"window"), WS_POPUP | WS_VISIBLE, 100, 80, 400, 300, nullptr, 0));
    QWidget& w = *wnd.GetQWidget();
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(w) == kNormal && Viewable(w) && w.isActiveWindow(); }, kWaitMs))
        << "the window manager never showed and activated the window";
    wnd.ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(RunEventsUntil([&] { return ShownMaximized(wnd); }, kWaitMs)) << "the window was never maximized";
    OtherClient other;
    // Qt's last reading of the window's state: maximized.
    other.SayMaximized(w);
    ASSERT_TRUE(other.ProgramCaughtUp(w));

    int notMaximizedReports = 0;
    std::optional<bool> zoomedWhenMaximizedAgain;
    StateReports reports(w, [&](Qt::WindowStates state) {
        if (!(state & Qt::WindowMaximized)) {
            if (++notMaximizedReports == 1 && row.takenBack) other.SayMaximized(w);
        } else if (notMaximizedReports > 0 && !zoomedWhenMaximizedAgain) {
            zoomedWhenMaximizedAgain = wnd.IsZoomed() != FALSE;
        }
    });
    wnd.Clear();
    other.SayNotMaximized(w);
    ASSERT_TRUE(RunEventsUntil([&] { return notMaximizedReports > 0; }, kWaitMs))
        << "Qt never reported the state without maximized";
    if (!row.takenBack) {
        ASSERT_TRUE(other.ProgramCaughtUp(w));
        EXPECT_FALSE(wnd.IsZoomed()) << "the manager's word that the window is restored was not taken";
        const auto sizes = wnd.Only(WM_SIZE);
        ASSERT_FALSE(sizes.empty()) << "the restore was not reported";
        EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
        return;
    }
    ASSERT_TRUE(RunEventsUntil([&] { return zoomedWhenMaximizedAgain.has_value(); }, kWaitMs))
        << "Qt never reported the window maximized again";
    EXPECT_TRUE(*zoomedWhenMaximizedAgain) << "taken for restored until the manager's next word";
    EXPECT_EQ(notMaximizedReports, 1);
    for (const auto& size : wnd.Only(WM_SIZE))
        EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_MAXIMIZED))
            << "a size reported as not maximized, " << LOWORD(size.lParam) << "x" << HIWORD(size.lParam);
    EXPECT_TRUE(ShownMaximized(wnd));
}

const ManagerWordRow kManagerWordRows[] = {
    {"SaidMaximizedAgainAtOnce", true},
    {"Restored", false},
};

INSTANTIATE_TEST_SUITE_P(Words, ManagerWordTest, ::testing::ValuesIn(kManagerWordRows),
                         [](const ::testing::TestParamInfo<ManagerWordRow>& info) {
                             return std::string(info.param.name);
                         });

class ParentChangeTest : public OnX<bool> {};

// The video pane made a top-level window (the expanded video), minimized or maximized there,
// put back into its dialog as a child while so, and made a top-level window again: it comes
// back in view and is taken for neither. What the top-level was belongs to it alone.
TEST_P(ParentChangeTest, AWindowMadeAChildForgetsTheStateItHadAsATopLevel) {
    const bool maximized = GetParam();
    RealWindowManager manager;
    if (!manager.Started()) GTEST_SKIP() << manager.Error();
    CSpyWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, CString(), CString(u"dialog"), WS_POPUP | WS_VISIBLE, 100, 80, 500, 400, nullptr, 0));
    CSpyWnd pane;
    const CRect inDialog(20, 20, 320, 220);
    ASSERT_TRUE(pane.CreateEx(0, CString(), CString(u"pane"), WS_CHILD | WS_VISIBLE, inDialog.left, inDialog.top,
                              inDialog.Width(), inDialog.Height(), &dialog, 1));
    const auto d = [&]() -> const QWidget& { return *dialog.GetQWidget(); };
    const auto p = [&]() -> const QWidget& { return *pane.GetQWidget(); };
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(d()) == kNormal && Viewable(d()); }, kWaitMs))
        << "the window manager never showed the dialog";
    const CRect expanded(60, 50, 700, 530);
    const auto expand = [&] {
        pane.ModifyStyle(WS_CHILD, WS_POPUP);
        pane.SetParent(nullptr);
        pane.SetWindowPos(HWND_TOP, expanded.left, expanded.top, expanded.Width(), expanded.Height(), SWP_SHOWWINDOW);
        dialog.ShowWindow(SW_HIDE);
    };

    expand();
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(p()) == kNormal && Viewable(p()) && p().isActiveWindow(); },
                               kWaitMs))
        << "the window manager never showed and activated the expanded pane";
    if (maximized) {
        pane.ShowWindow(SW_SHOWMAXIMIZED);
        ASSERT_TRUE(RunEventsUntil([&] { return ShownMaximized(pane); }, kWaitMs)) << "the pane was never maximized";
    } else {
        pane.ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(p()) == kIconic && pane.IsIconic(); }, kWaitMs))
            << "the window manager never iconified the pane";
    }

    // Back into the dialog, as a pulled card takes the viewer out of the expanded video.
    pane.ModifyStyle(WS_POPUP, WS_CHILD);
    pane.SetParent(&dialog);
    pane.MoveWindow(inDialog);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunEventsUntil([&] { return ManagedState(d()) == kNormal && Viewable(d()); }, kWaitMs))
        << "the window manager never showed the dialog again";
    EXPECT_FALSE(pane.IsIconic()) << "a child taken for minimized";
    EXPECT_FALSE(pane.IsZoomed()) << "a child taken for maximized";

    pane.Clear();
    expand();
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            const int state = ManagedState(p());
            return state == kIconic || (state == kNormal && Viewable(p()));
        },
        kWaitMs))
        << "the window manager never took the expanded pane again";
    EXPECT_EQ(ManagedState(p()), kNormal) << "mapped iconified: nothing of the pane is in view";
    EXPECT_TRUE(Viewable(p()));
    EXPECT_FALSE(pane.IsIconic()) << "in view, taken for minimized";
    EXPECT_FALSE(pane.IsZoomed()) << "taken for maximized";
    EXPECT_TRUE(PlacedAt(pane, expanded));
    const auto sizes = pane.Only(WM_SIZE);
    ASSERT_FALSE(sizes.empty()) << "the new size was not reported";
    for (const auto& size : sizes)
        EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED))
            << "a size reported as minimized or maximized, " << LOWORD(size.lParam) << "x" << HIWORD(size.lParam);
}

INSTANTIATE_TEST_SUITE_P(States, ParentChangeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Maximized" : "Minimized";
                         });

}  // namespace
