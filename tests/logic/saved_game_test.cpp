// The saved game: what it holds, what reading it gives back, and damaged
// saves.
#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/mission.h"
#include "logic/placed_obj.h"
#include "logic/planes.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"

#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace saved_game_test {

using logic_tests::Scene;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::create_obj;
using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::GameAction;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::KeyCounter;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::Obj;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::Plane;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::TasksListGroups;
using testing_support::TestGameCreator;

namespace {

using Codes = std::vector<std::int32_t>;

// Puts the object in window 0 on plane 0 at level 0, visible, and leaves the remaining fields
// empty or false, so the tests choose just the name and the position.
PlacedObj placed(const std::string& name, Point position)
{
    return PlacedObj(name, "", {0, 0}, AnimationKey(0, 0, position, 0, true), "", {}, false);
}

// The stream state is checked here, so a failed write shows up before a caller compares bytes. It
// has to be EXPECT and not ASSERT, because ASSERT returns without a value and works only in void
// functions.
std::string save(Game& game)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    game.save(out);
    EXPECT_EQ(out.state(), 0u);
    return buffer.str();
}

// Starts game from saved bytes with the default exception mask.
void restore(Game& game, TestGameCreator& creator, const std::string& bytes)
{
    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    // A non-null stream makes init read the save. With nullptr, as in Played, it starts a new game
    // from what the creator supplies.
    game.init(creator, &in);
}

// Keeps the order of the object list, which the tests compare exactly. Objects that are not
// MaterialObj are skipped, so the result can be shorter than objects().
std::vector<std::string> names(const Game& game)
{
    std::vector<std::string> result;
    for (const auto& obj : game.objects()) {
        if (auto material = std::dynamic_pointer_cast<MaterialObj>(obj))
            result.push_back(material->name());
    }
    return result;
}

// A level in the middle of play: three fouls left, a key held, a cup
// selected, a rose just taken, the cupboard open in its separate window, a
// miss on the meter and a tip used.
struct Played {
    Scene scene;
    std::shared_ptr<MaterialObj> cup, rose, book;
    std::shared_ptr<DynamicObj> cupboard;

    Played()
    {
        nelvo::brannoc::logic::click_error.load();
        nelvo::brannoc::logic::error_for_foul.load();
        nelvo::brannoc::logic::error_fall_speed.load();
        // The start state must be set before init, which takes it over for a new game. Scene has
        // already started the game once, so this second init is what brings in the 3 fouls and the
        // 2 matches.
        scene.creator.start_state.fouls = 3;
        scene.creator.start_state.keys = {{"match", 2}};
        scene.game.init(scene.creator, nullptr);
        // The list holds one group, for the cup. Taking the cup once after reading is therefore
        // enough to bring remaining_count to 0.
        auto list = std::make_shared<TasksListGroups>();
        TasksListGroups::Group group{"titles/cup", {}, 1};
        group.keys.add("kitchen");
        list->add_group("cups", group);
        list->set_output_group(1);
        scene.game.set_tasks_list(list);
        // The order of creation is the order of the object list: cup, rose, cupboard, book.
        // Without the rose it reads cup_a, cupboard, book, as the tests expect.
        cup = create_obj(scene.game, placed("cup_a", Point(100, 100)));
        rose = create_obj(scene.game, placed("rose", Point(200, 100)));
        // Only the second state has a separate window, so the cupboard starts closed and a single
        // next_state opens it.
        cupboard = scene.add_dyn("cupboard", {{"cupboard_closed.png", Point(500, 300)},
                                              {"cupboard_open.png", Point(500, 300), true}});
        book = create_obj(scene.game, placed("book", Point(300, 100)));
        // Sets the clock that the reading test expects at 2.0, and files the new objects in the
        // spatial index before the click below.
        scene.game.update(2.0f);
        scene.game.give_tip();
        scene.game.pairs_procedure().set_selected(cup);
        cupboard->next_state();
        // Clear of every object: shapes are 40 × 40 around their positions, so even the nearest,
        // the cupboard, ends at (520, 320).
        scene.creator.cursor = Point(700, 550);
        scene.game.on_click();  // a miss
        // The member rose still owns the object after it leaves the game, so a weak reference to
        // it does not expire. The selection test depends on that.
        scene.game.take(rose.get());
    }
};

} // namespace

// Saves one game and reads the bytes into a second one that shares the creator. State, object
// identity and links are compared first, then the bytes of a second save, and last the restored
// game is played, since playing changes it.
TEST(SavedGame, ReadingGivesBackTheGameAsItWas)
{
    Played played;
    Game& before = played.scene.game;
    const std::string bytes = save(before);
    EXPECT_EQ(names(before), (std::vector<std::string>{"cup_a", "cupboard", "book"}));  // the rose left first

    TestGameCreator& creator = played.scene.creator;
    // The creator has already recorded the start of the first game. Its records are emptied so
    // that what follows comes from reading alone.
    creator.calls.clear();
    creator.actions.clear();
    creator.added.clear();
    // Notes how many objects the creator had been handed at the moment the action arrived. The
    // single entry 3 expected below means the action came once, and after all three objects.
    std::vector<std::size_t> added_at_action_5;
    creator.listeners.subscribe(GameActionType::objects_created,
                                [&](const GameAction&) { added_at_action_5.push_back(creator.added.size()); });

    Game after;
    restore(after, creator, bytes);
    EXPECT_TRUE(after.started());
    // Neither a new mission nor a new start state.
    EXPECT_EQ(std::count(creator.calls.begin(), creator.calls.end(), TestGameCreator::create_mission_call), 0);
    EXPECT_EQ(std::count(creator.calls.begin(), creator.calls.end(), TestGameCreator::level_start_state_call), 0);
    EXPECT_EQ(creator.action_codes(), (Codes{5}));
    EXPECT_EQ(added_at_action_5, (std::vector<std::size_t>{3}));

    EXPECT_EQ(names(after), (std::vector<std::string>{"cup_a", "cupboard", "book"}));
    // The objects must point at the game that read them, not at the one that wrote them.
    for (const auto& obj : after.objects())
        EXPECT_EQ(obj->game(), &after);
    ASSERT_EQ(creator.added.size(), 3u);
    EXPECT_EQ(creator.added[0].lock(), after.objects().front());

    // Shared objects come back as the objects of the list.
    auto window = after.dyn_obj_in_separate_window().lock();
    ASSERT_NE(window, nullptr);
    // Compares pointers, not contents: an equal copy of the cupboard would fail here, because
    // closing the copy would leave the listed object open.
    EXPECT_EQ(window, after.dyn_obj(0).lock());
    EXPECT_EQ(window->current_state(), 1u);
    EXPECT_EQ(after.pairs_procedure().selected().lock(), after.objects().front());

    EXPECT_EQ(after.time(), 2.0f);
    EXPECT_EQ(after.fouls(), 3);
    EXPECT_FLOAT_EQ(after.error(), before.error());
    EXPECT_EQ(after.tip(), 0.0f);
    EXPECT_EQ(after.keys_holder().keys(), (std::vector<KeyCounter>{{"match", 2}}));
    ASSERT_NE(after.mission(), nullptr);
    // The mission needs its link to the new game set as well, just like the objects.
    EXPECT_EQ(after.mission()->game(), &after);
    ASSERT_NE(after.tasks_list(), nullptr);
    EXPECT_EQ(after.tasks_list()->count(), 1u);
    EXPECT_EQ(after.windows().windows(), before.windows().windows());
    EXPECT_EQ(after.planes().size(), before.planes().size());

    // Written again, the same bytes.
    EXPECT_EQ(save(after), bytes);

    // And it plays on: the cup is still wanted.
    after.update(0);
    // The cupboard has two states, so the step from state 1 leads back to state 0, which has no
    // separate window.
    after.dyn_obj(0).lock()->next_state();  // close the window
    creator.cursor = Point(100, 100);
    after.on_click();
    // The record was last cleared before reading, so the 5 from the restore still stands in front
    // of the two codes that playing adds.
    EXPECT_EQ(creator.action_codes(), (Codes{5, 10, 8}));
    EXPECT_EQ(after.tasks_list()->remaining_count(), 0u);
}

// The taken rose is kept alive by the test, so its weak reference alone cannot tell that it left
// the game. The save must neither restore it as the selection nor bring it back into the list.
TEST(SavedGame, ASelectionThatWasTakenIsNoSelection)
{
    Played played;
    played.scene.game.pairs_procedure().set_selected(played.rose);  // taken, held by the test
    const std::string bytes = save(played.scene.game);
    Game after;
    restore(after, played.scene.creator, bytes);
    EXPECT_TRUE(after.pairs_procedure().selected().expired());
    EXPECT_EQ(names(after), (std::vector<std::string>{"cup_a", "cupboard", "book"}));
}

TEST(SavedGame, DamagedSavesFailWithTheStreamError)
{
    Played played;
    const std::string bytes = save(played.scene.game);
    TestGameCreator& creator = played.scene.creator;

    // Cut anywhere, the save fails and the game does not start.
    for (std::size_t size = 0; size < bytes.size(); size += 13) {
        SCOPED_TRACE(size);
        // A new game for each length, so that nothing from an earlier failed read can influence
        // started(). The lengths go 0, 13, 26 and so on, always short of the full save.
        Game game;
        EXPECT_THROW(restore(game, creator, bytes.substr(0, size)), nelvo::io::Failure);
        EXPECT_FALSE(game.started());
    }

    // Writes the part of a save that comes before the mission. Each case begins with it, so the
    // reader gets as far as the damage that the case is about.
    auto head = [](nelvo::io::OStream& out) {
        out << std::uint8_t(0) << std::uint8_t(1) << 1.0f << 2.0f << std::uint8_t(0);
        out.write_u32(3).write_u32(0);
    };
    struct Case {
        const char* what;
        std::function<void(nelvo::io::OStream&)> write;
    };
    const Case cases[] = {
        {"a plane where the mission goes",
         [&](nelvo::io::OStream& out) {
             head(out);
             // A Plane is a valid shared object with a proper record. Only its type is wrong for
             // this place.
             out << std::make_shared<Plane>();
         }},
        {"an empty object in the list",
         [&](nelvo::io::OStream& out) {
             head(out);
             out << std::make_shared<Mission>();
             out.write_u32(1);
             // The count promises one object and one entry follows, so the stream is complete. The
             // null entry itself must be refused.
             out << std::shared_ptr<Obj>();
         }},
        {"an object listed twice",
         [&](nelvo::io::OStream& out) {
             head(out);
             out << std::make_shared<Mission>();
             out.write_u32(2);
             // Both entries are one and the same object, which would put a single pointer into the
             // list twice.
             out << std::shared_ptr<Obj>(played.cupboard) << std::shared_ptr<Obj>(played.cupboard);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nelvo::io::MemBuf buffer;
        {
            nelvo::io::OStream out(&buffer);
            c.write(out);
        }
        Game game;
        EXPECT_THROW(restore(game, creator, buffer.str()), nelvo::io::Failure);
        EXPECT_FALSE(game.started());
    }

    // Fouls left below zero: the count is written as the word 0xFFFFFFFF.
    Scene negative;
    negative.creator.start_state.fouls = -1;
    negative.game.init(negative.creator, nullptr);
    Game game;
    // Writing the negative count succeeds, as save checks the stream state. The refusal belongs to
    // the reader.
    EXPECT_THROW(restore(game, negative.creator, save(negative.game)), nelvo::io::Failure);
    EXPECT_FALSE(game.started());
}

} // namespace saved_game_test
