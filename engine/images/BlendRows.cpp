// The scalar row loops of the memory image's blits and fills: the reference
// the SSE2 rows are held to, and the form used where SSE2 is not built. Also
// the limit on the form the Fastest rows take.
#include "engine/images/BlendRows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Vivra {
namespace blend {

namespace {
std::atomic<Width> g_widthLimit{Width::Avx512};
} // namespace

Width WidthLimit()
{
    return g_widthLimit.load(std::memory_order_relaxed);
}

void LimitWidth(Width widest)
{
    g_widthLimit.store(widest, std::memory_order_relaxed);
}

Width FastestWidth()
{
    const Width limit = WidthLimit();
    if (limit == Width::Avx512 && Avx512Runs())
        return Width::Avx512;
    if (limit != Width::Sse2 && Avx2Runs())
        return Width::Avx2;
    return Width::Sse2;
}

template <>
void FastRow<Scalar>(uint32_t* d, const uint32_t* s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        if (s[i] >> 24 != 255) {
            FastPixel(d[i], s[i]);
            ++i;
            continue;
        }
        // A run of opaque pixels moves as one block.
        size_t end = i + 1;
        while (end < n && s[end] >> 24 == 255)
            ++end;
        std::memcpy(d + i, s + i, (end - i) * sizeof(uint32_t));
        i = end;
    }
}

template <>
void WhiteRow<Scalar>(uint32_t* d, const uint32_t* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        BlendPixel<TintForm::White>(d[i], s[i], Tint{});
}

template <>
void GreyRow<Scalar>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    for (size_t i = 0; i < n; ++i)
        BlendPixel<TintForm::Grey>(d[i], s[i], c);
}

template <>
void ColouredRow<Scalar>(uint32_t* d, const uint32_t* s, size_t n, const Tint& c)
{
    for (size_t i = 0; i < n; ++i)
        BlendPixel<TintForm::Coloured>(d[i], s[i], c);
}

template <>
void AddRow<Scalar>(uint32_t* d, const uint32_t* s, size_t n, Add form, const AddTint& k)
{
    for (size_t i = 0; i < n; ++i)
        d[i] = AddPixel(d[i], s[i], form, k);
}

template <>
void OverRow<Scalar>(uint32_t* d, size_t n, uint32_t r, uint32_t g, uint32_t b, uint32_t e)
{
    for (size_t i = 0; i < n; ++i)
        d[i] = compose::Over(d[i], r, g, b, e);
}

template <>
void FillRow<Scalar>(uint32_t* d, size_t n, uint32_t value)
{
    std::fill_n(d, n, value);
}

} // namespace blend
} // namespace Vivra
