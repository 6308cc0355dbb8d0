// Sutherland–Hodgman clipping of one triangle against four inclusive bounds,
// with every crossing point taken from a static pool.
#include "engine/raster/TriangleFill.h"

namespace Vivra {

namespace {

TriVertex g_pool[kClipPoolSize];
int g_poolUsed = 0;

enum class Bound { Left, Right, Top, Bottom };

// A vertex on the bound is inside, and so is one whose coordinate is not a
// number (every comparison with it is false).
template <Bound B>
bool OutsideBound(const TriVertex& v, float c)
{
    switch (B) {
    case Bound::Left: return v.x < c;
    case Bound::Right: return v.x > c;
    case Bound::Top: return v.y < c;
    default: return v.y > c;
    }
}

template <Bound B>
float Coordinate(const TriVertex& v)
{
    return (B == Bound::Left || B == Bound::Right) ? v.x : v.y;
}

// One byte of two packed colours, interpolated and truncated. For t in
// (0, 1] it lies in 0..255; the limits only keep the conversion defined
// when an overflowed coordinate difference made t not a number.
uint32_t LerpChannel(uint32_t from, uint32_t to, int shift, float t)
{
    const int32_t a = int32_t((from >> shift) & 0xFF);
    const int32_t b = int32_t((to >> shift) & 0xFF);
    const float value = float(b - a) * t + float(a);
    if (!(value >= 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255u << shift;
    return uint32_t(value) << shift;
}

// Always from the outside vertex a towards the inside vertex b, so that an
// edge shared by two triangles is cut at the same point from either side.
template <Bound B>
const TriVertex* Crossing(const TriVertex& a, const TriVertex& b, float c)
{
    if (g_poolUsed >= kClipPoolSize)
        return nullptr;
    const float t = (c - Coordinate<B>(a)) / (Coordinate<B>(b) - Coordinate<B>(a));
    TriVertex& r = g_pool[g_poolUsed++];
    r.x = (b.x - a.x) * t + a.x;
    r.y = (b.y - a.y) * t + a.y;
    r.u = (b.u - a.u) * t + a.u;
    r.v = (b.v - a.v) * t + a.v;
    r.color = LerpChannel(a.color, b.color, 24, t) | LerpChannel(a.color, b.color, 16, t) |
              LerpChannel(a.color, b.color, 8, t) | LerpChannel(a.color, b.color, 0, t);
    return &r;
}

// One stage: in (null-ended) → out (null-ended). Returns the length, or −1
// when the list or the pool would overflow, which only bent polygons from
// non-number coordinates can reach; the clip then draws nothing.
template <Bound B>
int Stage(const TriVertex* const* in, const TriVertex** out, float c)
{
    int count = 0;
    while (in[count])
        ++count;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TriVertex* p = in[i];
        const TriVertex* q = in[i + 1 < count ? i + 1 : 0];
        const bool pOut = OutsideBound<B>(*p, c);
        const bool qOut = OutsideBound<B>(*q, c);
        if (n + 2 >= kClipListSize)
            return -1;
        if (!pOut)
            out[n++] = p;
        if (pOut != qOut) {
            const TriVertex* x = pOut ? Crossing<B>(*p, *q, c) : Crossing<B>(*q, *p, c);
            if (!x)
                return -1;
            out[n++] = x;
        }
    }
    out[n] = nullptr;
    return n;
}

} // namespace

int ClipPolygonToRect(const TriVertex* a, const TriVertex* b, const TriVertex* c, float left, float right,
                      float top, float bottom, const TriVertex** out)
{
    g_poolUsed = 0;
    const TriVertex* input[4] = {a, b, c, nullptr};
    const TriVertex* own[kClipListSize];
    // Fewer than three vertices after any stage: nothing is left.
    const bool kept = Stage<Bound::Left>(input, own, left) >= 3 && Stage<Bound::Right>(own, out, right) >= 3 &&
                      Stage<Bound::Top>(out, own, top) >= 3;
    const int n = kept ? Stage<Bound::Bottom>(own, out, bottom) : 0;
    if (n < 3) {
        out[0] = nullptr;
        return 0;
    }
    return n;
}

int ClipPoolUseCount()
{
    return g_poolUsed;
}

} // namespace Vivra
