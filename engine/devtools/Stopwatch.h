#pragma once
// A stopwatch on the performance counter.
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

} // namespace Vivra
