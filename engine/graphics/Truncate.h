#pragma once
// The conversions of positions and sizes to 32-bit pixel coordinates.
#include <cstdint>

namespace Vivra {

// Truncates toward zero (−0.5 gives 0, −1.5 gives −1). NaN and values outside
// the 32-bit range give INT32_MIN, the x86 conversion's "indefinite" result,
// instead of undefined behaviour; values in range are unchanged.
constexpr int32_t TruncToInt32(double value)
{
    // The negated test is also true for NaN.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

// Integer sums of caller coordinates are formed in 64 bits and wrapped back
// to 32, as 32-bit hardware arithmetic would, instead of overflowing.
constexpr int32_t WrapToInt32(int64_t value)
{
    return int32_t(uint32_t(uint64_t(value)));
}

} // namespace Vivra
