/*
 * Turns a mini-game's type text into a settings object and a game object. A static table pairs
 * each type with a maker function; make_minigame scans it, runs the matching maker on the caller's
 * arguments and reports through a flag whether the type was found. Each entry also has a slot for
 * a replacement maker, which takes precedence while it is filled. The makers only construct the
 * two objects and do not call the game's create().
 */
#include "gui/minigame_makers.h"

#include "gears/Gears.h"
#include "gears/GearsSettings.h"
#include "pipe/pipe_connection.h"
#include "pipe/pipe_settings.h"
#include "puzzle/puzzle.h"
#include "puzzle/puzzle_settings.h"

#include <array>
#include <utility>

namespace nelvo::brannoc::gui {

namespace {

// Until the chain game is built, its entry makes this stand-in: nothing on
// the board, solved by the first click.
class ChainStandIn : public brisko::MiniGameBase {
public:
    void create(const std::shared_ptr<brisko::MiniGameSettingsBase>&) override {}
    void destroy() override {}
    void draw(Vivra::Graphics*) override {}
    void on_select_press() override { m_complete = true; }
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}
    bool is_complete() override { return m_complete; }
    void on_update(float) override {}

private:
    // Set by a select press and not reset by create() or destroy(), so a solved game stays solved.
    bool m_complete = false;
};

MadeMiniGame make_gears(const MiniGameArgs& a)
{
    MadeMiniGame made;
    // Takes the list as a.list_file, where the puzzle and pipe makers take a.list.
    made.settings = std::make_shared<gears::GearsSettings>(a.list_file, a.id, a.position, a.event);
    made.game = std::make_unique<gears::Gears>();
    return made;
}

MadeMiniGame make_puzzle(const MiniGameArgs& a)
{
    MadeMiniGame made;
    made.settings = std::make_shared<puzzle::PuzzleSettings>(a.list, a.id, a.position, a.event);
    made.game = std::make_unique<puzzle::Puzzle>();
    return made;
}

MadeMiniGame make_pipe(const MiniGameArgs& a)
{
    MadeMiniGame made;
    made.settings = std::make_shared<pipe::PipeSettings>(a.list, a.id, a.position, a.event);
    made.game = std::make_unique<pipe::PipeConnection>();
    return made;
}

MadeMiniGame make_wobbin(const MiniGameArgs&)
{
    MadeMiniGame made;
    made.settings = std::make_shared<brisko::MiniGameSettingsBase>();
    made.game = std::make_unique<ChainStandIn>();
    return made;
}

struct Entry {
    const char* type;
    MiniGameMaker own;
    MiniGameMaker replaced;
};

std::array<Entry, 4>& entries()
{
    // Built on the first call and shared by reference, so a replacement stored here is seen by
    // later lookups.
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
            // An empty std::function tests false, so the own maker runs until a replacement is
            // set.
            return entry.replaced ? entry.replaced(args) : entry.own(args);
        }
    }
    known = false;
    return {};
}

// An empty maker clears the slot and brings the own maker back; an unlisted type changes nothing.
void set_minigame_maker_for_testing(const std::string& type, MiniGameMaker maker)
{
    for (Entry& entry : entries()) {
        if (type == entry.type)
            entry.replaced = std::move(maker);
    }
}

} // namespace nelvo::brannoc::gui
