/*
 * Runs an executable as a child process fed through two pipes and collects its exit code.
 * StartHelper leaves the write ends in the HelperProcess, CloseHelperInput ends one input early,
 * and WaitForHelper closes what remains and reaps the child.
 */
#include "platform/helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

extern char** environ;

namespace platform {

namespace {

void close_pair(int fds[2])
{
    close(fds[0]);
    close(fds[1]);
}

} // namespace

bool StartHelper(const char* path, HelperProcess& helper)
{
    helper = HelperProcess();
    if (path == nullptr || path[0] != '/' || access(path, X_OK) != 0)
        return false;
    int first[2];
    int second[2];
    // Close-on-exec keeps the write ends out of the helper, which would otherwise hold its own
    // input open and never see its end.
    if (pipe2(first, O_CLOEXEC) != 0)
        return false;
    if (pipe2(second, O_CLOEXEC) != 0) {
        close_pair(first);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close_pair(first);
        close_pair(second);
        return false;
    }
    if (pid == 0) {
        // The child: the read ends become 3 and 4 (dup2 clears close-on-exec),
        // the fatal signals are the system's own again.
        // Both read ends move above 4 first, so neither dup2 can overwrite
        // the other.
        int read_first = fcntl(first[0], F_DUPFD_CLOEXEC, 10);
        int read_second = fcntl(second[0], F_DUPFD_CLOEXEC, 10);
        if (read_first < 0 || read_second < 0 || dup2(read_first, 3) < 0 || dup2(read_second, 4) < 0)
            _exit(127);
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT, SIGPIPE, SIGALRM})
            sigaction(sig, &plain, nullptr);
        // A blocked signal would stay blocked across execve.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        char* const argv[] = {const_cast<char*>(path), nullptr};
        execve(path, argv, environ);
        // Unlike exit, _exit leaves the parent's copied exit handlers and stdio buffers alone.
        _exit(127);
    }
    close(first[0]);
    close(second[0]);
    helper.pid = pid;
    helper.first = first[1];
    helper.second = second[1];
    return true;
}

void CloseHelperInput(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

int WaitForHelper(HelperProcess& helper)
{
    // Closed before waiting, since a helper that reads to the end of its input would otherwise
    // never exit.
    CloseHelperInput(helper.first);
    CloseHelperInput(helper.second);
    if (helper.pid <= 0)
        return -1;
    int status = 0;
    pid_t got;
    do
        got = waitpid(helper.pid, &status, 0);
    while (got < 0 && errno == EINTR);
    helper.pid = -1;
    // A helper killed by a signal gives -1.
    return got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
