#pragma once
// Waiting in tests for something the Qt event loop brings about.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <functional>
#include <thread>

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

// For threads without an event loop (workers, a test waiting on one): checks the condition every
// 2 ms until it holds or timeoutMs have passed; the condition's last value.
inline bool PollUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace corvane::testsupport
