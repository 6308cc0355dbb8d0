#pragma once
// What the surface blits, stretches and the rotated blit share beyond the
// surface description: the source's native table and where a blit lands.
// Internal to engine/images.
#include "engine/images/Compose.h"
#include "engine/images/MemoryImage.h"
#include "engine/images/SurfaceTarget.h"

namespace Vivra {
namespace surface {

// A source's native entries: one per pixel, or through the index bytes.
struct NativeSource {
    const uint32_t* table = nullptr;
    const uint8_t* indices = nullptr;  // null: one entry per pixel
    uint32_t operator()(size_t i) const { return indices ? table[indices[i]] : table[i]; }
};

// The source's native table for format, rebuilt when it was made for
// another layout. False when none can be had.
bool NativeTableOf(MemoryImage& source, const PixelFormat& format, NativeSource& out);

// A blit of a source rectangle to (x, y).
struct BlitPlace {
    int32_t x = 0;
    int32_t y = 0;
    IntRect from;
    size_t sourceStride = 0;

    // False unless the rectangle lies inside the source and lands wholly
    // inside destWidth × destHeight: nothing here cuts.
    bool Prepare(MemoryImage& source, const IntRect& sourceRect, int32_t destX, int32_t destY, int32_t destWidth,
                 int32_t destHeight);
    size_t SourceIndex(int32_t row) const { return size_t(from.y + row) * sourceStride + size_t(from.x); }
};

} // namespace surface
} // namespace Vivra
