/*
 * Draws a band of one colour around the opaque parts of an image, into a new image that is larger
 * by the band's width on each side. A first pass finds, for each pixel near the shape, the squared
 * distance to the closest opaque pixel; a second turns the distances into alpha that fades
 * outwards. The source's own pixels are not copied.
 */
#include "Core/contour.h"

#include "engine/images/MemoryImage.h"
#include "nelvo/profiler.h"

#include <cmath>
#include <vector>

namespace nelvo::brannoc::core {

std::shared_ptr<Vivra::MemoryImage> create_contour(Vivra::MemoryImage& source, float threshold,
                                                   const Vivra::Color& color, std::int32_t width)
{
    nelvo::ProfileScope scope("create_contour()", false, false);

    // A threshold of -1 gives the limit 0, so every pixel counts as opaque; 0 gives 100, and 2
    // gives 300, capped at 255. The negated comparison also sends NaN to 255, so the cast only
    // sees values that fit.
    const float limit_value = (threshold + 1.0f) * 100.0f;
    const std::uint32_t limit = !(limit_value < 255.0f) ? 255u
                                : limit_value <= 0.0f    ? 0u
                                                         : static_cast<std::uint32_t>(limit_value);
    // A band of negative width would put pixels outside the result.
    const std::int64_t w = width > 0 ? width : 0;
    const std::int64_t src_width = source.Width();
    const std::int64_t src_height = source.Height();
    const std::int64_t out_width = src_width + 2 * w;
    const std::int64_t out_height = src_height + 2 * w;

    auto result = std::make_shared<Vivra::MemoryImage>();
    result->Allocate(static_cast<std::int32_t>(out_width), static_cast<std::int32_t>(out_height));
    result->ClearPixels();
    const std::uint32_t* in = source.Pixels();
    std::uint32_t* out = result->Pixels();
    // A width of 0 must leave here, because the strength below divides by w.
    if (!in || !out || w == 0) {
        result->NotifyBitsChanged();
        return result;
    }

    auto opaque = [&](std::int64_t x, std::int64_t y) {
        return (in[static_cast<std::size_t>(x + y * src_width)] >> 24) >= limit;
    };
    // Squared distance to the nearest opaque pixel, for every result pixel a
    // band reaches; the sentinel marks the pixels none reaches.
    const std::uint64_t sentinel = static_cast<std::uint64_t>(out_width * out_width) +
                                   static_cast<std::uint64_t>(out_height * out_height);
    // A stored distance is at most w * w and out_width is at least 2 * w, so no real distance
    // equals the sentinel.
    std::vector<std::uint64_t> nearest(static_cast<std::size_t>(out_width * out_height), sentinel);
    const std::int64_t reach = w * w;
    for (std::int64_t x = 0; x < src_width; ++x) {
        for (std::int64_t y = 0; y < src_height; ++y) {
            if (!opaque(x, y))
                continue;
            for (std::int64_t dx = -w; dx <= w; ++dx) {
                for (std::int64_t dy = -w; dy <= w; ++dy) {
                    const std::int64_t tx = x + dx;
                    const std::int64_t ty = y + dy;
                    const bool inside = tx >= 0 && tx < src_width && ty >= 0 && ty < src_height;
                    if (inside && opaque(tx, ty))
                        continue;
                    // Comparing squares avoids a root in the inner loop, and dropping those above
                    // reach rounds the band's corners.
                    const std::int64_t d = dx * dx + dy * dy;
                    std::uint64_t& entry =
                        nearest[static_cast<std::size_t>((tx + w) + (ty + w) * out_width)];
                    if (d <= reach && static_cast<std::uint64_t>(d) < entry)
                        entry = static_cast<std::uint64_t>(d);
                }
            }
        }
    }

    const Vivra::Color band = color.Clamped();
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        if (nearest[i] == sentinel)
            continue;
        // For w = 4, a squared distance of 1 gives 0.75 and alpha 191, 4 gives 0.5 and alpha 127,
        // and 16 gives alpha 0. The alpha of the given colour is not used.
        const double strength = 1.0 - std::sqrt(static_cast<double>(nearest[i])) / static_cast<double>(w);
        const auto alpha = static_cast<std::int32_t>(strength * 255.0);
        out[i] = Vivra::Color(band.r, band.g, band.b, alpha).ToInt();
    }
    result->NotifyBitsChanged();
    return result;
}

} // namespace nelvo::brannoc::core
