/*
 * Shared fixture: the application is ensured once per suite, and pending events run after each
 * test.
 */
#pragma once

#include "platform/win/testing/TestApp.h"

#include <gtest/gtest.h>

class WinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { corvane::wintest::EnsureApplication(); }
    void TearDown() override { corvane::wintest::ProcessEvents(); }
};
