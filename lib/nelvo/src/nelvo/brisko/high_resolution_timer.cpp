/*
 * Measures elapsed time as the difference between two readings of the platform counter. Pausing
 * stores the difference so far, and ticks() returns that stored value until restart() takes a new
 * starting point.
 */
#include "nelvo/brisko/high_resolution_timer.h"

#include "platform/time.h"

namespace nelvo::brisko {

std::uint64_t HighResolutionTimer::frequency()
{
    static const std::uint64_t value = [] {
        const std::int64_t read = platform::QueryPerformanceFrequency();
        // The fallback keeps milliseconds() from dividing by zero; one count then stands for one
        // millisecond.
        return read > 0 ? std::uint64_t(read) : std::uint64_t(1000);
    }();
    return value;
}

std::uint64_t HighResolutionTimer::counter()
{
    const std::int64_t now = platform::QueryPerformanceCounter();
    return now > 0 ? std::uint64_t(now) : 0;
}

HighResolutionTimer::HighResolutionTimer() : m_start(counter()) {}

std::uint64_t HighResolutionTimer::ticks() const
{
    if (m_paused)
        return m_frozen;
    const std::uint64_t now = counter();
    // A reading behind the start gives 0 instead of wrapping to a huge unsigned number.
    return now > m_start ? now - m_start : 0;
}

std::uint64_t HighResolutionTimer::milliseconds() const
{
    // In 128 bits: a nanosecond count times 1000 leaves 64 bits after about
    // seven months.
    return std::uint64_t((unsigned __int128)ticks() * 1000u / frequency());
}

void HighResolutionTimer::pause()
{
    if (m_paused)
        return;
    // Must come before the flag is set: once paused, ticks() returns m_frozen itself.
    m_frozen = ticks();
    m_paused = true;
}

void HighResolutionTimer::restart()
{
    m_start = counter();
    m_frozen = 0;
    m_paused = false;
}

} // namespace nelvo::brisko
