// The big ghost on a running demo level: presses that hit, miss or do
// nothing, the speed factor after hits, the life bar's slide, and the ghost
// among the desktop's renderers (clicks, the faster play time, its roaming
// and its end).
#include "gui/scene/ghost_renderer.h"
#include "gui/scene/interface_impl.h"

#include "gui/scene/game_desktop_impl.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/ghost.h"
#include "gui/scene/interface.h"
#include "gui/scene/interface_impl.h"
#include "gui/picture_support.h"
#include "gui/common/cursor_manager.h"
#include "gui/screen_system.h"
#include "logic/game_action.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ghost_renderer_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace logic = nelvo::brannoc::logic;
namespace core = nelvo::brannoc::core;
using gui::Ghost;
using gui::GhostRenderer;
using gui::Vec2;
using Point = nelvo::math::Point2<int>;
using Sounds = std::vector<std::string>;
using testing_support::played;

class GhostRendererThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0));
        nelvo::srand(1);
        saved_slide = GhostRenderer::slide();
        GhostRenderer::set_slide(150);
        target.Allocate(800, 600);
    }
    void TearDown() override
    {
        renderer.reset();
        GhostRenderer::set_slide(saved_slide);
        GameScreenFixture::TearDown();
    }
    // A big ghost over the level; with a small picture first, it grows.
    void make(bool from_small = false)
    {
        auto ghost = std::make_shared<Ghost>(desktop(), 1.0f);
        if (from_small)
            ghost->set_image(view_test::solid(20, 20, 0xFFFFFFFFu), 1.0f, {0, 0}, {100, 0}, {100, 100});
        renderer = std::make_shared<GhostRenderer>(desktop(), ghost);
        sounds->take_played();
    }
    // The cell's top-left corner, as the press test places it.
    Point corner() const
    {
        const Ghost& ghost = *renderer->ghost();
        return {int(ghost.centre().x) - ghost.image()->CelWidth() / 2,
                int(ghost.centre().y) - ghost.image()->CelHeight() / 2};
    }
    // Every pixel of the big picture transparent but two: alpha 99 at
    // (10, 10) of the cell and 100 at (11, 10).
    void two_pixels()
    {
        auto& image = dynamic_cast<Vivra::MemoryImage&>(*renderer->ghost()->image());
        std::uint32_t* pixels = image.Pixels();
        for (std::size_t i = 0; i < image.PixelCount(); ++i)
            pixels[i] = 0;
        pixels[10 * image.Width() + 10] = 0x63FFFFFFu;
        pixels[10 * image.Width() + 11] = 0x64FFFFFFu;
    }
    void press_at(int dx, int dy) { renderer->on_press({corner().x + dx, corner().y + dy}); }
    void draw_desktop()
    {
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }

    std::shared_ptr<GhostRenderer> renderer;
    int saved_slide = 150;
    Vivra::MemoryImage target;
};

TEST_F(GhostRendererThreads, TheBigGhostGrowsFromTheSmallPictureAndLeavesTheGameCursorMode)
{
    int grown = 0;
    auto handle = session().action_listeners().subscribe(logic::GameActionType::ghost_appeared,
                                                         [&grown](const logic::GameAction&) { ++grown; });
    make(true);
    EXPECT_EQ(renderer->layer(), -20000);
    EXPECT_FALSE(desktop()->game_cursor_mode());
    const Ghost& ghost = *renderer->ghost();
    // The demo's big picture, 120 × 150, fits the 800 × 600 desktop as it is.
    ASSERT_NE(ghost.image(), nullptr);
    EXPECT_EQ(ghost.image()->CelWidth(), 120);
    EXPECT_EQ(ghost.image()->CelHeight(), 150);
    EXPECT_FLOAT_EQ(ghost.scale(), std::sqrt(20.0f * 20.0f / (120.0f * 150.0f)));
    EXPECT_FALSE(renderer->is_active());

    // Growing, a press does nothing at all.
    renderer->on_press({int(ghost.centre().x), int(ghost.centre().y)});
    EXPECT_EQ(renderer->life(), 1.0f);
    EXPECT_EQ(sounds->take_played(), Sounds{});

    for (int i = 0; i < 30; ++i)
        renderer->update(0.05f);
    EXPECT_EQ(ghost.scale(), 1.0f);
    EXPECT_TRUE(renderer->is_active());
    EXPECT_EQ(grown, 1);
    session().action_listeners().unsubscribe(handle);

    renderer.reset();
    EXPECT_TRUE(desktop()->game_cursor_mode());
}

TEST_F(GhostRendererThreads, PressesOnOpaqueEnoughPixelsWearTheLifeDownToTheKill)
{
    make();
    two_pixels();
    ASSERT_TRUE(renderer->is_active());
    desktop()->game().update(2.0f);
    const float now = desktop()->game_time();

    press_at(10, 10);  // alpha 99
    EXPECT_EQ(renderer->life(), 1.0f);
    EXPECT_EQ(sounds->take_played(), Sounds{played("data//sound//game//ghost_miss")});
    press_at(-1, 10);  // beside the cell
    EXPECT_EQ(sounds->take_played(), Sounds{played("data//sound//game//ghost_miss")});
    EXPECT_NE(desktop()->last_kick_time(), now);

    for (int hit = 1; hit <= 9; ++hit) {
        press_at(11, 10);  // alpha 100
        EXPECT_EQ(sounds->take_played(), Sounds{played("data//sound//game//ghost_damage")});
    }
    EXPECT_NEAR(renderer->life(), 0.0991f, 1e-5f);
    EXPECT_EQ(desktop()->last_kick_time(), now);
    EXPECT_FALSE(renderer->ghost()->is_killed());

    press_at(11, 10);
    EXPECT_EQ(renderer->life(), 0.0f);
    EXPECT_TRUE(renderer->ghost()->is_killed());
    EXPECT_EQ(sounds->take_played(), Sounds{played("data//sound//game//ghost_kill")});
    EXPECT_FALSE(renderer->is_active());
    press_at(11, 10);
    EXPECT_EQ(sounds->take_played(), Sounds{});
}

TEST_F(GhostRendererThreads, HitsSpeedTheGhostUpToTheTopFactorWhileTheDamageTimeLasts)
{
    make();
    two_pixels();
    const float average = GhostRenderer::speed_average();
    EXPECT_EQ(average, 120.0f);  // the demo skin's speed_average
    press_at(11, 10);
    press_at(11, 10);
    EXPECT_FLOAT_EQ(renderer->damage_time(), 2.0f);

    // Up by (2 − 1) ÷ 0.5 s per second: the top within 0.5 s.
    const float dt = 0.05f;
    float took = 0;
    while (renderer->speed_factor() < 2.0f && took < 1.0f) {
        renderer->update(dt);
        took += dt;
    }
    EXPECT_LE(took, 0.5f + dt / 2);
    EXPECT_FLOAT_EQ(renderer->ghost()->speed(), 2.0f * average);
    EXPECT_FLOAT_EQ(renderer->damage_time(), 2.0f);

    // The damage time runs only at the top, then the factor falls within 0.5 s.
    took = 0;
    while (renderer->damage_time() > 0.0f && took < 5.0f) {
        renderer->update(dt);
        took += dt;
        ASSERT_EQ(renderer->speed_factor(), 2.0f);
    }
    EXPECT_NEAR(took, 2.0f, dt * 1.01f);
    took = 0;
    while (renderer->speed_factor() > 1.0f && took < 1.0f) {
        renderer->update(dt);
        took += dt;
    }
    EXPECT_LE(took, 0.5f + dt / 2);
    EXPECT_FLOAT_EQ(renderer->ghost()->speed(), average);
}

TEST_F(GhostRendererThreads, TheLifeBarSlidesIntoViewWhileTheGhostLivesAndOutAfter)
{
    make();
    // slide −= slide ÷ 7 from 150 while alive, then += slide ÷ 7 + 1 up to 150.
    const std::vector<int> up = {129, 111, 96, 83, 72, 62, 54, 47, 41, 36, 31, 27, 24, 21, 18, 16, 14, 12, 11, 10,
                                 9, 8, 7, 6, 6, 6};
    Vivra::Graphics g(&target);
    for (int expected : up) {
        renderer->draw(&g);
        ASSERT_EQ(GhostRenderer::slide(), expected);
    }
    // The bar (200 × 16) at the bottom middle of the play rectangle: x =
    // its middle − 100, y = its bottom − 2 × 16 + 6; the red bar runs over
    // w × life columns and the frame shows beyond.
    const nelvo::math::Box field = desktop()->play_rect();
    const int left = (field.left + field.right) / 2 - 100;
    const int middle = field.bottom - 32 + 6 + 8;
    const auto at = [this](int x, int y) { return view_test::pixel(target, x, y); };
    // Drawn through the blend, which may leave a channel one step short.
    const auto near = [](std::uint32_t p, std::uint32_t q) {
        for (int shift : {0, 8, 16, 24})
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    renderer->draw(&g);
    EXPECT_PRED2(near, at(left + 20, middle), 0xFFC03030u);
    EXPECT_PRED2(near, at(left + 180, middle), 0xFFC03030u);

    two_pixels();
    for (int hit = 0; hit < 5; ++hit)
        press_at(11, 10);
    target.FillRect(Vivra::IntRect(0, 0, 800, 600), Vivra::Color(0, 0, 0), 0);
    renderer->draw(&g);  // life 0.4995: 99 columns of the bar
    EXPECT_PRED2(near, at(left + 98, middle), 0xFFC03030u);
    EXPECT_PRED2(near, at(left + 99, middle), 0xFF403848u);

    for (int hit = 0; hit < 5; ++hit)
        press_at(11, 10);
    const std::vector<int> down = {7, 9, 11, 13, 15, 18, 21, 25, 29, 34, 39, 45, 52, 60, 69, 79, 91, 105, 121, 139,
                                   159, 159};
    for (int expected : down) {
        renderer->draw(&g);
        ASSERT_EQ(GhostRenderer::slide(), expected);
    }
}

TEST_F(GhostRendererThreads, OnTheDesktopClicksReachTheGhostAndPlayTimeRunsThreeTimesAsFast)
{
    make();
    desktop()->add_renderer(renderer);
    EXPECT_TRUE(desktop()->has_ghosts());
    step();
    draw_desktop();
    std::vector<std::string> log;
    auto handle = session().action_listeners().subscribe(
        logic::GameActionType::bad_click, [&log](const logic::GameAction&) { log.push_back("bad click"); });

    // A click on the ghost: it is hit, and the game hears nothing of it.
    const Ghost& ghost = *renderer->ghost();
    const Point centre{int(ghost.centre().x), int(ghost.centre().y)};
    system()->dispatch_input(0x200, 0, centre.x | (centre.y << 16));
    system()->dispatch_input(0x201, 1, centre.x | (centre.y << 16));
    system()->dispatch_input(0x202, 0, centre.x | (centre.y << 16));
    EXPECT_NEAR(renderer->life(), 1.0f - 0.1001f, 1e-6f);
    EXPECT_EQ(log, std::vector<std::string>{});
    session().action_listeners().unsubscribe(handle);

    // Each frame adds its step and twice more while the ghost lives.
    for (int frame = 0; frame < 3; ++frame) {
        const float before = player->group_state.time;
        const float game_before = desktop()->game_time();
        step();
        draw_desktop();
        const float dt = desktop()->game_time() - game_before;
        EXPECT_GT(dt, 0.0f);
        EXPECT_NEAR(player->group_state.time - before, 3.0f * dt, 1e-4f);
    }
}

TEST_F(GhostRendererThreads, OverAMinuteOfPlayTheGhostStaysInsideThePlayRectangle)
{
    make();
    const nelvo::math::Box field = desktop()->play_rect();
    const Ghost& ghost = *renderer->ghost();
    const Vec2 cell = ghost.cell_size();
    const Vec2 first = ghost.centre();
    bool moved = false;
    // The renderer's own frames, as the desktop's drawing pass gives them.
    const float dt = 0.033f;
    for (float played_for = 0; played_for < 60.0f; played_for += dt) {
        desktop()->game().update(dt);
        renderer->update(dt);
        ASSERT_GE(ghost.centre().x - cell.x / 2, float(field.left));
        ASSERT_LE(ghost.centre().x + cell.x / 2, float(field.right));
        ASSERT_GE(ghost.centre().y - cell.y / 2, float(field.top));
        ASSERT_LE(ghost.centre().y + cell.y / 2, float(field.bottom));
        moved = moved || ghost.centre().x != first.x;
    }
    EXPECT_TRUE(moved);
}

TEST_F(GhostRendererThreads, TheGhostsEndRestoresTheGameCursorAndAWaitingFailureIsActedOn)
{
    int failed = 0;
    game->set_finish_callback([&failed] { ++failed; });
    make();
    two_pixels();
    desktop()->add_renderer(renderer);
    mission().fail();
    step();
    draw_desktop();
    EXPECT_EQ(failed, 0);

    for (int hit = 0; hit < 10; ++hit)
        press_at(11, 10);
    const std::weak_ptr<GhostRenderer> watched = renderer;
    renderer.reset();
    EXPECT_FALSE(desktop()->game_cursor_mode());
    // The killed ghost fades over 1 s of game time, then the desktop drops it.
    for (int frame = 0; frame < 8 && !watched.expired(); ++frame) {
        desktop()->game().update(0.25f);
        draw_desktop();
    }
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(desktop()->game_cursor_mode());
    EXPECT_FALSE(desktop()->has_ghosts());
    step();
    EXPECT_EQ(failed, 1);
}

TEST_F(GhostRendererThreads, AFoulTurnsThePanelsLastGhostIntoTheBigGhost)
{
    // Before the first drawing the fouls panel holds no ghost: a foul is
    // only heard.
    const std::size_t count = desktop()->renderers().size();
    desktop()->on_game_action(std::make_shared<logic::GameAction>(logic::GameActionType::foul, nullptr));
    EXPECT_EQ(desktop()->renderers().size(), count);
    EXPECT_TRUE(desktop()->game_cursor_mode());
    EXPECT_EQ(sounds->take_played(), Sounds{played("data//sound//game//foul")});

    draw_desktop();
    ASSERT_FALSE(desktop()->interface().impl().fouls_view.ghosts.empty());
    const std::shared_ptr<Ghost> last = desktop()->interface().impl().fouls_view.ghosts.back();
    desktop()->on_game_action(std::make_shared<logic::GameAction>(logic::GameActionType::foul, nullptr));

    ASSERT_EQ(desktop()->renderers().size(), count + 1);
    auto big = std::dynamic_pointer_cast<GhostRenderer>(desktop()->renderers().back());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->ghost(), last);
    EXPECT_EQ(big->layer(), -20000);
    EXPECT_EQ(last->image()->CelWidth(), 120);  // growing into the big picture
    EXPECT_LT(last->scale(), 1.0f);
    EXPECT_FALSE(desktop()->game_cursor_mode());
    EXPECT_TRUE(desktop()->has_ghosts());
    EXPECT_EQ(sounds->take_played(), Sounds{played("data//sound//game//foul")});
}

TEST_F(GhostRendererThreads, AKickShowsTheKickCursorForHalfASecondThenTheHoverCursor)
{
    make();
    two_pixels();
    desktop()->add_renderer(renderer);
    const auto kind = [this] {
        desktop()->impl().choose_cursor();
        return system()->cursor_manager().kind();
    };
    const Point on = {corner().x + 11, corner().y + 10};
    system()->dispatch_input(0x200, 0, on.x | (on.y << 16));
    EXPECT_EQ(kind(), nelvo::brannoc::CursorManager::ghost_outside);

    renderer->on_press(on);
    EXPECT_EQ(kind(), nelvo::brannoc::CursorManager::ghost_inside);
    desktop()->game().update(0.5f);
    EXPECT_EQ(kind(), nelvo::brannoc::CursorManager::ghost_inside);
    desktop()->game().update(0.01f);
    EXPECT_EQ(kind(), nelvo::brannoc::CursorManager::ghost_outside);
}

} // namespace

} // namespace ghost_renderer_test
