#include "platform/win/testing/TestApp.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

namespace corvane::wintest {

QApplication& EnsureApplication() {
    static int argc = 1;
    static char name[] = "corvane-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);   // lives for the process
        // The offscreen platform keeps a pointer of its own at (10, 10) that synthetic input never
        // moves: a window shown there would count as under the pointer for good.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QCursor::setPos(-10000, -10000);
            // The platform reports that move later, as a window system does; taken at some later
            // point, it would stand for the synthetic pointer's last place, and Qt would precede
            // the next synthetic press with a move of its own. It is taken now.
            QCoreApplication::processEvents();
        }
        return a;
    }();
    return *app;
}

void ProcessEvents(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (timer.elapsed() < ms) QThread::msleep(2);
    } while (timer.elapsed() < ms);
}

}  // namespace corvane::wintest
