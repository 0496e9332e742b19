#pragma once
// Waiting in tests on threads without an event loop (workers, a test waiting on one).

#include "tests/support/WaitScale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace corvane::testsupport {

// Checks the condition every 2 ms until it holds or timeoutMs have passed (stretched in sanitizer
// builds, WaitScale.h); the condition's last value.
inline bool PollUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledWaitMs(timeoutMs));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// For a wait on a thread that cannot be stopped (it would run on with the test's objects): fails
// the test saying what it waited for, and ends the program at once.
[[noreturn]] inline void FailAndEndProgram(const std::string& awaited, int timeoutMs)
{
    ADD_FAILURE() << "timed out after " << timeoutMs << " ms waiting for " << awaited;
    std::_Exit(1);
}

}  // namespace corvane::testsupport
