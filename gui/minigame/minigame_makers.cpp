/*
 * Turns a mini-game's type text into a new game and its settings through a table of four entries,
 * each with the game's own maker and an optional replacement that goes first. The makers leave the
 * two halves unconnected: the caller passes the settings to the game's create. The table is shared
 * by the whole process, so a replacement stays until an empty maker is set.
 */
#include "gui/minigame/minigame_makers.h"

#include "gears/Gears.h"
#include "gears/GearsSettings.h"
#include "pipe/pipe_connection.h"
#include "pipe/pipe_settings.h"
#include "puzzle/puzzle.h"
#include "puzzle/puzzle_settings.h"
#include "wobbin/wobbin.h"
#include "wobbin/wobbin_settings.h"

#include <array>
#include <utility>

namespace nelvo::brannoc::gui {

namespace {

// A game with its settings made from the list, the id, the position and the
// event, and nothing more asked of it.
template <class Settings, class Game, class List>
MadeMiniGame make_plain(const List& list, const MiniGameArgs& a)
{
    MadeMiniGame made;
    made.settings = std::make_shared<Settings>(list, a.id, a.position, a.event);
    made.game = std::make_unique<Game>();
    return made;
}

MadeMiniGame make_gears(const MiniGameArgs& a)
{
    // List is deduced, so one template takes the file name here and the loaded map in the puzzle
    // and pipe makers.
    return make_plain<gears::GearsSettings, gears::Gears>(a.list_file, a);
}

MadeMiniGame make_puzzle(const MiniGameArgs& a)
{
    return make_plain<puzzle::PuzzleSettings, puzzle::Puzzle>(a.list, a);
}

MadeMiniGame make_pipe(const MiniGameArgs& a)
{
    return make_plain<pipe::PipeSettings, pipe::PipeConnection>(a.list, a);
}

// The chain game, with what the screen asks of it beyond the contract.
MadeMiniGame make_wobbin(const MiniGameArgs& a)
{
    MadeMiniGame made;
    made.settings = std::make_shared<wobbin::WobbinSettings>(a.list, a.id, a.position, a.event);
    auto game = std::make_unique<wobbin::Wobbin>();
    // Taken before the move, because made.game only exposes the base class and the hooks need
    // Wobbin's own methods. The hooks keep this plain pointer, so they may be called only while
    // the game lives.
    wobbin::Wobbin* chain = game.get();
    made.game = std::move(game);
    made.chain = std::make_unique<ChainHooks>();
    made.chain->is_stuck = [chain] { return chain->is_stuck(); };
    made.chain->consumed_count = [chain] { return static_cast<std::uint32_t>(chain->consumed_count()); };
    made.chain->consume_for_complete = [chain] {
        // The game can have no settings before its create; the count is then 0.
        return chain->settings() ? static_cast<std::uint32_t>(chain->settings()->num_consume_for_complete) : 0u;
    };
    made.chain->shuffle = [chain] { chain->shuffle(); };
    return made;
}

struct Entry {
    const char* type;
    MiniGameMaker own;
    MiniGameMaker replaced;
};

std::array<Entry, 4>& entries()
{
    // Built on the first call.
    static std::array<Entry, 4> table{{{"gears", make_gears, {}},
                                       {"puzzle", make_puzzle, {}},
                                       {"pipe", make_pipe, {}},
                                       {"wobbin", make_wobbin, {}}}};
    return table;
}

} // namespace

MadeMiniGame make_minigame(const std::string& type, const MiniGameArgs& args, bool& known)
{
    for (const Entry& entry : entries()) {
        if (type == entry.type) {
            known = true;
            // An empty std::function tests false, which is how clearing a replacement brings the
            // own maker back.
            return entry.replaced ? entry.replaced(args) : entry.own(args);
        }
    }
    known = false;
    return {};
}

void set_minigame_maker_for_testing(const std::string& type, MiniGameMaker maker)
{
    for (Entry& entry : entries()) {
        if (type == entry.type)
            entry.replaced = std::move(maker);
    }
}

} // namespace nelvo::brannoc::gui
