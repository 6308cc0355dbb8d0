#include "logic/necessary_objects_titles.h"

#include "logic/record_bytes.h"
#include "logic/choosers.h"
#include "logic/level_files.h"
#include "logic/tasks_list_titles.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace necessary_objects_titles_test {

using nelvo::brannoc::logic::FillResult;
using nelvo::brannoc::logic::NecessaryAction;
using nelvo::brannoc::logic::NecessaryObjectsTitles;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::TasksListTitles;
using logic_tests::Bytes;
using logic_tests::Descriptions;
using logic_tests::LevelFiles;
using logic_tests::LevelGame;
using logic_tests::Placed;
using logic_tests::fixed_place;
using logic_tests::free_place;
using Titles = std::vector<std::string>;

namespace {

std::string by_title_level() { return std::string(BRANNOC_TEST_DATA) + "/levels/by_title"; }

std::string written(const nelvo::io::Object& object)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    object.write(out);
    return buffer.str();
}

Titles titles_of(const FillResult& result)
{
    auto list = std::dynamic_pointer_cast<TasksListTitles>(result.tasks_list);
    return list ? list->titles() : Titles{"<not a titles list>"};
}

// A started game on the empty level whose descriptions are d's.
struct ChooserGame {
    LevelFiles files;
    LevelGame level;

    explicit ChooserGame(const Descriptions& d) : level(files.write("plain", R"(<play_params play_mode="none"/>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"))
    {
        *level.game.objs_data() = *d.data;
    }
};

NecessaryObjectsTitles chooser(Titles titles, std::int32_t num)
{
    NecessaryObjectsTitles result;
    result.set_titles(std::move(titles));
    result.set_num(num);
    return result;
}

} // namespace

TEST(NecessaryObjects, BaseRecordAndLoad)
{
    auto titles = chooser({"titles/cup", "titles/rose"}, 3);
    titles.set_output_group(-2);
    const Bytes expected = Bytes().u8(0).i32(3).i32(-2).u8(0).u32(2).text("titles/cup").text("titles/rose");
    EXPECT_EQ(written(titles), expected.data());

    // Any version byte is accepted, and the long-count mark is read.
    const Bytes other = Bytes().u8(7).i32(5).i32(1).u8(3).u32(0xFFFFFFFE).u32(1).text("titles/key");
    nelvo::io::MemBuf buffer;
    buffer.sputn(other.data().data(), static_cast<std::streamsize>(other.data().size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(nelvo::io::Stream::default_exceptions);
    NecessaryObjectsTitles back;
    back.read(in);
    EXPECT_EQ(back.num(), 5);
    EXPECT_EQ(back.output_group(), 1);
    EXPECT_EQ(back.titles(), (Titles{"titles/key"}));

    LevelFiles files;
    nelvo::brisko::XmlPathMap map;
    ASSERT_TRUE(map.load(files.write("bare", R"(<play_params><necessary_objects/></play_params>)") + ".xml"));
    NecessaryObjectsTitles bare = chooser({"stale"}, 9);
    bare.load(map, "level/play_params/necessary_objects");
    EXPECT_EQ(bare.num(), 0);
    EXPECT_EQ(bare.output_group(), 0);
    EXPECT_TRUE(bare.titles().empty());

    // The titles run up to the first missing index.
    ASSERT_TRUE(map.load(files.write("gap", R"(<play_params><necessary_objects num="4" output_group="2"
        obj0="titles/cup" obj1="titles/rose" obj3="titles/book"/></play_params>)") + ".xml"));
    bare.load(map, "level/play_params/necessary_objects");
    EXPECT_EQ(bare.num(), 4);
    EXPECT_EQ(bare.output_group(), 2);
    EXPECT_EQ(bare.titles(), (Titles{"titles/cup", "titles/rose"}));
}

TEST(NecessaryObjectsTitles, IsTheChooserOfByTitle)
{
    const auto made = nelvo::brannoc::logic::make_chooser(
        PlayMode::by_title, nelvo::brannoc::logic::SearchPairsTaskMode::titles,
        nelvo::brannoc::logic::ImageType::contour);
    EXPECT_NE(std::dynamic_pointer_cast<NecessaryObjectsTitles>(made), nullptr);
}

TEST(NecessaryObjectsTitles, CheckObjectsLogsTheFirstTitleWithoutObjects)
{
    Descriptions d;
    d.add("cup", "t/cup", {}, false);
    d.add("key", "t/key", {}, true, true);  // only an item has it
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    EXPECT_TRUE(chooser({}, 2).check_objects(*d.data));
    EXPECT_TRUE(chooser({"t/cup"}, 2).check_objects(*d.data));  // randomable or not
    EXPECT_FALSE(chooser({"t/cup", "t/key", "t/none"}, 2).check_objects(*d.data));
    // windows-1251, with the Latin "c" after the word for object.
    const std::string line = "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xee\xe1\xfa\xe5\xea\xf2 c item = false \xe8 title = t/key";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("t/none"), std::string::npos);
}

TEST(NecessaryObjectsTitles, FillTable)
{
    Descriptions d;
    d.add("cup1", "t/cup");
    d.add("cup2", "t/cup", {"x"});  // the one cup for a place keyed x
    d.add("cup3", "t/cup");
    d.add("rose", "t/rose");
    d.add("key", "t/key", {}, true, true);
    ChooserGame game(d);

    struct Case {
        const char* what;
        Titles titles;
        std::int32_t num;
        std::vector<Place> places;
        float percentage;
        std::vector<Placed> objs;
        Titles tasks;
    };
    // Seed 1 draws 41, 18467, 6334, 26500, …
    const std::vector<Case> cases = {
        // cup2 meets the title; cup3 still stands, outside the task; only
        // rose is left for the further titles: 41 % 1, then 18467 % 2 = 1.
        {"a named title met by a fixed object",
         {"t/cup"}, 3, {fixed_place(1, "cup2"), fixed_place(2, "cup3"), free_place(3), free_place(4)}, 100,
         {{"cup2", 1, 0}, {"cup3", 2, 0}, {"rose", 3, 0}}, {"t/cup", "t/rose"}},
        // cup1 stands outside the task and takes only itself out of the
        // pool. Singles cup2 cup3 rose for the x place: 41 % 3 = 2 rose and
        // 18467 % 2 = 1 cup3 fit nowhere and leave; 6334 % 1 is cup2.
        {"a fixed object of a title not named",
         {}, 1, {fixed_place(1, "cup1"), free_place(2, {"x"})}, 0,
         {{"cup1", 1, 0}, {"cup2", 2, 0}}, {"t/cup"}},
        // The second cup is picked among the descriptions, though the pool
        // lost the cups: places [3, 2] both keep cup1 cup2 cup3; 41 % 2 = 1
        // is place 2, 18467 % 3 = 2 is cup3 again.
        {"a title named twice",
         {"t/cup", "t/cup"}, 2, {fixed_place(1, "cup3"), free_place(2), free_place(3)}, 0,
         {{"cup3", 1, 0}, {"cup3", 2, 0}}, {"t/cup", "t/cup"}},
        // Candidates cup1, cup2, cup3: 41 % 2 = 1 is place 2, 18467 % 3 = 2
        // is cup3; nothing further with num 0, nothing filled at 0.
        {"num 0", {"t/cup"}, 0, {free_place(1), free_place(2)}, 0, {{"cup3", 2, 0}}, {"t/cup"}},
        {"no place left after the named titles",
         {"t/rose"}, 3, {free_place(1)}, 100, {{"rose", 1, 0}}, {"t/rose"}},
        // Singles cup1 cup2 cup3 rose: 41 % 4 = 1 is cup2 at 18467 % 5 = 2,
        // place 3 (5 fills the hole), and every cup leaves; 6334 % 1 is rose
        // at 26500 % 4 = 0, place 1. Filling: 2 of 5 is below 50 %, but the
        // singles are gone.
        {"further titles are all different",
         {}, 3, {free_place(1), free_place(2), free_place(3), free_place(4), free_place(5)}, 50,
         {{"cup2", 3, 0}, {"rose", 1, 0}}, {"t/cup", "t/rose"}},
        {"a named title nothing can meet", {"t/key", "t/rose"}, 1, {free_place(1)}, 0,
         {{"rose", 1, 0}}, {"t/rose"}},
    };
    for (const Case& c : cases) {
        nelvo::srand(1);
        const FillResult result = chooser(c.titles, c.num).fill(game.level.game, c.places, c.percentage);
        EXPECT_EQ(logic_tests::placed(result.objs), c.objs) << c.what;
        EXPECT_EQ(titles_of(result), c.tasks) << c.what;
    }
}

TEST(NecessaryObjectsTitles, RandomFillingStopsAtTheShareInFloat)
{
    Descriptions d;
    for (const char* name : {"a", "b", "c", "e", "f", "g", "h", "i", "j", "k"})
        d.add(name, std::string("t/") + name);
    ChooserGame game(d);
    std::vector<Place> places;
    for (int x = 0; x < 10; ++x)
        places.push_back(free_place(x));
    // No task: fillers until filled / 10 reaches the share. 0.3 × 0.01 is not
    // exactly 0.3, so 30 % in float stops at 3 of 10 (0.3f ≤ 0.3f).
    for (const auto& [percentage, filled] : std::vector<std::pair<float, std::size_t>>{
             {0, 0}, {30, 3}, {31, 4}, {100, 10}, {250, 10}}) {
        nelvo::srand(1);
        const auto result = chooser({}, 0).fill(game.level.game, places, percentage);
        EXPECT_EQ(result.objs.size(), filled) << percentage;
        EXPECT_TRUE(titles_of(result).empty());
    }
}

TEST(NecessaryObjectsTitles, CanAlwaysFillTable)
{
    Descriptions d;
    d.add("cup1", "t/cup");
    d.add("cup2", "t/cup", {"x"});
    d.add("rose", "t/rose");
    d.add("vase", "t/vase", {}, false);  // never random
    ChooserGame game(d);
    struct Case {
        const char* what;
        Titles titles;
        std::int32_t num;
        std::vector<Place> places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"two named titles, two places", {"t/cup", "t/rose"}, 2, {free_place(1), free_place(2)}, true},
        {"num below the named titles", {"t/cup", "t/rose"}, 1, {free_place(1), free_place(2)}, false},
        {"more titles than places", {}, 3, {free_place(1), free_place(2)}, false},
        // The worst case: the cup title takes place 1, and cup1, still a
        // single, fits nowhere else.
        {"a keyed place", {"t/cup"}, 2, {free_place(1), free_place(2, {"x"})}, false},
        {"a keyed place and room", {"t/cup"}, 2, {free_place(1), free_place(2, {"x"}), free_place(3)}, true},
        // The fixed vase meets no named title, so it only leaves the pool.
        {"a fixed object outside the task", {"t/cup"}, 2, {fixed_place(1, "vase"), free_place(2), free_place(3)},
         true},
        // A named title met by a fixed object takes its whole title out.
        {"a named title met by a fixed object", {"t/cup"}, 3, {fixed_place(1, "cup1"), free_place(2)}, false},
        {"a title only a non-randomable object has", {"t/vase"}, 1, {free_place(1)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser(c.titles, c.num).can_always_fill(game.level.game, c.places), c.expected) << c.what;
}

TEST(NecessaryObjectsTitles, FillsTheByTitleLevel)
{
    LevelGame level(by_title_level());
    auto& game = level.game;
    const auto& marking = game.level_marking();
    const auto chooser_made =
        std::dynamic_pointer_cast<NecessaryObjectsTitles>(marking.play_params().necessary_objects());
    ASSERT_NE(chooser_made, nullptr);
    EXPECT_EQ(chooser_made->num(), 3);
    EXPECT_EQ(chooser_made->output_group(), 2);
    EXPECT_EQ(chooser_made->titles(), (Titles{"titles/cup"}));
    ASSERT_EQ(marking.places().size(), 9u);

    // Places in file order: 0 cup_a, 1 key_small, 2 … 7 free (4 metal), 8
    // in the cupboard. The cup title takes place 0 (8 fills the hole), the
    // key stands outside the task (7 fills its hole): [8 7 2 3 4 5 6].
    // Singles: book candlestick clock feather lamp plate rose spoon torch.
    //   41 % 9 = 5 plate; it fits all but the metal place: 18467 % 6 = 5,
    //   place 6; torch fills plate's hole.
    //   6334 % 8 = 6 rose; 26500 % 5 = 0, place 8 (in the cupboard).
    // Three titles: filling, 4 of 9 is below 50 %: 19169 % 7 = 3 feather,
    //   fitting [5 7 2 3]; 15724 % 4 = 0, place 5. 5 of 9 stops it.
    const auto before = written(*chooser_made);
    const auto places_before = std::vector<Place>(marking.places().begin(), marking.places().end());
    nelvo::srand(1);
    const FillResult result = marking.choose_objects(game);
    ASSERT_EQ(result.objs.size(), 5u);
    EXPECT_EQ(logic_tests::placed(result.objs),
              (std::vector<Placed>{{"cup_a", 120, 0}, {"key_small", 640, 0}, {"plate", 1450, 0}, {"rose", 0, 0},
                                   {"feather", 1300, 0}}));
    const auto& rose = result.objs[3];
    EXPECT_EQ(rose.parent_id, "cupboard");
    ASSERT_EQ(rose.placements.size(), 2u);
    EXPECT_FALSE(rose.placements[0].visible);
    EXPECT_TRUE(rose.placements[1].visible);
    EXPECT_EQ(rose.placements[1].position, nelvo::brannoc::logic::Point(420, 310));
    EXPECT_EQ(result.objs[0].placement.position.y, 450.0f);
    EXPECT_EQ(result.objs[4].placement.position.y, 200.0f);
    EXPECT_EQ(titles_of(result), (Titles{"titles/cup", "titles/plate", "titles/rose"}));
    EXPECT_EQ(result.tasks_list->output_group(), 2u);
    EXPECT_EQ(result.tasks_list->necessary_action(), (NecessaryAction{"tasks/open_box", "box1"}));

    // A second fill is a result of its own; the chooser and the places stay.
    const FillResult again = marking.choose_objects(game);
    EXPECT_NE(again.tasks_list, result.tasks_list);
    EXPECT_EQ(titles_of(again).front(), "titles/cup");
    EXPECT_EQ(titles_of(result), (Titles{"titles/cup", "titles/plate", "titles/rose"}));
    EXPECT_EQ(written(*chooser_made), before);
    const auto places_after = std::vector<Place>(marking.places().begin(), marking.places().end());
    ASSERT_EQ(places_after.size(), places_before.size());
    for (std::size_t i = 0; i < places_after.size(); ++i) {
        EXPECT_EQ(places_after[i].obj_name, places_before[i].obj_name) << i;
        EXPECT_EQ(places_after[i].placements[0].position, places_before[i].placements[0].position) << i;
    }
    nelvo::srand(1);
    EXPECT_EQ(logic_tests::placed(marking.choose_objects(game).objs), logic_tests::placed(result.objs));

    EXPECT_TRUE(marking.check_places(game));
    // Eight titles at most: the cup on its fixed place and seven free places.
    auto greedy = *chooser_made;
    greedy.set_num(9);
    EXPECT_FALSE(greedy.can_always_fill(game, std::vector<Place>(marking.places().begin(), marking.places().end())));
}

} // namespace necessary_objects_titles_test
