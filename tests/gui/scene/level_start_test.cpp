// A level started for a player over the empty test level: the carried lives
// and points, the mode's statistics started afresh, and what the player
// carries into the game.
#include "gui/scene/level_start.h"

#include "Core/campaign_player.h"
#include "logic/Game.h"
#include "logic/settings.h"
#include "support/config_guard.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

namespace nelvo::brannoc::gui {
namespace level_start_test {
namespace {

using core::CampaignPlayer;

class LevelStart : public ::testing::Test {
protected:
    // Fixes the starting lives at 3, the number the tests expect from a game that takes nothing
    // over.
    LevelStart() { config.set("game/@num_lifes", 3, logic::num_lifes); }

    testing_support::ConfigGuard config;
    testing_support::TestGameCreator creator;
    logic::Game game;
};

TEST_F(LevelStart, CarriedLivesAndPointsReachOnlyANewCampaignGameWithACarryOver)
{
    // The carried 2 lives and 150 points differ from the plain start of 3 and 0, so each row shows
    // which source was used.
    const struct {
        const char* name;
        std::uint32_t mode;
        bool carry;
        std::int32_t lives, points;
    } cases[] = {
        {"no carry-over", CampaignPlayer::campaign_mode, false, 3, 0},
        {"carry-over", CampaignPlayer::campaign_mode, true, 2, 150},
        {"single mode carries nothing", CampaignPlayer::single_mode, true, 3, 0},
    };
    for (const auto& c : cases) {
        CampaignPlayer player;
        player.game_mode = CampaignPlayer::campaign_mode;
        player.set_carried_values({2, 150});
        player.set_carry_over(c.carry);
        // The mode is switched only after the values were stored in campaign mode. The single mode
        // row thus has the same carry-over on record as the row before it, and still starts with 3
        // and 0.
        player.game_mode = c.mode;
        logic::Game fresh;
        start_new_level(fresh, creator, &player);
        EXPECT_EQ(fresh.lifes(), c.lives) << c.name;
        EXPECT_EQ(fresh.points(), c.points) << c.name;
        // The statistics begin at the points the game starts with, so carried points are already
        // counted: 150 in the second row.
        EXPECT_EQ(player.mode_stats[c.mode].game_value, std::uint32_t(c.points)) << c.name;
    }
}

TEST_F(LevelStart, EveryNewLevelRestartsTheModesStatisticsFromTheGame)
{
    CampaignPlayer player;
    player.game_mode = CampaignPlayer::single_mode;
    // Every field gets a value that a restart would replace, in the records of all modes, so both
    // a reset and an untouched record can be recognised.
    for (core::GameStats& stats : player.mode_stats) {
        stats.play_time.seconds = 99;
        stats.game_value = 7;
        stats.last_time = 5;
        stats.changed = 1;
    }
    start_new_level(game, creator, &player);
    const core::GameStats& single = player.mode_stats[CampaignPlayer::single_mode];
    EXPECT_EQ(single.play_time.seconds, 0);
    EXPECT_EQ(single.changed, 0);
    EXPECT_EQ(single.game_value, std::uint32_t(game.points()));
    EXPECT_EQ(single.last_time, game.time());
    // The other mode's record is not touched.
    EXPECT_EQ(player.mode_stats[CampaignPlayer::campaign_mode].play_time.seconds, 99);

    // A mode index out of range (a damaged record) restarts the campaign's.
    player.game_mode = 7;
    // The campaign record still holds the 99 seconds from the filling above, so the 0 can only
    // come from this second start.
    start_new_level(game, creator, &player);
    EXPECT_EQ(player.mode_stats[CampaignPlayer::campaign_mode].play_time.seconds, 0);
}

TEST_F(LevelStart, WithoutAPlayerTheGameStartsPlainAndNothingIsCarried)
{
    // A null player is allowed in both calls: the game gets the configured lives, and the start
    // state is empty.
    logic::Game fresh;
    start_new_level(fresh, creator, nullptr);
    EXPECT_EQ(fresh.lifes(), 3);
    const logic::LevelStartState state = level_start_state_of(nullptr);
    EXPECT_EQ(state.reserved, 0);
    EXPECT_EQ(state.fouls, 0);
    EXPECT_TRUE(state.keys.empty());
}

// Needs no fixture, as the state is built from the player alone, without a game.
TEST(LevelStartState, TipsFoulsAndKeysOfTheGroupState)
{
    CampaignPlayer player;
    player.group_state.num_tips = 4;
    player.group_state.num_fouls = 2;
    player.group_state.keys = {{"torch", 1}, {"key", 3}};
    const logic::LevelStartState state = level_start_state_of(&player);
    // The number of tips travels in the field named reserved. Keys keep their counts, such as
    // three of "key".
    EXPECT_EQ(state.reserved, 4);
    EXPECT_EQ(state.fouls, 2);
    EXPECT_EQ(state.keys, player.group_state.keys);
}

} // namespace
} // namespace level_start_test
} // namespace nelvo::brannoc::gui
