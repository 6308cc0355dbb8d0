// The ghost on a running demo level: fitting the big picture, growing into a
// new picture, wandering and pausing, fading once killed, and its drawing
// with and without 3D acceleration and the wave.
#include "gui/scene/ghost.h"

#include "gui/game_screen_fixture.h"
#include "gui/picture_support.h"
#include "logic/game_action.h"
#include "nelvo/brisko/config.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace ghost_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace logic = nelvo::brannoc::logic;
namespace core = nelvo::brannoc::core;
using gui::Ghost;
using gui::MovementArea;
using gui::Vec2;
using view_test::argb;
using view_test::pixel;
using view_test::solid;

constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t black = 0xFF000000u;

std::uint32_t red_of(std::uint32_t p) { return (p >> 16) & 0xFFu; }

// The column where the row's brightness balances: the middle of what was
// drawn there, however the edges were sampled.
double middle_of_row(Vivra::MemoryImage& target, int row)
{
    double sum = 0, weighted = 0;
    for (int x = 0; x < target.Width(); ++x) {
        sum += red_of(pixel(target, x, row));
        weighted += double(x) * red_of(pixel(target, x, row));
    }
    return sum > 0 ? weighted / sum : -1;
}

class GhostThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0));
        config.set("game/@ghost_disappearing_time", 1.0f);
        nelvo::srand(1);
    }
    void accelerate(bool on) { user.set("screen/@acceleration_3d", on); }
    // The ghost at the middle of an area exactly its cell's size.
    std::shared_ptr<Ghost> ghost_at(std::shared_ptr<Vivra::Image> image, const Vec2& centre)
    {
        auto ghost = std::make_shared<Ghost>(desktop(), 1.0f);
        const float w = float(image->CelWidth()), h = float(image->CelHeight());
        ghost->set_image(image, 1.0f, {centre.x - w / 2, centre.y - h / 2}, {centre.x + w / 2, centre.y - h / 2},
                         {centre.x + w / 2, centre.y + h / 2});
        return ghost;
    }
    // A black 100 × 100 target with the ghost drawn on it.
    std::unique_ptr<Vivra::MemoryImage> drawn(Ghost& ghost)
    {
        auto target = std::make_unique<Vivra::MemoryImage>();
        target->Allocate(100, 100);
        target->FillRect(Vivra::IntRect(0, 0, 100, 100), Vivra::Color(0, 0, 0), 0);
        Vivra::Graphics g(target.get());
        ghost.draw(&g);
        return target;
    }

    testing_support::ConfigGuard config;
    testing_support::ConfigGuard user{nelvo::brisko::user_config()};
};

TEST_F(GhostThreads, TheBigPictureIsFittedToHalfThePlayRectangleUnlessItsCellIsSmaller)
{
    struct Case {
        int width, height, rows;
        int fitted_width, fitted_height;  // 0: the picture itself
    };
    // s = min(400 / 2 / cell width, 300 / 2 / cell height); width × s
    // truncated, height × s rounded.
    const Case cases[] = {
        {600, 400, 1, 200, 133},   // s = min(1/3, 0.375): 400 / 3 = 133.3
        {100, 100, 1, 0, 0},       // used unchanged
        {400, 100, 1, 200, 50},    // as wide as the rectangle: s = min(0.5, 1.5)
        {399, 299, 1, 0, 0},       // strictly inside
        {600, 800, 2, 200, 267},   // two cells of 600 × 400: 800 / 3 = 266.7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto picture = solid(c.width, c.height, white);
        picture->SetCelLayout(c.rows, 1);
        Ghost ghost(desktop(), 1.0f);
        ghost.set_big_image(picture, 1.0f, {0, 0, 400, 300});
        ASSERT_NE(ghost.image(), nullptr);
        if (c.fitted_width == 0) {
            EXPECT_EQ(ghost.image(), picture);
        } else {
            EXPECT_NE(ghost.image(), picture);
            EXPECT_EQ(ghost.image()->Width(), c.fitted_width);
            EXPECT_EQ(ghost.image()->Height(), c.fitted_height);
            EXPECT_EQ(ghost.image()->NumRows(), c.rows);
        }
        // The first picture places the ghost wholly inside the rectangle.
        const Vec2 cell = ghost.cell_size();
        EXPECT_GE(ghost.centre().x - cell.x / 2, 0.0f);
        EXPECT_LE(ghost.centre().x + cell.x / 2, 400.0f);
        EXPECT_GE(ghost.centre().y - cell.y / 2, 0.0f);
        EXPECT_LE(ghost.centre().y + cell.y / 2, 300.0f);
        EXPECT_EQ(ghost.scale(), 1.0f);
    }
}

TEST_F(GhostThreads, AMissingPictureOrAnEmptyCellIsNotTakenAndWarnsOnce)
{
    testing_support::TempDir folder;
    std::string logged;
    {
        testing_support::LogCapture capture(folder.path() + "/log.txt");
        Ghost ghost(desktop(), 1.0f);
        auto picture = solid(20, 20, white);
        ghost.set_image(picture, 1.0f, {0, 0}, {100, 0}, {100, 100});
        ghost.set_big_image(nullptr, 1.0f, {0, 0, 400, 300});
        ghost.set_image(std::make_shared<Vivra::MemoryImage>(), 1.0f, {0, 0}, {100, 0}, {100, 100});
        // A rectangle with no room fits the picture into nothing.
        ghost.set_big_image(solid(50, 50, white), 1.0f, {0, 0, 0, 0});
        EXPECT_EQ(ghost.image(), picture);
        EXPECT_EQ(ghost.scale(), 1.0f);
        ghost.update(0.1f);
        EXPECT_TRUE(std::isfinite(ghost.centre().x) && std::isfinite(ghost.centre().y));
        logged = capture.text();
    }
    std::size_t count = 0;
    for (std::size_t at = logged.find("ghost's picture"); at != std::string::npos;
         at = logged.find("ghost's picture", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << logged;
}

TEST_F(GhostThreads, ANewPictureKeepsTheApparentSizeAndGrowingPostsAction11Once)
{
    int grown = 0;
    auto handle = session().action_listeners().subscribe(logic::GameActionType::ghost_appeared,
                                                         [&grown](const logic::GameAction&) { ++grown; });
    Ghost ghost(desktop(), 2.0f);
    ghost.set_image(solid(20, 20, white), 1.0f, {0, 0}, {400, 0}, {400, 300});
    ghost.update(1.0f);
    EXPECT_EQ(grown, 0);  // the first picture is at its size at once
    ghost.set_image(solid(40, 40, white), 1.0f, {0, 0}, {400, 0}, {400, 300});
    // √(20 × 20 ÷ (40 × 40)) = 0.5, growing by 0.5 ÷ 2 s.
    EXPECT_FLOAT_EQ(ghost.scale(), 0.5f);
    ghost.update(1.0f);
    EXPECT_FLOAT_EQ(ghost.scale(), 0.75f);
    ghost.update(0.0f);
    EXPECT_FLOAT_EQ(ghost.scale(), 0.75f);
    ghost.update(0.5f);
    EXPECT_FLOAT_EQ(ghost.scale(), 0.875f);
    EXPECT_EQ(grown, 0);
    ghost.update(1.0f);  // 0.125 to go, 0.25 in the step
    EXPECT_EQ(ghost.scale(), 1.0f);
    EXPECT_EQ(grown, 1);
    ghost.update(1.0f);
    EXPECT_EQ(grown, 1);
    session().action_listeners().unsubscribe(handle);
}

// The big ghost's count of points comes from the skin: a broken count (as a
// negative one read as unsigned) is cut to 256.
TEST_F(GhostThreads, AGhostsPathsHaveAtMost256Points)
{
    Ghost ghost(desktop(), 1.0f);
    const struct {
        std::uint32_t asked, kept;
    } cases[] = {{4, 4}, {256, 256}, {257, 256}, {0xFFFFFFFFu, 256}};
    for (const auto& c : cases) {
        ghost.set_motion(200.0f, 1.0f, 3.0f, c.asked);
        EXPECT_EQ(ghost.points(), c.kept) << c.asked;
    }
}

TEST_F(GhostThreads, AGhostWandersInsideItsAreaAndPausesBetweenPaths)
{
    logic::Game& game = desktop()->game();
    Ghost ghost(desktop(), 1.0f);
    ghost.set_image(solid(20, 10, white), 1.0f, {100, 100}, {300, 100}, {300, 200});
    ghost.set_motion(200.0f, 1.0f, 3.0f, 3);
    const float dt = 0.04f;
    const float swing = 1e-3f;
    int pauses = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        game.update(dt);
        const bool pausing = ghost.is_pausing();
        ghost.update(dt);
        const Vec2 at = ghost.centre();
        ASSERT_GE(at.x, 110.0f - swing);
        ASSERT_LE(at.x, 290.0f + swing);
        ASSERT_GE(at.y, 105.0f - swing);
        ASSERT_LE(at.y, 195.0f + swing);
        if (!pausing && ghost.is_pausing()) {
            ++pauses;
            // Still for at least wait min, moving again by wait max.
            const float start = game.time();
            while (game.time() < start + 1.0f - dt) {
                game.update(dt);
                ghost.update(dt);
                ASSERT_EQ(ghost.centre().x, at.x);
                ASSERT_EQ(ghost.centre().y, at.y);
            }
            while (ghost.is_pausing()) {
                ASSERT_LT(game.time(), start + 3.0f + dt);
                game.update(dt);
                ghost.update(dt);
            }
        }
    }
    EXPECT_GT(pauses, 3);

    // In haste it rushes on without pausing, at (k + 1) times its speed.
    ghost.set_haste(1.5f);
    EXPECT_FLOAT_EQ(ghost.speed(), 500.0f);
    for (int frame = 0; frame < 500; ++frame) {
        game.update(dt);
        ghost.update(dt);
        ASSERT_FALSE(ghost.is_pausing());
    }
    ghost.set_haste(0.0f);
    EXPECT_FLOAT_EQ(ghost.speed(), 200.0f);
}

TEST_F(GhostThreads, AKilledGhostFadesOnlyWith3DAndIsGoneAtAlpha0)
{
    for (bool accelerated : {false, true}) {
        SCOPED_TRACE(accelerated ? "3D" : "software");
        accelerate(accelerated);
        auto ghost = ghost_at(solid(20, 8, white), {50, 34});
        ghost->kill();
        ghost->update(0.5f);
        EXPECT_FLOAT_EQ(ghost->alpha(), 127.5f);
        EXPECT_FALSE(ghost->is_gone());
        auto target = drawn(*ghost);
        // The cell spans columns 40 to 59 and rows 30 to 37.
        const std::uint32_t inside = pixel(*target, 50, 34);
        if (accelerated)
            EXPECT_NEAR(double(red_of(inside)), 127.0, 3.0);
        else
            EXPECT_GE(red_of(inside), 250u);
        EXPECT_EQ(pixel(*target, 38, 34), black);
        EXPECT_EQ(pixel(*target, 61, 34), black);
        ghost->update(0.5f);
        EXPECT_EQ(ghost->alpha(), 0.0f);
        EXPECT_TRUE(ghost->is_gone());
    }
}

TEST_F(GhostThreads, TheWaveShiftsEachStripOnlyWith3D)
{
    // Strips of 4 rows; the offset of the strip at row y0 is
    // sin(phase + y0 × stretching ÷ scale) × amplitude × scale: phase 0, so
    // 0 for the first strip and sin(4 × π/24) × 6 = 3 for the second.
    const std::string wave = "menu/game/interface/fouls/ghost_big/wave";
    nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    skin.set_value(wave + "/@segment_height", u"4");
    skin.set_value(wave + "/@wave_speed", u"0");
    skin.set_value(wave + "/@wave_amplitude_max", u"6");
    skin.set_value(wave + "/@wave_stretching", u"0.1308997");
    for (bool accelerated : {false, true}) {
        SCOPED_TRACE(accelerated ? "3D" : "software");
        accelerate(accelerated);
        auto ghost = ghost_at(solid(20, 8, white), {50, 34});
        ghost->enable_wave(true);
        auto target = drawn(*ghost);
        // The strips' first two rows (the transforming blit samples the
        // strip's last row away on a memory target).
        const double shift = accelerated ? 3.0 : 0.0;
        const double first = middle_of_row(*target, 30);
        EXPECT_NEAR(first, 49.5, 1.0);
        EXPECT_NEAR(middle_of_row(*target, 31), first, 0.05);
        EXPECT_NEAR(middle_of_row(*target, 34) - first, shift, 0.05);
        EXPECT_NEAR(middle_of_row(*target, 35) - first, shift, 0.05);
    }
}

} // namespace

} // namespace ghost_test
