#pragma once
// Sets an environment variable (or unsets it: nullopt) for a while and puts back what was there,
// or its absence: a test that points a variable into its own temporary folder leaves no later
// test pointing at a folder that is gone.

#include <stdlib.h>

#include <optional>
#include <string>

namespace corvane::testsupport {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* before = ::getenv(name)) m_before = before;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_before) ::setenv(m_name.c_str(), m_before->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_before;
};

}  // namespace corvane::testsupport
