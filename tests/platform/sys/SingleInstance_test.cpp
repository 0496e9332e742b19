/*
 * Checks the single-instance lock within one process and across processes. In one process, a
 * second CSingleInstance of the same name is refused until the first releases. Across processes, a
 * lock taken by a forked child shows in IsRunning and is gone once that child is killed. The
 * fixture points XDG_RUNTIME_DIR at a fresh temporary folder, so LockPath resolves under m_folder
 * and separate runs never see each other's locks.
 */
#include "platform/sys/SingleInstance.h"
#include "tests/support/TempFolderEnv.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using corvane::CSingleInstance;

namespace {

class SingleInstanceTest : public corvane::testsupport::TempFolderEnv {
protected:
    SingleInstanceTest() : TempFolderEnv("XDG_RUNTIME_DIR", "/tmp/corvane_rt_XXXXXX") {}
};

}  // namespace

TEST_F(SingleInstanceTest, SecondHolderIsRefusedUntilFirstReleases) {
    EXPECT_FALSE(CSingleInstance::IsRunning("test_app"));
    CSingleInstance first("test_app");
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_EQ(CSingleInstance::LockPath("test_app"), m_folder / "test_app.lock");
    EXPECT_TRUE(CSingleInstance::IsRunning("test_app"));
    CSingleInstance second("test_app");
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_FALSE(CSingleInstance::IsRunning("other_app"));
    first.Release();
    EXPECT_FALSE(CSingleInstance::IsRunning("test_app"));
    EXPECT_TRUE(second.TryAcquire());
}

TEST_F(SingleInstanceTest, LockHeldByAnotherProcessIsSeenAndDiesWithIt) {
    // The child writes one byte to ready saying whether it got the lock. Nothing is ever written
    // to quit, so the child blocks in read until SIGKILL ends it.
    int ready[2], quit[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(quit), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSingleInstance holder("viewer");
        const char ok = holder.TryAcquire() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(quit[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_TRUE(CSingleInstance::IsRunning("viewer"));
    CSingleInstance mine("viewer");
    EXPECT_FALSE(mine.TryAcquire());
    ::kill(child, SIGKILL);   // a crash must not leave the lock behind
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(CSingleInstance::IsRunning("viewer"));
    EXPECT_TRUE(mine.TryAcquire());
    for (int fd : {ready[0], ready[1], quit[0], quit[1]}) ::close(fd);
}
