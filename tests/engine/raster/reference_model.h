#pragma once
// A slow reference model of every fill routine, written straight from the
// rules: per pixel, plain loops, 64-bit (or 128-bit) integers where the
// rules take a product's high word, and no arithmetic shared with the
// routines. The differential test holds the routines to it byte for byte.
#include "engine/raster/TriangleFill.h"

#include <cstdint>

namespace raster_reference {

// What the routine at fill index `index` writes, drawn into dest. Entries
// that the table leaves empty or that draw nothing write nothing.
void ReferenceFill(uint32_t index, const Vivra::FillVertex* vertices, void* dest, uint32_t pitch,
                   const Vivra::FillTexture& texture, const Vivra::FillColor& color, const Vivra::IntRect& clip);

// The bilinear fetch alone: the fetched alpha and the premultiplied colour
// as A << 24 | R << 16 | G << 8 | B, at texture coordinates (u, v).
uint32_t ReferenceBilinear(const Vivra::FillTexture& texture, int32_t u, int32_t v);

} // namespace raster_reference
