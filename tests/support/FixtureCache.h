#pragma once
// Fixtures that the tests of one program share across processes. CTest starts every test in a
// process of its own, so a fixture made in SetUpTestSuite would be made again for each test;
// here it is made once, into the build's test folder, and kept for later tests and runs:
//   <test folder>/fixture-cache/<program>/<key>-<stamp>
// The stamp is the size and time of the files that make the fixture (the test program itself
// unless told otherwise), so a rebuild makes it afresh and removes the one it replaces. One
// process makes a fixture while the others that need it wait; it is made in a folder beside and
// renamed into place when whole, so a process stopped half-way leaves no fixture to be used.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace corvane::testsupport {

// Makes the fixture in an empty folder that exists; false with *error set on failure.
using FixtureMaker = std::function<bool(const std::filesystem::path& folder, std::string* error)>;

// The folder that holds the fixture named key, made by make when not there yet; an empty path
// with *error set when it could not be made. Tests read the fixture and must not change it.
inline std::filesystem::path CachedFixture(const std::string& key, const FixtureMaker& make, std::string* error,
                                           std::vector<std::filesystem::path> madeBy = {}) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        *error = "cannot find the test program: " + ec.message();
        return {};
    }
    if (madeBy.empty()) madeBy.push_back(program);
    std::string stamp;
    for (const fs::path& file : madeBy) {
        const auto size = fs::file_size(file, ec);
        const auto time = ec ? fs::file_time_type{} : fs::last_write_time(file, ec);
        if (ec) {
            *error = "cannot stamp the fixture with " + file.string() + ": " + ec.message();
            return {};
        }
        char part[64];
        std::snprintf(part, sizeof part, "%llx.%llx", static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(time.time_since_epoch().count()));
        stamp += (stamp.empty() ? "" : "-") + std::string(part);
    }
    const fs::path root = program.parent_path() / "fixture-cache" / program.filename();
    const std::string name = key + "-" + stamp;
    const fs::path folder = root / name;
    if (fs::is_directory(folder, ec)) return folder;

    // One process makes it while the others wait for it; the lock ends with its holder.
    fs::create_directories(root, ec);
    const int lock = ::open((root / ("." + key + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        *error = "cannot open the lock of the fixture " + key;
        return {};
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    while (::flock(lock, LOCK_EX) != 0)
        if (errno != EINTR) {
            *error = "cannot lock the fixture " + key;
            return {};
        }
    if (fs::is_directory(folder, ec)) return folder;

    // What a process stopped while making it left behind.
    std::vector<fs::path> unfinished;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.path().filename().string().rfind("." + key + "-", 0) == 0) unfinished.push_back(entry.path());
    for (const fs::path& old : unfinished) fs::remove_all(old, ec);

    const fs::path making = root / ("." + name + "." + std::to_string(::getpid()));
    if (!fs::create_directory(making, ec)) {
        *error = "cannot make " + making.string() + ": " + ec.message();
        return {};
    }
    std::string why;
    if (!make(making, &why)) {
        fs::remove_all(making, ec);
        *error = "cannot make the fixture " + key + ": " + why;
        return {};
    }
    fs::rename(making, folder, ec);
    if (ec) {
        fs::remove_all(making, ec);
        *error = "cannot put the fixture " + key + " in place at " + folder.string();
        return {};
    }
    // The fixtures this one replaces, made by earlier builds: the same key with another stamp.
    std::vector<fs::path> replaced;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string other = entry.path().filename().string();
        if (other == name || other.rfind(key + "-", 0) != 0 || other.size() == key.size() + 1) continue;
        if (other.find_first_not_of("0123456789abcdef.-", key.size() + 1) == std::string::npos)
            replaced.push_back(entry.path());
    }
    for (const fs::path& old : replaced) fs::remove_all(old, ec);
    return folder;
}

}  // namespace corvane::testsupport
