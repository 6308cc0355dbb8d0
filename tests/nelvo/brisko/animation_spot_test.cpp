#include "nelvo/brisko/animation_spot.h"

#include "nelvo/exception.h"
#include "engine/graphics/Graphics.h"
#include "support/recording_image.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace animation_spot_test {

namespace {

using nelvo::brisko::AnimationSpot;
using nelvo::math::Box;
using Calls = std::vector<std::string>;
using testing_support::RecordingImage;

// 4 columns × 2 rows of 20 × 20 cells.
struct CellImage : RecordingImage {
    CellImage() : RecordingImage(80, 40, "cells") { SetCelLayout(2, 4); }
};

// A spot over the cell image, one pass lasting a second.
struct Fixture {
    CellImage image;
    AnimationSpot spot;
    Fixture()
    {
        spot.set_image(&image);
        spot.set_duration(1.0f);
    }
};

TEST(AnimationSpot, TakesTheCellSizeAndSharesTheDurationAmongTheCells)
{
    Fixture f;
    EXPECT_EQ(f.spot.dimensions(), (nelvo::math::Dimensions2<int>(20, 20)));
    EXPECT_EQ(f.spot.cell_size(), (nelvo::math::Dimensions2<int>(20, 20)));
    EXPECT_EQ(f.spot.frame_count(), 8);
    EXPECT_EQ(f.spot.frame_rect(), Box(0, 0, 20, 20));

    // Frame time 125 ms.
    f.spot.set_time(0.124f);
    EXPECT_EQ(f.spot.current_frame(), 0);
    f.spot.set_time(0.13f);
    EXPECT_EQ(f.spot.current_frame(), 1);
    EXPECT_EQ(f.spot.frame_rect(), Box(20, 0, 40, 20));
    f.spot.set_time(0.5f);
    EXPECT_EQ(f.spot.frame_rect(), Box(0, 20, 20, 40));
    // The total, 1000 ms, is past the last cell: the row is clamped.
    f.spot.set_time(1.0f);
    EXPECT_EQ(f.spot.current_frame(), 8);
    EXPECT_EQ(f.spot.frame_rect(), Box(0, 20, 20, 40));
    EXPECT_FALSE(f.spot.is_playing());
}

TEST(AnimationSpot, APassEndsByStoppingOrWrapping)
{
    struct Case {
        const char* name;
        int direction;
        bool looped;
        float start;
        bool playing_after;
        int frame_after;
    };
    const Case cases[] = {
        {"forward, once", 0, false, 0.95f, false, 0},
        {"forward, looped", 0, true, 0.95f, true, 0},
        {"backward, once", 1, false, 0.05f, false, 0},
        {"backward, looped", 1, true, 0.05f, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.spot.set_direction(c.direction);
        f.spot.set_looped(c.looped);
        f.spot.play();
        f.spot.set_time(c.start);
        EXPECT_TRUE(f.spot.update(0.1f));
        EXPECT_EQ(f.spot.is_playing(), c.playing_after);
        EXPECT_EQ(f.spot.current_frame(), c.frame_after);
    }
}

TEST(AnimationSpot, ReachingTheTotalExactlyKeepsPlaying)
{
    Fixture f;
    f.spot.play();
    f.spot.set_time(0.9f);
    EXPECT_TRUE(f.spot.update(0.1f));  // 1000 ms: the clamped last row
    EXPECT_TRUE(f.spot.is_playing());
    EXPECT_EQ(f.spot.frame_rect(), Box(0, 20, 20, 40));
    EXPECT_FALSE(f.spot.update(0.0f));
    EXPECT_TRUE(f.spot.update(0.001f));
    EXPECT_FALSE(f.spot.is_playing());
    // A stopped spot does not move.
    EXPECT_FALSE(f.spot.update(0.5f));
    EXPECT_EQ(f.spot.current_frame(), 0);
}

TEST(AnimationSpot, AnUnknownDirectionThrows)
{
    Fixture f;
    f.spot.set_direction(2);
    f.spot.play();
    try {
        f.spot.update(0.1f);
        FAIL() << "no exception";
    } catch (const nelvo::Exception& e) {
        EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
    }
}

TEST(AnimationSpot, WithoutDurationOrImageNothingDividesByZero)
{
    AnimationSpot empty;
    EXPECT_EQ(empty.current_frame(), 0);
    empty.set_duration(1.0f);  // no image: the total is kept
    empty.play();
    EXPECT_FALSE(empty.is_playing());
    EXPECT_FALSE(empty.update(0.1f));
    EXPECT_EQ(empty.frame_count(), 0);

    // With an image but no duration the pass is empty: the first step ends it.
    CellImage image;
    AnimationSpot spot;
    spot.set_image(&image);
    spot.play();
    EXPECT_TRUE(spot.update(0.25f));
    EXPECT_FALSE(spot.is_playing());
    EXPECT_EQ(spot.current_frame(), 0);

    // A duration set before the image keeps its total and the first frame
    // time, 100 ms.
    empty.set_image(&image);
    empty.play();
    empty.update(0.25f);
    EXPECT_EQ(empty.current_frame(), 2);
    empty.update(0.75f);
    EXPECT_TRUE(empty.is_playing());
    empty.update(0.001f);
    EXPECT_FALSE(empty.is_playing());

    // Too short a pass for a millisecond per cell gets 100 ms frames.
    AnimationSpot quick;
    quick.set_image(&image);
    quick.set_duration(0.002f);
    quick.play();
    quick.update(0.001f);
    EXPECT_EQ(quick.current_frame(), 0);
}

TEST(AnimationSpot, CloneIsAStoppedCopyWithTheSameSettings)
{
    Fixture f;
    f.spot.set_looped(true);
    f.spot.set_additive();
    f.spot.set_scale(1.5f);
    f.spot.set_position({30, 40});
    f.spot.play();
    std::unique_ptr<AnimationSpot> copy(f.spot.clone());
    EXPECT_FALSE(copy->is_playing());
    EXPECT_EQ(copy->image(), &f.image);
    EXPECT_EQ(copy->position(), (nelvo::math::Point2<int>(0, 0)));
    EXPECT_EQ(copy->dimensions(), (nelvo::math::Dimensions2<int>(20, 20)));
    EXPECT_EQ(copy->scale(), 1.5f);

    copy->set_scale(1.0f);
    copy->play();
    copy->set_time(0.95f);
    copy->update(0.1f);
    EXPECT_TRUE(copy->is_playing());  // looped
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    copy->paint(&g);
    // Additive, and the context's mode is given back.
    EXPECT_EQ(target.calls, (Calls{"Blit cells @0,0 (0,0,20,20) #255,255,255,255 m1"}));
    EXPECT_EQ(g.GetDrawMode(), 0);
}

TEST(AnimationSpot, DrawsOnlyWhilePlayingAndVisible)
{
    Fixture f;
    f.spot.set_position({100, 50});
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    f.spot.paint(&g);
    f.spot.play();
    f.spot.hide();
    f.spot.paint(&g);
    EXPECT_TRUE(target.calls.empty());
    f.spot.set_visible(true);
    f.spot.set_time(0.5f);
    f.spot.paint(&g);
    EXPECT_EQ(target.calls, (Calls{"Blit cells @100,50 (0,20,20,20) #255,255,255,255 m0"}));
}

TEST(AnimationSpot, WithoutTransformedDrawingTheScaleStretchesAndTheAngleIsIgnored)
{
    ASSERT_EQ(Vivra::gVivraApp, nullptr);
    Fixture f;
    f.spot.set_position({100, 50});
    f.spot.set_scale(2.0f);
    f.spot.set_angle(0.7f);
    f.spot.play();
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    f.spot.paint(&g);
    // Centred on the unscaled cell: 100 + ((1 − 2) × 20 + 1) / 2 truncated.
    EXPECT_EQ(target.calls,
              (Calls{"StretchBlit cells (91,41,40,40) (0,0,20,20) (0,0,800,600) #255,255,255,255 m0 off"}));
}

TEST(AnimationSpot, WithTransformedDrawingTheSpotTurnsAndScalesAboutItsCentre)
{
    testing_support::Trace trace;
    testing_support::TestApp app(trace);
    app.CreateMainWindow();
    app.fakeDisplay->is3D = true;
    ASSERT_TRUE(app.Is3DActive());

    Fixture f;
    f.spot.set_position_f(100.5f, 50.25f);
    EXPECT_EQ(f.spot.position(), (nelvo::math::Point2<int>(100, 50)));
    EXPECT_EQ(f.spot.position_f().x, 100.5f);
    EXPECT_EQ(f.spot.position_f().y, 50.25f);
    f.spot.set_scale(2.0f);
    f.spot.play();
    RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    f.spot.paint(&g);
    // Scale 2, no turn, then to the cell's centre (110, 60); the sub-pixel
    // part of the position is the offset.
    EXPECT_EQ(target.calls, (Calls{"BlitTransformed cells @0.5,0.25 [2 0 110 0 2 60 0 0 1] (0,0,800,600) "
                                   "#255,255,255,255 m0 (0,0,20,20) off"}));

    // An integer move drops the sub-pixel part; unscaled and unturned, the
    // cell is a plain blit even here.
    target.calls.clear();
    f.spot.set_position({100, 50});
    EXPECT_EQ(f.spot.position_f().x, 100.0f);
    f.spot.set_scale(1.0f);
    f.spot.paint(&g);
    EXPECT_EQ(target.calls, (Calls{"Blit cells @100,50 (0,0,20,20) #255,255,255,255 m0"}));
}

} // namespace

} // namespace animation_spot_test
