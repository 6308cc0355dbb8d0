#pragma once
// The contour of an object picture: a soft band of one colour around the
// picture's opaque pixels, fully strong next to them and fading to nothing at
// the band's width. The player is shown it when asked to find an object by
// its outline.
#include "engine/images/Color.h"

#include <cstdint>
#include <memory>

namespace Vivra {
class MemoryImage;
}

namespace nelvo::brannoc::core {

// A picture of (source width + 2 × width) by (source height + 2 × width)
// pixels: source pixel (x, y) lies at (x + width, y + width). A source pixel
// is opaque when its alpha is at least (threshold + 1) × 100, at most 255.
// Every other pixel within distance width of an opaque one takes colour with
// alpha (1 − distance / width) × 255; opaque pixels and the rest stay
// transparent. A negative width counts as 0. Safe on any thread.
std::shared_ptr<Vivra::MemoryImage> create_contour(Vivra::MemoryImage& source, float threshold,
                                                   const Vivra::Color& color, std::int32_t width);

} // namespace nelvo::brannoc::core
