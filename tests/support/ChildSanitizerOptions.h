#pragma once
// The AddressSanitizer options of a program a test starts with options of its own: this
// process's come first, which send the child's reports where the test program reads them
// (tests/support/TestEnvironment.cpp); the test's own follow and win.

#include <cstdlib>
#include <string>

namespace corvane::testsupport {

inline std::string ChildSanitizerOptions(const std::string& own) {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return inherited && *inherited ? std::string(inherited) + ':' + own : own;
}

}  // namespace corvane::testsupport
