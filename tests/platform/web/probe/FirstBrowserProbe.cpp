// first_browser_probe <gate file> <page>: makes the first browser of a fresh process while
// the browser's helper processes cannot start (the test's helper waits for the gate file),
// opens the gate once the browser is made, then loads the page. A browser whose making waits
// for a helper is still made: a bound opens the gate for it. Prints two lines:
//   made before its helper started: yes|no
//   page loaded: yes|no
// and exits 0 when both say yes.

#include "platform/web/WebBrowser.h"
#include "platform/web/WebEngineSetup.h"
#include "platform/win/CWnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr auto kHelperBound = std::chrono::seconds(10);
constexpr int kLoadBoundMs = 20000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: first_browser_probe <gate file> <page>\n", stderr);
        return 2;
    }
    const std::string gate = argv[1];
    const auto openGate = [&gate] { std::ofstream(gate) << "open\n"; };

    corvane::web::PrepareWebEngineProcess();
    QApplication app(argc, argv);

    std::mutex lock;
    std::condition_variable changed;
    bool made = false;
    bool openedByBound = false;
    std::thread bound([&] {
        std::unique_lock held(lock);
        if (!changed.wait_for(held, kHelperBound, [&] { return made; })) {
            openedByBound = true;
            openGate();
        }
    });

    CWnd host;
    host.Create(CString(), CString("host"), WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 240}, nullptr, 0);
    bool loaded = false;
    QEventLoop loop;
    corvane::web::WebBrowserEvents events;
    events.navigateComplete = [&](const CString&) { loaded = true; };
    events.documentComplete = [&] { loop.quit(); };
    const auto browser =
        corvane::web::WebBrowser::Create(host.GetSafeHwnd(), 320, 240, TRUE, std::move(events));
    {
        std::lock_guard held(lock);
        made = true;
    }
    changed.notify_all();
    bound.join();
    openGate();
    std::printf("made before its helper started: %s\n", openedByBound ? "no" : "yes");

    if (browser && browser->Navigate(CString(argv[2])) == corvane::web::S_OK) {
        QTimer::singleShot(kLoadBoundMs, &loop, &QEventLoop::quit);
        if (!loaded) loop.exec();
    }
    std::printf("page loaded: %s\n", loaded ? "yes" : "no");
    std::fflush(stdout);
    return !openedByBound && loaded ? 0 : 1;
}
