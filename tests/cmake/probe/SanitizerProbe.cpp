// Run by SanitizerReports_test as a test program of its own: starts the faulty program named by
// CORVANE_PLANTED_FAULT and drops how it ends, as a test that reads a child's status or output
// only in part does.

#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Probe, StartsAFaultyChildAndDropsHowItEnds) {
    const char* kind = std::getenv("CORVANE_PLANTED_FAULT");
    ASSERT_NE(kind, nullptr);
    corvane::testsupport::ChildOptions o;
    o.argv = {CORVANE_SANITIZER_FAULT, kind};
    ASSERT_TRUE(corvane::testsupport::RunChild(o).started);
}
