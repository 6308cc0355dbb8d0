/*
 * Runs a child program and collects what it writes to one pipe, under a single deadline that
 * covers both the reading and the wait for its end. RunChildForAnswer prepares the pipe and the
 * spawn settings, starts the child, reads until end of file, then polls for the exit status. Once
 * the child runs, each return has either reaped it or found that waitpid cannot report on it.
 * ChildPipeEnd and ChildSpawnSetup release descriptors and spawn objects on the early returns as
 * well.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

extern char** environ;

namespace platform {

namespace {

// The monotonic clock is used so that setting the system time cannot stretch or shorten the limit.
int64_t child_clock_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Closes a descriptor once, on every path.
struct ChildPipeEnd {
    int fd = -1;
    ChildPipeEnd() = default;
    explicit ChildPipeEnd(int value) : fd(value) {}
    ChildPipeEnd(const ChildPipeEnd&) = delete;
    ChildPipeEnd& operator=(const ChildPipeEnd&) = delete;
    ~ChildPipeEnd() { reset(); }
    void reset(int value = -1)
    {
        if (fd >= 0)
            close(fd);
        fd = value;
    }
};

// The spawn's attribute and file actions, destroyed on every path.
struct ChildSpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool actionsMade = false;
    bool attributesMade = false;
    ChildSpawnSetup() = default;
    ChildSpawnSetup(const ChildSpawnSetup&) = delete;
    ChildSpawnSetup& operator=(const ChildSpawnSetup&) = delete;
    ~ChildSpawnSetup()
    {
        if (actionsMade)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesMade)
            posix_spawnattr_destroy(&attributes);
    }
};

// Blocks until the child ends, retrying when a signal interrupts the wait; -1 stands for a status
// that could not be had.
int reap_child(pid_t pid)
{
    int status = 0;
    pid_t got;
    do
        got = waitpid(pid, &status, 0);
    while (got < 0 && errno == EINTR);
    return got == pid ? status : -1;
}

void kill_and_reap_child(pid_t pid)
{
    kill(pid, SIGKILL);
    reap_child(pid);
}

// A status of -1 must be tested before the W macros, which would decode it as if it were real.
// ReadFailed therefore also covers a child whose end waitpid could not report.
void take_child_status(int status, ChildAnswer& answer)
{
    if (status != -1 && WIFEXITED(status)) {
        answer.status = ChildAnswer::Status::Exited;
        answer.exitCode = WEXITSTATUS(status);
    } else if (status != -1 && WIFSIGNALED(status)) {
        answer.status = ChildAnswer::Status::Signalled;
        answer.signal = WTERMSIG(status);
    } else {
        answer.status = ChildAnswer::Status::ReadFailed;
        answer.error = "the child's end could not be learnt";
    }
}

} // namespace

ChildAnswer RunChildForAnswer(const std::string& program, const std::vector<std::string>& arguments, int answerFd,
                              std::size_t maxBytes, int timeLimitMs)
{
    ChildAnswer answer;
    if (program.empty() || arguments.empty() || answerFd < 3) {
        answer.error = "no program to start";
        return answer;
    }
    int ends[2];
    // Close-on-exec from the start keeps a program started by another thread at the same moment
    // from inheriting the write end, which would hold off end of file here.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        answer.error = std::string("no pipe: ") + std::strerror(errno);
        return answer;
    }
    ChildPipeEnd reading(ends[0]);
    ChildPipeEnd writing(ends[1]);
    // The write end lies above answerFd, so that moving it there can neither
    // be a no-op (which would keep close-on-exec) nor land on another end.
    if (writing.fd <= answerFd) {
        const int moved = fcntl(writing.fd, F_DUPFD_CLOEXEC, answerFd + 1);
        if (moved < 0) {
            answer.error = std::string("no pipe: ") + std::strerror(errno);
            return answer;
        }
        writing.reset(moved);
    }

    ChildSpawnSetup setup;
    setup.actionsMade = posix_spawn_file_actions_init(&setup.actions) == 0;
    // The attributes are made only after the file actions, so the one test below covers both.
    setup.attributesMade = setup.actionsMade && posix_spawnattr_init(&setup.attributes) == 0;
    if (!setup.attributesMade) {
        answer.error = "no spawn attributes";
        return answer;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t every;
    sigfillset(&every);
    // The actions run in the child in the order added. The dup2 must precede the closing of
    // everything above answerFd, because the original write end lies there; the copy it makes has
    // no close-on-exec. With answerFd 5, descriptors 3 and 4 are closed one by one, then all from
    // 6 up.
    bool ready = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_adddup2(&setup.actions, writing.fd, answerFd) == 0;
    for (int fd = 3; ready && fd < answerFd; ++fd)
        ready = posix_spawn_file_actions_addclose(&setup.actions, fd) == 0;
    // Nothing else of ours (the single-instance lock, sockets, files) goes
    // with it.
    ready = ready && posix_spawn_file_actions_addclosefrom_np(&setup.actions, answerFd + 1) == 0 &&
            posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&setup.attributes, &every) == 0 &&
            posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    if (!ready) {
        answer.error = "no spawn attributes";
        return answer;
    }

    // The pointers refer to the caller's strings, which outlive the spawn call; the list must end
    // with a null.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (spawned != 0) {
        answer.error = program + ": " + std::strerror(spawned);
        return answer;
    }
    // The parent's own write end has to go, or read would never report end of file after the child
    // closes its copy.
    writing.reset();

    // Every way of giving up on the child ends it and reaps it first.
    const auto give_up = [&](ChildAnswer::Status status, std::string error = std::string()) {
        kill_and_reap_child(pid);
        answer.status = status;
        answer.error = std::move(error);
        return answer;
    };
    // A limit of zero or less puts the deadline at now, so the first check below kills the child
    // and answers TimedOut.
    const int64_t deadline = child_clock_ms() + (timeLimitMs > 0 ? timeLimitMs : 0);
    char chunk[4096];
    for (;;) {
        const int64_t left = deadline - child_clock_ms();
        if (left <= 0)
            return give_up(ChildAnswer::Status::TimedOut);
        pollfd watch{reading.fd, POLLIN, 0};
        const int ready_count = poll(&watch, 1, int(left));
        if (ready_count < 0 && errno == EINTR)
            continue;
        if (ready_count < 0)
            return give_up(ChildAnswer::Status::ReadFailed,
                           std::string("the pipe could not be watched: ") + std::strerror(errno));
        if (ready_count == 0)
            continue;  // the deadline is checked above
        const ssize_t got = read(reading.fd, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return give_up(ChildAnswer::Status::ReadFailed,
                           std::string("the pipe could not be read: ") + std::strerror(errno));
        if (got == 0)
            break;
        // Exactly maxBytes is allowed. With a bound of 10 and 8 bytes held, a read of 3 makes 11,
        // so the output is dropped and the child killed. A timeout, by contrast, keeps what was
        // read so far.
        if (answer.output.size() + size_t(got) > maxBytes) {
            answer.output.clear();
            return give_up(ChildAnswer::Status::TooLong);
        }
        answer.output.append(chunk, size_t(got));
    }

    // The pipe is closed; the child has the rest of the time to end.
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            take_child_status(status, answer);
            return answer;
        }
        if (got < 0 && errno != EINTR) {
            take_child_status(-1, answer);
            return answer;
        }
        // waitpid has no time limit of its own, so it is asked without blocking, with a 5 ms pause
        // between tries, until the deadline passes.
        if (child_clock_ms() >= deadline)
            return give_up(ChildAnswer::Status::TimedOut);
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace platform
