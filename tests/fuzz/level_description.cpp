// A level description on arbitrary bytes: the input is "<level>.xml" (its
// windows and planes, objects, play parameters with the table of choosers and
// each chooser's XML form) in a private folder without a companion, and a
// headless game starts a new level from it with the fixture descriptions.
// A bad file ends in one of the readers' errors; a level that starts is
// updated, clicked, given a tip and saved. No crash, no leak, no
// out-of-bounds access.
#include "fuzz_files.h"
#include "logic/Game.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/test_game_creator.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace {

testing_support::TestGameCreator& creator()
{
    static testing_support::TestGameCreator* made = [] {
        auto* c = new testing_support::TestGameCreator;
        c->use_fixture_descriptions();
        c->level = fuzz_files::private_folder("level-fuzz") + "/level";
        return c;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::TestGameCreator& made = creator();
    fuzz_files::write_file(made.level + ".xml", data, size);
    made.calls.clear();
    made.actions.clear();
    made.added.clear();
    made.removed.clear();
    nelvo::brannoc::logic::Game game;
    try {
        game.init(made, nullptr);
    } catch (const std::exception&) {
        return 0;   // a clear error for a bad level
    }
    try {
        using nelvo::brannoc::logic::Point;
        for (const Point& point : {Point(20, 310), Point(400, 300), Point(-5, 700)}) {
            game.update(0.1f);
            made.cursor = point;
            game.on_click();
        }
        game.give_tip();
        game.update(0.1f);
        nelvo::io::MemBuf buffer;
        nelvo::io::OStream out(&buffer);
        out.set_exceptions(0);
        game.save(out);
    } catch (const std::exception&) {
        // What a level that read well may still refuse to do is the game's
        // to report; what is looked for here is memory misuse.
    }
    return 0;
}
