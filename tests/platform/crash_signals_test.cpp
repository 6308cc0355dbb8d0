// The fatal-signal handler, the module lookup over the maps text and the
// handler's number formatting. Crashes happen in forked children only.
#include "platform/crash_signals.h"
#include "platform/process_maps.h"
#include "platform/signal_text.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace crash_signals_test {

namespace {

// Takes a plain function pointer, which only lambdas without captures convert to. The result is
// copied out by size before the local buffer goes.
std::string formatted(void (*append)(platform::SignalText&))
{
    char buffer[64];
    platform::SignalText text(buffer, sizeof buffer);
    append(text);
    return std::string(text.Data(), text.Size());
}

TEST(SignalText, FormatsNumbersByHand)
{
    EXPECT_EQ("0000001A", formatted([](platform::SignalText& t) { t.AppendHex(0x1A, 8); }));
    // The width is a minimum: 0x1A is padded to eight digits, but these twelve digits are not cut
    // to eight.
    EXPECT_EQ("7FFF12345678", formatted([](platform::SignalText& t) { t.AppendHex(0x7FFF12345678ull, 8); }));
    EXPECT_EQ("0", formatted([](platform::SignalText& t) { t.AppendHex(0, 1); }));
    EXPECT_EQ("c0000005", formatted([](platform::SignalText& t) { t.AppendHexLower(0xC0000005); }));
    // The smallest value has no positive counterpart in 64 bits, so negating it before taking
    // digits would overflow.
    EXPECT_EQ("-9223372036854775808",
              formatted([](platform::SignalText& t) { t.AppendDecimal(INT64_MIN); }));
    EXPECT_EQ("07 12", formatted([](platform::SignalText& t) {
                  t.AppendTwoDigits(7);
                  t.AppendChar(' ');
                  t.AppendTwoDigits(12);
              }));
}

TEST(SignalText, StopsAtItsCapacity)
{
    // Six bytes hold five characters and the terminator: "abc" fits, and of "defgh" only "de"
    // does.
    char buffer[6];
    platform::SignalText text(buffer, sizeof buffer);
    text.Append("abc");
    EXPECT_FALSE(text.Truncated());
    text.Append("defgh");
    EXPECT_TRUE(text.Truncated());
    EXPECT_STREQ("abcde", text.Data());
}

const char kMaps[] =
    "55d0c0a00000-55d0c0a10000 r--p 00000000 08:01 1234   /opt/brannoc/brannoc\n"
    "55d0c0a10000-55d0c0b00000 r-xp 00010000 08:01 1234   /opt/brannoc/brannoc\n"
    "55d0c0b00000-55d0c0b20000 r--p 00100000 08:01 1234   /opt/brannoc/brannoc\n"
    "55d0c1000000-55d0c1100000 rw-p 00000000 00:00 0      [heap]\n"
    "7f0000000000-7f0000028000 r--p 00000000 08:01 99     /usr/lib/x86_64-linux-gnu/libc.so.6\n"
    "7f0000028000-7f000019d000 r-xp 00028000 08:01 99     /usr/lib/x86_64-linux-gnu/libc.so.6\n"
    "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0      [stack]";

TEST(ProcessMaps, FindsTheMappingAndItsIndexWithinTheModule)
{
    struct Case {
        uint64_t address;
        bool found;
        const char* path;
        unsigned section;
        uint64_t offset;
    };
    // Section is the mapping's place among those of its module, from 1, and offset is the distance
    // from that mapping's start, not from the file's. So 0x55d0c0a1001a in the second mapping
    // gives 0x1A, although that mapping begins 0x10000 into the file. The count starts again for
    // each module: libc's second mapping gives section 2 and 0x7f0000030000 - 0x7f0000028000 =
    // 0x8000.
    const Case cases[] = {
        {0x55d0c0a00000, true, "/opt/brannoc/brannoc", 1, 0},
        {0x55d0c0a1001a, true, "/opt/brannoc/brannoc", 2, 0x1A},
        {0x55d0c0b1ffff, true, "/opt/brannoc/brannoc", 3, 0x1FFFF},
        {0x7f0000030000, true, "/usr/lib/x86_64-linux-gnu/libc.so.6", 2, 0x8000},
        {0x55d0c1000010, false, "", 0, 0},  // the heap is no module
        {0x7ffc00000100, false, "", 0, 0},  // nor the stack, on the unended last line
        {0x10, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Whole, and fed in pieces of three bytes, as the reads may split it.
        platform::ModuleLocation whole;
        EXPECT_EQ(c.found, platform::FindModuleInMaps(kMaps, sizeof kMaps - 1, c.address, whole));
        platform::MapsScanner scanner(c.address);
        for (size_t at = 0; at < sizeof kMaps - 1; at += 3)
            scanner.Feed(kMaps + at, std::min<size_t>(3, sizeof kMaps - 1 - at));
        // The last line has no newline, so it is complete only once Finish says that no more text
        // comes.
        EXPECT_EQ(c.found, scanner.Finish());
        const platform::ModuleLocation* both[] = {&whole, &scanner.Location()};
        // An address that is not found must leave an empty path and zeros in both results.
        for (const platform::ModuleLocation* where : both) {
            EXPECT_STREQ(c.path, where->path);
            EXPECT_EQ(c.section, where->section);
            EXPECT_EQ(c.offset, where->offset);
        }
    }
    EXPECT_STREQ("libc.so.6", platform::FileNamePart("/usr/lib/x86_64-linux-gnu/libc.so.6"));
    EXPECT_STREQ("", platform::FileNamePart(""));
}

TEST(ProcessMaps, SkipsMalformedAndOverlongLines)
{
    // The overlong line covers the same range as the good one, so a scanner that took it, whole or
    // cut short, would report the wrong path. The offset is 0x1800 - 0x1000 = 0x800.
    std::string text = "zzzz-55d0 r-xp 0 0 0 /bad\n";
    text += "1000-2000 r-xp 00000000 08:01 1 /" + std::string(5000, 'x') + "\n";
    text += "1000-2000 r-xp 00000000 08:01 1 /lib/good.so\n";
    platform::ModuleLocation where;
    ASSERT_TRUE(platform::FindModuleInMaps(text.data(), text.size(), 0x1800, where));
    EXPECT_STREQ("/lib/good.so", where.path);
    EXPECT_EQ(0x800u, where.offset);
}

TEST(ProcessMaps, FindsThisProgramsOwnCode)
{
    platform::ModuleLocation where;
    ASSERT_TRUE(platform::FindModule(reinterpret_cast<uint64_t>(&platform::FindModule), where));
    EXPECT_GE(where.section, 1u);
    EXPECT_STREQ("platform_tests", platform::FileNamePart(where.path));
}

// What the child's handler saw, sent to the parent through a pipe.
struct Seen {
    // Sent as raw bytes. Reader and writer are the same program on both sides of a fork, so the
    // layout agrees.
    int signal;
    int code;
    bool stack_overflow;
    bool on_alternate_stack;
    int frames;
    bool module_found;
};

// Set in the child before the handler is installed, because the handler is passed nothing but the
// crash.
int g_report_fd = -1;

// Runs inside the signal handler, so everything it fills lives on the stack, and the record is
// sent as raw bytes without formatting.
void report_crash(const platform::CrashSignal& crash)
{
    Seen seen = {};
    seen.signal = crash.signal;
    seen.code = crash.code;
    seen.stack_overflow = crash.stack_overflow;
    stack_t current;
    // With a null first argument sigaltstack changes nothing and only tells whether this code runs
    // on the alternate stack. After an overflow the normal stack has no room left for a handler.
    seen.on_alternate_stack = sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK);
    void* frames[64];
    seen.frames = platform::CaptureBacktrace(frames, 64);
    platform::ModuleLocation where;
    seen.module_found = platform::FindModule(crash.program_counter, where);
    platform::WriteAll(g_report_fd, reinterpret_cast<const char*>(&seen), sizeof seen);
}

// Volatile twice: the pointer, so that the compiler cannot assume it is null, and the target, so
// that the write is not dropped.
volatile int* volatile g_null = nullptr;

void write_through_null()
{
    *g_null = 1;
}

int recurse(int depth)
{
    // Makes each frame at least 512 bytes, so a stack of 8 MiB is gone within 16384 calls. Reading
    // pad after the call returns also keeps the recursion from becoming a loop that uses no stack.
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == -1)  // never: keeps the recursion from looking endless to the compiler
        return 0;
    return recurse(depth + 1) + pad[0];
}

// Forks a child that installs the handler and runs body; returns what the
// handler saw and how the child ended.
Seen crash_in_child(void (*body)(), int* end_signal)
{
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        g_report_fd = fds[1];
        // Exit status 3 means the handler could not be installed, and 0 that body came back
        // without a crash. _exit skips the exit handlers and output buffers copied from the test
        // process.
        if (!platform::InstallCrashSignals(report_crash))
            _exit(3);
        body();
        _exit(0);
    }
    // While the parent held the write end open, the read below would never see the end of the
    // pipe, and a child that died without a report would hang the test.
    close(fds[1]);
    Seen seen = {};
    ssize_t got = read(fds[0], &seen, sizeof seen);
    close(fds[0]);
    // A signal is returned as its positive number and an exit as its negated status, so a failed
    // install shows as -3 and cannot pass for a signal.
    int status = 0;
    waitpid(child, &status, 0);
    *end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    EXPECT_EQ(static_cast<ssize_t>(sizeof seen), got);
    return seen;
}

TEST(CrashSignals, ANullWriteIsReportedAndEndsTheProcessByItsSignal)
{
    int end_signal = 0;
    Seen seen = crash_in_child(write_through_null, &end_signal);
    EXPECT_EQ(SIGSEGV, end_signal);
    EXPECT_EQ(SIGSEGV, seen.signal);
    // MAPERR means that nothing is mapped at the address, as for a null pointer.
    EXPECT_EQ(SEGV_MAPERR, seen.code);
    EXPECT_FALSE(seen.stack_overflow);
    EXPECT_TRUE(seen.on_alternate_stack);
    EXPECT_GT(seen.frames, 2);
    EXPECT_TRUE(seen.module_found);
}

TEST(CrashSignals, DeepRecursionIsAStackOverflow)
{
    int end_signal = 0;
    Seen seen = crash_in_child([] { recurse(0); }, &end_signal);
    // The handler does not swallow the signal: the child still ends by it after the report.
    EXPECT_EQ(SIGSEGV, end_signal);
    EXPECT_EQ(SIGSEGV, seen.signal);
    EXPECT_TRUE(seen.stack_overflow);
}

TEST(CrashSignals, AnAbortIsReportedToo)
{
    int end_signal = 0;
    Seen seen = crash_in_child([] { std::abort(); }, &end_signal);
    EXPECT_EQ(SIGABRT, end_signal);
    EXPECT_EQ(SIGABRT, seen.signal);
}

TEST(CrashSignalsThreads, AFaultInAPlatformThreadIsReported)
{
    int end_signal = 0;
    // An alternate stack belongs to a single thread, so the one set up for the main thread does
    // not help the worker. This passes only if the worker has its own.
    Seen seen = crash_in_child(
        [] {
            platform::Thread worker("crasher", [] { recurse(0); });
            // Keeps the child alive until the worker has crashed; otherwise body could return and
            // the child exit with 0.
            worker.Join();
        },
        &end_signal);
    EXPECT_EQ(SIGSEGV, end_signal);
    EXPECT_TRUE(seen.stack_overflow);
    EXPECT_TRUE(seen.on_alternate_stack);
}

// Runs in the test process itself, with no fork and no crash, so it must leave the process's own
// handlers as it found them.
TEST(CrashSignals, UninstallPutsThePreviousActionsBack)
{
    struct sigaction before = {};
    sigaction(SIGSEGV, nullptr, &before);
    ASSERT_TRUE(platform::InstallCrashSignals(report_crash));
    EXPECT_TRUE(platform::CrashSignalsInstalled());
    platform::UninstallCrashSignals();
    EXPECT_FALSE(platform::CrashSignalsInstalled());
    struct sigaction after = {};
    sigaction(SIGSEGV, nullptr, &after);
    // Compares this flag as well as the handler, because it decides which of the two handler
    // signatures the kernel calls.
    EXPECT_EQ(before.sa_flags & SA_SIGINFO, after.sa_flags & SA_SIGINFO);
    EXPECT_EQ(reinterpret_cast<void*>(before.sa_sigaction), reinterpret_cast<void*>(after.sa_sigaction));
}

} // namespace

} // namespace crash_signals_test
