// Reducing and comparing fractions.
#include "engine/util/Ratio.h"

#include <cstdint>

namespace Vivra {

void Ratio::Set(int numerator, int denominator)
{
    // A zero-sized desktop must not bring the program down.
    if (numerator == 0 && denominator == 0) {
        m_numerator = 0;
        m_denominator = 0;
        return;
    }
    // Euclid with truncating remainders, in 64 bits so that no step overflows.
    std::int64_t a = numerator;
    std::int64_t b = denominator;
    while (b != 0) {
        std::int64_t rest = a % b;
        a = b;
        b = rest;
    }
    m_numerator = static_cast<int>(numerator / a);
    m_denominator = static_cast<int>(denominator / a);
}

bool Ratio::operator<(const Ratio& other) const
{
    if (m_denominator == 0 || other.m_denominator == 0)
        return false;
    std::int64_t an = m_numerator, ad = m_denominator;
    std::int64_t bn = other.m_numerator, bd = other.m_denominator;
    return (an * bd) / ad < bn || an < (bn * ad) / bd;
}

} // namespace Vivra
