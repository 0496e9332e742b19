#pragma once
// Runs an outside program (the baseline a benchmark compares against) in the same run: its
// times, or what it prints.

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::bench {

inline double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// A null-terminated argument vector over args, for posix_spawn.
inline std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

struct ProgramRun {
    bool started = false;
    bool succeeded = false;   // exited with status 0
    double wall = 0, cpu = 0; // seconds
};

// Runs the program args[0] (found on PATH) with args[1..] and its output thrown away (its
// error output too when quiet); the wall and CPU seconds it took.
inline ProgramRun RunProgram(const std::vector<std::string>& args, bool quiet = false) {
    std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProgramRun run;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    run.started = true;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid) return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpu = Seconds(u.ru_utime) + Seconds(u.ru_stime);
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// What the program args[0] (a path, or found on PATH) writes on its output; its error output
// goes to ours. Empty unless it exited with status 0.
inline std::string ProgramOutput(const std::vector<std::string>& args) {
    std::vector<char*> argv = ArgvOf(args);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    char chunk[4096];
    for (ssize_t n; rc == 0 && (n = read(pipeFds[0], chunk, sizeof chunk)) != 0;)
        if (n > 0) output.append(chunk, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    close(pipeFds[0]);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return output;
}

// Wall seconds of RunProgram; -1 when the program cannot be started.
inline double ProgramSeconds(const std::vector<std::string>& args) {
    const ProgramRun run = RunProgram(args);
    return run.started ? run.wall : -1;
}

}  // namespace corvane::bench
