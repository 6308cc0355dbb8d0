#pragma once
// Small numeric helpers.
namespace nelvo::math {

// 1 for a positive value, -1 for a negative one, 0 for zero (and NaN).
template <class T>
constexpr T sign(T value)
{
    return value > T(0) ? T(1) : (value < T(0) ? T(-1) : T(0));
}

} // namespace nelvo::math
