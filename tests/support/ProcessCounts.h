#pragma once
// What this process holds that a join or a close gives back (threads, open descriptors, any
// count a test keeps), and a wait for such a count to come back. The kernel may still list a
// thread that was just joined in /proc/self/task, and what a closed pipeline held goes a
// moment after the close returns: a count taken at once can see either, so tests wait for it.

#include "tests/support/PollUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace corvane::testsupport {

inline int EntriesOf(const char* folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

// Threads of this process.
inline int ThreadCount() { return EntriesOf("/proc/self/task"); }

// Open descriptors of this process (the listing's own among them, every time alike).
inline int OpenDescriptorCount() { return EntriesOf("/proc/self/fd"); }

// Runs a check until it holds or the time is up, returning its last value: PollUntil, or a
// wait that runs the Qt event loop when what is given back comes through it.
using ConditionWait = std::function<bool(const std::function<bool()>&, int)>;

// Waits until count() is at most `limit`; on time-out fails, naming what it waited for and the
// last count seen.
inline ::testing::AssertionResult CountComesBackTo(const std::string& what, const std::function<long()>& count,
                                                   long limit, int timeoutMs = 5000,
                                                   const ConditionWait& wait = PollUntil)
{
    long last = 0;
    if (wait([&] { return (last = count()) <= limit; }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "timed out after " << timeoutMs << " ms waiting for " << what
                                         << " to come back to " << limit << "; the last count was " << last;
}

}  // namespace corvane::testsupport
