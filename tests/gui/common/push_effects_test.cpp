// The fade and wave transitions drawn over a recording target, for a
// 200 × 100 screen in the demo content's 800 × 600 application (step 33 ms):
// the snapshot is centred at (300, 250).
#include "gui/common/push_effects.h"

#include "gui/common/basic_screen.h"
#include "gui/common/node_names.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/property_managers.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/properties/property_manager.h"
#include "support/config_guard.h"
#include "support/game_app_fixture.h"
#include "support/log_capture.h"
#include "support/recording_image.h"

#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace push_effects_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using nelvo::fenmoor::FaderPushScreenEffect;

class PushEffects : public testing_support::GameAppStart {
protected:
    void SetUp() override
    {
        app->Initialize();
        screen = std::make_unique<gui::BasicScreen>(system(), "menu/credits");
        screen->control()->set_dimensions({200, 100});
        user.set("screen/@acceleration_3d", true);
    }

    // A live value of the wave's skin node, as the layout editor sets it.
    static void set_wave(const char* attribute, const char* text)
    {
        nelvo::brisko::common_skin()->string_value(gui::node_wave_push_screen_effect, attribute);
        nelvo::brisko::BriskoPropertyHolder holder(gui::node_wave_push_screen_effect, 1);
        holder.set()->find(attribute)->set_value(text);
    }

    // One drawing of effect; the target's calls.
    std::vector<std::string> draw(nelvo::brisko::PushScreenEffect& effect)
    {
        testing_support::RecordingImage target(800, 600, "screen");
        Vivra::Graphics g(&target);
        effect.on_draw(&g);
        return target.calls;
    }

    testing_support::ConfigGuard user{nelvo::brisko::user_config()};
    std::unique_ptr<gui::BasicScreen> screen;
};

std::string band(int y, int width, int height, int alpha)
{
    return "BlitAt ? @300," + std::to_string(250 + y) + " (0," + std::to_string(y) + "," + std::to_string(width) +
           "," + std::to_string(height) + ") (0,0,800,600) #255,255,255," + std::to_string(alpha) + " m0";
}

TEST_F(PushEffects, TheWaveDrawsBandsOfTheSegmentHeight)
{
    set_wave("segment_height", "30");
    gui::WavePushScreenEffect wave(screen.get());
    wave.start();
    // Progress 0: nothing darkened, the snapshot transparent, no offset yet.
    EXPECT_EQ(draw(wave), (std::vector<std::string>{band(0, 200, 30, 0), band(30, 200, 30, 0),
                                                     band(60, 200, 30, 0), band(90, 200, 10, 0)}));
    EXPECT_TRUE(wave.is_running());
}

TEST_F(PushEffects, WithoutAccelerationTheWaveShowsTheScreenAtOnceWithOverlappingBands)
{
    set_wave("segment_height", "30");
    user.set("screen/@acceleration_3d", false);
    gui::WavePushScreenEffect wave(screen.get());
    wave.start();
    // The shade of a screen pushed over none is 128 / 255; at progress 1
    // the fill's alpha is 128 and the bands are opaque; all but the last
    // are one pixel wider and taller.
    EXPECT_EQ(draw(wave), (std::vector<std::string>{"FillRect (0,0,800,600) #0,0,0,128 m0", band(0, 201, 31, 255),
                                                     band(30, 201, 31, 255), band(60, 201, 31, 255),
                                                     band(90, 200, 10, 255)}));
    EXPECT_FALSE(wave.is_running());
}

TEST_F(PushEffects, ASegmentHeightBelowOneDrawsOneBandWithOneWarning)
{
    for (const char* height : {"0", "-5"}) {
        SCOPED_TRACE(height);
        set_wave("segment_height", height);
        gui::WavePushScreenEffect wave(screen.get());
        wave.start();
        std::string logged;
        {
            testing_support::LogCapture log(state.home.path() + "/wave.log");
            EXPECT_EQ(draw(wave), std::vector<std::string>{band(0, 200, 100, 0)});
            EXPECT_EQ(draw(wave), std::vector<std::string>{band(0, 200, 100, 0)});
            logged = log.text();
        }
        const std::size_t first = logged.find("segment_height");
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(logged.find("segment_height", first + 1), std::string::npos) << logged;
    }
}

TEST_F(PushEffects, ADurationOfZeroEndsAfterTheFirstDrawing)
{
    set_wave("fade_time", "0");
    gui::WavePushScreenEffect wave(screen.get());
    wave.start();
    draw(wave);
    EXPECT_FALSE(wave.is_running());

    FaderPushScreenEffect fade(screen.get(), app.get(), 0.0f);
    fade.start();
    draw(fade);
    EXPECT_FALSE(fade.is_running());
    EXPECT_EQ(fade.progress(), 1.0f);
}

TEST_F(PushEffects, AFinishedEffectLetsGoOfItsSnapshotUntilItStartsAgain)
{
    // Shade 0 darkens nothing, so whatever is drawn is the snapshot (the
    // wave in bands, the fade whole).
    screen->set_shade_level(0.0f);
    gui::WavePushScreenEffect wave(screen.get());
    FaderPushScreenEffect fade(screen.get(), app.get(), 1.0f);
    for (nelvo::brisko::PushScreenEffect* effect : {static_cast<nelvo::brisko::PushScreenEffect*>(&wave),
                                                    static_cast<nelvo::brisko::PushScreenEffect*>(&fade)}) {
        effect->start();
        EXPECT_FALSE(draw(*effect).empty());
        effect->finish();
        EXPECT_TRUE(draw(*effect).empty());
        effect->start();
        EXPECT_FALSE(draw(*effect).empty());
    }
}

TEST_F(PushEffects, TheFadeDarkensTowardsTheShadeLevel)
{
    // One step of 33 ms brings a 0.066 s fade to half way.
    FaderPushScreenEffect fade(screen.get(), app.get(), 0.066f);
    fade.start();
    screen->set_shade_level(0.0f);
    EXPECT_EQ(draw(fade), std::vector<std::string>{"Blit ? @300,250 (0,0,200,100) #255,255,255,0 m0"});
    EXPECT_TRUE(fade.is_running());
    EXPECT_NEAR(fade.progress(), 0.5f, 1e-4);
    std::vector<std::string> calls = draw(fade);
    ASSERT_EQ(calls.size(), 1u);   // shade 0 darkens nothing
    screen->set_shade_level(0.5f);
    calls = draw(fade);
    ASSERT_EQ(calls.size(), 2u);
    // 128 / 255 × 0.5 × 255 + 0.5, truncated.
    EXPECT_EQ(calls[0], "FillRect (0,0,800,600) #0,0,0,64 m0");
    EXPECT_FALSE(fade.is_running());
}

} // namespace

} // namespace push_effects_test
