/*
 * Draws simple pictures straight into 32-bit ARGB pixels stored row by row. Gradients, bevels and
 * outlines take 0xRRGGBB colours and force them opaque, while the fills store their ARGB value as
 * given, replacing what was there without blending. panel() combines the pieces, and its order
 * matters because later steps paint over earlier ones.
 */
#include "tools/make_demo_content/pictures.h"

#include "nelvo/codepage.h"
#include "tools/mkfont/font_strip.h"

#include <algorithm>

namespace demo {

namespace {

uint32_t& at(ImageLib::Image& image, int32_t x, int32_t y)
{
    return image.bits[size_t(y) * size_t(image.width) + size_t(x)];
}

uint32_t mix(uint32_t a, uint32_t b, int32_t num, int32_t den)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF);
        const int32_t cb = int32_t((b >> shift) & 0xFF);
        // Signed arithmetic lets a channel fall: 58 towards 20 at 1 of 3 gives 58 - 12 = 46. A den
        // of 0, from a one-row gradient, becomes 1 and yields a.
        out |= uint32_t(ca + (cb - ca) * num / std::max(den, 1)) << shift;
    }
    return out;
}

} // namespace

Picture blank(int32_t width, int32_t height, uint32_t argb)
{
    auto image = std::make_unique<ImageLib::Image>(width, height);
    std::fill(image->bits.get(), image->bits.get() + image->PixelCount(), argb);
    return image;
}

void vertical_gradient(ImageLib::Image& image, uint32_t top, uint32_t bottom)
{
    for (int32_t y = 0; y < image.height; ++y) {
        const uint32_t colour = 0xFF000000u | mix(top, bottom, y, image.height - 1);
        for (int32_t x = 0; x < image.width; ++x)
            at(image, x, y) = colour;
    }
}

void bevel(ImageLib::Image& image, int32_t width, uint32_t light, uint32_t dark)
{
    // Columns are drawn after rows, so the top right corner ends dark and the bottom left light.
    // Pixels are not clipped here: width must not exceed the image's shorter side.
    for (int32_t i = 0; i < width; ++i) {
        for (int32_t x = i; x < image.width - i; ++x) {
            at(image, x, i) = 0xFF000000u | light;
            at(image, x, image.height - 1 - i) = 0xFF000000u | dark;
        }
        for (int32_t y = i; y < image.height - i; ++y) {
            at(image, i, y) = 0xFF000000u | light;
            at(image, image.width - 1 - i, y) = 0xFF000000u | dark;
        }
    }
}

void outline(ImageLib::Image& image, uint32_t rgb)
{
    bevel(image, 1, rgb, rgb);
}

void fill_rect(ImageLib::Image& image, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t argb)
{
    // Right and bottom edges are exclusive, and parts outside are clipped: x0 -5 with w 10 fills
    // columns 0 to 4.
    for (int32_t y = std::max(y0, 0); y < std::min(y0 + h, image.height); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x0 + w, image.width); ++x)
            at(image, x, y) = argb;
}

void fill_circle(ImageLib::Image& image, int32_t cx, int32_t cy, int32_t r, uint32_t argb)
{
    // Bounds are inclusive, so the circle spans 2r + 1 pixels: centre 7 with r 6 covers 1 to 13.
    for (int32_t y = std::max(cy - r, 0); y <= std::min(cy + r, image.height - 1); ++y)
        for (int32_t x = std::max(cx - r, 0); x <= std::min(cx + r, image.width - 1); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                at(image, x, y) = argb;
}

void label(ImageLib::Image& image, const fontstrip::Strip& font, const std::string& utf8, int32_t x, int32_t y,
           uint32_t rgb)
{
    fontstrip::draw_text(font, image, x, y + font.ascent, nelvo::from_utf8(utf8), rgb);
}

uint32_t centre_colour(const ImageLib::Image& image)
{
    // With even sides this is the lower right of the four middle pixels.
    return image.bits[size_t(image.height / 2) * size_t(image.width) + size_t(image.width / 2)];
}

uint32_t shade(uint32_t rgb, int percent)
{
    // Capping at 255 keeps a channel from spilling into the next: 200 at 140 percent would be 280.
    // The top byte stays 0.
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(std::min(255, int((rgb >> shift) & 0xFF) * percent / 100)) << shift;
    return out;
}

Picture panel(int32_t width, int32_t height, uint32_t top, uint32_t bottom)
{
    Picture image = blank(width, height);
    vertical_gradient(*image, top, bottom);
    // A sixteenth of the shorter side, kept within 1 to 4: 48 gives 3, of which the outline then
    // covers the outermost ring.
    const int32_t edge = std::clamp(std::min(width, height) / 16, 1, 4);
    bevel(*image, edge, shade(top, 140), shade(bottom, 60));
    outline(*image, 0x101010);
    return image;
}

} // namespace demo
