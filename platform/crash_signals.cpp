/*
 * Catches six fatal signals, gathers the fault's code, address and registers into a CrashSignal,
 * and hands that to one callback before the process ends. InstallCrashSignals readies the calling
 * thread and the shared HandlerState, then registers handle_crash, which reads that state and the
 * faulting thread's own t_stack. After the callback ReraiseWithDefault ends the process through
 * the default action, so the saved previous actions serve only a failed install and
 * UninstallCrashSignals. A thread that never called PrepareThreadForCrashes is still caught, but
 * gets no alternate stack from here and no overflow detection.
 */
#include "platform/crash_signals.h"

#include <execinfo.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

// HandlerState::previous pairs with this table by index and the loops count to six, so adding a
// signal changes those and the extern declaration too.
const int kCrashSignals[6] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

namespace {

constexpr size_t kAlternateStackSize = 256 * 1024;
// A fault this far below the lowest stack address counts as an overflow: the
// guard area and the frame that jumped over it.
constexpr uint64_t kGuardReach = 64 * 1024;

struct HandlerState {
    std::atomic<CrashCallback> callback{nullptr};
    struct sigaction previous[6];
    // A plain bool without a lock: installing and uninstalling must not run on two threads at
    // once.
    bool installed = false;
    std::atomic<int> entered{0};
};

HandlerState& handler_state()
{
    static HandlerState instance;
    return instance;
}

// The calling thread's alternate stack and stack bounds. Plain data, so
// reading it inside the handler is safe.
struct ThreadStack {
    void* alternate = nullptr;
    uint64_t low = 0;
    uint64_t high = 0;
    ~ThreadStack()
    {
        if (alternate == nullptr)
            return;
        // The kernel has to let go of the stack before it is unmapped, or a later signal on this
        // thread would run on memory that is gone.
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(alternate, kAlternateStackSize);
    }
};

thread_local ThreadStack t_stack;

uint64_t context_pc(const ucontext_t* context)
{
#if defined(__x86_64__)
    return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return context->uc_mcontext.pc;
#elif defined(__i386__)
    return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_EIP]);
#else
    (void)context;
    return 0;
#endif
}

uint64_t context_sp(const ucontext_t* context)
{
#if defined(__x86_64__)
    return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return context->uc_mcontext.sp;
#elif defined(__i386__)
    return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_ESP]);
#else
    (void)context;
    return 0;
#endif
}

void handle_crash(int sig, siginfo_t* info, void* raw_context)
{
    HandlerState& s = handler_state();
    // A second fault, in this thread or another, while a report is being
    // written: no second report, just the default end.
    if (s.entered.fetch_add(1) != 0)
        ReraiseWithDefault(sig);
    CrashSignal crash;
    crash.signal = sig;
    crash.code = info ? info->si_code : 0;
    crash.fault_address = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
    crash.context = static_cast<const ucontext_t*>(raw_context);
    if (crash.context) {
        crash.program_counter = context_pc(crash.context);
        crash.stack_pointer = context_sp(crash.context);
    }
    crash.thread_id = static_cast<unsigned>(gettid());
    if ((sig == SIGSEGV || sig == SIGBUS) && t_stack.low != 0) {
        uint64_t low = t_stack.low;
        // With low at 0x700000 the window runs from 0x6F0000 up to, but not including, 0x701000,
        // so a fault at 0x6FFFF8 counts. The comparison keeps a low address under 64 KiB from
        // wrapping below zero.
        uint64_t reach = low > kGuardReach ? low - kGuardReach : 0;
        crash.stack_overflow = crash.fault_address >= reach && crash.fault_address < low + 4096;
    }
    CrashCallback callback = s.callback.load();
    if (callback)
        callback(crash);
    ReraiseWithDefault(sig);
}

} // namespace

void PrepareThreadForCrashes()
{
    // Each half runs only while its field is unset, so a repeated call changes nothing and a half
    // that failed is tried again.
    if (t_stack.alternate == nullptr) {
        void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            stack_t alternate = {};
            alternate.ss_sp = memory;
            alternate.ss_size = kAlternateStackSize;
            if (sigaltstack(&alternate, nullptr) == 0)
                t_stack.alternate = memory;
            else
                munmap(memory, kAlternateStackSize);
        }
    }
    if (t_stack.low == 0) {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0) {
                t_stack.low = reinterpret_cast<uint64_t>(address);
                t_stack.high = t_stack.low + size;
            }
            pthread_attr_destroy(&attr);
        }
    }
}

bool InstallCrashSignals(CrashCallback callback)
{
    HandlerState& s = handler_state();
    // Only the callback is swapped: registering again would save handle_crash itself as the
    // previous action.
    if (s.installed) {
        s.callback.store(callback);
        return true;
    }
    // The first backtrace loads the unwinder, which allocates: done here,
    // never for the first time inside the handler.
    void* warm[2];
    backtrace(warm, 2);
    PrepareThreadForCrashes();
    // The handler can run as soon as the first sigaction succeeds, so the callback and the counter
    // are set before it.
    s.callback.store(callback);
    s.entered.store(0);
    struct sigaction action = {};
    action.sa_sigaction = handle_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // No further signal is blocked during the handler, so a different crash signal can interrupt
    // it; the entered counter deals with that.
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 6; ++i) {
        if (sigaction(kCrashSignals[i], &action, &s.previous[i]) != 0) {
            // If the third signal is refused, i is 2 and the actions of signals 0 and 1 are put
            // back.
            for (size_t j = 0; j < i; ++j)
                sigaction(kCrashSignals[j], &s.previous[j], nullptr);
            s.callback.store(nullptr);
            return false;
        }
    }
    s.installed = true;
    return true;
}

void UninstallCrashSignals()
{
    HandlerState& s = handler_state();
    if (!s.installed)
        return;
    for (size_t i = 0; i < 6; ++i)
        sigaction(kCrashSignals[i], &s.previous[i], nullptr);
    s.callback.store(nullptr);
    s.installed = false;
}

bool CrashSignalsInstalled()
{
    return handler_state().installed;
}

int CaptureBacktrace(void** frames, int capacity)
{
    return backtrace(frames, capacity);
}

void ReraiseWithDefault(int sig)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    sigset_t unblock;
    // The kernel blocks sig while its own handler runs; without this the raise would only leave it
    // pending.
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    // The default action normally ends the process here, with the signal in its status. Otherwise
    // the exit code is 128 + sig, which is 139 for SIGSEGV (11).
    raise(sig);
    // A fault signal raised by hand returns here when the faulting
    // instruction is gone; the process must still end.
    _exit(128 + sig);
}

} // namespace platform
