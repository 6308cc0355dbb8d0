#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT) handed to
// one process-wide crash callback, on an alternate stack so that a stack
// overflow can still be reported.
#include <csignal>
#include <cstdint>
#include <ucontext.h>

namespace platform {

struct CrashSignal {
    int signal = 0;
    int code = 0;                 // si_code
    uint64_t fault_address = 0;   // si_addr
    uint64_t program_counter = 0;
    uint64_t stack_pointer = 0;
    // The fault hit the guard area below the faulting thread's stack.
    bool stack_overflow = false;
    unsigned thread_id = 0;
    const ucontext_t* context = nullptr;
};

// Runs inside the signal handler, on the alternate stack: only
// async-signal-safe calls. When it returns, the default action is restored
// and the signal raised again, so the process ends by its signal.
using CrashCallback = void (*)(const CrashSignal& crash);

// Installs the handler for the fatal signals, keeping the previous actions,
// and gives the calling thread an alternate stack. False when the system
// refused (the previous actions are then back in force).
bool InstallCrashSignals(CrashCallback callback);
// Puts the previous actions back. Nothing to do when not installed.
void UninstallCrashSignals();
bool CrashSignalsInstalled();

// Gives the calling thread its own alternate signal stack (and notes its
// stack's bounds for telling a stack overflow). Freed when the thread ends.
// Every platform::Thread calls it; other threads may.
void PrepareThreadForCrashes();

// The program counters of the calling thread's stack, innermost first.
// Async-signal-safe once InstallCrashSignals has run (it loads the unwinder).
int CaptureBacktrace(void** frames, int capacity);

// Restores the default action of sig and raises it again. Does not return
// for a fatal signal.
void ReraiseWithDefault(int sig);

// The table of signals the crash handler takes.
extern const int kCrashSignals[6];

} // namespace platform
