/*
 * Builds 800 × 600 test pictures as 0xAARRGGBB words with straight alpha and wraps pixels for
 * pixman. Each generator seeds its own Random, so the order in which pictures are made does not
 * change them. Pixman takes a8r8g8b8 colours as already multiplied by alpha, so a picture with
 * translucency goes through Premultiplied before a PixmanImage holds it.
 */
#pragma once
// What the drawing benchmarks share: the 800 × 600 scenes' pictures,
// generated from fixed seeds, and pixman's side of them.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace draw_scenes {

constexpr int32_t kW = 800;
constexpr int32_t kH = 600;
constexpr int64_t kPixels = int64_t(kW) * kH;

class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }
    // A draw has only 15 bits, so one covers bits 9 to 23 and the other bits 0 to 14.
    uint32_t Rgb() { return (Next() << 9 ^ Next()) & 0xFFFFFFu; }

private:
    uint32_t m_state;
};

inline std::vector<uint32_t> Opaque(uint32_t seed)
{
    Random r(seed);
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (uint32_t& p : px)
        p = 0xFF000000u | r.Rgb();
    return px;
}

// Alpha 1..254 rising across each row.
inline std::vector<uint32_t> Ramp(uint32_t seed)
{
    Random r(seed);
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            px[size_t(y) * kW + size_t(x)] = (uint32_t(1 + x * 253 / (kW - 1)) << 24) | r.Rgb();
    return px;
}

// 40 × 40 sprites side by side: opaque discs with a translucent one-pixel
// edge on a transparent ground.
inline std::vector<uint32_t> Sprites(uint32_t seed)
{
    Random r(seed);
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            // The centre lies between pixels 19 and 20: pixel (1, 19) is 18.507 away and gets an
            // edge alpha, (0, 19) at 19.506 gets 0.
            const double d = std::hypot(x % 40 - 19.5, y % 40 - 19.5);
            const uint32_t alpha = d < 18.5 ? 255u : d < 19.5 ? 1u + r.Next() % 254u : 0u;
            px[size_t(y) * kW + size_t(x)] = (alpha << 24) | r.Rgb();
        }
    }
    return px;
}

// Random alpha classes, as a destination with transparency.
inline std::vector<uint32_t> Mixed(uint32_t seed)
{
    Random r(seed);
    std::vector<uint32_t> px(static_cast<size_t>(kPixels));
    for (uint32_t& p : px) {
        const uint32_t k = r.Next() % 3;
        p = ((k == 0 ? 0u : k == 1 ? 255u : 1u + r.Next() % 254u) << 24) | r.Rgb();
    }
    return px;
}

inline std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& argb)
{
    std::vector<uint32_t> out(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t a = argb[i] >> 24;
        // Adding 127 rounds to nearest: 3 at alpha 128 gives 511 / 255 = 2, where 384 / 255 would
        // cut to 1.
        const auto ch = [&](int s) { return ((((argb[i] >> s) & 0xFFu) * a + 127u) / 255u) << s; };
        out[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return out;
}

// Pixman reads bits in place, so the vector must keep its buffer while image lives; the destructor
// drops image before bits is freed.
struct PixmanImage {
    std::vector<uint32_t> bits;
    pixman_image_t* image = nullptr;

    explicit PixmanImage(std::vector<uint32_t> pixels, pixman_format_code_t format = PIXMAN_a8r8g8b8)
        : bits(std::move(pixels))
    {
        image = pixman_image_create_bits(format, kW, kH, bits.data(), kW * 4);
    }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
    ~PixmanImage() { pixman_image_unref(image); }
};

// The factor 257 spreads 8 bits over 16, so 255 becomes 65535. Nothing is multiplied by a here: r,
// g and b must already be. The caller unrefs the result.
inline pixman_image_t* Solid(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const pixman_color_t c = {uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257), uint16_t(a * 257)};
    return pixman_image_create_solid_fill(&c);
}

inline void Finish(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * pixelsPerIteration);
}

} // namespace draw_scenes
