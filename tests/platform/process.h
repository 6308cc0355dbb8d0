/*
 * Starts a child program, optionally with its standard output on a pipe, and turns its end into an
 * exit code. run_process reads the pipe to its end before it waits, since a child facing a full
 * pipe would not finish. A caller of start_process must pass the result to wait_process, which
 * reaps the child, and must close the descriptor it got.
 */
#pragma once
// Runs a program with arguments and collects its exit status and output.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace platform_testing {

struct ProcessResult {
    int exit_code = -1;   // -1 when it did not end normally
    std::string output;
};

// The first argument is the program's path, used without a search of PATH, so args must not be
// empty. The result is -1 when the start fails.
inline pid_t start_process(const std::vector<std::string>& args, int* output_fd = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_fds[2] = {-1, -1};
    if (output_fd && pipe(pipe_fds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    }
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (output_fd) {
        // The parent has to drop its own write end, or reading would never reach end of file.
        close(pipe_fds[1]);
        *output_fd = pipe_fds[0];
    }
    return child;
}

inline int wait_process(pid_t child)
{
    int status = 0;
    // A failed start, a failed wait and death by a signal all come out as -1.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline ProcessResult run_process(const std::vector<std::string>& args)
{
    ProcessResult result;
    int fd = -1;
    pid_t child = start_process(args, &fd);
    char buffer[4096];
    ssize_t got;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(got));
    if (fd >= 0)
        close(fd);
    result.exit_code = wait_process(child);
    return result;
}

} // namespace platform_testing
