/*
 * Times a span as the difference of two performance counter readings; asking while it runs
 * refreshes the stored milliseconds, and after a stop the last measured value stays.
 */
#include "engine/devtools/Stopwatch.h"

#include "platform/time.h"

namespace Vivra {

void Stopwatch::Start()
{
    running = true;
    startCount = platform::QueryPerformanceCounter();
}

void Stopwatch::Stop()
{
    if (!running)
        return;
    Measure();
    running = false;
}

double Stopwatch::GetMilliseconds()
{
    if (running)
        Measure();
    return elapsedMilliseconds;
}

void Stopwatch::Measure()
{
    // Without a usable frequency the earlier result is kept.
    const int64_t frequency = platform::QueryPerformanceFrequency();
    if (frequency <= 0)
        return;
    elapsedMilliseconds = double(platform::QueryPerformanceCounter() - startCount) * 1000.0 / double(frequency);
}

Stopwatch& GlobalStopwatch()
{
    static Stopwatch stopwatch;
    return stopwatch;
}

} // namespace Vivra
