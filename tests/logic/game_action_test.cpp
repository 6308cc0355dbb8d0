/*
 * Checks how handlers subscribed to an action code are run, and how a handler's change to an
 * action's payload gets back to the sender. The handlers append letters to a shared log string, so
 * one comparison shows which of them ran, how often and in what order. The harder cases change the
 * subscriptions while a dispatch is still walking them, directly or from a nested dispatch. The
 * last test goes through a started Game, whose send_action reaches the creator and its listeners
 * with the same payload object the sender holds.
 */
#include "logic/game_action.h"

#include "logic/Game.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace game_action_test {

using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::GameAction;
using nelvo::brannoc::logic::GameActionData_BadClick;
using nelvo::brannoc::logic::GameActionListeners;
using nelvo::brannoc::logic::GameActionType;
using testing_support::TestGameCreator;

namespace {

using Handle = GameActionListeners::Handle;

// What one case subscribes, given the lists and a log each handler writes its
// name into.
using Subscriptions = std::function<void(GameActionListeners&, std::string& log)>;

// The handler keeps a reference to the log and a bare pointer to the name, so both must outlive
// each dispatch that can reach it.
std::function<void(const GameAction&)> write(std::string& log, const char* name)
{
    return [&log, name](const GameAction&) { log += name; };
}

} // namespace

TEST(GameActionListeners, DispatchTable)
{
    const GameAction take(GameActionType::take_obj, nullptr);
    struct Case {
        const char* name;
        Subscriptions setup;
        int dispatches;         // of action 8
        std::string log;        // after them
        std::size_t remaining;  // subscriptions left in list 8
        bool throws = false;
    };
    const Case cases[] = {
        {"two handlers run in subscription order, once per action",
         [](GameActionListeners& lists, std::string& log) {
             lists.subscribe(GameActionType::take_obj, write(log, "a"));
             lists.subscribe(GameActionType::take_obj, write(log, "b"));
             // This one sits on another code's list: an "x" in the log would mean that dispatch
             // had mixed the lists.
             lists.subscribe(GameActionType::tip_used, write(log, "x"));
         },
         2, "abab", 2},
        {"an empty list is a no-op",
         [](GameActionListeners& lists, std::string& log) {
             lists.subscribe(GameActionType::tip_used, write(log, "x"));
         },
         1, "", 0},
        {"a second unsubscribe changes nothing",
         [](GameActionListeners& lists, std::string& log) {
             Handle a = lists.subscribe(GameActionType::take_obj, write(log, "a"));
             lists.subscribe(GameActionType::take_obj, write(log, "b"));
             lists.unsubscribe(a);
             // The handle still holds its old value here, but its subscription is gone. Neither
             // this call nor the one with a default handle may touch b, which has to run and
             // remain.
             lists.unsubscribe(a);
             lists.unsubscribe(Handle());
         },
         1, "b", 1},
        {"a handler that unsubscribes itself",
         [](GameActionListeners& lists, std::string& log) {
             // The handler needs a handle that exists only after subscribe returns, so both share
             // one through a pointer that is filled in afterwards.
             auto self = std::make_shared<Handle>();
             *self = lists.subscribe(GameActionType::take_obj,
                                     [&lists, &log, self](const GameAction&) {
                                         lists.unsubscribe(*self);
                                         // The handler and its captures must
                                         // outlive the unsubscribe.
                                         log += self->empty() ? "?" : "a";
                                     });
             lists.subscribe(GameActionType::take_obj, write(log, "b"));
         },
         2, "abb", 1},
        {"a handler that unsubscribes the next one",
         [](GameActionListeners& lists, std::string& log) {
             // Filled in only once b is subscribed below. In the first walk a removes b before its
             // turn, giving "ac"; in the second, a passes the used handle again and the result is
             // "ac" once more.
             auto next = std::make_shared<Handle>();
             lists.subscribe(GameActionType::take_obj, [&lists, &log, next](const GameAction&) {
                 log += "a";
                 lists.unsubscribe(*next);
             });
             *next = lists.subscribe(GameActionType::take_obj, write(log, "b"));
             lists.subscribe(GameActionType::take_obj, write(log, "c"));
         },
         2, "acac", 2},
        {"a handler subscribed during the walk runs from the next action on",
         [](GameActionListeners& lists, std::string& log) {
             lists.subscribe(GameActionType::take_obj, [&lists, &log](const GameAction&) {
                 log += "a";
                 // True in the first walk only, so n is added once. That walk logs "ab" without n
                 // and the second logs "abn", since its log already has three letters after a.
                 if (log.size() == 1)
                     lists.subscribe(GameActionType::take_obj, write(log, "n"));
             });
             lists.subscribe(GameActionType::take_obj, write(log, "b"));
         },
         2, "ababn", 3},
        {"an empty handler raises bad_function_call",
         [](GameActionListeners& lists, std::string& log) {
             lists.subscribe(GameActionType::take_obj, write(log, "a"));
             // Subscribing an empty function is accepted; the error comes when the walk calls it.
             // By then a has run, c is never reached, and all three subscriptions stay.
             lists.subscribe(GameActionType::take_obj, nullptr);
             lists.subscribe(GameActionType::take_obj, write(log, "c"));
         },
         1, "a", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameActionListeners lists;
        std::string log;
        c.setup(lists, log);
        for (int i = 0; i < c.dispatches; ++i) {
            if (c.throws)
                EXPECT_THROW(lists.dispatch(take), std::bad_function_call);
            else
                lists.dispatch(take);
        }
        EXPECT_EQ(log, c.log);
        // Counted after the last dispatch has returned, so removals asked for during a walk must
        // have taken effect by now.
        EXPECT_EQ(lists.size(GameActionType::take_obj), c.remaining);
    }
}

TEST(GameActionListeners, CodesOutsideTheTableHaveNoList)
{
    GameActionListeners lists;
    EXPECT_THROW(lists.subscribe(23, [](const GameAction&) {}), std::out_of_range);
    EXPECT_THROW(lists.subscribe(-1, [](const GameAction&) {}), std::out_of_range);
    // Unlike subscribe, dispatch ignores codes without a list; an exception here would fail the
    // test.
    lists.dispatch(GameAction(23, nullptr));
    lists.dispatch(GameAction(-5, nullptr));
    EXPECT_EQ(lists.size(23), 0u);
}

TEST(GameActionListeners, UnsubscribingDuringANestedWalkWaitsForTheOuterOne)
{
    GameActionListeners lists;
    std::string log;
    // The handler captures this variable by reference and reads it only when run, after the
    // assignment below.
    Handle inner;
    lists.subscribe(GameActionType::take_obj, [&](const GameAction&) {
        log += "a";
        lists.dispatch(GameAction(GameActionType::tip_used, nullptr));
        log += "a";
    });
    inner = lists.subscribe(GameActionType::tip_used, [&](const GameAction&) {
        log += "t";
        // Runs while both the tip_used walk and the take_obj walk around it are under way.
        lists.unsubscribe(inner);
    });
    lists.dispatch(GameAction(GameActionType::take_obj, nullptr));
    lists.dispatch(GameAction(GameActionType::take_obj, nullptr));
    // The first dispatch gives "ata", with the nested one between the two letters a. In the second
    // the nested list has no handler left, which gives "aa".
    EXPECT_EQ(log, "ataaa");
    EXPECT_EQ(lists.size(GameActionType::tip_used), 0u);
}

TEST(GameActions, TheSenderSeesWhatAListenerDecided)
{
    TestGameCreator creator;
    Game game;
    game.init(creator, nullptr);

    auto handle = creator.listeners.subscribe(GameActionType::bad_click, [](const GameAction& action) {
        // The action is const, but the payload behind its pointer is not. The cast is unchecked
        // and relies on bad_click being sent with this payload type.
        static_cast<GameActionData_BadClick&>(*action.data).counts_as_error = false;
    });
    auto data = std::make_shared<GameActionData_BadClick>();
    game.send_action(GameActionType::bad_click, data);
    EXPECT_FALSE(data->counts_as_error);

    // Without the listener the payload comes back as it was made.
    creator.listeners.unsubscribe(handle);
    // A fresh payload is needed, because the listener has already cleared the flag in the first
    // one.
    data = std::make_shared<GameActionData_BadClick>();
    game.send_action(GameActionType::bad_click, data);
    EXPECT_TRUE(data->counts_as_error);

    // The creator can clear it too, as the view may.
    creator.clear_counts_as_error = true;
    game.send_action(GameActionType::bad_click, data);
    EXPECT_FALSE(data->counts_as_error);

    // After the level start's action 5.
    EXPECT_EQ(creator.action_codes(), (std::vector<std::int32_t>{5, 20, 20, 20}));
    // Entry 0 is the level start, so entry 3 is the third send. Comparing the pointers shows that
    // the creator received the sender's own payload and not a copy.
    EXPECT_EQ(creator.actions[3]->data, data);
}

} // namespace game_action_test
