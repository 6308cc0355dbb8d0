#pragma once
// The instrumenting performance timer: instrumentation points append begin
// and end events of named sections, stamped with the processor's
// time-stamp counter; Stop applies them and GetResults reports each
// section's calls, total and longest time. Nested begins of one section
// count as calls but are timed once, from the outer begin to the outer end.
//
// Process-wide state, used from the main thread (the event list has a lock
// of its own, so an instrumentation point on another thread is safe too).
#include <cstdint>
#include <functional>
#include <string>

namespace Vivra {

class PerfTimer {
public:
    // Clears the sections and waiting events; unless quiet, the timer runs.
    static void Start(bool quiet = false);
    static bool IsRunning();
    // Applies the waiting events and turns the ticks into milliseconds (the
    // processor's rate is measured on the first Stop).
    static void Stop();
    // "Total Time: ..." and a line per section, sorted by name.
    static std::string GetResults();

    // An instrumentation point: section is a literal (its text is kept).
    static void AddEvent(const char* section, bool begin);
    static void AddEventAt(const char* section, uint64_t stamp, bool begin);

    // The time-stamp counter: the processor's on x86-64, the performance
    // counter elsewhere. Tests give their own ticks (empty: the real ones)
    // and a rate (0: measured).
    static uint64_t ReadTicks();
    static void SetTickSourceForTesting(std::function<uint64_t()> source);
    static void SetTicksPerSecondForTesting(int64_t ticksPerSecond);
};

// Times the enclosing scope as one call of a section.
class PerfSection {
public:
    explicit PerfSection(const char* section) : m_section(section) { PerfTimer::AddEvent(section, true); }
    ~PerfSection() { PerfTimer::AddEvent(m_section, false); }
    PerfSection(const PerfSection&) = delete;
    PerfSection& operator=(const PerfSection&) = delete;

private:
    const char* m_section;
};

// Time-stamp ticks per second, counted over 10 ms of the performance
// counter; 0 when that counter is missing or does not move.
int64_t EstimateCpuHz();

} // namespace Vivra
