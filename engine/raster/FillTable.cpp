// The fill table: one routine per (fill index), built at compile time from
// the selection rule and copied into place by InitTriangleFillTable.
#include "engine/raster/FillSkeleton.h"
#include "engine/raster/TriangleFill.h"

namespace Vivra {

std::array<TriangleFillFunc, kTriangleFillTableSize> TriangleFillTable{};

namespace {

using namespace Raster;

// Untextured entries ignore smoothing and blending (bits 0 and 3): without
// vertex colours there is nothing to draw.
constexpr TriangleFillFunc UntexturedRoutine(uint32_t /*group*/, uint32_t index)
{
    if (!(index & FILL_VERTEX_COLORS))
        return &FillNothing;
    return nullptr;  // Gouraud fills, plain and scaled by the draw colour: not built yet
}

// Kinds 1, 3, 5 and 7 (smoothing without blending) are never selected and
// stay empty; the other kinds without a routine yet stay empty until added.
constexpr TriangleFillFunc TexturedRoutine(uint32_t group, uint32_t kind)
{
    switch (kind) {
    case 0:
        switch (group) {
        case 0:
        case 1:  // the destination's alpha is not read: both 32-bit groups share one routine
            return &FillTriangle<PlainTexel<StoreOpaque32>>;
        case 2: return &FillTriangle<PlainTexel<StoreOpaque565>>;
        default: return &FillTriangle<PlainTexel<StoreOpaque555>>;
        }
    default:
        return nullptr;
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
