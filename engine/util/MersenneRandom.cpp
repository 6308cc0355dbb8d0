// The MT19937 generator and the engine's global one.
#include "engine/util/MersenneRandom.h"

namespace Vivra {

void MersenneRandom::Seed(std::uint32_t seed)
{
    if (seed == 0)
        seed = kDefaultSeed;
    m_state[0] = seed;
    // Words are filled upward because each is computed from the one before it, in arithmetic
    // modulo 2^32.
    for (int i = 1; i < kStateSize; ++i) {
        std::uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
    }
    m_index = kStateSize;
}

MersenneRandom& GlobalRandom()
{
    // Built on the first call, so initialisers of other static objects can already use it.
    static MersenneRandom generator;
    return generator;
}

void SeedRandom(std::uint32_t seed) { GlobalRandom().Seed(seed); }

} // namespace Vivra
