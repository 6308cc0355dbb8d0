/*
 * Builds pictures of 32-bit pixels, stored row by row with alpha in the top byte, and reads them
 * back so that tests can compare single pixels or find that nothing was drawn.
 */
#pragma once
// Small in-memory pictures for the object picture pipeline's tests.
#include "engine/images/MemoryImage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace view_test {

constexpr std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Each channel must lie in 0 to 255, since a larger one spills into its neighbour: a blue of
    // 256 would set the lowest bit of green.
    return a << 24 | r << 16 | g << 8 | b;
}

inline std::shared_ptr<Vivra::MemoryImage> solid(std::int32_t width, std::int32_t height, std::uint32_t pixel)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel);
    image->SetPixels(pixels.data(), width, height, false);
    return image;
}

// Squares of cell × cell pixels, opaque black and white, white at (0, 0).
inline std::shared_ptr<Vivra::MemoryImage> checkerboard(std::int32_t width, std::int32_t height, std::int32_t cell)
{
    auto image = solid(width, height, 0);
    std::uint32_t* p = image->Pixels();
    // The cell size must not be 0. With cells of 2, pixel (2, 0) gives 1 + 0, odd and black; (2,
    // 2) gives 1 + 1, even and white.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            p[y * width + x] = ((x / cell + y / cell) % 2 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
    return image;
}

inline std::uint32_t pixel(Vivra::MemoryImage& image, std::int32_t x, std::int32_t y)
{
    // There is no bounds check: x and y must lie inside the image.
    return image.Pixels()[y * image.Width() + x];
}

// Every pixel transparent black.
inline bool untouched(Vivra::MemoryImage& image)
{
    const std::uint32_t* p = image.Pixels();
    for (std::size_t i = 0; i < image.PixelCount(); ++i)
        if (p[i] != 0)
            return false;
    return true;
}

} // namespace view_test
