/*
 * Checks that lives and points pass from a completed campaign level to the next one, and that a
 * failed or a single level starts afresh. The values go from a Game into LivesPoints, through
 * carried() into the CampaignPlayer as a pair of unsigned words, and back by from_carried() into
 * another Game. One test does this with end_level() and start_level() in place of the screens, and
 * one checks the conversion by itself. The threaded test plays two levels through the desktop and
 * expects the same three results.
 */
#include "gui/scene/lives_points.h"

#include "Core/campaign_player.h"
#include "logic/Game.h"
#include "logic/settings.h"
#include "gui/game_screen_fixture.h"
#include "support/config_guard.h"

#include <gtest/gtest.h>

namespace lives_points_test {

using nelvo::brannoc::copy_lives_points_to_game;
using nelvo::brannoc::LivesPoints;
using nelvo::brannoc::core::CampaignPlayer;
using nelvo::brannoc::logic::Game;

namespace {

// What the desktop does at the end of a level and the creator at the start
// of the next, around the record.
void end_level(CampaignPlayer& player, const Game& game, bool completed)
{
    // Written after a failure too, so a true left by an earlier level cannot hand old values on.
    // The single-mode case passes true here and still expects a fresh start.
    player.set_carry_over(completed);
    if (completed)
        player.set_carried_values(LivesPoints::of_game(game).carried());
}

LivesPoints start_level(const CampaignPlayer& player)
{
    Game game;
    if (player.has_carry_over())
        copy_lives_points_to_game(LivesPoints::from_carried(player.carried_values()), game);
    return LivesPoints::of_game(game);
}

} // namespace

TEST(LivesPoints, ACompletedCampaignLevelHandsItsLivesAndPointsOn)
{
    testing_support::ConfigGuard config;
    // The {3, 0} rows rest on this setting, so it is settled before the first Game is built.
    config.keep("game/@num_lifes");
    config.reload(nelvo::brannoc::logic::num_lifes);
    Game played;
    copy_lives_points_to_game({2, 150}, played);
    EXPECT_EQ(LivesPoints::of_game(played), LivesPoints(2, 150));

    struct Case {
        const char* what;
        std::uint32_t mode;
        bool completed;
        LivesPoints next;
    };
    // A game's own start: "game/@num_lifes" (3) lives and no points.
    const Case cases[] = {
        {"campaign, completed", CampaignPlayer::campaign_mode, true, {2, 150}},
        {"campaign, failed", CampaignPlayer::campaign_mode, false, {3, 0}},
        {"single, completed", CampaignPlayer::single_mode, true, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CampaignPlayer player;
        player.game_mode = c.mode;
        end_level(player, played, c.completed);
        EXPECT_EQ(start_level(player), c.next);
    }
}

TEST(LivesPoints, TheCampaignRecordKeepsAll32Bits)
{
    const LivesPoints negative(-1, -5);
    // As 32-bit words, -1 is 0xFFFFFFFF and -5 is 0x100000000 - 5 = 0xFFFFFFFB. Clamping at zero
    // would lose both.
    EXPECT_EQ(negative.carried(), std::make_pair(0xFFFFFFFFu, 0xFFFFFFFBu));
    EXPECT_EQ(LivesPoints::from_carried(negative.carried()), negative);
    // With only the top bit set, the word must come back as the lowest 32-bit integer.
    EXPECT_EQ(LivesPoints::from_carried({0x80000000u, 7u}), LivesPoints(INT32_MIN, 7));
}

namespace {

class LivesPointsThreads : public testing_support::GameScreenFixture {};

} // namespace

TEST_F(LivesPointsThreads, TheDesktopHandsACompletedCampaignLevelsLivesAndPointsToTheNextGame)
{
    using nelvo::brannoc::core::LevelID;
    struct Case {
        const char* what;
        std::uint32_t mode;
        bool completed;
        LivesPoints next;
    };
    // A game's own start: "game/@num_lifes" (3) lives and no points.
    const Case cases[] = {
        {"campaign, completed", CampaignPlayer::campaign_mode, true, {2, 150}},
        {"campaign, failed", CampaignPlayer::campaign_mode, false, {3, 0}},
        {"single, completed", CampaignPlayer::single_mode, true, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->game_mode = c.mode;
        // The fixture's player lives through all rows, so the carry-over of a completed row must
        // not reach the first level of the next.
        player->set_carry_over(false);
        play(LevelID(0, 0, 0));
        copy_lives_points_to_game({2, 150}, desktop()->game());
        if (c.completed)
            mission().complete();
        else
            mission().fail();
        for (int i = 0; i < 3; ++i)
            step();
        // The closing screen and the level's screen go.
        system()->pop_screen();
        system()->pop_screen();
        step();
        game.reset();

        play(LevelID(0, 0, 1));
        EXPECT_EQ(LivesPoints::of_game(desktop()->game()), c.next);
        // This level is neither completed nor failed, so no closing screen lies above it and one
        // pop is enough.
        desktop()->clear_game();
        system()->pop_screen();
        step();
        game.reset();
    }
}

} // namespace lives_points_test
