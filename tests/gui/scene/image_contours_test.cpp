/*
 * Checks how ImageContours turns the opaque pixels of a picture into outlines, on hand-made
 * pictures small enough to follow by eye. Each picture starts transparent and gets a short list of
 * pixels set; the tests then compare the traced pixels, their lengths, the point at a distance
 * along them and the alpha from which a pixel counts. The expected lists fix the order of the
 * regions, the starting pixel and the clockwise direction, so a change in any of these fails even
 * where the shape is right.
 */
#include "gui/scene/image_contours.h"

#include "gui/picture_support.h"
#include "logic/obj_drawing_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace image_contours_test {

using nelvo::brannoc::gui::ImageContours;
using Pixel = ImageContours::Pixel;
using Contour = ImageContours::Contour;

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

// A transparent picture with the listed pixels set to pixel.
std::shared_ptr<Vivra::MemoryImage> picture(int w, int h, std::initializer_list<std::pair<int, int>> set,
                                            std::uint32_t pixel = opaque)
{
    // The listed pixels must lie inside w × h: the index y * w + x is not checked, and an x equal
    // to w would land on the next row.
    auto image = view_test::solid(w, h, 0);
    for (const auto& [x, y] : set)
        image->Pixels()[y * w + x] = pixel;
    return image;
}

} // namespace

TEST(ImageContours, TracesOneBoundaryPerRegionInScanOrder)
{
    struct Case {
        const char* what;
        std::shared_ptr<Vivra::MemoryImage> image;
        std::vector<Contour> expected;
        // One per expected contour, in the same order: 1 for a straight step and √2 for a diagonal
        // one. The four pixels of a square blob give 3, not 4.
        std::vector<float> lengths;
    };
    const float root2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"transparent", picture(4, 4, {}), {}, {}},
        {"one pixel", picture(4, 4, {{2, 1}}), {{{2, 1}}}, {0.0f}},
        // The blob at the top right comes first in scan order.
        {"two blobs",
         picture(8, 4, {{5, 0}, {6, 0}, {5, 1}, {6, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}),
         {{{5, 0}, {6, 0}, {6, 1}, {5, 1}}, {{1, 2}, {2, 2}, {2, 3}, {1, 3}}},
         {3.0f, 3.0f}},
        {"a corner contact is one region", picture(3, 3, {{0, 0}, {1, 1}}), {{{0, 0}, {1, 1}}}, {root2}},
        // A line is walked out and back; the closing step is not counted.
        {"a line", picture(3, 1, {{0, 0}, {1, 0}, {2, 0}}), {{{0, 0}, {1, 0}, {2, 0}, {1, 0}}}, {3.0f}},
        // The hole of a ring starts no second contour.
        {"a ring",
         picture(3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}),
         {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
         {7.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageContours contours(c.image.get(), 0.0f);
        EXPECT_EQ(contours.width(), c.image->Width());
        EXPECT_EQ(contours.height(), c.image->Height());
        // Fatal on a mismatch, because the loop below asks for lengths by the expected count.
        ASSERT_EQ(contours.contours(), c.expected);
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            EXPECT_FLOAT_EQ(contours.length(i), c.lengths[i]);
    }
    // A null picture is accepted and has no contours.
    EXPECT_EQ(ImageContours(nullptr, 0.0f).size(), 0u);
}

TEST(ImageContours, PointAtWalksTheStepsAndStopsAtTheLastPixel)
{
    const auto square = picture(8, 4, {{5, 0}, {6, 0}, {5, 1}, {6, 1}});
    const ImageContours contours(square.get(), 0.0f);
    ASSERT_EQ(contours.size(), 1u);
    using V = nelvo::math::Vector2<float>;
    EXPECT_EQ(contours.point_at(0, 0.0f), V(5, 0));
    EXPECT_EQ(contours.point_at(0, 1.0f), V(6, 0));  // the step that reaches 1 exactly
    EXPECT_EQ(contours.point_at(0, 1.5f), V(6, 0.5f));
    // A quarter into the third step, from (6, 1) towards (5, 1): x = 6 - 0.25.
    EXPECT_EQ(contours.point_at(0, 2.25f), V(5.75f, 1));
    EXPECT_EQ(contours.point_at(0, 3.0f), V(5, 1));
    // Beyond the length of 3 the walk neither wraps round to the start nor runs on.
    EXPECT_EQ(contours.point_at(0, 10.0f), V(5, 1));

    const auto diagonal = picture(3, 3, {{0, 0}, {1, 1}});
    const ImageContours slanted(diagonal.get(), 0.0f);
    const V half = slanted.point_at(0, std::sqrt(2.0f) / 2);
    EXPECT_NEAR(half.x, 0.5f, 1e-6f);
    EXPECT_NEAR(half.y, 0.5f, 1e-6f);

    const auto single = picture(4, 4, {{2, 1}});
    // A single pixel has length 0 and no step to interpolate, so a distance of 5 still gives the
    // pixel itself.
    EXPECT_EQ(ImageContours(single.get(), 0.0f).point_at(0, 5.0f), V(2, 1));
}

TEST(ImageContours, TheAlphaAdjustmentSetsTheOpacityThreshold)
{
    // The cases come in pairs on either side of the threshold: t = 0.5 gives 150, so alpha 149 is
    // left out and 150 is traced. At t = 3 the sum would be 400, and only the cap of 255 lets a
    // fully opaque pixel through.
    struct Case {
        float t;
        std::uint32_t alpha;
        bool traced;
    };
    // min(255, 100 (t + 1)).
    const Case cases[] = {
        {0.0f, 99, false}, {0.0f, 100, true},  {0.5f, 149, false}, {0.5f, 150, true},
        {1.55f, 254, false}, {1.55f, 255, true}, {3.0f, 254, false}, {3.0f, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " alpha " << c.alpha);
        const auto image = picture(2, 2, {{1, 1}}, c.alpha << 24 | 0xFFFFFFu);
        nelvo::brannoc::logic::ObjDrawingParams params;
        params.alpha = c.t;
        EXPECT_EQ(ImageContours(image.get(), params).size(), c.traced ? 1u : 0u);
    }
}

} // namespace image_contours_test
