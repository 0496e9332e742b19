#pragma once
// Runs a program to its end with a deadline, for tests that start whole programs or scripts.
// The child leads its own process group, so that what it starts (a viewer, Chromium's helpers)
// is ended with it when the deadline passes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace corvane::testsupport {

struct ChildRun {
    bool started = false;
    bool timedOut = false;   // killed at the deadline, with all it started
    int exitCode = -1;       // -1 unless it exited on its own
};

struct ChildOptions {
    std::vector<std::string> argv;                                  // argv[0] is the program's path
    std::map<std::string, std::optional<std::string>> environment;   // over this process's; nullopt unsets
    std::filesystem::path folder;                                    // working folder; empty: this one
    std::filesystem::path output;                                    // stdout and stderr; empty: /dev/null
    std::chrono::milliseconds deadline{20000};
};

inline ChildRun RunChild(const ChildOptions& o) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string kv(*e);
        const auto eq = kv.find('=');
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [name, value] : o.environment) {
        if (value) vars[name] = *value;
        else vars.erase(name);
    }
    std::vector<std::string> flat;
    for (const auto& [k, v] : vars) flat.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : flat) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = o.argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string output = o.output.empty() ? std::string("/dev/null") : o.output.string();

    ChildRun run;
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (!o.folder.empty() && ::chdir(o.folder.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    run.started = true;
    const auto deadline = std::chrono::steady_clock::now() + o.deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.timedOut = true;
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);   // whatever it left running
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace corvane::testsupport
