#pragma once
// How long a check that drives a program on a real X server waits for what
// it waits for: BRANNOC_E2E_WAIT seconds (240 unless set), as the scripted
// runs do. Minutes, not seconds: a busy two-core machine can take that long
// to map a window or draw a frame, and a wait ends as soon as its state
// shows.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace testing_support {

inline std::uint32_t scripted_wait_ms()
{
    std::uint32_t seconds = 240;
    if (const char* text = std::getenv("BRANNOC_E2E_WAIT")) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        if (end != text && *end == '\0' && value > 0 && value < 86400)
            seconds = std::uint32_t(value);
    }
    return seconds * 1000u;
}

} // namespace testing_support
