/*
 * Keeps the table from handles to CWnd objects and carries posted messages to the UI thread.
 * Handles come from a counter that only grows, so a destroyed window's handle is never given out
 * again and looks up as null. Posted messages become MessageEvents for a single Pump on the
 * application's thread. The Pump looks the handle up again at delivery and hands the message to
 * DeliverQueued. RunOnUiThread uses the same Pump for blocking cross-thread calls.
 */
#include "platform/win/Registry.h"

#include "platform/win/CDialog.h"
#include "platform/win/CWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace corvane::win {
namespace {

std::mutex g_mutex;
std::unordered_map<HWND, CWnd*> g_windows;
// Starts above zero, so no handle is null. fetch_add gives each caller a distinct value without
// taking the mutex.
std::atomic<std::uintptr_t> g_nextHandle{0x1000};

// Registered once at static initialisation, so the type cannot collide with Qt's own or other
// registered event types.
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(kMessageEvent), hwnd(h), message(m), wParam(w), lParam(l) {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Lives on the UI thread; one receiver keeps every posted message in posting order.
class Pump : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != kMessageEvent) return QObject::event(e);
        auto* m = static_cast<MessageEvent*>(e);
        // The window may be gone between posting and delivery; the message is then dropped.
        if (CWnd* wnd = LookupWindow(m->hwnd)) DeliverQueued(wnd, m->message, m->wParam, m->lParam);
        return true;
    }
};

Pump* ThePump() {
    static Pump* pump = [] {
        auto* p = new Pump;   // kept for the life of the process
        // Moved to the application's thread so that posted events and blocking calls run there.
        // The first call needs a QCoreApplication, which both callers check for first.
        p->moveToThread(QCoreApplication::instance()->thread());
        return p;
    }();
    return pump;
}

}  // namespace

HWND RegisterWindow(CWnd* wnd) {
    const HWND h = reinterpret_cast<HWND>(g_nextHandle.fetch_add(4));
    std::lock_guard lock(g_mutex);
    g_windows[h] = wnd;
    return h;
}

void UnregisterWindow(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    g_windows.erase(hwnd);
}

CWnd* LookupWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard lock(g_mutex);
    const auto it = g_windows.find(hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

bool IsUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!QCoreApplication::instance() || !hwnd) return false;
    {
        std::lock_guard lock(g_mutex);
        // A handle that is not registered is refused at posting time.
        if (!g_windows.count(hwnd)) return false;
    }
    QCoreApplication::postEvent(ThePump(), new MessageEvent(hwnd, message, wParam, lParam));
    return true;
}

void RunOnUiThread(const std::function<void()>& fn) {
    if (IsUiThread()) { fn(); return; }
    // Without an application fn never runs, and callers keep their defaults.
    if (!QCoreApplication::instance()) return;
    // Blocks until fn returns, so calling this from a thread the UI thread is itself waiting on
    // would deadlock.
    QMetaObject::invokeMethod(ThePump(), fn, Qt::BlockingQueuedConnection);
}

LRESULT DeliverQueued(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{wnd->GetSafeHwnd(), message, wParam, lParam};
    const HWND target = msg.hwnd;
    // The target first, then its parents up to and including its top-level window.
    CWnd* top = nullptr;
    for (CWnd* w = wnd; w;) {
        const HWND h = w->GetSafeHwnd();
        // A window that takes the message in PreTranslateMessage ends delivery with 0.
        if (w->PreTranslateMessage(&msg)) return 0;
        // Looked up again because PreTranslateMessage may have destroyed the window. A gone window
        // ends the walk with top null, and a window without WS_CHILD is the top-level one.
        CWnd* again = LookupWindow(h);
        if (!again || (again->GetStyle() & WS_CHILD) == 0) {
            top = again;
            break;
        }
        w = again->GetParent();
    }
    // Keys of another top-level window (not a dialog, which handles its own keys) get the main
    // window's accelerators last, as the application's message loop gives them.
    const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    if (key && top && !dynamic_cast<CDialog*>(top))
        if (CWnd* main = AfxGetMainWnd(); main && main != top && main->PreTranslateMessage(&msg)) return 0;
    // The target is looked up again too: any handler above may have destroyed it.
    CWnd* still = LookupWindow(target);
    return still ? still->SendMessage(message, wParam, lParam) : 0;
}

}  // namespace corvane::win
