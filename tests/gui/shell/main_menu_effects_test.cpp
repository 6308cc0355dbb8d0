// The main menu's scenery with the generator seeded. After srand(1) the
// generator's draws are 41, 18467, 6334, ...; a uniform value is
// a + (b − a) × draw × (1 / 32767).
#include "gui/shell/main_menu_effects.h"
#include "gui/shell/menu_scenery.h"
#include "gui/common/skin_image_loader.h"
#include "gui/shell/title.h"

#include "Core/obj_images_cache.h"
#include "menu_skins_fixture.h"
#include "nelvo/crt_random.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace nelvo::brannoc::gui {
namespace main_menu_effects_test {
namespace {

constexpr float k = 1.0f / 32767.0f;

// Each channel within 2: the blitters round their blends.
bool close(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// The demo's layout of the scenery, with plain pictures.
void set_scenery(testing_support::MenuSkins& skins)
{
    skins.set("menu/main/effects/water/@position", "0,470");
    skins.set("menu/main/effects/water/@animation_rows", "1");
    skins.set("menu/main/effects/water/@animation_time", "1.5");
    skins.set("menu/main/effects/fog/@position", "0,430");
    skins.set("menu/main/effects/fog/@animation_rows", "1");
    skins.set("menu/main/effects/fog/@animation_time", "4.0");
    skins.set("menu/main/effects/fog/@additive_draw_mode", "true");
    skins.set("menu/main/effects/owl/@position", "700,80");
    skins.set("menu/main/effects/owl/@animation_rows", "3");
    skins.set("menu/main/effects/owl/@animation_time", "0.4");
    skins.set("menu/main/effects/owl/@animation_interval", "3;8");
    skins.set("menu/main/effects/spider/spider/@position", "60,40");
    skins.set("menu/main/effects/spider/spider/@speed", "40");
    skins.set("menu/main/effects/spider/spider/@animation_dt", "0.2");
    skins.set("menu/main/effects/spider/spider/@animation_interval", "100;200");
    skins.set("menu/main/effects/spider/spider_web/@position", "70,0");
    skins.set("menu/main/effects/lamps/animation/@rows", "4");
    skins.set("menu/main/effects/lamps/animation/@time", "1.0");
    skins.set("menu/main/effects/lamps/lamp0/@position", "150,180");
    skins.set("menu/main/effects/lamps/lamp0/@scale", "0.5");
    skins.serve_plain("water", 800, 40, 0xFF305878);
    skins.serve_plain("fog", 800, 40, 0xFF202020);
    skins.serve_plain("owl_eyes", 40, 60, 0xFFF0E040);
    skins.serve_plain("spider_normal", 24, 24, 0xFF302020);
    skins.serve_plain("spider_up", 24, 24, 0xFF403030);
    skins.serve_plain("spider_down", 24, 24, 0xFF302030);
    skins.serve_plain("spider_web", 4, 120, 0xFFC0C0C0);
    skins.serve_plain("lamp_lighting", 64, 256, 0xFFFFFFFF);
}

class SceneryTest : public ::testing::Test {
protected:
    SceneryTest()
    {
        set_scenery(skins);
        nelvo::srand(1);
    }

    Vivra::Image* picture(const char* name)
    {
        return cache.image(std::string("data\\Gui\\Effects\\MainMenu\\") + name).get();
    }

    testing_support::MenuSkins skins;
    core::ObjImagesCache cache{std::make_shared<SkinImageLoader>()};
};

TEST_F(SceneryTest, TheOwlBlinksAtRandomMomentsEachCountedFromTheBlinkBefore)
{
    Owl owl(&cache);
    const float first = 3 + 5.0f * 41 * k;           // 3.006: step 13 of 0.25 s
    EXPECT_FLOAT_EQ(owl.next_blink, first);
    std::vector<int> blinks;
    float second = 0;
    for (int step = 1; step <= 40; ++step) {
        const bool was_playing = owl.eyes.is_playing();
        owl.update(0.25f);
        if (owl.eyes.is_playing() && !was_playing) {
            blinks.push_back(step);
            if (blinks.size() == 1)
                second = owl.next_blink;
        }
    }
    // From the blink at 3.25 s: 3 + 5 × 18467 / 32767 = 5.818 s later, so
    // the next comes at step 37 (9.25 s).
    EXPECT_FLOAT_EQ(second, 3.25f + (3 + 5.0f * 18467 * k));
    EXPECT_EQ(blinks, (std::vector<int>{13, 37}));
}

TEST_F(SceneryTest, ALampOfHalfScaleIsHalfTheCelAndHalfAsOpaque)
{
    Lamps lamps(&cache);
    ASSERT_EQ(lamps.lamps().size(), 1u);
    const Lamps::Lamp& lamp = lamps.lamps()[0];
    EXPECT_EQ(lamp.image->Width(), 32);
    EXPECT_EQ(lamp.image->Height(), 32);
    // Centred on (150, 180).
    EXPECT_EQ(lamp.spot->position(), (nelvo::math::Point2<int>{134, 164}));
    EXPECT_TRUE(lamp.spot->is_playing());
    const std::uint32_t pixel = lamp.image->Pixels()[16 * 32 + 16];
    EXPECT_EQ(pixel >> 24, 127u);
}

// Larger than its cel, a lamp is as opaque as the cel: at scale 1.5 a white
// pixel keeps alpha 255 (not 1.5 × 255, which does not fit a byte).
TEST_F(SceneryTest, ALampLargerThanItsCelIsWhollyOpaque)
{
    skins.set("menu/main/effects/lamps/lamp0/@scale", "1.5");
    Lamps lamps(&cache);
    ASSERT_EQ(lamps.lamps().size(), 1u);
    const Lamps::Lamp& lamp = lamps.lamps()[0];
    EXPECT_EQ(lamp.image->Width(), 96);
    EXPECT_EQ(lamp.image->Pixels()[48 * 96 + 48] >> 24, 255u);
}

TEST_F(SceneryTest, LampsOfNoSizeOrHugeSizeAreLeftOutWithAWarning)
{
    skins.set("menu/main/effects/lamps/lamp0/@scale", "0");
    skins.set("menu/main/effects/lamps/lamp1/@position", "300,180");
    skins.set("menu/main/effects/lamps/lamp1/@scale", "10000");
    skins.set("menu/main/effects/lamps/lamp2/@position", "400,180");
    skins.set("menu/main/effects/lamps/lamp2/@scale", "1");
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    Lamps lamps(&cache);
    ASSERT_EQ(lamps.lamps().size(), 1u);
    EXPECT_EQ(lamps.lamps()[0].spot->position(), (nelvo::math::Point2<int>{368, 148}));
    const std::string text = log.text();
    EXPECT_NE(text.find("menu/main/effects/lamps/lamp0"), std::string::npos);
    EXPECT_NE(text.find("menu/main/effects/lamps/lamp1"), std::string::npos);
    EXPECT_EQ(text.find("menu/main/effects/lamps/lamp2"), std::string::npos);
}

// Spider at home (60, 40), 24 × 24; web 120 high: it climbs at most to
// 40 − 0.75 × 120 = −50.
TEST_F(SceneryTest, TheSpiderClimbsAwayFromThePointerUntilOutOfReachOrAtTheTop)
{
    struct Case {
        const char* speed;
        std::vector<float> heights;  // body top after each step of 0.25 s
    };
    const Case cases[] = {
        // 10 px a step: the pointer (70, 45) on its upper half starts it;
        // from the third step the pointer is below it, within one body
        // height of its centre until the centre reaches y 12.
        {"40", {30, 20, 10, 0, 0}},
        // 100 px a step: held at −50, out of reach after one step.
        {"400", {-50, -50}},
    };
    for (const Case& c : cases) {
        skins.set("menu/main/effects/spider/spider/@speed", c.speed);
        Spider spider(&cache);
        ASSERT_TRUE(spider.present());
        EXPECT_EQ(spider.home, (nelvo::math::Point2<int>{60, 40}));
        for (std::size_t i = 0; i < c.heights.size(); ++i) {
            spider.update(0.25f, {70, 45});
            EXPECT_FLOAT_EQ(spider.body.position_f().y, c.heights[i]) << c.speed << " step " << i;
            EXPECT_EQ(spider.web.dimensions().height, 120 - int(40 - c.heights[i])) << c.speed << " step " << i;
            // Climbing shows the "up" pose; out of reach it rests.
            const bool resting = i + 1 == c.heights.size();
            EXPECT_EQ(spider.state, resting ? Spider::idle : Spider::climbing) << c.speed << " step " << i;
            EXPECT_EQ(spider.body.image(), picture(resting ? "spider_normal" : "spider_up"));
        }
    }
}

// A skin's speed far too high puts the spider at the top (−50) at once; one
// below zero would have it climb downwards, past home, and stays at home.
TEST_F(SceneryTest, WhateverItsSpeedTheSpiderStaysOnItsThread)
{
    const struct {
        const char* speed;
        float height;
    } cases[] = {{"1e30", -50}, {"-40", 40}, {"-1e30", 40}};
    for (const auto& c : cases) {
        skins.set("menu/main/effects/spider/spider/@speed", c.speed);
        Spider spider(&cache);
        for (int step = 0; step < 3; ++step) {
            spider.update(0.25f, {70, 45});
            EXPECT_FLOAT_EQ(spider.body.position_f().y, c.height) << c.speed << " step " << step;
            EXPECT_EQ(spider.web.dimensions().height, 120 - int(40 - c.height)) << c.speed << " step " << step;
        }
    }
}

TEST_F(SceneryTest, ALookAroundShowsNormalUpNormalDownNormal)
{
    skins.set("menu/main/effects/spider/spider/@animation_interval", "1;1");
    skins.set("menu/main/effects/spider/spider/@animation_dt", "0.125");
    Spider spider(&cache);
    EXPECT_FLOAT_EQ(spider.next_look, 1);
    Vivra::Image* const poses[] = {picture("spider_normal"), picture("spider_up"), picture("spider_down")};
    std::vector<int> shown;
    for (int step = 1; step <= 13; ++step) {
        spider.update(0.125f, {700, 500});
        if (step >= 8)
            shown.push_back(int(std::find(std::begin(poses), std::end(poses), spider.body.image()) - poses));
    }
    // The look starts at 1 s and steps every 0.125 s; then the resting pose.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 2, 0, 0}));
    EXPECT_EQ(spider.look_step, -1);
    EXPECT_FLOAT_EQ(spider.body.position_f().y, 40);
}

// A step tells whether the picture changed, so that a menu at rest is not
// drawn again. The water's four cels over 1.5 s turn every 375 ms; the lamp
// is one pre-scaled cel and the fog one cel, so neither turns; the owl's
// first blink comes after 3 s and the spider's first look after 100 s; the
// pointer is far from the spider.
TEST_F(SceneryTest, AStepReportsANewPictureOnlyWhenACelTurnsOrAPieceAppears)
{
    skins.set("menu/main/effects/water/@animation_rows", "4");
    MainMenuEffects effects;
    // Elapsed after each 100 ms step: 100 .. 1500 ms, then the pass wraps.
    const bool expected[] = {false, false, false, true,  false, false, false, true,
                             false, false, false, true,  false, false, false, true};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(effects.update(0.1f, {400, 500}, false), expected[i]) << "step " << i + 1;
    // The owl's eyes appear at its first blink (3 + 5 × 41 / 32767 s).
    while (effects.owl().elapsed + 0.1f < effects.owl().next_blink)
        effects.update(0.1f, {400, 500}, false);
    const float blink = effects.owl().next_blink;
    EXPECT_TRUE(effects.update(0.1f, {400, 500}, false));
    EXPECT_TRUE(effects.owl().eyes.is_playing());
    EXPECT_GT(effects.owl().next_blink, blink);
}

// Fog over a grey ground: additive adds its colour, normal drawing covers.
TEST_F(SceneryTest, FogIsAdditiveOnlyWhenTheSkinSaysSo)
{
    for (const char* additive : {"true", "false"}) {
        skins.set("menu/main/effects/fog/@additive_draw_mode", additive);
        MainMenuEffects effects;
        effects.update(0.03f, {400, 300}, false);
        Vivra::MemoryImage target;
        target.Allocate(800, 600);
        for (int i = 0; i < 800 * 600; ++i)
            target.Pixels()[i] = 0xFF404040;
        Vivra::Graphics g(&target);
        effects.draw(&g);
        const std::uint32_t expected = std::string(additive) == "true" ? 0xFF606060u : 0xFF202020u;
        EXPECT_TRUE(close(target.Pixels()[450 * 800 + 400], expected)) << additive;
        // The water below is drawn normally either way.
        EXPECT_TRUE(close(target.Pixels()[480 * 800 + 400], 0xFF305878u)) << additive;
    }
}

TEST_F(SceneryTest, MissingPicturesLeaveTheirEffectOutWithOneWarningEach)
{
    skins.serve("water", [] { return nullptr; });
    skins.serve("owl_eyes", [] { return nullptr; });
    skins.serve("lamp_lighting", [] { return nullptr; });
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    MainMenuEffects effects;
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    for (int step = 0; step < 200; ++step) {
        effects.update(0.05f, {400, 300}, true);
        Vivra::Graphics g(&target);
        effects.draw(&g);
    }
    EXPECT_TRUE(effects.lamps().lamps().empty());
    const std::string text = log.text();
    for (const char* name : {"water", "owl_eyes", "lamp_lighting"}) {
        const std::string warning = std::string("EXPECT: data\\Gui\\Effects\\MainMenu\\") + name;
        const std::size_t first = text.find(warning);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(text.find(warning, first + 1), std::string::npos) << name;
    }
    // The fog still runs (added up over the frames); no water below it.
    EXPECT_NE(target.Pixels()[450 * 800 + 400] & 0xFFFFFF, 0u);
    EXPECT_EQ(target.Pixels()[480 * 800 + 400], 0u);
}

} // namespace
} // namespace main_menu_effects_test
} // namespace nelvo::brannoc::gui
