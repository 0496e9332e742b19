/*
 * Gives each install test a fresh tree under the system temp directory, named from the process id
 * and the test name so concurrent processes and tests do not collide. SetUp first removes any
 * leftover tree and then creates card, work and outside. TearDown deletes the whole tree.
 */
#pragma once
// A temporary folder with a root (the card), a work folder and an outside folder beside it.

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace installtest {

namespace fs = std::filesystem;

using corvane::testsupport::ReadFile;
using corvane::testsupport::Snapshot;
using corvane::testsupport::WriteFile;

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = fs::temp_directory_path() /
               ("corvane_common_install_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(base);
        root = base / "card";
        work = base / "work";
        outside = base / "outside";
        fs::create_directories(root);
        fs::create_directories(work);
        fs::create_directories(outside);
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base, root, work, outside;
};

}  // namespace installtest
