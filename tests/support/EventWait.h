#pragma once
// Waiting in tests for something the Qt event loop brings about.

#include "tests/support/WaitScale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace corvane::testsupport {

// Runs the event loop until the condition holds or timeoutMs have passed (stretched in sanitizer
// builds, WaitScale.h); the condition's last value.
inline bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(ScaledWaitMs(timeoutMs));
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

}  // namespace corvane::testsupport
