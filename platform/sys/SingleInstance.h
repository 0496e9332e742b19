#pragma once
// Single instance by an exclusive lock on a file in the user's runtime folder. The lock goes
// with the process: a crashed holder leaves no stale lock behind.

#include <filesystem>
#include <string>

namespace corvane {

// The viewer's instance name; the launcher asks "is the viewer running" with it.
inline constexpr char kViewerInstanceName[] = "MUTEX_CORVANE";

class CSingleInstance {
public:
    explicit CSingleInstance(std::string name);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this object now holds the lock (or already held it); false when another
    // process (or another holder in this one) has it, or the lock file cannot be opened.
    bool TryAcquire();
    bool IsHeld() const { return m_fd >= 0; }
    void Release();

    // Whether some holder has the lock now, without keeping it.
    static bool IsRunning(const std::string& name);
    // <runtime folder>/<name>.lock
    static std::filesystem::path LockPath(const std::string& name);

private:
    std::string m_name;
    int m_fd = -1;
};

}  // namespace corvane
