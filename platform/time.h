#pragma once
// Time: the 32-bit millisecond tick count, the performance counter and
// sleeping, through one process-wide clock that tests can replace.
//
// Tick counts wrap at 2^32 as the engine's 32-bit times do: take differences
// with TickDifference (modulo 2^32), never by comparing two counts.
#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds, cut to 32 bits.
    virtual std::uint32_t TickCount() = 0;
    virtual std::int64_t PerformanceCounter() = 0;
    virtual std::int64_t PerformanceFrequency() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// CLOCK_MONOTONIC: ticks in milliseconds, the counter in nanoseconds.
class SystemClock : public Clock {
public:
    std::uint32_t TickCount() override;
    std::int64_t PerformanceCounter() override;
    std::int64_t PerformanceFrequency() override { return 1000000000; }
    void Sleep(std::uint32_t milliseconds) override;
};

// A clock that only moves when told to. Its Sleep advances it and returns at
// once. Safe to share between threads.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::uint64_t start_milliseconds = 0);

    void Set(std::uint64_t milliseconds);
    void Advance(std::uint64_t milliseconds);
    std::uint64_t Milliseconds() const;

    std::uint32_t TickCount() override;
    std::int64_t PerformanceCounter() override;
    std::int64_t PerformanceFrequency() override { return 1000000000; }
    void Sleep(std::uint32_t milliseconds) override { Advance(milliseconds); }

private:
    std::atomic<std::uint64_t> m_nanoseconds;
};

// The process-wide clock: the system clock unless a test installed another.
Clock& CurrentClock();
// Installs clock (null: the system clock again) and answers the previous one.
// The caller keeps the clock alive while it is installed.
Clock* SetCurrentClock(Clock* clock);

// Installs a clock for one scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_previous(SetCurrentClock(&clock)) {}
    ~ScopedClock() { SetCurrentClock(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// The current clock's readings. timeGetTime is the same tick count: sleeps
// here are millisecond-accurate already, so there is no timer period to set.
std::uint32_t GetTickCount();
std::uint32_t timeGetTime();
std::int64_t QueryPerformanceCounter();
std::int64_t QueryPerformanceFrequency();
void Sleep(std::uint32_t milliseconds);

// later - earlier, modulo 2^32.
constexpr std::uint32_t TickDifference(std::uint32_t later, std::uint32_t earlier)
{
    return later - earlier;
}

} // namespace platform
