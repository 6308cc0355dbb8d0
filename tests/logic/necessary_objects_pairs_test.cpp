#include "logic/necessary_objects_pairs.h"

#include "logic/record_bytes.h"
#include "logic/chooser_game.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/factory.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace necessary_objects_pairs_test {


using nelvo::brannoc::logic::FillResult;
using nelvo::brannoc::logic::ImageType;
using nelvo::brannoc::logic::NecessaryObjectsPairs;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::SearchPairsTaskMode;
using nelvo::brannoc::logic::TasksListPairs;
using logic_tests::Bytes;
using logic_tests::ChooserGame;
using logic_tests::Descriptions;
using logic_tests::LevelGame;
using logic_tests::Placed;
using logic_tests::fixed_place;
using logic_tests::free_place;
using logic_tests::written;
using Titles = std::vector<std::string>;

namespace {

std::string level_path(const char* name) { return std::string(BRANNOC_TEST_DATA) + "/levels/" + name; }

NecessaryObjectsPairs chooser(Titles titles, std::int32_t num, SearchPairsTaskMode mode = SearchPairsTaskMode::titles)
{
    NecessaryObjectsPairs result(mode);
    result.set_titles(std::move(titles));
    result.set_num(num);
    return result;
}

std::shared_ptr<TasksListPairs> pairs_of(const FillResult& result)
{
    return std::dynamic_pointer_cast<TasksListPairs>(result.tasks_list);
}

Titles titles_of(const FillResult& result)
{
    const auto list = pairs_of(result);
    return list ? list->titles() : Titles{"<not a pairs list>"};
}

// Two cups of one title, a rose, two vases that are never random and an
// item key.
Descriptions pair_descriptions()
{
    Descriptions d;
    d.add("cupA", "t/cup");
    d.add("cupB", "t/cup");
    d.add("rose", "t/rose");
    d.add("vaseA", "t/vase", {}, false);
    d.add("vaseB", "t/vase", {}, false);
    d.add("key", "t/key", {}, true, true);
    return d;
}

std::vector<Place> free_places(int count)
{
    std::vector<Place> places;
    for (int x = 1; x <= count; ++x)
        places.push_back(free_place(x));
    return places;
}

} // namespace

TEST(NecessaryObjectsPairs, RecordRoundTripsAndTheFactoryReadsTheTaskMode)
{
    auto pairs = chooser({"titles/cup", "titles/rose"}, 2, SearchPairsTaskMode::num);
    pairs.set_output_group(-1);
    const Bytes expected = Bytes().u8(0).i32(2).i32(-1).u8(0).u32(1).u32(2).text("titles/cup").text("titles/rose");
    EXPECT_EQ(written(pairs), expected.data());

    nelvo::AbstractFactory* factory = nelvo::find_factory(NecessaryObjectsPairs::type_name);
    ASSERT_NE(factory, nullptr);
    void* made = factory->create();
    auto* back = dynamic_cast<NecessaryObjectsPairs*>(static_cast<nelvo::io::Object*>(made));
    ASSERT_NE(back, nullptr);
    back->set_titles({"stale"});
    EXPECT_EQ(logic_tests::read_back(*back, expected.data()), 0u);
    EXPECT_EQ(back->task_mode(), 1u);
    EXPECT_EQ(back->num(), 2);
    EXPECT_EQ(back->output_group(), -1);
    EXPECT_EQ(back->titles(), (Titles{"titles/cup", "titles/rose"}));
    EXPECT_EQ(written(*back), expected.data());
    factory->destroy(made);
}

TEST(NecessaryObjectsPairs, IsTheChooserOfSearchPairsAndLoadsItsTitles)
{
    for (const auto mode : {SearchPairsTaskMode::titles, SearchPairsTaskMode::num}) {
        const auto made = std::dynamic_pointer_cast<NecessaryObjectsPairs>(
            nelvo::brannoc::logic::make_chooser(PlayMode::search_pairs, mode, ImageType::icon));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->task_mode(), static_cast<std::uint32_t>(mode));
    }

    logic_tests::LevelFiles files;
    nelvo::brisko::XmlPathMap map;
    ASSERT_TRUE(map.load(files.write("gap", R"(<play_params><necessary_objects num="3"
        obj0="titles/cup" obj2="titles/book"/></play_params>)") + ".xml"));
    auto loaded = chooser({"stale"}, 9);
    loaded.load(map, "level/play_params/necessary_objects");
    EXPECT_EQ(loaded.num(), 3);
    EXPECT_EQ(loaded.output_group(), 0);
    EXPECT_EQ(loaded.titles(), (Titles{"titles/cup"}));
}

TEST(NecessaryObjectsPairs, CheckObjectsLogsTheFirstTitleWithoutObjects)
{
    const Descriptions d = pair_descriptions();
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    EXPECT_TRUE(chooser({}, 1).check_objects(*d.data));
    EXPECT_TRUE(chooser({"t/cup", "t/vase"}, 1).check_objects(*d.data));  // randomable or not
    EXPECT_FALSE(chooser({"t/rose", "t/key", "t/none"}, 1).check_objects(*d.data));
    // windows-1251, with the Latin "c" after the word for object.
    const std::string line =
        "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xee\xe1\xfa\xe5\xea\xf2 c item = false \xe8 title = t/key\n";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("t/none"), std::string::npos);
}

TEST(NecessaryObjectsPairs, FillTable)
{
    ChooserGame game(pair_descriptions());
    const auto titles = SearchPairsTaskMode::titles;
    const auto num = SearchPairsTaskMode::num;
    struct Case {
        const char* what;
        Titles named;
        std::int32_t num;
        SearchPairsTaskMode mode;
        std::vector<Place> places;
        float percentage;
        std::vector<Placed> objs;
        Titles tasks;
    };
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358,
    // 26962, 24464, 5705, 28145, 23281, 16827, 9961, …; the pool is cupA
    // cupB rose. Draws per pair: group, first entry (unless fixed), second
    // entry, then a candidate for each.
    const std::vector<Case> cases = {
        // Entries [2 3]: group 0, first 18467 % 2 = 1 (x 3), second
        // 6334 % 1 = 0 (x 2); one candidate each.
        {"two fixed objects form the named pair",
         {"t/cup"}, 1, titles, {free_place(1), fixed_place(2, "cupA"), fixed_place(3, "cupB"), free_place(4)}, 0,
         {{"cupB", 3, 0}, {"cupA", 2, 0}}, {"t/cup"}},
        // Entries [1 2* 3], anchored at the fixed cupB: group 41 % 1,
        // second 18467 % 2 = 1, past the anchor so 2 (x 3); 6334 % 1 is
        // cupB, 26500 % 2 = 0 cupA.
        {"one fixed object is the first of a pair",
         {"t/cup"}, 1, titles, {free_place(1), fixed_place(2, "cupB"), free_place(3)}, 0,
         {{"cupB", 2, 0}, {"cupA", 3, 0}}, {"t/cup"}},
        // No randomable vase: no named pair; the random cup and rose find
        // one free place only. The vases stand outside the task.
        {"a title that is not randomable",
         {"t/vase"}, 1, titles, {fixed_place(1, "vaseA"), fixed_place(2, "vaseB"), free_place(3)}, 0,
         {{"vaseA", 1, 0}, {"vaseB", 2, 0}}, {}},
        // First pair: entries [1 2 3 4], first 18467 % 4 = 3 (x 4), second
        // 6334 % 3 = 1 (x 2); cupA, then 19169 % 2 = 1 cupB; places [1 3].
        // Second, looked up again: first 11478 % 2 = 0 (x 1), second
        // 29358 % 1 = 0 → 1 (x 3); 26962 % 2 and 24464 % 2 give cupA twice.
        {"a title named twice",
         {"t/cup", "t/cup"}, 2, titles, free_places(4), 0,
         {{"cupA", 4, 0}, {"cupB", 2, 0}, {"cupA", 1, 0}, {"cupA", 3, 0}}, {"t/cup", "t/cup"}},
        // The cups: first 18467 % 6 = 5 (x 6), second 6334 % 5 = 4 (x 5);
        // 26500 % 2 cupA, 19169 % 2 cupB; places [1 2 3 4], the pool holds
        // rose alone. Rose pair: first 11478 % 4 = 2 (x 3), second
        // 29358 % 3 = 0 (x 1); places [4 2]. In task mode num rose stays:
        // first 28145 % 2 = 1 (x 2), second 23281 % 1 = 0 (x 4).
        {"task mode num reuses a title",
         {"t/cup"}, 3, num, free_places(6), 0,
         {{"cupA", 6, 0}, {"cupB", 5, 0}, {"rose", 3, 0}, {"rose", 1, 0}, {"rose", 2, 0}, {"rose", 4, 0}},
         {"t/cup", "t/rose", "t/rose"}},
        {"task mode titles uses a title once",
         {"t/cup"}, 3, titles, free_places(6), 0,
         {{"cupA", 6, 0}, {"cupB", 5, 0}, {"rose", 3, 0}, {"rose", 1, 0}}, {"t/cup", "t/rose"}},
        // Cups: first 18467 % 3 = 2 (x 3), second 6334 % 2 = 0 (x 1); one
        // place left, so no random pair; the filler rose goes there.
        {"one place left after the named pairs",
         {"t/cup"}, 2, titles, free_places(3), 100,
         {{"cupA", 3, 0}, {"cupB", 1, 0}, {"rose", 2, 0}}, {"t/cup"}},
        // Random titles, byte order: t/cup [cupA cupB], t/rose [rose]; the
        // group 41 % 2 = 1 is t/rose; first 18467 % 2 = 1 (x 2), second
        // 6334 % 1 = 0 (x 1).
        {"random pairs draw the title first",
         {}, 1, titles, free_places(2), 0, {{"rose", 2, 0}, {"rose", 1, 0}}, {"t/rose"}},
    };
    for (const Case& c : cases) {
        nelvo::srand(1);
        const FillResult result = chooser(c.named, c.num, c.mode).fill(game.level.game, c.places, c.percentage);
        EXPECT_EQ(logic_tests::placed(result.objs), c.objs) << c.what;
        EXPECT_EQ(titles_of(result), c.tasks) << c.what;
        ASSERT_NE(pairs_of(result), nullptr);
        EXPECT_EQ(pairs_of(result)->remaining(), c.tasks.size()) << c.what;
        EXPECT_EQ(pairs_of(result)->task_mode(), static_cast<std::uint32_t>(c.mode)) << c.what;
    }
}

TEST(NecessaryObjectsPairs, CanAlwaysFillTable)
{
    ChooserGame game(pair_descriptions());
    const auto titles = SearchPairsTaskMode::titles;
    const auto num = SearchPairsTaskMode::num;
    struct Case {
        const char* what;
        Titles named;
        std::int32_t num;
        SearchPairsTaskMode mode;
        std::vector<Place> places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"one named pair", {"t/cup"}, 1, titles, free_places(2), true},
        {"num below the named titles", {"t/cup", "t/rose"}, 1, titles, free_places(4), false},
        {"two random titles", {}, 2, titles, free_places(4), true},
        {"more titles than the pool has", {}, 3, titles, free_places(6), false},
        {"task mode num reuses titles", {}, 3, num, free_places(6), true},
        {"more pairs than places", {}, 2, num, free_places(3), false},
        {"a title that is not randomable", {"t/vase"}, 1, titles,
         {fixed_place(1, "vaseA"), fixed_place(2, "vaseB"), free_place(3)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser(c.named, c.num, c.mode).can_always_fill(game.level.game, c.places), c.expected) << c.what;
}

TEST(NecessaryObjectsPairs, FillsTheSearchPairsLevels)
{
    // Six free places at x = 100 … 600. The named cups: entries all six,
    // group 41 % 1, first 18467 % 6 = 5 (x 600), second 6334 % 5 = 4
    // (x 500); 26500 % 2 = 0 cup_a, 19169 % 2 = 1 cup_b; places
    // [100 200 300 400]. Pool titles in byte order: book candlestick clock
    // feather lamp plate rose spoon torch; group 15724 % 9 = 1 candlestick,
    // first 11478 % 4 = 2 (x 300), second 29358 % 3 = 0 (x 100), one
    // candidate each; places [400 200]. Filling 4 of 6 is below 70 %.
    //   Titles: candlestick leaves the pool; 5705 % 8 = 1 clock at
    //   28145 % 2 = 1, x 200.
    //   Num: candlestick stays; 5705 % 9 = 8 torch at x 200.
    struct Case {
        const char* level;
        std::uint32_t mode;
        const char* filler;
    };
    for (const Case& c : {Case{"search_pairs", 0, "clock"}, Case{"search_pairs_num", 1, "torch"}}) {
        LevelGame level(level_path(c.level));
        auto& game = level.game;
        const auto& marking = game.level_marking();
        const auto made = std::dynamic_pointer_cast<NecessaryObjectsPairs>(marking.play_params().necessary_objects());
        ASSERT_NE(made, nullptr) << c.level;
        EXPECT_EQ(made->task_mode(), c.mode);
        EXPECT_EQ(made->num(), 2);
        EXPECT_EQ(made->output_group(), 2);
        EXPECT_EQ(made->titles(), (Titles{"titles/cup"}));
        ASSERT_EQ(marking.places().size(), 6u);

        nelvo::srand(1);
        const FillResult result = marking.choose_objects(game);
        EXPECT_EQ(logic_tests::placed(result.objs),
                  (std::vector<Placed>{{"cup_a", 600, 0}, {"cup_b", 500, 0}, {"candlestick", 300, 0},
                                       {"candlestick", 100, 0}, {c.filler, 200, 0}}))
            << c.level;
        EXPECT_EQ(titles_of(result), (Titles{"titles/cup", "titles/candlestick"})) << c.level;
        ASSERT_NE(pairs_of(result), nullptr);
        EXPECT_EQ(pairs_of(result)->task_mode(), c.mode);
        EXPECT_EQ(pairs_of(result)->remaining(), 2u);

        // Twenty fills, each with two pairs; three pairs need seven places.
        EXPECT_TRUE(marking.check_places(game)) << c.level;
        auto greedy = *made;
        greedy.set_num(4);
        EXPECT_FALSE(greedy.can_always_fill(game, std::vector<Place>(marking.places().begin(), marking.places().end())));
    }
}

} // namespace necessary_objects_pairs_test
