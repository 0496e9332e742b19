#pragma once
// What this test process holds in memory, for tests that memory comes back.

#include <cstdlib>
#include <fstream>
#include <string>

// Under AddressSanitizer the allocator is the sanitizer's: it keeps freed memory in
// quarantine, so resident memory says nothing about ours.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_OWN_ALLOCATOR 1
#endif
#endif

namespace corvane::testsupport {

// Resident memory of this process in kB (-1 when it cannot be read).
inline long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

}  // namespace corvane::testsupport
