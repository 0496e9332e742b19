#pragma once
// A fixture that points an environment variable (XDG_CONFIG_HOME, XDG_RUNTIME_DIR) at a fresh
// temporary folder for one test, then puts back what the variable was and removes the folder.

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace corvane::testsupport {

class TempFolderEnv : public ::testing::Test {
protected:
    // pattern is a mkdtemp template ("/tmp/name-XXXXXX").
    TempFolderEnv(const char* variable, std::string pattern) : m_variable(variable), m_pattern(std::move(pattern)) {}

    void SetUp() override {
        std::string folder = m_pattern;
        ASSERT_NE(::mkdtemp(folder.data()), nullptr) << m_pattern;
        m_folder = folder;
        m_env.emplace(m_variable, m_folder.string());
    }
    void TearDown() override {
        m_env.reset();
        if (m_folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        EXPECT_FALSE(ec) << "could not remove " << m_folder << ": " << ec.message();
    }

    std::filesystem::path m_folder;

private:
    const char* m_variable;
    std::string m_pattern;
    std::optional<ScopedEnv> m_env;
};

}  // namespace corvane::testsupport
