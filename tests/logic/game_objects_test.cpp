// The running game with objects added by hand: frames, pauses, taking and
// leaving.
#include "logic/Game.h"

#include "logic/mission.h"
#include "logic/settings.h"
#include "scene.h"

#include <gtest/gtest.h>

namespace game_objects_test {

using logic_tests::names;
using logic_tests::Scene;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::GameActionTakeObj;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::Point;
using testing_support::FixedObj;

TEST(GameUpdate, NothingHappensBeforeInitOrWhilePaused)
{
    // This game had no init call, so update returns without moving its clock.
    Game idle;
    idle.update(1.0f);
    EXPECT_EQ(idle.time(), 0.0f);

    Scene scene;
    auto cup = scene.add("cup_a", "cup_a.png", Point(100, 100));
    scene.game.set_cursor_kind(5);
    // Pauses nest. Two calls to pause need two calls to resume, so after the first resume the game
    // is still paused and the next update does nothing.
    scene.game.pause();
    scene.game.pause();
    scene.game.update(1.0f);
    scene.game.resume();
    EXPECT_TRUE(scene.game.paused());
    scene.game.update(1.0f);
    EXPECT_EQ(scene.game.time(), 0.0f);
    EXPECT_EQ(cup->updates, 0);
    // A paused frame leaves the cursor kind as it was set, while a running frame resets it to 0.
    EXPECT_EQ(scene.game.cursor_kind(), 5);
    // The cup was added but is not indexed yet: adding alone does not fill the spatial index, a
    // running update does.
    EXPECT_EQ(scene.game.spatial_index().size(), 0u);

    scene.game.resume();
    EXPECT_FALSE(scene.game.paused());
    // 0.25, 0.5 and their sum 0.75 are exact in binary floating point, so the time can be compared
    // with EXPECT_EQ.
    scene.game.update(0.25f);
    scene.game.update(0.5f);
    EXPECT_EQ(scene.game.time(), 0.75f);
    EXPECT_EQ(cup->updates, 2);
    EXPECT_EQ(scene.game.cursor_kind(), 0);  // every frame starts with the plain pointer
    EXPECT_EQ(scene.game.spatial_index().size(), 1u);
}

TEST(GameUpdate, ObjectsThenTheMissionThenTheErrorMeter)
{
    nelvo::brannoc::logic::auto_mission_complete.load();
    nelvo::brannoc::logic::error_fall_speed.load();
    Scene scene;  // no fouls left: the mission fails at its first update
    auto cup = scene.add("cup_a", "cup_a.png", Point(100, 100));
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_playing);
    scene.game.update(0.1f);
    EXPECT_EQ(scene.game.mission()->state(), Mission::state_failed);
    EXPECT_EQ(cup->updates, 1);
    EXPECT_EQ(scene.game.error(), 0.0f);  // falls, but never below 0
    // A direct call is held at 0 in the same way as the fall inside update: 0 minus 3 still gives
    // 0.
    scene.game.error_fall(3.0f);
    EXPECT_EQ(scene.game.error(), 0.0f);
}

TEST(GameObjects, AddingAnnouncesThenAttaches)
{
    Scene scene;
    auto cup = std::make_shared<FixedObj>("cup_a", "cup_a.png");
    scene.game.add_object(cup);
    ASSERT_EQ(scene.creator.added.size(), 1u);
    // The creator is handed a weak pointer, so the record in the test does not keep the object
    // alive and has to be locked before comparing.
    EXPECT_EQ(scene.creator.added[0].lock(), cup);
    EXPECT_EQ(cup->game(), &scene.game);
    // The shape is there straight after add_object, before any update has run.
    EXPECT_NE(cup->shape(), nullptr);
    EXPECT_EQ(scene.game.objects().back(), cup);
    EXPECT_EQ(scene.game.shared_from(cup.get()), cup);
    // Same name and picture as the cup, but another address. The lookup goes by identity, so an
    // object that was not added gives null.
    FixedObj stranger("cup_a", "cup_a.png");
    EXPECT_EQ(scene.game.shared_from(&stranger), nullptr);
}

TEST(GameObjects, TakeSendsAction8WithTheItemFlag)
{
    Scene scene;
    auto match = scene.add("match", "match.png", Point(100, 100));
    auto cup = scene.add("cup_a", "cup_a.png", Point(200, 100));
    // It borrows the cup's picture but its name has no description. Taking it must still send the
    // action, with the item flag false.
    auto nameless = scene.add("no_such_object", "cup_a.png", Point(300, 100));
    scene.game.take(match.get());
    scene.game.take(cup.get());
    scene.game.take(nameless.get());
    ASSERT_EQ(scene.creator.action_codes(), (std::vector<std::int32_t>{8, 8, 8}));
    const std::pair<FixedObj*, bool> expected[] = {{match.get(), true}, {cup.get(), false}, {nameless.get(), false}};
    for (std::size_t i = 0; i < 3; ++i) {
        // The index picks the i-th payload of this action type, so the three payloads are matched
        // to the three takes in the order they were sent.
        auto data = scene.creator.payload<GameActionTakeObj>(GameActionType::take_obj, i);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->obj, expected[i].first);
        EXPECT_EQ(data->to_inventory, expected[i].second);
    }
}

TEST(GameObjects, ATakenObjectLeavesAtTheEndOfTheNextUpdate)
{
    for (bool empty_removed_function : {false, true}) {
        SCOPED_TRACE(empty_removed_function);
        Scene scene;
        // The flag is set after the scene is built, so it has no effect until the init below asks
        // the creator for its functions again.
        scene.creator.empty_object_removed_function = empty_removed_function;
        scene.game.init(scene.creator, nullptr);  // take the chosen function
        auto cup = scene.add("cup_a", "cup_a.png", Point(100, 100));
        // Same point as the cup, but one level higher. The rose covers the cup, which is why
        // find_all names the rose alone.
        auto rose = scene.add("rose", "rose.png", Point(100, 100), 1);
        // A frame of length zero is still a full frame: it counts as an update and fills the index
        // that the lookup below needs.
        scene.game.update(0);
        ASSERT_EQ(names(scene.game.spatial_index().find_all(scene.game, Point(100, 100))),
                  (std::vector<std::string>{"rose"}));

        // take only marks the object. Until the next update ends it stays in the object list,
        // keeps its game pointer and is not reported as removed.
        scene.game.take(rose.get());
        EXPECT_TRUE(scene.game.pending_removal(rose.get()));
        EXPECT_EQ(scene.game.objects().size(), 2u);
        EXPECT_EQ(rose->game(), &scene.game);
        EXPECT_TRUE(scene.creator.removed.empty());

        scene.game.update(0);
        EXPECT_EQ(rose->updates, 2);  // still updated in the frame it leaves
        EXPECT_EQ(scene.game.objects().size(), 1u);
        EXPECT_FALSE(scene.game.pending_removal(rose.get()));
        EXPECT_EQ(rose->game(), nullptr);
        EXPECT_FALSE(scene.game.spatial_index().contains(rose.get()));
        // An empty removed function is skipped without an error, and the object leaves all the
        // same. An empty action function, in contrast, throws std::bad_function_call.
        if (empty_removed_function) {
            EXPECT_TRUE(scene.creator.removed.empty());
        } else {
            ASSERT_EQ(scene.creator.removed.size(), 1u);
            EXPECT_EQ(scene.creator.removed[0].lock(), rose);
        }

        // Held by the test, the taken object is found no more; the cup under
        // it is found again.
        EXPECT_EQ(names(scene.game.spatial_index().find_all(scene.game, Point(100, 100))),
                  (std::vector<std::string>{"cup_a"}));
        EXPECT_EQ(names(scene.game.spatial_index().find_first(scene.game, Point(100, 100))),
                  (std::vector<std::string>{"cup_a"}));
        // Nothing is pending any more, so neither another frame nor a direct remove_pending may
        // report the rose a second time: the count stays at 1, or at 0 with the empty function.
        scene.game.update(0);
        scene.game.remove_pending();
        EXPECT_EQ(scene.creator.removed.size(), empty_removed_function ? 0u : 1u);
    }
}

} // namespace game_objects_test
