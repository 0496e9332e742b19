#pragma once
// Sets the process's time zone (TZ) for a scope and restores what was there before.

#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace corvane::testsupport {

class TzGuard {
public:
    explicit TzGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TzGuard() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    TzGuard(const TzGuard&) = delete;
    TzGuard& operator=(const TzGuard&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

}  // namespace corvane::testsupport
