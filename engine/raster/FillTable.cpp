// The fill table: one routine per (fill index), built at compile time from
// the selection rule and copied into place by InitTriangleFillTable.
#include "engine/raster/ColorStage.h"
#include "engine/raster/FillSkeleton.h"
#include "engine/raster/GouraudStage.h"
#include "engine/raster/TriangleFill.h"

namespace Vivra {

std::array<TriangleFillFunc, kTriangleFillTableSize> TriangleFillTable{};

namespace {

using namespace Raster;

// The Gouraud fill of one group, plain or scaled by the draw colour.
template <class Group, class Terms>
constexpr TriangleFillFunc GouraudRoutine(bool scaled)
{
    return scaled ? &FillTriangle<GouraudColor<Group, Terms, true>> : &FillTriangle<GouraudColor<Group, Terms, false>>;
}

// Untextured entries ignore smoothing and blending (bits 0 and 3): without
// vertex colours there is nothing to draw.
constexpr TriangleFillFunc UntexturedRoutine(uint32_t group, uint32_t index)
{
    if (!(index & FILL_VERTEX_COLORS))
        return &FillNothing;
    const bool scaled = (index & FILL_MODULATE) != 0;
    switch (group) {
    case 0: return GouraudRoutine<Write8888, GouraudTermsWithFraction>(scaled);
    case 1: return GouraudRoutine<Write888, GouraudTermsWhole>(scaled);
    case 2: return GouraudRoutine<Write565, GouraudTermsWhole>(scaled);
    default: return GouraudRoutine<Write555, GouraudTermsWhole>(scaled);
    }
}

// The kinds with a colour stage, for one write policy: each (kind, group)
// is its own instantiation.
template <class Group>
constexpr TriangleFillFunc TintedRoutine(uint32_t kind)
{
    switch (kind) {
    case 2: return &FillTriangle<TintedTexel<NearestFetch, DrawColorFactors, FactorAlphaOnly, Group>>;
    case 4: return &FillTriangle<TintedTexel<NearestFetch, VertexFactors<false>, FactorAlphaOnly, Group>>;
    case 6: return &FillTriangle<TintedTexel<NearestFetch, VertexFactors<true>, FactorAlphaOnly, Group>>;
    case 8: return &FillTriangle<TintedTexel<NearestFetch, NoFactors, TexelAlpha, Group>>;
    case 9: return &FillTriangle<TintedTexel<BilinearFetch, NoFactors, TexelAlpha, Group>>;
    case 10: return &FillTriangle<TintedTexel<NearestFetch, DrawColorFactors, TexelAlpha, Group>>;
    case 11: return &FillTriangle<TintedTexel<BilinearFetch, DrawColorFactors, TexelAlpha, Group>>;
    case 12: return &FillTriangle<TintedTexel<NearestFetch, VertexFactors<false>, TexelAlpha, Group>>;
    case 13: return &FillTriangle<TintedTexel<BilinearFetch, VertexFactors<false>, TexelAlpha, Group>>;
    case 14: return &FillTriangle<TintedTexel<NearestFetch, VertexFactors<true>, TexelAlpha, Group>>;
    case 15: return &FillTriangle<TintedTexel<BilinearFetch, VertexFactors<true>, TexelAlpha, Group>>;
    default: return nullptr;
    }
}

// Kinds 1, 3, 5 and 7 (smoothing without blending) are never selected and
// stay empty.
constexpr TriangleFillFunc TexturedRoutine(uint32_t group, uint32_t kind)
{
    if (kind == 0) {
        switch (group) {
        case 0:
        case 1:  // the destination's alpha is not read: both 32-bit groups share one routine
            return &FillTriangle<PlainTexel<Write8888>>;
        case 2: return &FillTriangle<PlainTexel<Write565>>;
        default: return &FillTriangle<PlainTexel<Write555>>;
        }
    }
    switch (group) {
    case 0: return TintedRoutine<Write8888>(kind);
    case 1: return TintedRoutine<Write888>(kind);
    case 2: return TintedRoutine<Write565>(kind);
    default: return TintedRoutine<Write555>(kind);
    }
}

constexpr std::array<TriangleFillFunc, kTriangleFillTableSize> BuildFillTable()
{
    std::array<TriangleFillFunc, kTriangleFillTableSize> table{};
    for (uint32_t index = 0; index < uint32_t(kTriangleFillTableSize); ++index) {
        const uint32_t group = index >> FILL_GROUP_SHIFT;
        table[index] = (index & FILL_TEXTURED) ? TexturedRoutine(group, index & 15u)
                                               : UntexturedRoutine(group, index & 15u);
    }
    return table;
}

constexpr std::array<TriangleFillFunc, kTriangleFillTableSize> kFillTable = BuildFillTable();

} // namespace

void InitTriangleFillTable()
{
    TriangleFillTable = kFillTable;
}

} // namespace Vivra
