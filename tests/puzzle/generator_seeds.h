#pragma once
// Seeds of the C library generator (x = x × 214013 + 2531011, draw
// (x >> 16) & 0x7FFF) that make chosen values come out, so that a test names
// the values a zone draws instead of whatever a fixed seed happens to give.
#include <cstdint>
#include <optional>

namespace puzzle_testing {

inline constexpr std::uint32_t generator_multiplier = 214013u;
inline constexpr std::uint32_t generator_increment = 2531011u;

// The multiplier's inverse modulo 2^32 (it is odd), by Newton's iteration.
constexpr std::uint32_t multiplier_inverse()
{
    std::uint32_t inverse = generator_multiplier;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - generator_multiplier * inverse;
    return inverse;
}
static_assert(multiplier_inverse() * generator_multiplier == 1u);

inline std::uint32_t step_back(std::uint32_t state)
{
    return (state - generator_increment) * multiplier_inverse();
}

inline std::uint32_t step(std::uint32_t state) { return state * generator_multiplier + generator_increment; }

inline int draw_of(std::uint32_t state) { return static_cast<int>((state >> 16) & 0x7FFF); }

// A seed whose first draw is value.
inline std::uint32_t seed_for_first(int value)
{
    return step_back(static_cast<std::uint32_t>(value) << 16);
}

// A seed whose first two draws are first and second, when one exists among
// the states that give first.
inline std::optional<std::uint32_t> seed_for_pair(int first, int second)
{
    for (std::uint32_t high = 0; high < 2; ++high) {
        for (std::uint32_t low = 0; low < 0x10000u; ++low) {
            const std::uint32_t state = (high << 31) | (static_cast<std::uint32_t>(first) << 16) | low;
            if (draw_of(step(state)) == second)
                return step_back(state);
        }
    }
    return std::nullopt;
}

} // namespace puzzle_testing
