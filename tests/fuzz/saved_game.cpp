// A saved game from arbitrary bytes, read by Game::init on the by-title
// fixture level, as the view restores an autosave. A read either fails with
// the stream error or gives a game that updates, judges clicks, gives a tip
// and saves again. The first byte chooses the exception mask: the default
// (failures throw) or none (reads go on over failures). No crash, no leak,
// no out-of-bounds access, no allocation beyond what the input holds.
#include "logic/Game.h"
#include "logic/settings.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"
#include "support/test_game_creator.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace {

testing_support::TestGameCreator& creator()
{
    static testing_support::TestGameCreator* made = [] {
        nelvo::log_set_levels(nelvo::level_all, -2147483647);
        using namespace nelvo::brannoc::logic;
        for (nelvo::brisko::BasicConfigValue* value :
             std::initializer_list<nelvo::brisko::BasicConfigValue*>{&screen_lx, &screen_ly, &num_lifes, &auto_mission_complete,
                                                               &objs_box_search_size, &error_fall_speed, &click_error,
                                                               &error_for_foul})
            value->load();
        auto* c = new testing_support::TestGameCreator;
        c->use_fixture_descriptions();
        c->level = std::string(BRANNOC_TEST_DATA) + "/levels/by_title";
        c->start_state.fouls = 3;
        return c;
    }();
    return *made;
}

void play(nelvo::brannoc::logic::Game& game, testing_support::TestGameCreator& c)
{
    using nelvo::brannoc::logic::Point;
    const Point points[] = {Point(-100, 400), Point(20, 310), Point(500, 300), Point(120, 450)};
    for (const Point& point : points) {
        game.update(0.1f);
        c.cursor = point;
        game.on_click();
    }
    game.give_tip();
    game.update(0.1f);

    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    out.set_exceptions(0);
    game.save(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    testing_support::TestGameCreator& c = creator();
    c.actions.clear();
    c.added.clear();
    c.removed.clear();
    c.calls.clear();

    const std::uint32_t mask = (data[0] & 1) ? 0 : nelvo::io::Stream::default_exceptions;
    nelvo::io::MemBuf buffer;
    buffer.sputn(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    nelvo::io::IStream in(&buffer, nullptr);
    in.set_exceptions(mask);

    nelvo::brannoc::logic::Game game;
    nelvo::srand(1);
    try {
        game.init(c, &in);
    } catch (const nelvo::io::Failure&) {
        return 0;
    }
    play(game, c);
    c.actions.clear();
    return 0;
}
