#pragma once
// A stopwatch on the performance counter, and the process's one global
// stopwatch, which the developer overlays time themselves with.
#include <cstdint>

namespace Vivra {

class Stopwatch {
public:
    void Start();
    // Measures once more and stops; nothing when not running.
    void Stop();
    // Milliseconds from Start to now (running) or to Stop.
    double GetMilliseconds();

    int64_t startCount = 0;
    double elapsedMilliseconds = 0.0;
    bool running = false;

private:
    void Measure();
};

// Made on first use, so its order among the process-wide objects does not
// matter.
Stopwatch& GlobalStopwatch();

} // namespace Vivra
