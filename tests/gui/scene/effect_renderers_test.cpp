// The star sprite and the star effects: the sprite's life and physics, the
// stars placed along a picture's outlines, the take effect's fading and its
// hold on the level's completion, the open effect's timing, random draws and
// callback.
#include "gui/scene/effect_renderers.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/common/node_names.h"
#include "gui/scene/obj_drawer.h"
#include "gui/scene/obj_renderer.h"
#include "gui/picture_support.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/scene/spot_renderer.h"
#include "logic/material_obj.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace effect_renderers_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using Vector = nelvo::math::Vector2<float>;
using view_test::solid;

constexpr float pi = 3.14159265358979f;

// A strip of cells × 1 cells of 4 × 4 opaque pixels.
std::shared_ptr<Vivra::MemoryImage> strip(int cells)
{
    auto image = solid(4 * cells, 4, 0xFFFFFFFFu);
    image->SetCelLayout(1, cells);
    return image;
}

// Opaque rectangles {x, y, w, h} on a transparent picture.
std::shared_ptr<Vivra::MemoryImage> rectangles(int width, int height, std::vector<std::array<int, 4>> boxes)
{
    auto image = solid(width, height, 0);
    for (const auto& box : boxes)
        for (int y = box[1]; y < box[1] + box[3]; ++y)
            for (int x = box[0]; x < box[0] + box[2]; ++x)
                image->Pixels()[y * width + x] = 0xFFFFFFFFu;
    return image;
}

gui::SpotRenderer sprite(Vivra::Image* image, float elapsed, float life, bool looped, bool always_drawn,
                         const Vector& velocity = {}, const Vector& acceleration = {})
{
    return gui::SpotRenderer(nullptr, image, {20.0f, 20.0f}, 0.0f, velocity, acceleration, elapsed, life, life,
                             false, gui::effect_order, looped, always_drawn);
}

bool blank(Vivra::MemoryImage& target)
{
    for (int i = 0; i < target.Width() * target.Height(); ++i)
        if (target.Pixels()[i] != 0)
            return false;
    return true;
}

TEST(SpotRenderer, LivesWhatIsLeftAfterTheElapsedPartAndShowsTheAnimationFromThere)
{
    auto image = strip(10);
    gui::SpotRenderer star = sprite(image.get(), 0.3f, 1.0f, false, true);
    EXPECT_EQ(star.spot().current_frame(), 3);
    star.update(0.35f);
    EXPECT_FALSE(star.is_finished());
    star.update(0.35f);
    EXPECT_TRUE(star.is_finished());
}

TEST(SpotRenderer, ALoopedSpriteNeverFinishesByItself)
{
    auto image = strip(4);
    gui::SpotRenderer star = sprite(image.get(), 0.0f, 1.0f, true, true);
    for (int i = 0; i < 100; ++i)
        star.update(1.0f);
    EXPECT_FALSE(star.is_finished());
}

TEST(SpotRenderer, OneNotAlwaysDrawnShowsOnlyWith3D)
{
    // No application here: 3D acceleration is off.
    auto image = strip(1);
    for (bool always : {false, true}) {
        SCOPED_TRACE(always);
        gui::SpotRenderer star = sprite(image.get(), 0.0f, 1.0f, false, always);
        Vivra::MemoryImage target;
        target.Allocate(64, 64);
        Vivra::Graphics g(&target);
        star.update(0.5f);
        star.draw(&g);
        EXPECT_EQ(blank(target), !always);
        star.update(0.5f);
        EXPECT_TRUE(star.is_finished());
    }
}

TEST(SpotRenderer, MovesByItsVelocityAfterTheAccelerationAndIsPlacedByItsCentre)
{
    auto image = strip(1);  // 4 × 4: the centre lies 2 pixels in
    gui::SpotRenderer star = sprite(image.get(), 0.0f, 10.0f, false, true, {10.0f, 0.0f}, {0.0f, 20.0f});
    EXPECT_EQ(star.spot().position(), (nelvo::math::Point2<int>{18, 18}));
    star.update(0.5f);
    EXPECT_EQ(star.velocity(), (Vector{10.0f, 10.0f}));
    EXPECT_EQ(star.position(), (Vector{25.0f, 25.0f}));
    EXPECT_EQ(star.spot().position(), (nelvo::math::Point2<int>{23, 23}));
    star.move_by({-0.5f, 1.5f});
    EXPECT_EQ(star.spot().position(), (nelvo::math::Point2<int>{22, 24}));
}

class EffectRenderersThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0));
        key = logic::AnimationKey(0, 0, {30.0f, 40.0f}, 0, true);
        target.Allocate(800, 600);
    }
    Vector place() const { return gui::scene_point(desktop()->game(), key); }
    // One frame of the level: its step and its drawing, which moves the
    // renderers on.
    void frame_of_level()
    {
        step();
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    template <class Effect>
    static Effect& as(const std::shared_ptr<gui::BasicRenderer>& renderer)
    {
        auto* effect = dynamic_cast<Effect*>(renderer.get());
        EXPECT_NE(effect, nullptr);
        return *effect;
    }
    static const gui::SpotRenderer& star(const gui::EffectStar& entry)
    {
        return *dynamic_cast<const gui::SpotRenderer*>(entry.star.get());
    }

    logic::AnimationKey key;
    Vivra::MemoryImage target;
};

// The effects' keys are read by their own unit: every kept value is loaded
// again, with the test's settings and once more after the guard put the
// tree back.
struct ReloadedConfig {
    ReloadedConfig() = default;
    ReloadedConfig(const ReloadedConfig&) = delete;
    ReloadedConfig& operator=(const ReloadedConfig&) = delete;
    ~ReloadedConfig() { nelvo::brisko::app_config().load_values(); }
    void apply() { nelvo::brisko::app_config().load_values(); }
};

TEST_F(EffectRenderersThreads, TakeStarsAreOnePixelApartUpToTwoHundred)
{
    // Two rectangles' outlines: w × h gives 2w + 2h − 5 pixels (the closing
    // step is not counted). 45 + 55 = 100 at step 1; 495 + 505 = 1000 at
    // step 1000 ÷ 200 = 5, that is 99 + 101 stars.
    struct Case {
        std::shared_ptr<Vivra::MemoryImage> picture;
        std::size_t stars;
    };
    const Case cases[] = {
        {rectangles(40, 20, {{0, 0, 10, 15}, {20, 0, 15, 15}}), 100},
        {rectangles(220, 160, {{0, 0, 100, 150}, {110, 0, 100, 155}}), 200},
    };
    for (const Case& c : cases) {
        auto effect = gui::make_take_effect(desktop(), c.picture, place(), key);
        const auto& stars = as<gui::TakeObjRenderer>(effect).stars();
        EXPECT_EQ(stars.size(), c.stars);
        EXPECT_EQ(star(stars.front()).position(), place());
        EXPECT_EQ(star(stars.front()).life(), 1.0f);
    }
}

TEST_F(EffectRenderersThreads, ATakeEffectFadesItsPictureAsADarkSilhouetteAndFollowsThePlace)
{
    auto picture = solid(4, 4, 0xFFFFFFFFu);
    const Vector at = place() + Vector(10.0f, 20.0f);
    auto effect = gui::make_take_effect(desktop(), picture, at, key);
    auto& take = as<gui::TakeObjRenderer>(effect);

    // Half faded: alpha 127.5, drawn with (0, 0, 0, 127) over white.
    Vivra::MemoryImage white;
    white.SetPixels(std::vector<std::uint32_t>(800 * 600, 0xFFFFFFFFu).data(), 800, 600, false);
    take.update(0.5f);
    Vivra::Graphics g(&white);
    take.draw(&g);
    const std::uint32_t drawn = view_test::pixel(white, int(at.x) + 1, int(at.y) + 1);
    EXPECT_NEAR(int(drawn & 0xFF), 255 - 127, 1);
    EXPECT_EQ(drawn >> 24, 0xFFu);
    EXPECT_EQ(view_test::pixel(white, int(at.x) + 5, int(at.y) + 1), 0xFFFFFFFFu);

    // The scene scrolls: the picture and its stars keep their distance to
    // the place.
    const Vector star_before = star(take.stars().front()).position();
    const Vector place_before = place();
    desktop()->game().update_planes(40.0f);
    take.update(0.0f);
    const Vector moved = place() - place_before;
    EXPECT_EQ(take.position(), at + moved);
    EXPECT_EQ(star(take.stars().front()).position(), star_before + moved);
}

TEST_F(EffectRenderersThreads, WithoutAPictureATakeEffectStillFadesForOneSecond)
{
    auto effect = gui::make_take_effect(desktop(), nullptr, place(), key);
    EXPECT_TRUE(as<gui::TakeObjRenderer>(effect).stars().empty());
    effect->update(0.5f);
    EXPECT_FALSE(effect->is_finished());
    effect->update(0.5f);
    EXPECT_TRUE(effect->is_finished());
}

TEST_F(EffectRenderersThreads, ALevelCompletedDuringATakeEffectShowsItsScreenAfterTheEffect)
{
    desktop()->add_renderer(gui::make_take_effect(desktop(), solid(2, 2, 0xFFFFFFFFu), place(), key));
    mission().complete();
    for (int i = 0; i < 20; ++i)  // 0.66 s of the effect's second
        frame_of_level();
    EXPECT_EQ(kept(gui::node_level_complete), 0);
    for (int i = 0; i < 20; ++i)
        frame_of_level();
    EXPECT_EQ(kept(gui::node_level_complete), 1);
}

TEST_F(EffectRenderersThreads, AnOpenEffectCallsBackOnceWhenItIsDropped)
{
    int calls = 0;
    auto effect = gui::make_open_effect(desktop(), nullptr, place(), key, [&calls] { ++calls; });
    EXPECT_TRUE(effect->is_finished());
    desktop()->add_renderer(effect);
    effect.reset();
    frame_of_level();
    EXPECT_EQ(calls, 1);
    frame_of_level();
    EXPECT_EQ(calls, 1);
}

TEST_F(EffectRenderersThreads, OpenStarsAppearFromTheEndsOfAnOutlineTowardsItsMiddle)
{
    // A 10 × 15 rectangle: an outline of 45 pixels, stars 11.25 apart at
    // 0, 11.25, 22.5 (the middle) and 33.75; start = 2 × q ÷ 22.5 + 0.01.
    ReloadedConfig reloaded;
    testing_support::ConfigGuard config;
    config.set("effect_open_obj/@stars_contour_time_creation", 2.0f);
    config.set("effect_open_obj/@stars_interval", 11.25f);
    reloaded.apply();
    auto effect = gui::make_open_effect(desktop(), rectangles(10, 15, {{0, 0, 10, 15}}), place(), key, nullptr);
    std::vector<float> starts;
    for (const gui::EffectStar& entry : as<gui::OpenObjRenderer>(effect).stars())
        starts.push_back(entry.start);
    ASSERT_EQ(starts.size(), 5u);  // and one inside star: 150 × 0.01
    EXPECT_FLOAT_EQ(starts[0], 0.01f);
    EXPECT_FLOAT_EQ(starts[1], 1.01f);
    EXPECT_FLOAT_EQ(starts[2], 2.01f);
    EXPECT_FLOAT_EQ(starts[3], 1.01f);
    EXPECT_FLOAT_EQ(starts[4], 0.0f);
}

TEST_F(EffectRenderersThreads, TheFirstOpenStarIsDrawnFromTheSeededGenerator)
{
    // Two pixels: one outline of length 1, one star at its start, no inside
    // star (2 × 0.01 < 1). The draws after the seed 1: 41, 18467, 6334,
    // 26500, 19169.
    nelvo::srand(1);
    auto effect = gui::make_open_effect(desktop(), rectangles(2, 1, {{0, 0, 2, 1}}), place(), key, nullptr);
    const auto& stars = as<gui::OpenObjRenderer>(effect).stars();
    ASSERT_EQ(stars.size(), 1u);
    const gui::SpotRenderer& first = star(stars.front());
    const float direction = -18467.0f * pi / 32767.0f;
    const float speed = 30.0f + 6334.0f * 40.0f / 32767.0f;
    EXPECT_NEAR(first.angle(), 41.0f * 2.0f * pi / 32767.0f, 1e-5f);
    EXPECT_NEAR(first.velocity().x, std::cos(direction) * speed, 1e-3f);
    EXPECT_NEAR(first.velocity().y, std::sin(direction) * speed, 1e-3f);
    EXPECT_NEAR(first.life(), 0.9f + 26500.0f * 0.2f / 32767.0f, 1e-5f);
    EXPECT_NEAR(first.spot().scale(), 0.9f + 19169.0f * 0.2f / 32767.0f, 1e-5f);
    EXPECT_EQ(first.acceleration(), Vector());
    EXPECT_EQ(first.position(), place());
    EXPECT_FLOAT_EQ(stars.front().start, 0.01f);
}

TEST_F(EffectRenderersThreads, TipStarsDriftOutwardsFollowTheRendererAndEndWithIt)
{
    std::shared_ptr<logic::MaterialObj> obj;
    for (const auto& candidate : desktop()->game().objects())
        if (auto material = std::dynamic_pointer_cast<logic::MaterialObj>(candidate); material && !obj)
            obj = material;
    ASSERT_NE(obj, nullptr);
    auto renderer = std::make_shared<gui::ObjRenderer>(desktop(), obj);
    renderer->drawer().position() = {100.0f, 50.0f};

    // Two pixels: one star at the outline's start (0, 0), flying to
    // 1.75 × (0, 0) − 0.375 × (2, 1) within its life of 1 s.
    auto effect = gui::make_tip_effect(desktop(), rectangles(2, 1, {{0, 0, 2, 1}}), key.object_quad, renderer);
    auto& tip = as<gui::EffectTipRenderer>(effect);
    ASSERT_EQ(tip.stars().size(), 1u);
    const gui::SpotRenderer& first = star(tip.stars().front());
    EXPECT_EQ(first.position(), (Vector{100.0f, 50.0f}));
    EXPECT_EQ(first.velocity(), (Vector{-0.75f, -0.375f}));
    EXPECT_EQ(first.life(), 1.0f);
    EXPECT_EQ(tip.stars().front().start, 0.0f);

    // The object's picture moves by (10, -5): the star moves with it.
    renderer->drawer().position() = {110.0f, 45.0f};
    tip.update(0.0f);
    EXPECT_EQ(first.position(), (Vector{110.0f, 45.0f}));

    EXPECT_FALSE(tip.is_finished());
    renderer.reset();
    EXPECT_TRUE(tip.is_finished());
}

} // namespace

} // namespace effect_renderers_test
