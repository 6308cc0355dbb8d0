#pragma once
// How the view's game creator starts a level for the current player: what
// the player carries into a new level, and the steps of a new game (the
// lives and points carried from the campaign's last level, the mode's
// statistics started afresh). A saved game resumes with Game::init and the
// autosave's stream alone, leaving the statistics as they are.
//
//     start_new_level(desktop->game(), creator, player);
#include "logic/game_creator.h"

namespace nelvo::brannoc::core {
class CampaignPlayer;
}
namespace nelvo::brannoc::logic {
class Game;
}

namespace nelvo::brannoc::gui {

// The player's group state: tips, fouls left and keys. Without a player
// (no current profile) nothing is carried.
logic::LevelStartState level_start_state_of(const core::CampaignPlayer* player);

// Game::init with creator and no stream; then, when the player has a
// carry-over, its lives and points go into the game; then the statistics of
// the player's mode are reset and given the game's points and time.
void start_new_level(logic::Game& game, logic::GameCreator& creator, core::CampaignPlayer* player);

} // namespace nelvo::brannoc::gui
