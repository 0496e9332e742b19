// The test programs' watch on Qt's warnings (tests/support/QtMessages.h): what nobody expects
// fails the running test, from any thread, and is still printed.

#include "tests/support/QtMessages.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtGlobal>

#include <string>
#include <thread>

using corvane::testsupport::ExpectQtMessage;

TEST(QtMessages, AWarningNobodyExpectsFailsTheTestAndIsPrinted) {
    ::testing::internal::CaptureStderr();
    // stderr is captured first so that the printed copy can be read back after the failures are
    // caught.
    EXPECT_NONFATAL_FAILURE(qWarning("a window was asked for what it cannot give"),
                            "Qt warning that no test expects: a window was asked for what it cannot give");
    EXPECT_NONFATAL_FAILURE(qCritical("a critical turn"), "Qt critical message that no test expects: a critical turn");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("a window was asked for what it cannot give"), std::string::npos) << printed;
    EXPECT_NE(printed.find("a critical turn"), std::string::npos) << printed;
}

TEST(QtMessages, AWarningFromAWorkerThreadFailsTheTest) {
    // The failure is raised on the worker thread, which plain EXPECT_NONFATAL_FAILURE does not
    // see.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { qWarning("from a worker"); }).join(),
                                           "no test expects: from a worker");
}

TEST(QtMessages, AnExpectedWarningIsCountedAndFailsNothing) {
    // Matches on the substring, so both messages count, including the one from the worker thread.
    const ExpectQtMessage expected(QtWarningMsg, "meant to come");
    qWarning("this one is meant to come");
    std::thread([] { qWarning("and this one, meant to come as well"); }).join();
    EXPECT_EQ(expected.Count(), 2);
}

TEST(QtMessages, AnExpectedWarningThatNeverComesFailsTheTest) {
    // The check runs when the expectation is destroyed, which the inner block makes happen inside
    // the macro.
    EXPECT_NONFATAL_FAILURE({ const ExpectQtMessage expected(QtWarningMsg, "never sent"); },
                            "expected a Qt warning containing \"never sent\"");
}
