/*
 * Checks the functions that choose objects and places for a level, against small in-memory
 * descriptions whose results can be worked out by hand. The helpers reduce lists, pools and places
 * to names or x coordinates, so that one comparison covers both contents and order. The generator
 * is seeded with 1 just before a draw whose outcome matters, since an earlier draw would shift the
 * sequence 41, 18467 and change the pick. An object fits a place when its presentation carries the
 * keys the place asks for; a place without keys takes objects with or without them.
 */
#include "logic/choice.h"

#include "logic/choosers.h"
#include "nelvo/crt_random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace choice_test {

using nelvo::brannoc::logic::KeySet;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlacedObj;
using nelvo::brannoc::logic::Pool;
using logic_tests::Descriptions;
using logic_tests::Placed;
using logic_tests::fixed_place;
using logic_tests::free_place;
namespace logic = nelvo::brannoc::logic;

namespace {

// Keeps the list's own order, which the removal checks below compare. The pointers must not be
// null, as the name is read without a check.
std::vector<std::string> names(const ObjsDataManager::ObjDataList& list)
{
    std::vector<std::string> result;
    for (const auto& obj : list)
        result.push_back(obj->name);
    return result;
}

std::vector<std::string> names(const Pool& pool)
{
    std::vector<std::string> result;
    for (const auto& [name, obj] : pool)
        result.push_back(name);
    return result;
}

// Reads the first placement, so a place must have at least one. The cast loses nothing here,
// because free_place builds x from an int.
std::vector<int> xs(const std::vector<Place>& places)
{
    std::vector<int> result;
    for (const Place& place : places)
        result.push_back(static_cast<int>(place.placements[0].position.x));
    return result;
}

KeySet keys(std::initializer_list<const char*> words)
{
    KeySet set;
    for (const char* word : words)
        set.add(word);
    return set;
}

} // namespace

// Neither object carries y, the key the single place asks for. A drawn object that fits no place
// is dropped and another is drawn, which ends with an empty pool, a null result and the place
// still free.
TEST(PlaceRandom, APoolThatFitsNowhereEmptiesThePool)
{
    Descriptions d;
    d.add("a", "t/a", {"x"});
    d.add("b", "t/b", {"x"});
    auto pool = d.list({"a", "b"});
    std::vector<Place> places{free_place(1, {"y"})};
    std::vector<PlacedObj> placed;
    nelvo::srand(1);  // 41 % 2 = 1: b leaves, then a
    const auto result = logic::place_random(d.manager(), pool, places, 1, placed);
    EXPECT_EQ(result.obj, nullptr);
    EXPECT_TRUE(pool.empty());
    EXPECT_EQ(xs(places), (std::vector<int>{1}));
    EXPECT_TRUE(placed.empty());
}

// The count 2 is the number of windows: c is placed once in window 0 and once in window 1, both
// times at x 3. The chosen object and the chosen place then leave their lists.
TEST(PlaceRandom, PlacesOneObjectInEveryWindow)
{
    Descriptions d;
    d.add("a", "t/a");
    d.add("b", "t/b");
    d.add("c", "t/c");
    auto pool = d.list({"a", "b", "c"});
    std::vector<Place> places{free_place(1), free_place(2, {"x"}), free_place(3)};
    std::vector<PlacedObj> placed;
    // 41 % 3 = 2: c, which fits places 1 and 3; 18467 % 2 = 1: place 3.
    nelvo::srand(1);
    const auto result = logic::place_random(d.manager(), pool, places, 2, placed);
    ASSERT_NE(result.obj, nullptr);
    EXPECT_EQ(result.obj->name, "c");
    EXPECT_EQ(result.place.placements[0].position.x, 3.0f);
    EXPECT_EQ(logic_tests::placed(placed), (std::vector<Placed>{{"c", 3, 0}, {"c", 3, 1}}));
    EXPECT_EQ(xs(places), (std::vector<int>{1, 2}));
    EXPECT_EQ(names(pool), (std::vector<std::string>{"a", "b"}));
}

// Places are filtered before the first draw, so 41 is taken modulo 2 and not modulo 4. The answer
// is still an index into the whole list: place 2, although it is entry 1 of those kept.
TEST(PickPlaceAndObject, DrawsAPlaceThenOneOfItsCandidates)
{
    Descriptions d;
    d.add("a", "t/a", {"x"});
    d.add("b", "t/b");
    const std::vector<Place> places{fixed_place(0, "a"), free_place(1, {"x"}), free_place(2),
                                    free_place(3, {"y"})};
    // Kept: place 1 [a], place 2 [a, b]. 41 % 2 = 1: place 2; 18467 % 2 = 1: b.
    nelvo::srand(1);
    const auto pick = logic::pick_place_and_object(d.manager(), d.list({"a", "b"}), places);
    EXPECT_TRUE(pick.found);
    EXPECT_EQ(pick.place, 2u);
    EXPECT_EQ(pick.name, "b");

    EXPECT_FALSE(logic::pick_place_and_object(d.manager(), d.list({"a", "b"}), {fixed_place(0, "a")}).found);
    EXPECT_FALSE(logic::pick_place_and_object(d.manager(), {}, places).found);
}

TEST(Choice, RemovalsAndPools)
{
    Descriptions d;
    d.add("a", "t/1", {"x"});
    d.add("b", "t/2");
    d.add("c", "t/1", {"x", "y"});
    d.add("d", "t/1");
    d.add("e", "t/3");
    d.add("hidden", "t/1", {}, false);      // not randomable
    d.add("key", "t/2", {"x"}, true, true);  // an item

    // From the last to the first, the last element filling each hole.
    auto list = d.list({"a", "b", "c", "d", "e"});
    // d goes and e fills its hole (a, b, c, e), c goes the same way (a, b, e), then a goes and e
    // moves to the front.
    logic::remove_by_title(d.manager(), list, "t/1");
    EXPECT_EQ(names(list), (std::vector<std::string>{"e", "b"}));
    list = d.list({"a", "b", "c", "d", "e"});
    logic::remove_by_presentation(list, "b.png");
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "e", "c", "d"}));

    Pool pool = logic::candidates_for_keys(d.manager(), KeySet());
    EXPECT_EQ(names(pool), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The object named key carries x too, but as an item it is no candidate.
    EXPECT_EQ(names(logic::candidates_for_keys(d.manager(), keys({"x"}))), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(names(logic::pool_sequence(pool)), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    Pool fitting = pool;
    logic::remove_fitting(d.manager(), fitting, keys({"x"}));
    EXPECT_EQ(names(fitting), (std::vector<std::string>{"b", "d", "e"}));
    Pool titled = pool;
    logic::pool_remove_title(d.manager(), titled, "t/1");
    EXPECT_EQ(names(titled), (std::vector<std::string>{"b", "e"}));
    Pool shown = pool;
    logic::pool_remove_presentation(d.manager(), shown, "c.png");
    EXPECT_EQ(names(shown), (std::vector<std::string>{"a", "b", "d", "e"}));

    EXPECT_EQ(logic::title_key_of(d.manager(), *d.get("c")), "t/1");
    EXPECT_EQ(logic::presentation_of(d.manager(), *d.get("c"))->keys, keys({"x", "y"}));
    // The managers are built over the same data, so the next one sees e still described but
    // without its presentation: a null pointer and an empty title.
    d.data->presentations.erase("e.png");
    EXPECT_EQ(logic::presentation_of(d.manager(), *d.get("e")), nullptr);
    EXPECT_EQ(logic::title_key_of(d.manager(), *d.get("e")), "");

    EXPECT_EQ(logic::count_free_places({fixed_place(0, "a"), free_place(1), free_place(2)}), 2u);
    EXPECT_EQ(logic::count_free_places({}), 0u);

    // Picks ask the descriptions, not a pool: a non-randomable one is found,
    // an item never.
    const std::vector<Place> one{free_place(1)};
    nelvo::srand(1);
    // Both b and key bear the title t/2; the item is passed over, which leaves b whatever is
    // drawn.
    const auto by_title = logic::pick_by_title(d.manager(), "t/2", one);
    EXPECT_TRUE(by_title.found);
    EXPECT_EQ(by_title.name, "b");
    const auto hidden = logic::pick_by_presentation(d.manager(), "hidden.png", one);
    EXPECT_TRUE(hidden.found);
    EXPECT_EQ(hidden.name, "hidden");
    EXPECT_FALSE(logic::pick_by_presentation(d.manager(), "key.png", one).found);
}

} // namespace choice_test
