/*
 * Checks the colour adjustment of pictures by comparing whole pixel lists exactly. Small sources
 * are built from literal pixels, run through adjust_image_colors with a set of drawing parameters,
 * and read back as vectors. A table covers the factors one at a time on single rows. The other
 * tests cover what depends on the output: which part a region writes, when an existing image is
 * kept or replaced, and what factors that are not numbers lead to.
 */
#include "gui/scene/color_adjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace color_adjust_test {

using nelvo::brannoc::gui::adjust_image_colors;
using nelvo::brannoc::gui::PixelRegion;
using nelvo::brannoc::logic::ObjDrawingParams;

namespace {

constexpr std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// The list runs row by row and must hold width × height pixels, as SetPixels is given only a
// pointer and the two sizes.
Vivra::MemoryImage image_of(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels)
{
    Vivra::MemoryImage image;
    image.SetPixels(pixels.data(), width, height, false);
    return image;
}

// A vector lets EXPECT_EQ compare a whole image at once and print every pixel when it fails.
std::vector<std::uint32_t> pixels_of(Vivra::MemoryImage& image)
{
    return std::vector<std::uint32_t>(image.Pixels(), image.Pixels() + image.PixelCount());
}

// One row of the table: set changes parameters that start at their defaults, and expected has one
// pixel for each pixel of in.
struct Case {
    std::string name;
    std::function<void(ObjDrawingParams&)> set;
    std::vector<std::uint32_t> in;
    std::vector<std::uint32_t> expected;
};

} // namespace

TEST(AdjustImageColors, FactorsOnOneRowOfPixels)
{
    const std::vector<Case> cases = {
        {"all factors 0", [](ObjDrawingParams&) {},
         {argb(255, 1, 2, 3), argb(0, 200, 100, 50), argb(128, 255, 0, 255), argb(7, 0, 0, 0)},
         {argb(255, 1, 2, 3), argb(0, 200, 100, 50), argb(128, 255, 0, 255), argb(7, 0, 0, 0)}},
        {"shift 2/3 turns red, green, blue", [](ObjDrawingParams& p) { p.hue = 2.0f / 3.0f; },
         {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(255, 0, 0, 255)},
         {argb(255, 0, 255, 0), argb(255, 0, 0, 255), argb(255, 255, 0, 0)}},
        {"shift -1 halves red into green and blue", [](ObjDrawingParams& p) { p.hue = -1; },
         {argb(255, 255, 0, 0)}, {argb(255, 0, 127, 127)}},
        {"colouring with red",
         [](ObjDrawingParams& p) {
             // The tint colour counts together with this flag. Grey 51 has a lightness of 51 / 255
             // = 0.2, and pure red of that lightness is 0.4 × 255 = 102. Black and white have
             // lightness 0 and 1, which no hue can colour, and alpha 200 stays.
             p.tinted = true;
             p.tint = {255, 0, 0};
         },
         {argb(255, 0, 0, 0), argb(255, 255, 255, 255), argb(200, 51, 51, 51)},
         {argb(255, 0, 0, 0), argb(255, 255, 255, 255), argb(200, 102, 0, 0)}},
        {"brightness -1", [](ObjDrawingParams& p) { p.brightness = -1; },
         {argb(90, 255, 128, 3), argb(255, 255, 255, 255)}, {argb(90, 0, 0, 0), argb(255, 0, 0, 0)}},
        {"brightness 1", [](ObjDrawingParams& p) { p.brightness = 1; },
         {argb(90, 255, 128, 3), argb(0, 0, 0, 0)}, {argb(90, 255, 255, 255), argb(0, 255, 255, 255)}},
        {"alpha -1", [](ObjDrawingParams& p) { p.alpha = -1; },
         {argb(255, 10, 20, 30), argb(1, 4, 5, 6)}, {argb(0, 10, 20, 30), argb(0, 4, 5, 6)}},
        {"alpha 1 doubles, capped", [](ObjDrawingParams& p) { p.alpha = 1; },
         {argb(100, 10, 20, 30), argb(200, 4, 5, 6)}, {argb(200, 10, 20, 30), argb(255, 4, 5, 6)}},
        // The mean of (150 + 60 + 90) / 3 is 100: 150 → 200, 60 → 20, 90 → 80.
        {"contrast 1 about a mean of 100", [](ObjDrawingParams& p) { p.contrast = 1; },
         {argb(255, 150, 60, 90), argb(255, 150, 60, 90)}, {argb(255, 200, 20, 80), argb(255, 200, 20, 80)}},
        {"saturation -1 leaves the grey", [](ObjDrawingParams& p) { p.saturation = -1; },
         {argb(255, 30, 60, 90)}, {argb(255, 60, 60, 60)}},
        {"mirrored left to right", [](ObjDrawingParams& p) { p.mirror_x = true; },
         {argb(1, 1, 1, 1), argb(2, 2, 2, 2), argb(3, 3, 3, 3)},
         {argb(3, 3, 3, 3), argb(2, 2, 2, 2), argb(1, 1, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is one pixel high and as wide as the case has pixels, so the contrast case
        // takes its mean over just its own two.
        Vivra::MemoryImage src = image_of(static_cast<std::int32_t>(c.in.size()), 1, c.in);
        ObjDrawingParams params;
        c.set(params);
        std::shared_ptr<Vivra::MemoryImage> out;
        // The output starts out null, so the call has to make the image, and the default region
        // stands for the whole picture.
        adjust_image_colors(out, PixelRegion{}, src, params);
        // Stops here on null, because the next check dereferences the pointer.
        ASSERT_TRUE(out);
        EXPECT_EQ(pixels_of(*out), c.expected);
        // The source is read, never written.
        EXPECT_EQ(pixels_of(src), c.in);
    }
}

// The three calls share one params: mirror_x holds for all of them, mirror_y is added only for the
// last.
TEST(AdjustImageColors, MirroredRegionsAreFilledFromTheMirroredSource)
{
    // 4 × 2 pixels, each distinct: (x, y) holds 16 y + x + 1.
    std::vector<std::uint32_t> in;
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            in.push_back(argb(255, 0, 0, 16 * y + x + 1));
    Vivra::MemoryImage src = image_of(4, 2, in);
    ObjDrawingParams params;
    params.mirror_x = true;

    // An existing image is rewritten only inside the region: its left edge
    // shows the source's columns from the right side.
    auto out = std::make_shared<Vivra::MemoryImage>(image_of(4, 2, std::vector<std::uint32_t>(8, 0)));
    // Remembers the address, to show that an image of the right size is written in place and not
    // replaced.
    const Vivra::MemoryImage* kept = out.get();
    // The region is left, top, right, bottom, with right and bottom exclusive, so columns 1 and 2
    // of both rows are written. Column x takes source column 3 - x: column 1 gets in[2], column 2
    // gets in[1], and the zeros at the edges remain.
    adjust_image_colors(out, PixelRegion{1, 0, 3, 2}, src, params);
    EXPECT_EQ(out.get(), kept);
    EXPECT_EQ(pixels_of(*out), (std::vector<std::uint32_t>{0, in[2], in[1], 0, 0, in[6], in[5], 0}));

    // A region reaching past the image writes only inside it.
    out = std::make_shared<Vivra::MemoryImage>(image_of(4, 2, std::vector<std::uint32_t>(8, 0)));
    // Clipped to the image, this leaves columns 2 and 3 of row 0, filled from source columns 1 and
    // 0. Row 1 stays zero because the bottom edge 1 is exclusive.
    adjust_image_colors(out, PixelRegion{2, -1, 10, 1}, src, params);
    EXPECT_EQ(pixels_of(*out), (std::vector<std::uint32_t>{0, 0, in[1], in[0], 0, 0, 0, 0}));

    // Top to bottom and left to right at once, over the whole image.
    params.mirror_y = true;
    // Dropping the image makes the call build a new one. With both mirrors, pixel i comes from 7 -
    // i: the top left one is in[7], the source's bottom right.
    out.reset();
    adjust_image_colors(out, PixelRegion{}, src, params);
    EXPECT_EQ(pixels_of(*out), (std::vector<std::uint32_t>{in[7], in[6], in[5], in[4], in[3], in[2], in[1], in[0]}));
}

TEST(AdjustImageColors, OutOfAnotherSizeIsMadeAfresh)
{
    Vivra::MemoryImage src = image_of(2, 1, {argb(255, 1, 2, 3), argb(255, 4, 5, 6)});
    auto out = std::make_shared<Vivra::MemoryImage>(image_of(1, 1, {0}));
    // The region names only one pixel, yet both are expected: a 1 × 1 output cannot hold the 2 × 1
    // source, so it is replaced and filled whole. Default parameters leave the colours as they
    // are.
    adjust_image_colors(out, PixelRegion{0, 0, 1, 1}, src, ObjDrawingParams());
    ASSERT_EQ(out->Width(), 2);
    EXPECT_EQ(pixels_of(*out), pixels_of(src));
}

TEST(AdjustImageColors, FactorsThatAreNotNumbersGiveChannelsInRange)
{
    Vivra::MemoryImage src = image_of(1, 1, {argb(128, 10, 20, 30)});
    ObjDrawingParams params;
    // Comparisons with NaN are false, so a plain clamp can let it through, and converting NaN to
    // an integer is undefined in C++.
    params.brightness = params.contrast = params.saturation = params.hue = params.alpha = std::nanf("");
    std::shared_ptr<Vivra::MemoryImage> out;
    adjust_image_colors(out, PixelRegion{}, src, params);
    ASSERT_TRUE(out);
    // Every channel ends at 0, alpha included, though the source had 128 there.
    EXPECT_EQ(out->Pixels()[0], 0u);
}

} // namespace color_adjust_test
