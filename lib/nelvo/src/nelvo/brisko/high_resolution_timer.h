#pragma once
// A stopwatch over the platform's performance counter: counts since its
// start, or the count it was frozen at while paused.
//
//     HighResolutionTimer timer;         // runs from here
//     ...
//     std::uint64_t ms = timer.milliseconds();
//     timer.pause();                     // the count stands still
//     timer.restart();                   // from 0 again, running
#include <cstdint>

namespace nelvo::brisko {

class HighResolutionTimer {
public:
    // Running from now.
    HighResolutionTimer();

    // Counts per second, read once for the process; never 0.
    static std::uint64_t frequency();

    // The frozen count while paused, else the counts since the start.
    std::uint64_t ticks() const;
    // ticks() x 1000 / frequency().
    std::uint64_t milliseconds() const;

    // Freezes the count (nothing when already paused).
    void pause();
    // Starts from 0 again, running.
    void restart();
    bool is_paused() const { return m_paused; }

private:
    static std::uint64_t counter();

    std::uint64_t m_start = 0;
    std::uint64_t m_frozen = 0;
    bool m_paused = false;
};

} // namespace nelvo::brisko

// The shell's screens reach the timer under their own namespace.
namespace nelvo::brannoc::gui {
using nelvo::brisko::HighResolutionTimer;
}
