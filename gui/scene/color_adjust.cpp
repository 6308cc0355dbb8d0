/*
 * Recomputes the pixels of a destination image from a source of the same size, one by one. Each
 * pixel is read from its mirrored place, then either recoloured or channel-shifted, and after that
 * brightness, contrast, saturation and alpha are applied in that order. The order matters, because
 * each step works on the result of the one before and values are cut to range in between.
 */
#include "gui/scene/color_adjust.h"

#include "gui/scene/pixel_channels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nelvo::brannoc::gui {

namespace {

struct Rgb {
    float r, g, b;
};

// The mean of the three channel means over every pixel, whatever its alpha.
float channel_mean(const std::uint32_t* pixels, std::size_t count)
{
    if (count == 0)
        return 0;
    // Summed in double: a large picture's sum is beyond a float's precision.
    double red = 0, green = 0, blue = 0;
    for (std::size_t i = 0; i < count; ++i) {
        red += channel(pixels[i], 16);
        green += channel(pixels[i], 8);
        blue += channel(pixels[i], 0);
    }
    double n = static_cast<double>(count);
    return static_cast<float>((red / n + green / n + blue / n) / 3);
}

// The channels turned about the grey axis: hue 0 leaves them, 2/3 moves
// red to green, green to blue and blue to red, and so on continuously.
class ChannelShift {
public:
    // Maps hue from -2 to 2 onto m_t from 3 down to 0, a negative hue counting as hue + 2. Both
    // ends leave the channels alone: hue 0 gives 3 and hue 2 gives 0. Hue 2/3 gives 2, where the
    // output is (b, r, g).
    explicit ChannelShift(float hue)
    {
        float h = hue < 0 ? hue + 2 : hue;
        m_t = 3 - 1.5f * h;
    }

    Rgb operator()(float r, float g, float b) const
    {
        float t = m_t;
        // In each of the three spans an output channel blends two inputs with weights that sum to
        // 1, so it stays between them. Neighbouring spans agree at 1 and 2.
        if (t <= 1)
            return {(1 - t) * r + t * g, (1 - t) * g + t * b, t * r + (1 - t) * b};
        if (t <= 2) {
            float s = t - 1;
            return {(1 - s) * g + s * b, s * r + (1 - s) * b, (1 - s) * r + s * g};
        }
        float u = t - 2;
        return {u * r + (1 - u) * b, (1 - u) * r + u * g, (1 - u) * g + u * b};
    }

private:
    float m_t;
};

// Dark pixels run from black to the colour, bright ones from the colour to
// white.
Rgb recolour(float r, float g, float b, const std::array<std::int32_t, 3>& colour)
{
    float level = (r + g + b) / 3;
    float cr = static_cast<float>(colour[0]), cg = static_cast<float>(colour[1]),
          cb = static_cast<float>(colour[2]);
    // Both halves meet at the colour itself at 127.5. For a colour channel of 200, level 63.75
    // gives 100 and level 191.25 gives 227.5.
    if (level < 127.5f) {
        float k = level / 127.5f;
        return {cr * k, cg * k, cb * k};
    }
    float k = (level - 127.5f) / 127.5f;
    return {cr * (1 - k) + 255 * k, cg * (1 - k) + 255 * k, cb * (1 - k) + 255 * k};
}

} // namespace

void adjust_image_colors(std::shared_ptr<Vivra::MemoryImage>& out, const PixelRegion& region,
                         Vivra::MemoryImage& src, const nelvo::brannoc::logic::ObjDrawingParams& params)
{
    PixelRegion area = region;
    if (!out || out->Width() != src.Width() || out->Height() != src.Height()) {
        out = std::make_shared<Vivra::MemoryImage>(src);
        area = PixelRegion{};
    }
    const std::int32_t width = out->Width(), height = out->Height();
    // Tested before the cut below, so a region lying wholly outside the image writes nothing
    // instead of turning into the whole image.
    if (area.empty())
        area = PixelRegion{0, 0, width, height};
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, width);
    area.bottom = std::min(area.bottom, height);

    std::uint32_t* to = out->Pixels();
    const std::uint32_t* from = src.Pixels();
    const std::size_t count = out->PixelCount();

    const float contrast = params.contrast;
    const float mean = contrast != 0 ? channel_mean(to, count) : 0;
    const ChannelShift shift(params.hue);
    const float brightness = params.brightness * 255;
    const float saturation = 1 + params.saturation;
    const float alpha = 1 + params.alpha;

    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::int32_t sy = params.mirror_y ? height - 1 - y : y;
        for (std::int32_t x = area.left; x < area.right; ++x) {
            // With width 10, a mirrored x of 0 reads source column 9.
            const std::int32_t sx = params.mirror_x ? width - 1 - x : x;
            const std::uint32_t p = from[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(sx)];
            const float r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
            Rgb c = params.tinted ? recolour(r, g, b, params.tint) : shift(r, g, b);

            // Only the upper end is cut here; a negative brightness can take a channel below 0
            // until a later clamp.
            c.r = std::min(c.r + brightness, 255.0f);
            c.g = std::min(c.g + brightness, 255.0f);
            c.b = std::min(c.b + brightness, 255.0f);
            if (contrast != 0) {
                // Pushes channels away from the mean: with mean 100 and contrast 0.5, 150 becomes
                // 175 and 50 becomes 25.
                c.r = clamp_channel(c.r + (c.r - mean) * contrast);
                c.g = clamp_channel(c.g + (c.g - mean) * contrast);
                c.b = clamp_channel(c.b + (c.b - mean) * contrast);
            }
            // Scales each channel's distance from the pixel's own grey. At params.saturation -1
            // the factor is 0 and only grey is left; at 0.5, (200, 100, 0) has grey 100 and gives
            // 250, 100 and -50 before the clamp.
            const float grey = (c.r + c.g + c.b) / 3;
            c.r = clamp_channel((c.r - grey) * saturation + grey);
            c.g = clamp_channel((c.g - grey) * saturation + grey);
            c.b = clamp_channel((c.b - grey) * saturation + grey);
            const float a = clamp_channel(channel(p, 24) * alpha);

            to[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                pack_channels(a, c.r, c.g, c.b);
        }
    }
    out->NotifyBitsChanged();
}

} // namespace nelvo::brannoc::gui
