#pragma once
// The C library's generator, as the game's data and demos expect it on
// every machine: x = x × 214013 + 2531011 (mod 2^32), each draw giving
// (x >> 16) & 0x7FFF. One process-wide state, used on the main thread; the
// system's own rand is never called.
#include <cstdint>

namespace nelvo {

constexpr int rand_max = 0x7FFF;

void srand(std::uint32_t seed);
// The state as it stands: srand(rand_state()) later puts it back, so that
// draws made in between leave no trace.
std::uint32_t rand_state();
// 0 .. rand_max.
int rand();

} // namespace nelvo
