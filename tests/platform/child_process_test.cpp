// A child program's answer through a pipe: what it wrote, how it ended, and
// the bounds (size, time) that keep a misbehaving child from holding the
// caller; the child gets nothing of the caller's but the pipe and the
// standard descriptors.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace child_process_test {

using platform::ChildAnswer;
using platform::RunChildForAnswer;

// The scripts answer on descriptor 3, which is the one handed to RunChildForAnswer. The default
// limit of 20 seconds is far more than a script needs, so a case meant to time out passes its own
// 200 ms.
ChildAnswer RunShell(const std::string& script, std::size_t maxBytes = 1000, int timeLimitMs = 20000)
{
    return RunChildForAnswer("/bin/sh", {"sh", "-c", script}, 3, maxBytes, timeLimitMs);
}

TEST(ChildProcess, HowTheChildEnded)
{
    struct Case {
        const char* name;
        std::string script;
        std::size_t maxBytes;
        int timeLimitMs;
        ChildAnswer::Status status;
        int exitCode;
        int signal;
        std::string output;
    };
    // An exit code is given only for a child that exited, otherwise -1, and a signal only for one
    // that was signalled, otherwise 0. The size bound is inclusive: with a bound of 5, "12345" is
    // an answer and "123456" is TooLong. TooLong drops the output, while TimedOut keeps what had
    // arrived, the "x" of the last case. The exec before sleep replaces the shell, so the sleeper
    // is the child itself and not a grandchild.
    const Case cases[] = {
        {"answers and ends", "printf 'two\\nlines' >&3", 1000, 20000, ChildAnswer::Status::Exited, 0, 0, "two\nlines"},
        {"exactly the bound", "printf 12345 >&3", 5, 20000, ChildAnswer::Status::Exited, 0, 0, "12345"},
        {"its exit status", "printf x >&3; exit 5", 1000, 20000, ChildAnswer::Status::Exited, 5, 0, "x"},
        {"a signal ends it", "printf x >&3; kill -KILL $$", 1000, 20000, ChildAnswer::Status::Signalled, -1,
         SIGKILL, "x"},
        {"a signal it took over from the caller", "kill -TERM $$", 1000, 20000, ChildAnswer::Status::Signalled, -1,
         SIGTERM, ""},
        {"one byte past the bound", "printf 123456 >&3", 5, 20000, ChildAnswer::Status::TooLong, -1, 0, ""},
        {"a flood", "head -c 10000000 /dev/zero >&3", 1000, 20000, ChildAnswer::Status::TooLong, -1, 0, ""},
        {"no answer in time", "exec sleep 30", 1000, 200, ChildAnswer::Status::TimedOut, -1, 0, ""},
        {"answers, closes the pipe and stays", "printf x >&3; exec 3>&-; exec sleep 30", 1000, 200,
         ChildAnswer::Status::TimedOut, -1, 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildAnswer answer = RunShell(c.script, c.maxBytes, c.timeLimitMs);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.exitCode, c.exitCode);
        EXPECT_EQ(answer.signal, c.signal);
        EXPECT_EQ(answer.output, c.output);
    }
}

TEST(ChildProcess, AProgramThatCannotStart)
{
    // A missing file, a device that is not executable and a directory: none can be executed, and
    // the error must name the path.
    for (const char* program : {"/nonexistent/child", "/dev/null", "/"}) {
        SCOPED_TRACE(program);
        const ChildAnswer answer = RunChildForAnswer(program, {"child"}, 3, 1000, 20000);
        EXPECT_EQ(answer.status, ChildAnswer::Status::NotStarted);
        EXPECT_NE(answer.error.find(program), std::string::npos) << answer.error;
    }
    // An empty argument list and a pipe on standard output's descriptor are both answered as not
    // started.
    EXPECT_EQ(RunChildForAnswer("/bin/sh", {}, 3, 1000, 20000).status, ChildAnswer::Status::NotStarted);
    EXPECT_EQ(RunChildForAnswer("/bin/sh", {"sh"}, 1, 1000, 20000).status, ChildAnswer::Status::NotStarted);
}

TEST(ChildProcess, TheChildGetsOnlyThePipeAndTheStandardDescriptors)
{
    // A descriptor of ours without close-on-exec, and a caller that ignores
    // SIGPIPE and blocks SIGTERM: the child has neither.
    // Above the child's descriptor 3, which the pipe takes.
    const int opened = open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    // F_DUPFD picks the lowest free descriptor from 10 up and leaves close-on-exec off in the
    // copy, so the child would inherit it unless it is closed on purpose.
    const int ours = fcntl(opened, F_DUPFD, 10);
    close(opened);
    ASSERT_GE(ours, 10);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    // Ignored signals and the blocked mask both survive an exec, so without a reset the child
    // would start with them. The old settings are kept to be put back.
    sigaction(SIGPIPE, &ignore, &previous);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &term, &mask);

    const std::string fd = std::to_string(ours);
    // The shell inspects itself through /proc/$$: whether the descriptor exists, then its SigBlk
    // and SigIgn sets joined on one line. The read from standard input ends at once and leaves the
    // brackets empty.
    const ChildAnswer answer = RunShell(
        "if [ -e /proc/$$/fd/" + fd + " ]; then printf 'open ' >&3; else printf 'closed ' >&3; fi; "
        "sed -n 's/^\\(SigBlk\\|SigIgn\\):\\t*/ /p' /proc/$$/status | tr -d '\\n' >&3; read line; "
        "printf \" [$line]\" >&3");

    // Put back before the first ASSERT, which returns from the test on failure and would leave the
    // changes to later tests.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGPIPE, &previous, nullptr);
    close(ours);
    ASSERT_EQ(answer.status, ChildAnswer::Status::Exited);
    // "closed <blocked> <ignored> [<standard input>]", the sets in hex.
    char state[16] = {};
    unsigned long long blocked = ~0ull;
    unsigned long long ignored = ~0ull;
    char line[8] = {};
    ASSERT_EQ(std::sscanf(answer.output.c_str(), "%15s %llx %llx %7s", state, &blocked, &ignored, line), 4)
        << answer.output;
    EXPECT_STREQ(state, "closed");
    EXPECT_EQ(blocked, 0u);
    // Signal n is bit n - 1 in these sets, so SIGPIPE, 13, is bit 12. Only that bit is checked
    // here, while the blocked set must be empty as a whole.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_STREQ(line, "[]");  // /dev/null
}

} // namespace child_process_test
