// The fairy on a demo level of the running application: when it comes, the
// catch by a click near it, its fading flight to the tip button, the tip
// meter it fills when dropped, and its way in and out over the border.
// Random values are computed by hand from the generator seeded with 1, whose
// draws are 41, 18467, 6334, 26500, 19169, ...
#include "gui/scene/fairy_renderer.h"
#include "gui/scene/fairy_spawner.h"

#include "engine/graphics/Graphics.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/interface.h"
#include "logic/game_action.h"
#include "nelvo/crt_random.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fairy_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using testing_support::played;

// A demo level without ambient sounds, whose schedule would draw from the
// generator too.
const char kLevel[] = "data/logic/levels/by_image_1";
// The demo fairy's cells are 48 × 48.
constexpr float kHalf = 24.0f;

class FairyThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0), kLevel);
        step();  // input reaches the screens once no change is queued
        running().give_tip();
        ASSERT_EQ(running().tip(), 0.0f);
    }
    void TearDown() override
    {
        for (const auto& handle : handles)
            session().action_listeners().unsubscribe(handle);
        GameScreenFixture::TearDown();
    }
    logic::Game& running() { return desktop()->game(); }
    void listen(logic::GameActionType type, std::function<void(const logic::GameAction&)> handler)
    {
        handles.push_back(session().action_listeners().subscribe(type, std::move(handler)));
    }
    void move_mouse(int x, int y) { system()->dispatch_input(0x200, 0, x | (y << 16)); }
    void click(int x, int y)
    {
        move_mouse(x, y);
        system()->dispatch_input(0x201, 1, x | (y << 16));
        system()->dispatch_input(0x202, 0, x | (y << 16));
    }
    // A fairy of the desktop, moved to its centre (x, y).
    std::shared_ptr<gui::FairyRenderer> fairy_at(float x, float y)
    {
        auto fairy = std::make_shared<gui::FairyRenderer>(desktop());
        fairy->movement().set_position({x, y});
        desktop()->add_renderer(fairy);
        return fairy;
    }
    // Advances the game clock by dt steps until t, the spawner told each step.
    void run_to(gui::FairySpawner& spawner, float t, float dt = 0.25f)
    {
        while (running().time() + dt * 0.5f < t) {
            running().update(dt);
            spawner.update();
        }
    }

    std::vector<logic::GameActionListeners::Handle> handles;
};

TEST_F(FairyThreads, TheFirstFairyComesAtTheDrawnTimeFromTheRightSideWithAction22)
{
    std::vector<std::shared_ptr<logic::GameActionData>> appeared;
    listen(logic::GameActionType::fairy_appear, [&](const logic::GameAction& action) { appeared.push_back(action.data); });
    gui::FairySpawner spawner(desktop());
    nelvo::srand(1);
    const float start = running().time();
    spawner.update();
    const float due = start + 10.0f + 41.0f * 5.0f / 32767.0f;  // 10.0063 s later
    EXPECT_NEAR(spawner.next_time(), due, 1e-4);

    run_to(spawner, due - 0.25f);
    EXPECT_TRUE(appeared.empty());
    sounds->take_played();
    run_to(spawner, due + 0.25f);
    ASSERT_EQ(appeared.size(), 1u);
    auto* payload = dynamic_cast<gui::GameActionData_Fairy*>(appeared[0].get());
    ASSERT_NE(payload, nullptr);
    std::shared_ptr<gui::FairyRenderer> fairy = payload->fairy.lock();
    ASSERT_NE(fairy, nullptr);
    EXPECT_EQ(desktop()->shared_renderer(fairy.get()), fairy);
    EXPECT_EQ(fairy->layer(), -20000);
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{played("data//sound//game//fairy_appear")});

    // Then: the leave time, the side (6334 mod 3 = 1, the right one, from
    // (824, −24) down to (824, 624)) and the place along it.
    const float appeared_at = running().time();
    EXPECT_NEAR(fairy->leave_time(), appeared_at + 20.0f + 18467.0f * 10.0f / 32767.0f, 1e-4);
    EXPECT_EQ(fairy->image_size(), (nelvo::math::Dimensions2<int>(48, 48)));
    EXPECT_NEAR(fairy->position().x, 800.0f + kHalf, 1e-3);
    EXPECT_NEAR(fairy->position().y, -kHalf + 26500.0f * 648.0f / 32767.0f, 1e-3);
    // The next wait starts at the next frame, with the fairy still there.
    spawner.update();
    EXPECT_NEAR(spawner.next_time(), appeared_at + 10.0f + 19169.0f * 5.0f / 32767.0f, 1e-4);
}

TEST_F(FairyThreads, NoFairyComesWhileATipIsReady)
{
    gui::FairySpawner spawner(desktop());
    running().add_tip(1.0f);
    ASSERT_EQ(running().tip(), 1.0f);
    spawner.update();
    EXPECT_TRUE(std::isinf(spawner.next_time()));
    const std::size_t before = desktop()->renderers().size();
    run_to(spawner, running().time() + 40.0f);
    EXPECT_EQ(desktop()->renderers().size(), before);

    // Once the tip is used the countdown starts afresh from then.
    running().give_tip();
    nelvo::srand(1);
    spawner.update();
    EXPECT_NEAR(spawner.next_time(), running().time() + 10.0f + 41.0f * 5.0f / 32767.0f, 1e-4);
}

TEST_F(FairyThreads, AClickCloserThan70PixelsCatchesItAndNeverReachesTheGame)
{
    std::shared_ptr<gui::FairyRenderer> fairy = fairy_at(400.7f, 300.9f);  // whole pixels (400, 300)
    std::vector<bool> passed;
    listen(logic::GameActionType::player_click, [&](const logic::GameAction& action) {
        passed.push_back(static_cast<logic::GameActionData_OnClick&>(*action.data).pass_to_game);
    });
    sounds->take_played();

    click(470, 300);  // 70 pixels: a miss
    EXPECT_FALSE(fairy->caught());
    EXPECT_EQ(passed, std::vector<bool>{true});
    // The miss, and then the game's own answer to a click on nothing.
    EXPECT_EQ(sounds->take_played(), (std::vector<std::string>{played("data//sound//game//fairy_miss"),
                                                               played("data//sound//game//bad_click")}));
    click(400, 370);
    EXPECT_FALSE(fairy->caught());

    click(469, 300);  // 69 pixels
    EXPECT_TRUE(fairy->caught());
    EXPECT_EQ(passed, (std::vector<bool>{true, true, false}));
    sounds->take_played();
    click(469, 300);  // caught already: still a hit, and again the game hears nothing
    EXPECT_EQ(passed.back(), false);
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{played("data//sound//game//fairy_kill")});
    EXPECT_TRUE(fairy->hit({469, 300}));
    EXPECT_FALSE(fairy->hit({470, 300}));
}

TEST_F(FairyThreads, ACaughtFairyFadesOnItsWayToTheTipButton)
{
    std::shared_ptr<gui::FairyRenderer> fairy = fairy_at(400.0f, 300.0f);
    click(400, 300);
    ASSERT_TRUE(fairy->caught());
    const gui::Vec2 button = fairy->tip_target();
    // The middle of the interface's tip button, in whole pixels.
    const nelvo::math::Box tip = desktop()->interface().tip_button_rect();
    ASSERT_FALSE(tip.empty());
    EXPECT_EQ(button, (gui::Vec2{float(tip.left + (tip.right - tip.left) / 2), float(tip.top + (tip.bottom - tip.top) / 2)}));

    struct Case {
        float distance;
        const char* alpha;
    };
    // min(d, 100) × 2.55, truncated: never the 255 of the plain drawing.
    for (const Case& c : {Case{50.0f, "127"}, Case{100.0f, "254"}, Case{300.0f, "254"}, Case{0.0f, "0"}}) {
        SCOPED_TRACE(c.distance);
        fairy->movement().set_position(button + gui::Vec2{c.distance, 0.0f});
        testing_support::RecordingImage target(800, 600);
        Vivra::Graphics g(&target);
        fairy->draw(&g);
        ASSERT_EQ(target.calls.size(), 2u) << testing::PrintToString(target.calls);
        const std::string colour = std::string("#255,255,255,") + c.alpha;
        // The glow added, then the fairy's cell blended.
        EXPECT_EQ(target.calls[0].rfind("BlitAt", 0), 0u) << target.calls[0];
        EXPECT_NE(target.calls[0].find(colour + " m1"), std::string::npos) << target.calls[0];
        EXPECT_NE(target.calls[1].find(colour + " m0"), std::string::npos) << target.calls[1];
    }
}

TEST_F(FairyThreads, ACaughtFairyFillsTheTipMeterOnlyWhenDropped)
{
    struct Case {
        float meter;
        float after;
    };
    // "fairy/@tip_progress_inc" (0.25), never beyond 1.
    for (const Case& c : {Case{0.5f, 0.75f}, Case{0.875f, 1.0f}}) {
        SCOPED_TRACE(c.meter);
        running().add_tip(1.0f);  // full, so that the tip empties it
        running().give_tip();
        running().add_tip(c.meter);
        const std::size_t listening = session().action_listeners().size(logic::GameActionType::player_click);
        auto fairy = std::make_shared<gui::FairyRenderer>(desktop());
        fairy->movement().set_position({400.0f, 300.0f});
        auto missed = std::make_shared<gui::FairyRenderer>(desktop());
        missed->movement().set_position({100.0f, 100.0f});
        click(400, 300);
        ASSERT_TRUE(fairy->caught());
        ASSERT_FALSE(missed->caught());
        EXPECT_EQ(running().tip(), c.meter);
        missed.reset();
        EXPECT_EQ(running().tip(), c.meter);
        fairy.reset();
        EXPECT_EQ(running().tip(), c.after);
        // Each fairy listened to the clicks while it lived.
        EXPECT_EQ(session().action_listeners().size(logic::GameActionType::player_click), listening);
    }
}

TEST_F(FairyThreads, AtLeaveTimeItFliesOutOverTheBorderAndIsFinished)
{
    nelvo::srand(7);
    auto fairy = std::make_shared<gui::FairyRenderer>(desktop());
    for (int i = 0; i < 2000 && running().time() < fairy->leave_time() + 60.0f && !fairy->is_finished(); ++i) {
        running().update(0.1f);
        fairy->update(0.1f);
    }
    EXPECT_TRUE(fairy->is_finished());
    const gui::Vec2& out = fairy->position();
    const bool outside = out.x >= 800.0f + kHalf - 1e-3f || out.y <= -kHalf + 1e-3f || out.y >= 600.0f + kHalf - 1e-3f;
    EXPECT_TRUE(outside) << out.x << "," << out.y;
}

TEST_F(FairyThreads, BorderPointsLieOnTheTopRightAndBottomSidesOnly)
{
    int sides[3] = {0, 0, 0};
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        nelvo::srand(seed);
        const gui::Vec2 p = gui::random_border_point({48, 48});
        const bool top = std::fabs(p.y + kHalf) < 1e-3f && p.x >= -kHalf && p.x <= 800.0f + kHalf;
        const bool right = std::fabs(p.x - 800.0f - kHalf) < 1e-3f && p.y >= -kHalf && p.y <= 600.0f + kHalf;
        const bool bottom = std::fabs(p.y - 600.0f - kHalf) < 1e-3f && p.x >= -kHalf && p.x <= 800.0f + kHalf;
        ASSERT_TRUE(top || right || bottom) << "seed " << seed << ": " << p.x << "," << p.y;
        sides[top ? 0 : right ? 1 : 2] += 1;
        // The left side's inner points would have x = −24 and y inside.
        EXPECT_FALSE(std::fabs(p.x + kHalf) < 1e-3f && p.y > -kHalf + 1e-3f && p.y < 600.0f + kHalf - 1e-3f);
    }
    for (int side : sides)
        EXPECT_GT(side, 100);
}

TEST_F(FairyThreads, WithoutItsPictureAFairyIsFinishedAtOnce)
{
    std::filesystem::remove(state.program / "data/gui/images/fairy_hint.png");
    auto fairy = std::make_shared<gui::FairyRenderer>(desktop());
    EXPECT_TRUE(fairy->is_finished());
    EXPECT_EQ(fairy->image_size(), (nelvo::math::Dimensions2<int>(0, 0)));
}

} // namespace

} // namespace fairy_test
