#pragma once
// Waiting in tests on threads without an event loop (workers, a test waiting on one).

#include <chrono>
#include <functional>
#include <thread>

namespace corvane::testsupport {

// Checks the condition every 2 ms until it holds or timeoutMs have passed; the condition's last
// value.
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
