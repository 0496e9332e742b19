/*
 * Holds or probes an exclusive flock on <runtime folder>/<name>.lock. TryAcquire keeps the open
 * descriptor, and with it the lock, until Release or destruction. IsRunning opens the same file,
 * tries the lock without blocking, and gives it back at once.
 */
#include "platform/sys/SingleInstance.h"

#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

namespace {

int OpenLockFile(const std::string& name) {
    const std::filesystem::path path = CSingleInstance::LockPath(name);
    // O_NOFOLLOW refuses a symbolic link at the lock path. The file is created 0600 when missing
    // and is never deleted here.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

CSingleInstance::CSingleInstance(std::string name) : m_name(std::move(name)) {}

CSingleInstance::~CSingleInstance() { Release(); }

std::filesystem::path CSingleInstance::LockPath(const std::string& name) {
    return RuntimeFolder() / (name + ".lock");
}

bool CSingleInstance::TryAcquire() {
    if (m_fd >= 0) return true;
    const int fd = OpenLockFile(m_name);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CSingleInstance::Release() {
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool CSingleInstance::IsRunning(const std::string& name) {
    const int fd = OpenLockFile(name);
    if (fd < 0) return false;
    bool running = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        running = (errno == EWOULDBLOCK);
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return running;
}

}  // namespace corvane
