#pragma once
// The state of the engine's random generator (MT19937) and the one global
// generator that demos record the seed of.
#include <cstdint>

namespace Vivra {

class MersenneRandom {
public:
    static constexpr int kStateSize = 624;
    static constexpr std::uint32_t kDefaultSeed = 4357;

    MersenneRandom() { Seed(kDefaultSeed); }

    // The published MT19937 initialisation; a seed of 0 means 4357.
    void Seed(std::uint32_t seed);

    std::uint32_t State(int i) const { return m_state[i]; }
    int Index() const { return m_index; }

private:
    std::uint32_t m_state[kStateSize];
    int m_index = kStateSize;
};

// The global generator, seeded with 4357 before first use.
MersenneRandom& GlobalRandom();

// Seeds the global generator again.
void SeedRandom(std::uint32_t seed);

} // namespace Vivra
