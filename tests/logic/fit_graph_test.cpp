#include "logic/fit_graph.h"

#include "logic/choosers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fit_graph_test {


using nelvo::brannoc::logic::FitGraph;
using nelvo::brannoc::logic::GroupCandidates;
using nelvo::brannoc::logic::GroupVertex;
using nelvo::brannoc::logic::GroupVertices;
using nelvo::brannoc::logic::Matcher1;
using nelvo::brannoc::logic::Matcher2;
using nelvo::brannoc::logic::Neighbourhood;
using nelvo::brannoc::logic::ObjsDataManager;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::check_fit;
using nelvo::brannoc::logic::check_groups;
using nelvo::brannoc::logic::draw_for_list;
using nelvo::brannoc::logic::split_by_use;
using logic_tests::Descriptions;
using logic_tests::free_place;

namespace {

// Places with one key each (x, y, z, w); a description fits a place when it
// carries its key.
std::vector<Place> keyed_places(std::initializer_list<const char*> keys)
{
    std::vector<Place> places;
    int x = 0;
    for (const char* key : keys)
        places.push_back(free_place(x++, {key}));
    return places;
}

std::vector<std::string> names(const ObjsDataManager::ObjDataList& list)
{
    std::vector<std::string> result;
    for (const auto& obj : list)
        result.push_back(obj->name);
    return result;
}

} // namespace

TEST(FitGraph, NeighbourhoodsFollowTheKeys)
{
    Descriptions d;
    d.add("a", "t/a", {"x"});
    d.add("b", "t/b", {"x", "y"});
    d.add("c", "t/c");
    const auto places = keyed_places({"x", "y", "x"});
    const FitGraph graph(d.manager(), {d.list({"a", "c"}), d.list({"c"})}, d.list({"b", "c"}), places);
    EXPECT_EQ(graph.place_count, 3u);
    EXPECT_EQ(graph.a_lists, (std::vector<Neighbourhood>{{0, 2}, {}}));
    EXPECT_EQ(graph.b_lists, (std::vector<Neighbourhood>{{0, 1, 2}, {}}));
}

TEST(Matcher1, AugmentingMovesHoldersAlongThePath)
{
    FitGraph graph;
    graph.place_count = 2;
    graph.a_lists = {{0, 1}, {0}};
    Matcher1 matcher(graph);
    EXPECT_TRUE(matcher.augment(0));
    EXPECT_EQ(matcher.holder(0), 0);
    // Vertex 1 can only have place 0: vertex 0 moves on to place 1.
    EXPECT_TRUE(matcher.augment(1));
    EXPECT_EQ(matcher.holder(0), 1);
    EXPECT_EQ(matcher.holder(1), 0);
    EXPECT_FALSE(matcher.some_place_free());

    matcher.restrict_to({1});
    EXPECT_EQ(matcher.holder(0), nelvo::brannoc::logic::place_blocked);
    EXPECT_TRUE(matcher.some_place_free());
    EXPECT_FALSE(matcher.augment(1));  // its only place is blocked
    EXPECT_TRUE(matcher.augment(0));
    EXPECT_EQ(matcher.holder(1), 0);
}

TEST(CheckFit, WorstCaseTable)
{
    // Places: p0 x, p1 y, p2 y. Descriptions carry the keys named.
    Descriptions d;
    d.add("ax", "t", {"x"});
    d.add("ax2", "t", {"x"});
    d.add("by", "t", {"y"});
    d.add("bxy", "t", {"x", "y"});
    d.add("none", "t");  // fits no keyed place
    const auto places = keyed_places({"x", "y", "y"});
    const std::vector<Place> no_places;

    struct Case {
        const char* what;
        std::vector<ObjsDataManager::ObjDataList> lists;
        ObjsDataManager::ObjDataList singles;
        std::uint32_t choose;
        const std::vector<Place>* places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"no places, one list", {d.list({"ax"})}, {}, 0, &no_places, false},
        {"no places, nothing asked", {}, {}, 0, &no_places, true},
        {"no places, singles but none drawn", {}, d.list({"ax"}), 0, &no_places, true},
        {"empty neighbourhood first", {d.list({"none"}), d.list({"by"})}, {}, 0, &places, false},
        {"empty neighbourhood third", {d.list({"ax"}), d.list({"by"}), d.list({"none"})}, {}, 0, &places, false},
        {"two lists need p0 alone", {d.list({"ax"}), d.list({"ax2"})}, {}, 0, &places, false},
        {"second list has room", {d.list({"ax"}), d.list({"bxy"})}, {}, 0, &places, true},
        {"choose above the singles", {}, d.list({"bxy"}), 2, &places, false},
        {"single and list share p0", {d.list({"ax"})}, d.list({"ax2"}), 1, &places, false},
        {"single has room beside the list", {d.list({"ax"})}, d.list({"bxy"}), 1, &places, true},
        {"one of two drawn, both fit p0", {}, d.list({"ax", "ax2"}), 1, &places, true},
        {"both drawn, both need p0", {}, d.list({"ax", "ax2"}), 2, &places, false},
        {"both drawn, room for both", {}, d.list({"ax", "by"}), 2, &places, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_fit(d.manager(), c.lists, c.singles, c.choose, *c.places), c.expected) << c.what;
}

TEST(SplitByUse, SpreadsOverTheLeastUsed)
{
    Descriptions d;
    d.add("c0", "t");
    d.add("c1", "t");
    d.add("c2", "t");
    struct Case {
        const char* what;
        std::vector<const char*> candidates;
        std::vector<std::uint32_t> uses;
        std::uint32_t to_place;
        std::vector<std::string> certain;
        std::vector<std::string> choice;
        std::uint32_t choose;
    };
    const std::vector<Case> cases = {
        {"counts 0 0, R 5", {"c0", "c1"}, {0, 0}, 5, {"c0", "c1", "c0", "c1"}, {"c0", "c1"}, 1},
        {"counts 0 1, R 3", {"c0", "c1"}, {0, 1}, 3, {"c0", "c0", "c1"}, {"c0", "c1"}, 0},
        {"R 0", {"c0", "c1"}, {0, 0}, 0, {}, {}, 0},
        {"no candidates", {}, {}, 4, {}, {}, 0},
        // Ordered c1 (0), c2 (1), c0 (2): c1 alone up to level 1, then c1
        // and c2 up to level 2; the three do not fit in the last 1.
        {"counts 2 0 1, R 4", {"c0", "c1", "c2"}, {2, 0, 1}, 4, {"c1", "c1", "c2"}, {"c1", "c2", "c0"}, 1},
        {"fewer than the first level", {"c0", "c1", "c2"}, {0, 0, 0}, 2, {}, {"c0", "c1", "c2"}, 2},
    };
    for (const Case& c : cases) {
        ObjsDataManager::ObjDataList candidates;
        for (const char* name : c.candidates)
            candidates.push_back(d.get(name));
        const auto split = split_by_use(candidates, c.uses, c.to_place);
        EXPECT_EQ(names(split.certain), c.certain) << c.what;
        EXPECT_EQ(names(split.choice), c.choice) << c.what;
        EXPECT_EQ(split.choose_count, c.choose) << c.what;
    }
}

TEST(CheckGroups, DrawExchangesWithinAList)
{
    // a and b fit p0 only, c fits p1 and p2; two of them are drawn. a takes
    // p0; b cannot augment, but c, not placed yet, has free places: c takes
    // every free place of its own (recording the last), a lets p0 go, and b
    // takes it.
    Matcher2 matcher(3, {{0}, {0}, {1, 2}});
    const std::vector<GroupVertices> groups{{{}, {{{0}, 0}, {{0}, 1}, {{1, 2}, 2}}, 2}};
    const std::vector<std::uint32_t> list_of_vertex{0, 0, 0};
    EXPECT_EQ(draw_for_list(matcher, groups, list_of_vertex, 0, 2), 2u);
    EXPECT_EQ(matcher.holder(0), 1);
    EXPECT_EQ(matcher.holder(1), 2);
    EXPECT_EQ(matcher.holder(2), 2);
    EXPECT_EQ(matcher.held(0), -1);
    EXPECT_EQ(matcher.held(1), 0);
    EXPECT_EQ(matcher.held(2), 2);
}

TEST(CheckGroups, DrawExchangesAcrossLists)
{
    // List 0 draws one of a (p0) and c (p1); list 1 draws e (p0). a takes p0
    // first; e gets it through the exchange with c.
    Matcher2 matcher(2, {{0}, {1}, {0}});
    const std::vector<GroupVertices> groups{{{}, {{{0}, 0}, {{1}, 1}}, 1}, {{}, {{{0}, 2}}, 1}};
    const std::vector<std::uint32_t> list_of_vertex{0, 0, 1};
    EXPECT_EQ(draw_for_list(matcher, groups, list_of_vertex, 0, 1), 1u);
    EXPECT_EQ(matcher.holder(0), 0);
    EXPECT_EQ(draw_for_list(matcher, groups, list_of_vertex, 1, 1), 1u);
    EXPECT_EQ(matcher.holder(0), 2);
    EXPECT_EQ(matcher.holder(1), 1);
    EXPECT_EQ(matcher.held(0), -1);
    EXPECT_EQ(matcher.held(1), 1);
    EXPECT_EQ(matcher.held(2), 0);

    // With c's place blocked there is no exchange: e is passed over.
    Matcher2 blocked(2, {{0}, {1}, {0}});
    blocked.restrict_to({0});
    draw_for_list(blocked, groups, list_of_vertex, 0, 1);
    EXPECT_EQ(draw_for_list(blocked, groups, list_of_vertex, 1, 1), 0u);
    EXPECT_EQ(blocked.holder(0), 0);
    EXPECT_EQ(blocked.holder(1), nelvo::brannoc::logic::place_blocked);
}

TEST(CheckGroups, WorstCaseTable)
{
    // Places p0 x, p1 y, p2 z.
    Descriptions d;
    d.add("a", "t", {"x"});
    d.add("b", "t", {"x"});
    d.add("c", "t", {"y"});
    d.add("e", "t", {"x"});
    d.add("exz", "t", {"x", "z"});
    const auto places = keyed_places({"x", "y", "z"});
    const std::vector<Place> no_places;
    struct Case {
        const char* what;
        std::vector<GroupCandidates> lists;
        const std::vector<Place>* places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"nothing to place", {}, &places, true},
        {"no places", {{d.list({"a"}), {0}, 1}}, &no_places, false},
        // One of a or c, then e: a may take e's only place.
        {"a draw takes the place of a later certain", {{d.list({"a", "c"}), {0, 0}, 1}, {d.list({"e"}), {0}, 1}},
         &places, false},
        {"the later certain has a place of its own",
         {{d.list({"a", "c"}), {0, 0}, 1}, {d.list({"exz"}), {0}, 1}},
         &places, true},
        // Two of a, b and c: a and b both need p0, so the first choice
        // vertex finds its own place taken by the draw.
        {"two drawn among three, two need p0", {{d.list({"a", "b", "c"}), {0, 0, 0}, 2}}, &places, false},
        {"a used already: b and c are certain", {{d.list({"a", "b", "c"}), {1, 0, 0}, 2}}, &places, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_groups(d.manager(), c.lists, *c.places), c.expected) << c.what;
}

} // namespace fit_graph_test
