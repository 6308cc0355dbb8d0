/*
 * Sends the program's tick, counter and sleep calls through one replaceable clock. The free
 * functions look up the current clock on each call: the one last given to SetCurrentClock, or the
 * system's monotonic clock when that is null. FakeClock holds its time as an atomic nanosecond
 * count, moved by Set and Advance.
 */
#include "platform/time.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {

std::int64_t monotonic_nanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

SystemClock g_system_clock;
std::atomic<Clock*> g_clock{nullptr};

} // namespace

std::uint32_t SystemClock::TickCount()
{
    // The cast keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7
    // days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(monotonic_nanoseconds() / 1000000));
}

std::int64_t SystemClock::PerformanceCounter()
{
    return monotonic_nanoseconds();
}

void SystemClock::Sleep(std::uint32_t milliseconds)
{
    timespec wait;
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    // Signals cut a sleep short; sleep on for what remains.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

FakeClock::FakeClock(std::uint64_t start_milliseconds) : m_nanoseconds(start_milliseconds * 1000000)
{
}

void FakeClock::Set(std::uint64_t milliseconds)
{
    m_nanoseconds.store(milliseconds * 1000000);
}

void FakeClock::Advance(std::uint64_t milliseconds)
{
    m_nanoseconds.fetch_add(milliseconds * 1000000);
}

std::uint64_t FakeClock::Milliseconds() const
{
    return m_nanoseconds.load() / 1000000;
}

std::uint32_t FakeClock::TickCount()
{
    return static_cast<std::uint32_t>(Milliseconds());
}

std::int64_t FakeClock::PerformanceCounter()
{
    return static_cast<std::int64_t>(m_nanoseconds.load());
}

Clock& CurrentClock()
{
    Clock* clock = g_clock.load();
    return clock ? *clock : g_system_clock;
}

Clock* SetCurrentClock(Clock* clock)
{
    Clock* previous = g_clock.exchange(clock);
    // Never null, so a caller can hand the result back later to restore the clock that was in use.
    return previous ? previous : &g_system_clock;
}

std::uint32_t GetTickCount() { return CurrentClock().TickCount(); }
std::uint32_t timeGetTime() { return CurrentClock().TickCount(); }
std::int64_t QueryPerformanceCounter() { return CurrentClock().PerformanceCounter(); }
std::int64_t QueryPerformanceFrequency() { return CurrentClock().PerformanceFrequency(); }
void Sleep(std::uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

} // namespace platform
