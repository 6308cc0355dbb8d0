#pragma once
// Destinations surrounded by guard bands, textures and a few shorthands for
// the rasteriser's tests.
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace raster_test {

using Pixel = std::pair<int, int>;  // (column, row)
using PixelSet = std::set<Pixel>;

// width × height pixels of type P with a band of guard pixels on every side;
// everything starts as the sentinel.
template <class P>
class Canvas {
public:
    static constexpr P kSentinel = P(0xA5A5A5A5u);

    Canvas(int width, int height, int guard = 4)
        : m_width(width), m_height(height), m_guard(guard), m_rowLength(width + 2 * guard),
          m_pixels(size_t(m_rowLength) * size_t(height + 2 * guard), kSentinel)
    {
    }

    void* Origin() { return &m_pixels[size_t(m_guard) * size_t(m_rowLength) + size_t(m_guard)]; }
    uint32_t Pitch() const { return uint32_t(m_rowLength * int(sizeof(P))); }
    // Columns and rows may reach into the guard bands.
    P At(int x, int y) const { return m_pixels[size_t(y + m_guard) * size_t(m_rowLength) + size_t(x + m_guard)]; }

    // Every pixel no longer holding the sentinel, guard bands included.
    PixelSet Written() const
    {
        PixelSet set;
        for (int y = -m_guard; y < m_height + m_guard; ++y)
            for (int x = -m_guard; x < m_width + m_guard; ++x)
                if (At(x, y) != kSentinel)
                    set.insert({x, y});
        return set;
    }
    void Reset() { std::fill(m_pixels.begin(), m_pixels.end(), kSentinel); }
    // Every pixel, guard bands included, set to value.
    void Fill(P value) { std::fill(m_pixels.begin(), m_pixels.end(), value); }
    void Set(int x, int y, P value) { m_pixels[size_t(y + m_guard) * size_t(m_rowLength) + size_t(x + m_guard)] = value; }
    const std::vector<P>& Data() const { return m_pixels; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Guard() const { return m_guard; }

private:
    int m_width;
    int m_height;
    int m_guard;
    int m_rowLength;
    std::vector<P> m_pixels;
};

// Pixels (c, r) with x0 <= c < x1 and y0 <= r < y1.
inline PixelSet Block(int x0, int y0, int x1, int y1)
{
    PixelSet set;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            set.insert({x, y});
    return set;
}

// A memory image holding the given pixels, its flags analysed.
inline std::unique_ptr<Vivra::MemoryImage> MakeTexture(Vivra::ImageServices& services,
                                                       const std::vector<uint32_t>& pixels, int width,
                                                       int height)
{
    auto image = std::make_unique<Vivra::MemoryImage>(services);
    image->SetPixels(pixels.data(), width, height, true);
    return image;
}

// An opaque texture whose texel (c, r) is unique after any destination
// conversion: red 32r + 16, green 32c + 16, blue 0x80.
inline std::vector<uint32_t> GridTexels(int width, int height)
{
    std::vector<uint32_t> texels;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            texels.push_back(0xFF000080u | uint32_t((32 * r + 16) & 0xFF) << 16 | uint32_t((32 * c + 16) & 0xFF) << 8);
    return texels;
}

// The stored forms of an opaque colour in the three destination layouts.
inline uint32_t As32(uint32_t argb) { return argb | 0xFF000000u; }
inline uint16_t As565(uint32_t argb)
{
    return uint16_t(((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 | ((argb >> 3) & 0x1F));
}
inline uint16_t As555(uint32_t argb)
{
    return uint16_t(((argb >> 19) & 0x1F) << 10 | ((argb >> 11) & 0x1F) << 5 | ((argb >> 3) & 0x1F));
}

inline Vivra::FillVertex Fixed(double x, double y, double u = 0.0, double v = 0.0)
{
    Vivra::FillVertex f{};
    f.x = int32_t(x * 65536.0);
    f.y = int32_t(y * 65536.0);
    f.u = int32_t(u * 65536.0);
    f.v = int32_t(v * 65536.0);
    return f;
}

// Makes sure the table is filled for tests that draw through it.
struct FilledTable {
    FilledTable() { Vivra::InitTriangleFillTable(); }
};

} // namespace raster_test
