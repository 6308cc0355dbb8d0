/*
 * Checks which hooks a spot calls when it is moved, resized or painted, and which blit an image
 * spot issues with and without a scale. The first two tests watch from inside, through a subclass
 * that logs its hooks. The last watches from outside, through the calls that the target image
 * records while the spot paints onto it.
 */
#include "nelvo/brisko/basic_spot.h"
#include "nelvo/brisko/image_spot.h"

#include "engine/graphics/Graphics.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace basic_spot_test {

namespace {

using nelvo::brisko::BasicSpot;
using nelvo::brisko::ImageSpot;
using Calls = std::vector<std::string>;
using Size = nelvo::math::Dimensions2<int>;
using testing_support::RecordingImage;

// All three hooks append to one list, so a test checks their order and number together.
struct RecordingSpot : BasicSpot {
    std::vector<std::string> events;
    void draw(Vivra::Graphics*) override { events.push_back("draw"); }
    void on_moved() override { events.push_back("moved"); }
    void on_resized() override { events.push_back("resized"); }
};

TEST(BasicSpot, MovesKeepTheSizeAndResizesKeepTheCorner)
{
    RecordingSpot spot;
    EXPECT_TRUE(spot.is_visible());
    spot.set_dimensions({30, 20});
    spot.set_position({5, 6});
    EXPECT_EQ(spot.dimensions(), Size(30, 20));
    spot.set_dimensions({40, 10});
    EXPECT_EQ(spot.position(), (nelvo::math::Point2<int>(5, 6)));
    EXPECT_EQ(spot.dimensions(), Size(40, 10));
    // The same position still reports a move; the same size no resize.
    spot.set_position({5, 6});
    spot.set_dimensions({40, 10});
    // The entries come from 30 × 20, the move to (5, 6), 40 × 10 and the repeated move.
    EXPECT_EQ(spot.events, (std::vector<std::string>{"resized", "moved", "resized", "moved"}));
}

TEST(BasicSpot, PaintDrawsOnlyAVisibleSpot)
{
    RecordingSpot spot;
    // No target image is needed here, since the overridden draw ignores its argument.
    Vivra::Graphics g;
    spot.hide();
    spot.paint(&g);
    EXPECT_FALSE(spot.is_visible());
    spot.set_visible(true);
    spot.paint(&g);
    // Two paints but one entry: the paint while hidden never reached draw.
    EXPECT_EQ(spot.events, (std::vector<std::string>{"draw"}));
    EXPECT_FALSE(spot.update(1.0f));
}

TEST(ImageSpot, DrawsTheImageCutToTheSpotOrScaled)
{
    RecordingImage image(50, 40, "picture");
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    ImageSpot spot;
    EXPECT_EQ(spot.image_size(), Size(0, 0));
    spot.set_position({10, 20});
    // Narrower but taller than the 50 × 40 image, so the unscaled blit is cut to 30 wide while its
    // height stays the image's 40.
    spot.set_dimensions({30, 60});
    spot.paint(&g);  // no image: nothing
    spot.set_image(&image);
    EXPECT_EQ(spot.image_size(), Size(50, 40));
    EXPECT_EQ(spot.dimensions(), Size(30, 60));  // the image leaves the size alone
    spot.paint(&g);
    spot.set_scale(1.5f);
    spot.paint(&g);
    // Scaled, the spot's size (not the image's) is stretched: 30 × 1.5 and 60 × 1.5.
    EXPECT_EQ(target.calls,
              (Calls{"Blit picture @10,20 (0,0,30,40) #255,255,255,255 m0",
                     "StretchBlit picture (10,20,45,90) (0,0,50,40) (0,0,800,600) #255,255,255,255 m0 off"}));
}

} // namespace

} // namespace basic_spot_test
