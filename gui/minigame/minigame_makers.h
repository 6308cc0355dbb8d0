#pragma once
// The four mini-games by type text, in the order the screen compares them:
// "gears", "puzzle", "pipe", "wobbin". Each maker builds the game and its
// settings from the mini-games list; the screen then calls the game's create
// with those settings.
//
//     bool known = false;
//     MadeMiniGame made = make_minigame("gears", args, known);
//     made.game->create(made.settings);
#include "nelvo/brisko/mini_game.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc::gui {

// What the screen asks of the chain game beyond the common contract: when it
// is stuck, how far it is (its progress bar), and the shuffle.
struct ChainHooks {
    std::function<bool()> is_stuck;
    std::function<std::uint32_t()> consumed_count;
    std::function<std::uint32_t()> consume_for_complete;
    std::function<void()> shuffle;
};

struct MadeMiniGame {
    std::unique_ptr<brisko::MiniGameBase> game;
    std::shared_ptr<brisko::MiniGameSettingsBase> settings;
    // Set only for the chain game.
    std::unique_ptr<ChainHooks> chain;
};

struct MiniGameArgs {
    const std::string& list_file;        // the gears settings read it themselves
    const brisko::XmlPathMap& list;      // the others read the loaded list
    const std::string& id;
    std::function<math::Point2<int>()> position;
    std::function<void()> event;
};

using MiniGameMaker = std::function<MadeMiniGame(const MiniGameArgs& args)>;

// The game of type; known is false (and nothing is made) for a type that is
// none of the four.
MadeMiniGame make_minigame(const std::string& type, const MiniGameArgs& args, bool& known);

// Tests replace a type's maker with a double; an empty maker puts the game's
// own back.
void set_minigame_maker_for_testing(const std::string& type, MiniGameMaker maker);

} // namespace nelvo::brannoc::gui
