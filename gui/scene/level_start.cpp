/*
 * Moves values between the player's campaign record and a level: the group state becomes the start
 * state, and carried lives and points go into a freshly initialised game. Without a player the
 * start state keeps its defaults and the game stays as init made it.
 */
#include "gui/scene/level_start.h"

#include "gui/scene/lives_points.h"

#include "Core/campaign_player.h"
#include "logic/Game.h"

namespace nelvo::brannoc::gui {

logic::LevelStartState level_start_state_of(const core::CampaignPlayer* player)
{
    logic::LevelStartState state;
    if (!player)
        return state;
    state.reserved = static_cast<std::int32_t>(player->group_state.num_tips);
    state.fouls = static_cast<std::int32_t>(player->group_state.num_fouls);
    state.keys = player->group_state.keys;
    return state;
}

void start_new_level(logic::Game& game, logic::GameCreator& creator, core::CampaignPlayer* player)
{
    game.init(creator, nullptr);
    if (!player)
        return;
    if (player->has_carry_over())
        copy_lives_points_to_game(LivesPoints::from_carried(player->carried_values()), game);
    // A mode index from a damaged record counts as the campaign's.
    core::GameStats& stats = player->mode_stats[player->game_mode < player->mode_stats.size() ? player->game_mode : 0];
    stats.reset();
    // Read after the carry-over has been copied, so a player who brings 1200 points starts the
    // statistics at 1200.
    stats.set_game_value(static_cast<std::uint32_t>(game.points()));
    stats.set_time(game.time());
}

} // namespace nelvo::brannoc::gui
