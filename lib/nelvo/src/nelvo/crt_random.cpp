#include "nelvo/crt_random.h"

namespace nelvo {

namespace {
// The C library's state before any seeding.
std::uint32_t g_state = 1;
} // namespace

void srand(std::uint32_t seed) { g_state = seed; }

std::uint32_t rand_state() { return g_state; }

int rand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

} // namespace nelvo
