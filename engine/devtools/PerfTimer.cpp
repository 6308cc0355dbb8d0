/*
 * Measures named sections of code by tick stamps and reports their times as text. Start clears the
 * shared state, AddEvent and AddEventAt queue begin and end events, and Flush turns the queue into
 * sums per section. Stop flushes what is left and converts ticks to milliseconds, so GetResults is
 * meant to be called after it. One plain mutex guards the state; ReadTicks takes no lock, because
 * it is called while that mutex is held.
 */
#include "engine/devtools/PerfTimer.h"

#include "engine/util/TextUtil.h"
#include "platform/time.h"

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Vivra {

namespace {

struct Event {
    // Only the pointer is kept, so the text must live until the event is applied; after that the
    // section map holds its own copy of the name.
    const char* section;
    uint64_t stamp;
    bool begin;
};

struct Section {
    uint64_t startTicks = 0;
    uint64_t totalTicks = 0;
    double totalMilliseconds = 0.0;
    double longest = 0.0;  // ticks until Stop, then milliseconds
    // Counts begins not yet ended, so nested runs under one name are timed once, by the outermost
    // pair.
    int32_t depth = 0;
    int32_t calls = 0;
};

// Events wait in a list of this many at most; a full list is applied at
// once, and the time that takes is kept out of the total.
constexpr size_t kMaxWaitingEvents = 4096;

struct State {
    std::mutex lock;
    bool running = false;
    uint64_t startTicks = 0;
    uint64_t overheadTicks = 0;
    std::vector<Event> events;
    std::map<std::string, Section> sections;
    int64_t ticksPerSecond = 0;
    double totalMilliseconds = 0.0;
    std::function<uint64_t()> tickSource;
};

State& TimerState()
{
    static State state;
    return state;
}

// Applies every waiting event in order; the lock is held.
void Flush(State& s)
{
    const uint64_t before = PerfTimer::ReadTicks();
    for (const Event& e : s.events) {
        if (e.begin) {
            Section& section = s.sections[e.section];
            ++section.calls;
            // Only the outermost begin sets the start. Begins at 100 and 120 with ends at 150 and
            // 200 make 2 calls and 100 ticks, not 130.
            if (++section.depth == 1)
                section.startTicks = e.stamp;
            continue;
        }
        auto found = s.sections.find(e.section);
        // An end whose section never began since Start is ignored.
        if (found == s.sections.end())
            continue;
        Section& section = found->second;
        // A section still open at Stop has its call counted but adds no time for that run.
        if (--section.depth == 0) {
            const uint64_t d = e.stamp - section.startTicks;
            section.totalTicks += d;
            if (double(d) > section.longest)
                section.longest = double(d);
        }
    }
    s.events.clear();
    s.overheadTicks += PerfTimer::ReadTicks() - before;
}

} // namespace

uint64_t PerfTimer::ReadTicks()
{
    const std::function<uint64_t()>& source = TimerState().tickSource;
    // A test's source goes before the processor's counter. Stamps and the speed estimate both come
    // through here, so they share one unit.
    if (source)
        return source();
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return uint64_t(platform::QueryPerformanceCounter());
#endif
}

void PerfTimer::SetTickSourceForTesting(std::function<uint64_t()> source)
{
    State& s = TimerState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.tickSource = std::move(source);
}

void PerfTimer::SetTicksPerSecondForTesting(int64_t ticksPerSecond)
{
    State& s = TimerState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.ticksPerSecond = ticksPerSecond;
}

void PerfTimer::Start(bool quiet)
{
    State& s = TimerState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.sections.clear();
    s.events.clear();
    s.overheadTicks = 0;
    if (!quiet)
        s.running = true;
    // Read last, so the clearing above is not part of the measured time.
    s.startTicks = ReadTicks();
}

bool PerfTimer::IsRunning()
{
    State& s = TimerState();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.running;
}

// The stamp is taken before AddEventAt waits for the lock, so that wait does not delay it.
void PerfTimer::AddEvent(const char* section, bool begin) { AddEventAt(section, ReadTicks(), begin); }

void PerfTimer::AddEventAt(const char* section, uint64_t stamp, bool begin)
{
    State& s = TimerState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.events.push_back(Event{section, stamp, begin});
    // A full queue is applied by the thread that filled it, which bounds the memory the events
    // take.
    if (s.events.size() >= kMaxWaitingEvents)
        Flush(s);
}

void PerfTimer::Stop()
{
    State& s = TimerState();
    std::unique_lock<std::mutex> hold(s.lock);
    const uint64_t now = ReadTicks();
    Flush(s);
    s.running = false;
    if (s.ticksPerSecond <= 0) {
        // The measurement lasts about 10 ms, and other threads can add events meanwhile. Its
        // result is kept, so later runs skip it.
        hold.unlock();
        int64_t measured = EstimateCpuHz();
        hold.lock();
        // A failed estimate becomes 1, which avoids a division by zero below.
        s.ticksPerSecond = measured > 0 ? measured : 1;
    }
    const double perSecond = double(s.ticksPerSecond);
    s.totalMilliseconds = double(int64_t(now - s.overheadTicks - s.startTicks)) * 1000.0 / perSecond;
    for (auto& entry : s.sections) {
        Section& section = entry.second;
        section.totalMilliseconds = double(section.totalTicks) * 1000.0 / perSecond;
        // Converted in place from ticks: 3000000 ticks at 3000000000 per second become 1 ms. Start
        // discards the sections before the next run fills them with ticks again.
        section.longest = section.longest * 1000.0 / perSecond;
    }
}

std::string PerfTimer::GetResults()
{
    State& s = TimerState();
    std::lock_guard<std::mutex> hold(s.lock);
    std::string text = FormatText("Total Time: %.2f\n", s.totalMilliseconds);
    for (const auto& entry : s.sections) {
        const Section& section = entry.second;
        // The percent sign is printed before the number, as in "%12.50 time". A section is created
        // by a begin that also counts a call, so the average never divides by zero.
        text += FormatText("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", entry.first.c_str(),
                           int(section.calls), section.totalMilliseconds / s.totalMilliseconds * 100.0,
                           section.totalMilliseconds, section.totalMilliseconds / section.calls, section.longest);
    }
    return text;
}

int64_t EstimateCpuHz()
{
    // Raising the thread's priority is left out: a normal process may not.
    const int64_t frequency = platform::QueryPerformanceFrequency();
    if (frequency <= 0)
        return 0;
    // A hundredth of a second on the platform's counter: at a frequency of 1000000 that is 10000
    // counts.
    const int64_t target = platform::QueryPerformanceCounter() + frequency / 100;
    const uint64_t first = PerfTimer::ReadTicks();
    // A counter that stands still (a test's clock) must not hold the thread.
    // Only a counter that has not moved for 100 ms counts as standing still:
    // a busy machine may keep this thread off the processor that long while
    // the counter runs on.
    int64_t last = platform::QueryPerformanceCounter();
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (int64_t now = last; now < target; now = platform::QueryPerformanceCounter()) {
        // Each movement of the counter renews the deadline, so only a full 100 ms without any ends
        // the wait with 0.
        if (now != last) {
            last = now;
            giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        } else if (std::chrono::steady_clock::now() > giveUp) {
            return 0;
        }
    }
    // Scales the ticks of 10 ms to a second: 30000000 ticks give 3000000000.
    return int64_t(PerfTimer::ReadTicks() - first) * 100;
}

} // namespace Vivra
