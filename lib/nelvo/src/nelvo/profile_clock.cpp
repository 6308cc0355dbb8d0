/*
 * Supplies the profiler's time readings and picks their source once. The first profile_clock()
 * call with nothing installed builds a SystemProfileClock from CpuInfo::get(), which checks and
 * calibrates the processor's counter on a helper thread and waits for it. The constructor fixes
 * source and tick rate together, and now() then reads by that source. A clock given to
 * set_profile_clock() sits in one atomic pointer and takes precedence until it is replaced.
 */
#include "nelvo/profile_clock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <atomic>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define NELVO_HAS_TSC 1
#else
#define NELVO_HAS_TSC 0
#endif

namespace nelvo {

namespace {

constexpr std::uint64_t nanoseconds_per_second = 1000000000;
constexpr std::uint64_t unmeasured_frequency = 100000000;
constexpr unsigned max_leaves = 64;  // more than any processor reports

// Leaves out untouched on failure, so callers preset it to 0 and can tell that no time was read. 2
// s and 5 ns give 2000000005.
bool monotonic_nanoseconds(std::uint64_t& out)
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    out = static_cast<std::uint64_t>(now.tv_sec) * nanoseconds_per_second +
          static_cast<std::uint64_t>(now.tv_nsec);
    return true;
}

#if NELVO_HAS_TSC

// Appends the leaves from first upwards, so that leaf first + i ends up at index i of an empty
// vector; detect() relies on this to find leaf 1.
void read_leaves(unsigned first, std::vector<std::array<std::uint32_t, 4>>& leaves)
{
    unsigned highest = __get_cpuid_max(first, nullptr);
    if (highest < first)
        return;
    // Caps a range at 64 leaves: with first 0 and a reported highest of 100, the loop ends at leaf
    // 63.
    if (highest - first >= max_leaves)
        highest = first + max_leaves - 1;
    for (unsigned leaf = first; leaf <= highest; ++leaf) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid_count(leaf, 0, a, b, c, d);
        leaves.push_back({a, b, c, d});
    }
}

// Whether this thread may read the counter: the kernel can make the
// instruction fault for a process (PR_SET_TSC).
bool counter_allowed()
{
    int mode = 0;
    // A failed query says nothing against the counter, so it counts as readable.
    if (prctl(PR_GET_TSC, &mode, 0, 0, 0) != 0)
        return true;
    return mode != PR_TSC_SIGSEGV;
}

// The counter's ticks per second, measured against the monotonic clock over
// 20 passes of 1000 clock reads each.
std::uint64_t measure_counter_frequency()
{
    constexpr int passes = 20;
    // 128 bits, because ticks times 1000000000 passes 64 bits beyond about 18 billion ticks, which
    // a long-suspended pass can reach. 60000 ticks in 20000 ns give 3000000000 per second.
    unsigned __int128 sum = 0;
    int measured = 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::uint64_t system_start = 0, system_end = 0;
        if (!monotonic_nanoseconds(system_start))
            return unmeasured_frequency;
        std::uint64_t counter_start = __rdtsc();
        for (int i = 0; i < 1000; ++i)
            monotonic_nanoseconds(system_end);
        std::uint64_t counter_end = __rdtsc();
        // Skips a pass in which either clock stood still or went back: the division would be by
        // zero or the unsigned difference would wrap.
        if (system_end <= system_start || counter_end <= counter_start)
            continue;
        sum += static_cast<unsigned __int128>(counter_end - counter_start) * nanoseconds_per_second /
               (system_end - system_start);
        ++measured;
    }
    if (measured == 0)
        return unmeasured_frequency;
    std::uint64_t frequency = static_cast<std::uint64_t>(sum / static_cast<unsigned>(measured));
    return frequency ? frequency : unmeasured_frequency;
}

void detect(CpuInfo& info)
{
    if (__get_cpuid_max(0, nullptr) == 0)
        return;
    info.has_cpuid = true;
    read_leaves(0, info.basic_leaves);
    read_leaves(0x80000000u, info.extended_leaves);
    // The size check comes first because leaf 1 may not have been read; bit 4 of its edx reports
    // the counter.
    bool reported = info.basic_leaves.size() > 1 && (info.basic_leaves[1][3] & (1u << 4));
    info.counter_usable = reported && counter_allowed();
    if (info.counter_usable) {
        std::uint64_t probe = 0;
        info.counter_frequency =
            monotonic_nanoseconds(probe) ? measure_counter_frequency() : unmeasured_frequency;
    }
}

#else

void detect(CpuInfo&) {}

#endif

CpuInfo build_cpu_info()
{
    CpuInfo info;
    // The counters of different processors need not agree, so the
    // measurement runs on processor 0 only. No real-time priority: it needs
    // privileges, and a busy real-time thread can stall the machine.
    std::thread detection([&info] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0)
            return;
        detect(info);
    });
    // The thread writes into the local info by reference, so it must have ended before info is
    // returned.
    detection.join();
    return info;
}

// Null stands for the system's clock. The pointer is not owned: whoever installs a clock keeps it
// alive while it may be read.
std::atomic<ProfileClock*> g_clock{nullptr};

} // namespace

const CpuInfo& CpuInfo::get()
{
    static const CpuInfo info = build_cpu_info();
    return info;
}

SystemProfileClock::SystemProfileClock(const CpuInfo& cpu)
{
    std::uint64_t probe = 0;
    if (NELVO_HAS_TSC && cpu.counter_usable) {
        m_source = Source::time_stamp_counter;
        m_ticks_per_second = cpu.counter_frequency;
    } else if (monotonic_nanoseconds(probe)) {
        m_source = Source::monotonic;
        m_ticks_per_second = nanoseconds_per_second;
    } else {
        // The rate of 1000 belongs to the division by 1000000 in now(); change both together.
        // There 5999999 ns read as 5 ticks.
        m_source = Source::tick_count;
        m_ticks_per_second = 1000;
    }
}

std::uint64_t SystemProfileClock::now()
{
    std::uint64_t ticks = 0;
    switch (m_source) {
    case Source::time_stamp_counter:
#if NELVO_HAS_TSC
        return __rdtsc();
#else
        // Not reached in such a build, as the constructor does not choose this source without the
        // counter.
        return 0;
#endif
    case Source::monotonic:
        monotonic_nanoseconds(ticks);
        return ticks;
    case Source::tick_count:
        monotonic_nanoseconds(ticks);
        return ticks / 1000000;
    }
    return 0;
}

ProfileClock& profile_clock()
{
    if (ProfileClock* clock = g_clock.load(std::memory_order_acquire))
        return *clock;
    // Never destroyed: scopes may close while global objects go.
    static SystemProfileClock& system = *new SystemProfileClock(CpuInfo::get());
    return system;
}

ProfileClock* set_profile_clock(ProfileClock* clock) { return g_clock.exchange(clock); }

} // namespace nelvo

#undef NELVO_HAS_TSC
