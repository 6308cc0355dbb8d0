/*
 * Pins down create_contour on tiny pictures built in memory, where the value of a result pixel can
 * be worked out by hand. one_pixel makes the source, create_contour takes it with a threshold, a
 * colour and a width, and pixel and count_set look into the result. The result is larger than the
 * source by the width on each side, so source (x, y) is found at (x + width, y + width).
 */
#include "Core/contour.h"

#include "engine/images/MemoryImage.h"
#include "support/test_image_loader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace contour_test {

using nelvo::brannoc::core::create_contour;
using testing_support::make_image;

namespace {

const Vivra::Color band(10, 20, 30);

// A w × h picture, transparent but for one pixel of the given alpha.
std::shared_ptr<Vivra::MemoryImage> one_pixel(int w, int h, int px, int py, std::uint32_t alpha = 255)
{
    return make_image(w, h, [&](int x, int y) {
        // The clear pixels are white with alpha 0, so a contour that looked at colour instead of
        // alpha would take them for opaque.
        return x == px && y == py ? (alpha << 24) | 0x808080u : 0x00FFFFFFu;
    });
}

std::uint32_t pixel(Vivra::MemoryImage& image, int x, int y)
{
    return image.Pixels()[x + y * image.Width()];
}

// Counts whole words, not alphas: a contour pixel at full distance has alpha 0 but keeps its
// colour, and it must count as drawn.
int count_set(Vivra::MemoryImage& image)
{
    int set = 0;
    for (int i = 0; i < image.Width() * image.Height(); ++i)
        set += image.Pixels()[i] != 0;
    return set;
}

} // namespace

TEST(Contour, WidthZeroKeepsTheSizeAndDrawsNothing)
{
    auto source = one_pixel(5, 3, 2, 1);
    auto contour = create_contour(*source, 0, band, 0);
    ASSERT_TRUE(contour);
    EXPECT_EQ(contour->Width(), 5);
    EXPECT_EQ(contour->Height(), 3);
    EXPECT_EQ(count_set(*contour), 0);
}

TEST(Contour, ATransparentSourceGivesATransparentResultWithTheMargin)
{
    auto source = make_image(4, 2, [](int, int) { return 0x00FFFFFFu; });
    auto contour = create_contour(*source, 0, band, 3);
    EXPECT_EQ(contour->Width(), 10);
    EXPECT_EQ(contour->Height(), 8);
    EXPECT_EQ(count_set(*contour), 0);
}

TEST(Contour, OnePixelFadesWithItsDistance)
{
    // The opaque pixel (2, 2) of a 5 × 5 picture lands on (6, 6) of 13 × 13.
    auto source = one_pixel(5, 5, 2, 2);
    auto contour = create_contour(*source, 0, band, 4);
    ASSERT_EQ(contour->Width(), 13);
    ASSERT_EQ(contour->Height(), 13);
    const std::uint32_t rgb = 0x0A141Eu;
    EXPECT_EQ(pixel(*contour, 6, 6), 0u);                      // the opaque pixel itself
    // The fraction is cut off, not rounded: 191.25 gives 191 and 127.5 gives 127.
    EXPECT_EQ(pixel(*contour, 7, 6), (191u << 24) | rgb);      // (1 − 1/4) × 255
    EXPECT_EQ(pixel(*contour, 6, 4), (127u << 24) | rgb);      // (1 − 2/4) × 255
    EXPECT_EQ(pixel(*contour, 2, 6), (0u << 24) | rgb);        // distance 4: alpha 0
    EXPECT_EQ(pixel(*contour, 11, 6), 0u);                     // distance 5: untouched
    EXPECT_EQ(pixel(*contour, 9, 10), 0u);                     // (3, 4): distance 5
    EXPECT_EQ(pixel(*contour, 9, 9), 0u);                      // √18 > 4: untouched
    // Distance √2: (1 − 1.414/4) × 255 = 164.8.
    EXPECT_EQ(pixel(*contour, 7, 7) >> 24, 164u);
}

TEST(Contour, APixelOnTheBorderReachesIntoTheMargin)
{
    auto source = one_pixel(3, 3, 0, 0);
    auto contour = create_contour(*source, 0, band, 2);
    ASSERT_EQ(contour->Width(), 7);
    // Source (−1, 0) and (0, −1) are result (1, 2) and (2, 1): distance 1.
    EXPECT_EQ(pixel(*contour, 1, 2) >> 24, 127u);
    EXPECT_EQ(pixel(*contour, 2, 1) >> 24, 127u);
    EXPECT_EQ(pixel(*contour, 0, 2), 0x000A141Eu);  // distance 2
}

TEST(Contour, OpaqueMeansAnAlphaOfAtLeastTheThresholdsLimit)
{
    struct Case {
        std::uint32_t alpha;
        float threshold;
        bool opaque;
    };
    // The rows fit a limit of 100 × (1 + threshold) held to 0..255: threshold 0 gives 100, 1 gives
    // 200, −1 gives 0, and 5 would give 600 but stops at 255.
    const Case cases[] = {
        {99, 0, false}, {100, 0, true},   {199, 1, false},
        {200, 1, true}, {254, 5, false},  {255, 5, true},
        {0, -1, true},  {254, 1.55f, false}, {255, 1.55f, true},
    };
    for (const Case& c : cases) {
        auto source = one_pixel(1, 1, 0, 0, c.alpha);
        auto contour = create_contour(*source, c.threshold, band, 1);
        // With width 1 the nearest neighbours get (1 − 1/1) × 255 = 0 as alpha, so only their
        // colour shows that the pixel was taken as opaque.
        EXPECT_EQ(count_set(*contour) > 0, c.opaque) << c.alpha << " at " << c.threshold;
    }
}

TEST(Contour, ColoursAreHeldToTheByteRangeAndANegativeWidthIsZero)
{
    auto source = one_pixel(2, 2, 0, 0);
    auto contour = create_contour(*source, 0, Vivra::Color(300, -5, 128), 1);
    // Result (0, 1) lies next to the opaque pixel at (1, 1): its alpha is 0, 300 becomes FF, −5
    // becomes 00 and 128 is 80.
    EXPECT_EQ(pixel(*contour, 0, 1), 0x00FF0080u);
    auto narrow = create_contour(*source, 0, band, -3);
    EXPECT_EQ(narrow->Width(), 2);
    EXPECT_EQ(count_set(*narrow), 0);
}

} // namespace contour_test
