#pragma once
// Generated test pictures for the drawing tests, from a fixed seed: solid
// colours, an alpha ramp, an alpha checkerboard, a sprite (an opaque disc with
// a one-pixel translucent edge on a transparent ground) and a 300-pixel
// opaque row. Every picture uses at most 256 colours, so each also has a
// palette form. No fixture files.
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace images_test {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

class PictureMaker {
public:
    explicit PictureMaker(uint32_t seed = 20240611u) : m_state(seed)
    {
        for (uint32_t& c : m_colours) {
            const uint32_t high = Next();  // drawn first, whatever the compiler
            c = (high << 9 ^ Next()) & 0xFFFFFFu;
        }
    }

    // 15 bits a call: x = x × 214013 + 2531011, (x >> 16) & 0x7FFF.
    uint32_t Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }
    // One of 32 fixed random colours (no alpha).
    uint32_t Colour() { return m_colours[Next() % 32]; }
    // 1..254.
    uint32_t TranslucentAlpha() { return 1u + Next() % 254u; }

    static Picture Solid(int32_t width, int32_t height, uint32_t argb)
    {
        return Picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), argb)};
    }

    // Alpha rises from 0 at the left to 255 at the right, one colour a row.
    Picture AlphaRamp(int32_t width, int32_t height)
    {
        Picture p = Solid(width, height, 0);
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t rgb = m_colours[y % 4];
            for (int32_t x = 0; x < width; ++x)
                p.at(x, y) = (uint32_t(width > 1 ? x * 255 / (width - 1) : 255) << 24) | rgb;
        }
        return p;
    }

    // Cells of cell × cell pixels cycling through transparent, opaque and
    // translucent, each cell with a random colour.
    Picture AlphaCheckerboard(int32_t width, int32_t height, int32_t cell)
    {
        Picture p = Solid(width, height, 0);
        for (int32_t cy = 0; cy * cell < height; ++cy) {
            for (int32_t cx = 0; cx * cell < width; ++cx) {
                const int32_t kind = (cx + cy) % 3;
                const uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : TranslucentAlpha();
                const uint32_t argb = (alpha << 24) | Colour();
                for (int32_t y = cy * cell; y < std::min(height, (cy + 1) * cell); ++y)
                    for (int32_t x = cx * cell; x < std::min(width, (cx + 1) * cell); ++x)
                        p.at(x, y) = argb;
            }
        }
        return p;
    }

    // An opaque disc of random colours whose outermost pixels are
    // translucent, on a transparent ground that still has colour channels.
    Picture Sprite(int32_t width, int32_t height)
    {
        Picture p = Solid(width, height, 0);
        const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
        const double radius = std::min(width, height) / 2.0 - 0.5;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                uint32_t alpha = 0;
                if (d < radius - 1.0)
                    alpha = 255;
                else if (d < radius)
                    alpha = TranslucentAlpha();
                p.at(x, y) = (alpha << 24) | Colour();
            }
        }
        return p;
    }

    // One row of 300 opaque pixels: runs longer than 255.
    Picture OpaqueRow()
    {
        Picture p = Solid(300, 1, 0);
        for (uint32_t& px : p.pixels)
            px = 0xFF000000u | Colour();
        return p;
    }

private:
    uint32_t m_state;
    uint32_t m_colours[32] = {};
};

inline std::unique_ptr<Vivra::MemoryImage> MakeImage(Vivra::ImageServices& services, const Picture& p)
{
    auto image = std::make_unique<Vivra::MemoryImage>(services);
    image->SetPixels(p.pixels.data(), p.width, p.height, true);
    return image;
}

// The picture's pixels in an array of exactly its size, so that a read one
// past its end is an AddressSanitizer fault.
inline std::unique_ptr<Vivra::MemoryImage> MakeExactImage(Vivra::ImageServices& services, const Picture& p)
{
    auto image = MakeImage(services, p);
    // From malloc, as the image frees it.
    image->pixels.reset(static_cast<uint32_t*>(std::malloc(p.pixels.size() * sizeof(uint32_t))));
    std::copy(p.pixels.begin(), p.pixels.end(), image->pixels.get());
    return image;
}

inline std::vector<uint32_t> PixelsOf(Vivra::MemoryImage& image)
{
    const uint32_t* px = image.Pixels();
    return std::vector<uint32_t>(px, px + image.PixelCount());
}

} // namespace images_test
