// The scalar row loops of the surface image's 32-bit drawing: the reference
// the SSE2 rows are held to, and the form used where SSE2 is not built.
#include "engine/images/NativeRows.h"

#include <cstring>

namespace Vivra {
namespace blend {

template <>
void NativeEntryRow<Scalar>(uint32_t* out, const uint32_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = NativeEntry32(p[i]);
}

template <>
void NativeOverRow<Scalar>(uint32_t* d, const uint32_t* n, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        d[i] = NativeOver32(d[i], n[i]);
}

template <>
void NativeEntryOverRow<Scalar>(uint32_t* out, const uint32_t* p, uint32_t* d, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        out[i] = NativeEntry32(p[i]);
        d[i] = NativeOver32(d[i], out[i]);
    }
}

template <>
void NativeTintRow<Scalar>(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint, uint32_t ca)
{
    for (size_t i = 0; i < count; ++i)
        d[i] = NativeTint32(d[i], n[i], tint, ca);
}

template <>
void NativeCopyRow<Scalar>(uint32_t* d, const uint32_t* n, size_t count, bool keyed)
{
    if (!keyed) {
        // An empty row may come with null pointers, which memcpy must not get.
        if (count != 0)
            std::memcpy(d, n, count * sizeof(uint32_t));
        return;
    }
    for (size_t i = 0; i < count; ++i)
        if (n[i] >> 24 != 0)
            d[i] = n[i];
}

template <>
void NativeAddRow<Scalar>(uint32_t* d, const uint32_t* n, size_t count, const uint32_t* tint)
{
    for (size_t i = 0; i < count; ++i) {
        if ((n[i] & 0xFFFFFFu) != 0)
            d[i] = Saturate32(d[i], tint ? Tinted32(n[i], tint) : n[i]);
    }
}

template <>
void UnturnedRow32<Scalar>(uint32_t* d, const uint32_t* above, const uint32_t* below, size_t count,
                           const uint32_t share[4])
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p[4] = {above[i], above[i + 1], below[i], below[i + 1]};
        d[i] = Unturned32(d[i], p, share);
    }
}

template <>
void KeepAddRow<Scalar>(uint32_t* d, size_t count, uint32_t inv, uint32_t source)
{
    for (size_t i = 0; i < count; ++i)
        d[i] = Keep32(d[i], inv) + source;
}

template <>
void SaturateRow<Scalar>(uint32_t* d, size_t count, uint32_t add)
{
    for (size_t i = 0; i < count; ++i)
        d[i] = Saturate32(d[i], add);
}

} // namespace blend
} // namespace Vivra
