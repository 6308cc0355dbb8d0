// The title's stars and winds over a mask fixture worked by hand:
//
//   column  0 1 2 3 4 5 6 7 8 9     first opaque row of each column
//   top     - 4 2 2 6 - 3 - 5 5     ("-": an empty column)
//
// gives the fairs A (x 1..4) and B (x 8..9); the lone column 6 is skipped.
// The top-shape mask is 3 columns × 4 rows with first rows 2, 0 and none:
// the profile {2, 4, 0}.
#include "gui/shell/title.h"
#include "gui/shell/triangles_drawer.h"
#include "gui/common/skin_image_loader.h"

#include "Core/obj_images_cache.h"
#include "menu_skins_fixture.h"
#include "nelvo/crt_random.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace nelvo::brannoc::gui {
namespace title_test {
namespace {

using testing_support::make_image;
using Vector = nelvo::math::Vector2<float>;

constexpr std::array<int, 10> letter_tops{{-1, 4, 2, 2, 6, -1, 3, -1, 5, 5}};

std::shared_ptr<Vivra::Image> column_mask(int width, int height, const std::vector<int>& tops)
{
    return make_image(width, height, [=](int x, int y) -> std::uint32_t {
        return tops[std::size_t(x)] >= 0 && y >= tops[std::size_t(x)] ? 0xFFFFFFFFu : 0u;
    });
}

class TitleTest : public ::testing::Test {
protected:
    TitleTest()
    {
        skins.serve("title_letters_shape", [] {
            return column_mask(10, 8, std::vector<int>(letter_tops.begin(), letter_tops.end()));
        });
        skins.serve("title_fair_top_shape", [] { return column_mask(3, 4, {2, 0, -1}); });
        // Four cels of 4 × 4, one above the other.
        skins.serve_plain("title_star", 4, 16);
        for (const char* range : {"speed_x", "time", "dtime", "impulse_abs", "width"})
            skins.set_common(std::string("menu/main/effects/title/wind/@") + range, "0;0");
        skins.set_common("menu/main/effects/title/star/@animation_rows", "4");
        skins.set_common("menu/main/effects/title/star/@animation_time", "1.0");
        // 0.3 stars per step of 0.25 s on fair A (3 pixels wide).
        skins.set_common("menu/main/effects/title/fair/@stars_per_sec_per_pixel", "0.4");
        nelvo::srand(1);
    }

    testing_support::MenuSkins skins;
    core::ObjImagesCache cache{std::make_shared<SkinImageLoader>()};
};

TEST_F(TitleTest, MasksGiveOneFairPerRunOfTwoOrMoreColumnsWithHandWorkedShapes)
{
    Title title(&cache);
    ASSERT_EQ(title.fairs().size(), 2u);
    ASSERT_EQ(title.winds_for_fairs().size(), 2u);
    EXPECT_EQ(Fair::top_shape(), (std::vector<float>{2, 4, 0}));

    const Fair& a = title.fairs()[0];
    EXPECT_EQ(a.shape(), (std::vector<Vector>{{1, 4}, {2, 2}, {3, 2}, {4, 6}}));
    EXPECT_FLOAT_EQ(a.width(), 3);
    // top_height: (width / 3) × the profile at s = 2r.
    const struct { float r, height; } heights[] = {{0, 2}, {0.25f, 3}, {0.5f, 4}, {0.75f, 2}, {1, 0}};
    for (const auto& row : heights)
        EXPECT_NEAR(a.top_height(row.r), row.height, 1e-5) << row.r;
    // point_at: x = 1 + 3r on the polyline.
    const struct { float r; Vector point; } points[] = {
        {0, {1, 4}}, {0.5f, {2.5f, 2}}, {5.0f / 6.0f, {3.5f, 4}}, {1, {4, 6}}};
    for (const auto& row : points) {
        EXPECT_NEAR(a.point_at(row.r).x, row.point.x, 1e-5) << row.r;
        EXPECT_NEAR(a.point_at(row.r).y, row.point.y, 1e-5) << row.r;
    }
    // base: the lowest point; top: point_at(0.5).y − top_height(0.5) = 2 − 4.
    EXPECT_FLOAT_EQ(a.base(), 6);
    EXPECT_NEAR(a.top(), -2, 1e-5);

    // B is one pixel wide: the profile squeezed to a third.
    const Fair& b = title.fairs()[1];
    EXPECT_EQ(b.shape(), (std::vector<Vector>{{8, 5}, {9, 5}}));
    EXPECT_NEAR(b.top_height(0.5f), 4.0f / 3.0f, 1e-5);
    EXPECT_NEAR(b.top_height(0.25f), 1.0f, 1e-5);
    EXPECT_NEAR(b.top(), 5 - 4.0f / 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(b.base(), 5);
}

TEST_F(TitleTest, WithoutATopShapeHeightsAreZeroAfterTheWarning)
{
    skins.serve("title_fair_top_shape", [] { return nullptr; });
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    Title title(&cache);
    ASSERT_EQ(title.fairs().size(), 2u);
    EXPECT_TRUE(Fair::top_shape().empty());
    EXPECT_EQ(title.fairs()[0].top_height(0.5f), 0);
    // The top contour is the letters' own edge.
    EXPECT_FLOAT_EQ(title.fairs()[0].top(), 2);
    const std::string text = log.text();
    EXPECT_NE(text.find("EXPECT: top_shape_"), std::string::npos);
    EXPECT_NE(text.find("EXPECT: !m_top_shape.empty()"), std::string::npos);
    // Stars still spawn, without rising.
    for (int step = 0; step < 4; ++step)
        title.update(0.25f, {-1, -1}, true);
    ASSERT_EQ(title.fairs()[0].stars().size(), 1u);
    EXPECT_EQ(title.fairs()[0].stars().front()->velocity().y, 0);
}

TEST_F(TitleTest, AOneColumnTopShapeIsThatValueAcrossTheFair)
{
    skins.serve("title_fair_top_shape", [] { return column_mask(1, 4, {1}); });
    Title title(&cache);
    ASSERT_EQ(Fair::top_shape(), std::vector<float>{3});
    // (width / 1) × 3 everywhere on A.
    EXPECT_FLOAT_EQ(title.fairs()[0].top_height(0), 9);
    EXPECT_FLOAT_EQ(title.fairs()[0].top_height(0.7f), 9);
    EXPECT_FLOAT_EQ(title.fairs()[0].top(), 2 - 9);
}

TEST_F(TitleTest, MissingMasksAndRangesWarnAndLeaveNoFairs)
{
    skins.serve("title_letters_shape", [] { return nullptr; });
    skins.serve("title_star", [] { return nullptr; });
    skins.set_common("menu/main/effects/title/wind/@dtime", "");
    nelvo::brisko::destroy_common_skin();
    nelvo::brisko::create_common_skin();
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    Title title(&cache);
    EXPECT_TRUE(title.fairs().empty());
    EXPECT_TRUE(title.winds_for_fairs().empty());
    const std::string text = log.text();
    for (const char* warning : {"letters_shape_", "letters_shape\n", "data\\Gui\\Effects\\MainMenu\\title_star",
                                "common_skin().value_exist(skin_path, \"speed_x\")",
                                "common_skin().value_exist(skin_path, \"width\")"})
        EXPECT_NE(text.find(std::string("EXPECT: ") + warning), std::string::npos) << warning;
    title.update(0.25f, {5, 5}, true);
    title.update(0.25f, {6, 6}, true);
}

TEST_F(TitleTest, APointerMoveOverAFairBlowsOneGustForTwoSteps)
{
    Title title(&cache);
    title.update(0.25f, {0, 0}, false);
    EXPECT_TRUE(title.mouse_winds().empty());

    // From (0, 0) to (3, 2): the band y 1 ± 16 over x 0..3 touches A only.
    title.update(0.25f, {3, 2}, false);
    ASSERT_EQ(title.mouse_winds().size(), 1u);
    const Wind& gust = *title.mouse_winds().front();
    EXPECT_EQ(gust.impulse, 200);
    EXPECT_EQ(title.winds_for_fairs()[0].size(), 1u);
    EXPECT_TRUE(title.winds_for_fairs()[1].empty());
    // Half-way after its first step: pushes up to x 1.5, within the band.
    EXPECT_FLOAT_EQ(gust.front, 1.5f);
    EXPECT_EQ(gust.force({1, 1}), Vector(200, 0));
    EXPECT_EQ(gust.force({2, 1}), Vector());
    EXPECT_EQ(gust.force({1, 18}), Vector());

    title.update(0.25f, {3, 2}, false);
    ASSERT_EQ(title.mouse_winds().size(), 1u);
    EXPECT_FLOAT_EQ(title.mouse_winds().front()->front, 3);
    title.update(0.25f, {3, 2}, false);
    EXPECT_TRUE(title.mouse_winds().empty());
    EXPECT_TRUE(title.winds_for_fairs()[0].empty());

    // Leftwards the impulse is negative.
    title.update(0.25f, {1, 2}, false);
    ASSERT_EQ(title.mouse_winds().size(), 1u);
    EXPECT_EQ(title.mouse_winds().front()->impulse, -200);
    EXPECT_EQ(title.mouse_winds().front()->force({2, 2}), Vector(-200, 0));
}

TEST_F(TitleTest, VerticalMovesAndMovesAwayFromTheFairsLeaveNoGust)
{
    Title title(&cache);
    title.update(0.25f, {3, 2}, false);
    // Straight down over A: no extent, no impulse, gone in the same update.
    title.update(0.25f, {3, 10}, false);
    EXPECT_TRUE(title.mouse_winds().empty());
    EXPECT_TRUE(title.winds_for_fairs()[0].empty());
    // Far from both fairs.
    Title far(&cache);
    far.update(0.25f, {20, 50}, false);
    far.update(0.25f, {30, 50}, false);
    EXPECT_TRUE(far.mouse_winds().empty());
    EXPECT_TRUE(far.winds_for_fairs()[0].empty());
    EXPECT_TRUE(far.winds_for_fairs()[1].empty());

    Wind vertical;
    vertical.init(3, 3, 5, 30, 0.5f, 200);
    EXPECT_EQ(vertical.impulse, 0);
    EXPECT_EQ(vertical.force({3, 5}), Vector());
}

TEST_F(TitleTest, StarsSpawnFromTheCarriedFractionAndRiseToTheTopContour)
{
    WindCommon still;
    Title title(&cache);
    Fair fair(&cache, &still, {{1, 4}, {2, 2}, {3, 2}, {4, 6}});
    for (int step = 1; step <= 3; ++step) {
        fair.update(0.25f, {});
        EXPECT_TRUE(fair.stars().empty()) << step;
    }
    fair.update(0.25f, {});
    ASSERT_EQ(fair.stars().size(), 1u);
    EXPECT_NEAR(fair.accumulator(), 0.2f, 1e-5);

    // The first draw after seed 1 is 41: r = 41 / 32767.
    const float r = 41 * (1.0f / 32767.0f);
    const MovableAnimationSpot& star = *fair.stars().front();
    // T = 1.0 × width 3 / 3 profile columns; it rises h = top_height(r) in T.
    const float s = 2 * r;
    const float h = (1 - s) * 2 + s * 4;
    EXPECT_NEAR(star.velocity().y, -h / 1.0f, 1e-4);
    EXPECT_EQ(star.velocity().x, 0);
    EXPECT_NEAR(star.centre().x, 1 + 3 * r, 1e-3);
    EXPECT_NEAR(star.centre().y, 4 - 2 * (3 * r), 1e-3);
    EXPECT_TRUE(star.is_playing());

    // A gust in reach accelerates it sideways on the next step.
    auto gust = std::make_shared<Wind>();
    gust->init(0, 10, star.centre().y, 30, 0.5f, 200);
    gust->front = 10;
    fair.update(0.25f, {gust});
    EXPECT_EQ(fair.stars().front()->acceleration(), Vector(200, 0));
    // Its pass over, the star is gone.
    for (int step = 0; step < 4; ++step)
        fair.update(0.25f, {});
    for (const auto& left : fair.stars())
        EXPECT_NE(left.get(), &star);
}

// A skin's rate far too high fills a fair up to 512 stars and drops the rest:
// 1e5 asks 1e5 × 3 × 0.25 = 75,000 stars of the first step; 1e30 asks more
// than an int holds. While those stars last (1 s) no step adds any. A rate
// below zero makes none.
TEST_F(TitleTest, AStarRateFarTooHighFillsAFairTo512AndOneBelowZeroMakesNone)
{
    const struct {
        const char* rate;
        std::size_t stars;
    } cases[] = {{"1e5", 512}, {"1e30", 512}, {"-5", 0}};
    WindCommon still;
    for (const auto& c : cases) {
        skins.set_common("menu/main/effects/title/fair/@stars_per_sec_per_pixel", c.rate);
        Title title(&cache);
        Fair fair(&cache, &still, {{1, 4}, {2, 2}, {3, 2}, {4, 6}});
        for (int step = 1; step <= 3; ++step) {
            fair.update(0.25f, {});
            EXPECT_EQ(fair.stars().size(), c.stars) << c.rate << " step " << step;
            EXPECT_EQ(fair.accumulator(), 0) << c.rate << " step " << step;
        }
    }
}

TEST_F(TitleTest, WithoutAccelerationNothingIsDrawnAndStarsFreeze)
{
    Title title(&cache);
    for (int step = 0; step < 4; ++step)
        title.update(0.25f, {-1, -1}, true);
    ASSERT_EQ(title.fairs()[0].stars().size(), 1u);
    const MovableAnimationSpot& star = *title.fairs()[0].stars().front();
    const Vector before = star.centre();

    // The software rasteriser's routines, as the game fills them at start.
    Vivra::InitTriangleFillTable();
    Vivra::MemoryImage target;
    target.Allocate(16, 16);
    auto drawn = [&] {
        Vivra::Graphics g(&target);
        g.SetColor(Vivra::Color(255, 255, 255));
        title.draw(&g);
        int count = 0;
        for (int i = 0; i < 16 * 16; ++i)
            count += target.Pixels()[i] != 0;
        return count;
    };
    title.update(0.25f, {-1, -1}, false);
    EXPECT_EQ(star.centre(), before);
    EXPECT_EQ(drawn(), 0);
    title.update(0.0f, {-1, -1}, true);
    EXPECT_GT(drawn(), 0);
}

TEST(TrianglesDrawerTest, OneItemGivesTwoTrianglesOfItsCurrentCell)
{
    auto strip = make_image(16, 64, [](int, int) { return 0xFFFFFFFFu; });
    strip->SetCelLayout(4, 1);
    nelvo::brisko::AnimationSpot spot;
    spot.set_image(strip.get());
    spot.set_duration(4.0f);
    spot.play();
    spot.set_time(1.0f);  // the second cel: rows 16..32
    spot.set_position_f(10.5f, 20.25f);
    nelvo::brisko::AnimationSpot empty;

    TrianglesDrawer drawer;
    drawer.add_item(&spot);
    drawer.add_item(&empty);
    const std::vector<Vivra::TriVertex> v = drawer.vertices(strip.get());
    ASSERT_EQ(v.size(), 6u);
    const float expected[6][4] = {{10.5f, 20.25f, 0, 0.25f}, {26.5f, 20.25f, 1, 0.25f}, {10.5f, 36.25f, 0, 0.5f},
                                  {26.5f, 20.25f, 1, 0.25f}, {10.5f, 36.25f, 0, 0.5f}, {26.5f, 36.25f, 1, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[std::size_t(i)].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(i)].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(i)].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[std::size_t(i)].v, expected[i][3]) << i;
        EXPECT_EQ(v[std::size_t(i)].color, 0u) << i;
    }
}

TEST(MovableAnimationSpotTest, DriftsByVelocityAndAccelerationAroundItsCentre)
{
    auto strip = make_image(8, 32, [](int, int) { return 0xFFFFFFFFu; });
    strip->SetCelLayout(4, 1);
    MovableAnimationSpot spot(strip.get(), {20, 30}, 1.0f, false, true, true);
    EXPECT_EQ(spot.position(), (nelvo::math::Point2<int>{16, 26}));
    EXPECT_EQ(spot.centre(), Vector(20, 30));
    EXPECT_TRUE(spot.is_playing());
    // Still: a plain spot's answer (no new cel after 0.1 s of 0.25 s cels).
    EXPECT_FALSE(spot.update(0.1f));
    spot.set_velocity({0, -10});
    spot.set_acceleration({4, 0});
    EXPECT_TRUE(spot.update(0.5f));
    // velocity (2, −10), then the position moves by (1, −5).
    EXPECT_EQ(spot.velocity(), Vector(2, -10));
    EXPECT_NEAR(spot.centre().x, 21, 1e-5);
    EXPECT_NEAR(spot.centre().y, 25, 1e-5);
}

} // namespace
} // namespace title_test
} // namespace nelvo::brannoc::gui
