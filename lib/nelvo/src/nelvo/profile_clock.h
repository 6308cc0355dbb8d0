#pragma once
// The profiler's clock: the processor's time-stamp counter when it can be
// used, calibrated once on a thread of its own, else the system's monotonic
// clock. The clock in use is replaceable, so that tests drive the profiler
// with a fake.
#include <array>
#include <cstdint>
#include <vector>

namespace nelvo {

class ProfileClock {
public:
    virtual ~ProfileClock() = default;
    virtual std::uint64_t now() = 0;
    virtual std::uint64_t ticks_per_second() = 0;
};

// What the processor tells about itself.
struct CpuInfo {
    // Whether the processor has the identification instruction; its basic
    // (from 0) and extended (from 0x80000000) leaves: eax, ebx, ecx, edx.
    bool has_cpuid = false;
    std::vector<std::array<std::uint32_t, 4>> basic_leaves;
    std::vector<std::array<std::uint32_t, 4>> extended_leaves;
    // Whether the time-stamp counter can be read, and its frequency in ticks
    // per second (100000000 when it cannot be measured).
    bool counter_usable = false;
    std::uint64_t counter_frequency = 100000000;

    // Built on first use: the detection runs on a thread bound to processor 0
    // (nothing is detected when the binding fails), and the caller waits.
    static const CpuInfo& get();
};

// The system's clock: the time-stamp counter when cpu says it is usable, else
// CLOCK_MONOTONIC in nanoseconds, else CLOCK_MONOTONIC in milliseconds.
class SystemProfileClock : public ProfileClock {
public:
    enum class Source { time_stamp_counter, monotonic, tick_count };

    explicit SystemProfileClock(const CpuInfo& cpu);

    Source source() const { return m_source; }
    std::uint64_t now() override;
    std::uint64_t ticks_per_second() override { return m_ticks_per_second; }

private:
    Source m_source;
    std::uint64_t m_ticks_per_second;
};

// The clock in use: the one installed, else the system's (built on first use).
ProfileClock& profile_clock();

// Installs clock for the process (null: the system's) and answers the one it
// replaces (null when that was the system's).
ProfileClock* set_profile_clock(ProfileClock* clock);

} // namespace nelvo
