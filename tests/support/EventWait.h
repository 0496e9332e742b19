#pragma once
// Waiting in tests for something the Qt event loop brings about.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace corvane::testsupport {

// Runs the event loop until the condition holds or timeoutMs have passed; the condition's
// last value.
inline bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace corvane::testsupport
