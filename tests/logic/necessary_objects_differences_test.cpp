#include "logic/necessary_objects_differences.h"

#include "logic/record_bytes.h"
#include "logic/choosers.h"
#include "logic/level_files.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace necessary_objects_differences_test {


using nelvo::brannoc::logic::FillResult;
using nelvo::brannoc::logic::NecessaryObjectsDifferences;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::TasksListDifferences;
using logic_tests::Bytes;
using logic_tests::Descriptions;
using logic_tests::LevelFiles;
using logic_tests::LevelGame;
using logic_tests::Placed;
using logic_tests::fixed_place;
using logic_tests::free_place;

namespace {

std::string search_differences_level() { return std::string(BRANNOC_TEST_DATA) + "/levels/search_differences"; }

NecessaryObjectsDifferences chooser(std::int32_t num)
{
    NecessaryObjectsDifferences result;
    result.set_num(num);
    return result;
}

// The differences the tasks list asks for; −1 for another kind of list.
std::int64_t differences_of(const FillResult& result)
{
    auto list = std::dynamic_pointer_cast<TasksListDifferences>(result.tasks_list);
    return list ? std::int64_t(list->remaining()) : -1;
}

// The placed objects that stand in one window only.
std::uint32_t in_one_window(const FillResult& result)
{
    std::map<std::pair<std::string, float>, int> windows;
    for (const auto& obj : result.objs)
        ++windows[{obj.name, obj.placement.position.x}];
    std::uint32_t one = 0;
    for (const auto& [where, count] : windows)
        one += count == 1 ? 1 : 0;
    return one;
}

struct ChooserGame {
    LevelFiles files;
    LevelGame level;

    explicit ChooserGame(const Descriptions& d) : level(files.write("plain", R"(<play_params play_mode="none"/>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"))
    {
        *level.game.objs_data() = *d.data;
    }
};

// cup, pan (metal) and rose are random objects; the key is an item, the
// vase can never be taken.
Descriptions scene()
{
    Descriptions d;
    d.add("cup", "t/cup");
    d.add("pan", "t/pan", {"metal"});
    d.add("rose", "t/rose");
    d.add("key", "t/key", {}, true, true);
    d.add("vase", "t/vase", {}, false);
    d.data->presentations["vase.png"]->takeable = false;
    return d;
}

} // namespace

TEST(NecessaryObjectsDifferences, IsTheChooserOfSearchDifferences)
{
    const auto made = nelvo::brannoc::logic::make_chooser(PlayMode::search_differences,
                                                          nelvo::brannoc::logic::SearchPairsTaskMode::titles,
                                                          nelvo::brannoc::logic::ImageType::contour);
    EXPECT_NE(std::dynamic_pointer_cast<NecessaryObjectsDifferences>(made), nullptr);
}

TEST(NecessaryObjectsDifferences, RecordRoundTripsAndLoadsTheBase)
{
    auto differences = chooser(5);
    differences.set_output_group(3);
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    differences.write(out);
    EXPECT_EQ(buffer.str(), Bytes().u8(0).i32(5).i32(3).u8(0).data());

    const Bytes other = Bytes().u8(2).i32(7).i32(1).u8(4);  // any version bytes
    nelvo::io::MemBuf in_buffer;
    in_buffer.sputn(other.data().data(), static_cast<std::streamsize>(other.data().size()));
    nelvo::io::IStream in(&in_buffer);
    NecessaryObjectsDifferences back;
    back.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(back.num(), 7);
    EXPECT_EQ(back.output_group(), 1);

    LevelFiles files;
    nelvo::brisko::XmlPathMap map;
    ASSERT_TRUE(map.load(files.write("level", R"(<play_params><necessary_objects num="2" output_group="4"/>
        </play_params>)") + ".xml"));
    back.load(map, "level/play_params/necessary_objects");
    EXPECT_EQ(back.num(), 2);
    EXPECT_EQ(back.output_group(), 4);
    EXPECT_TRUE(back.check_objects(*Descriptions().data));
}

TEST(NecessaryObjectsDifferences, FillTable)
{
    const Descriptions d = scene();
    ChooserGame game(d);
    struct Case {
        const char* what;
        std::int32_t num;
        std::vector<Place> places;
        float percentage;
        std::vector<Placed> objs;
        std::int64_t differences;
        int skipped_draws = 0;  // draws taken before the fill
    };
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, …; x is a draw
    // divided by 32767.
    const std::vector<Case> cases = {
        // The one free place gets pan, the pool's last member (41 % 1,
        // 18467 % 1); x is drawn for each object, remaining is 0.
        {"num 0 puts every object in both windows", 0, {fixed_place(1, "cup"), fixed_place(2, "rose"), free_place(3)},
         100, {{"cup", 1, 0}, {"cup", 1, 1}, {"rose", 2, 0}, {"rose", 2, 1}, {"pan", 3, 0}, {"pan", 3, 1}}, 0},
        // cup: 5/4 ≥ 41/32767, window 18467 & 1 = 1. The key is an item and
        // the vase cannot be taken. rose: 4/1 ≥ x, window 15724 & 1 = 0.
        {"num above the objects: every takeable non-item one", 5,
         {fixed_place(1, "cup"), fixed_place(2, "key"), fixed_place(3, "vase"), fixed_place(4, "rose")}, 0,
         {{"cup", 1, 1}, {"key", 2, 0}, {"key", 2, 1}, {"vase", 3, 0}, {"vase", 3, 1}, {"rose", 4, 0}}, 2},
        // cup: 1/2 ≥ 41/32767, window 1; then remaining is 0.
        {"once remaining is 0 the rest stand in both", 1, {fixed_place(1, "cup"), fixed_place(2, "rose")}, 0,
         {{"cup", 1, 1}, {"rose", 2, 0}, {"rose", 2, 1}}, 1},
        // From 26500 on: cup 1/2 < 26500/32767 (0.809); rose: 1/1 ≥ x, window 15724 & 1.
        {"remaining / k against x", 1, {fixed_place(1, "cup"), fixed_place(2, "rose")}, 0,
         {{"cup", 1, 0}, {"cup", 1, 1}, {"rose", 2, 0}}, 1, 3},
        {"no places", 2, {}, 100, {}, 0},
        {"no places, num 0", 0, {}, 100, {}, 0},
        // The step draws 41 % 2 = 1, the glass place, which no pool member
        // fits; then place 1 and 6334 % 3 = 1, pan. 1 of 2 reaches 50 %.
        {"a free place nothing fits is passed over", 0, {free_place(1), free_place(2, {"glass"})}, 50,
         {{"pan", 1, 0}, {"pan", 1, 1}}, 0},
        {"a filling of 0 % adds nothing", 2, {free_place(1), free_place(2)}, 0, {}, 0},
        {"an empty pool adds nothing", 1,
         {fixed_place(1, "cup"), fixed_place(2, "pan"), fixed_place(3, "rose"), free_place(4)}, 100,
         {{"cup", 1, 1}, {"pan", 2, 0}, {"pan", 2, 1}, {"rose", 3, 0}, {"rose", 3, 1}}, 1},
    };
    for (const Case& c : cases) {
        nelvo::srand(1);
        for (int i = 0; i < c.skipped_draws; ++i)
            nelvo::rand();
        const FillResult result = chooser(c.num).fill(game.level.game, c.places, c.percentage);
        EXPECT_EQ(logic_tests::placed(result.objs), c.objs) << c.what;
        EXPECT_EQ(differences_of(result), c.differences) << c.what;
    }
}

TEST(NecessaryObjectsDifferences, TheTasksCountTheObjectsInOneWindow)
{
    Descriptions d;
    for (const char* name : {"a", "b", "c", "e", "f", "g", "h", "i", "j", "k"})
        d.add(name, std::string("t/") + name);
    d.add("item", "t/item", {}, true, true);
    ChooserGame game(d);
    std::vector<Place> places{fixed_place(0, "item")};
    for (int x = 1; x < 12; ++x)
        places.push_back(free_place(x));
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        for (std::int32_t num : {0, 1, 3, 7, 20}) {
            nelvo::srand(seed);
            const FillResult result = chooser(num).fill(game.level.game, places, 100);
            EXPECT_EQ(differences_of(result), in_one_window(result)) << seed << " " << num;
            // Ten takeable random objects and an item: num of them, at most ten.
            EXPECT_EQ(differences_of(result), std::min(num, 10)) << seed << " " << num;
            EXPECT_EQ(result.objs.size(), 2 * 11 - static_cast<std::size_t>(std::min(num, 10)));
        }
    }
}

TEST(NecessaryObjectsDifferences, CanAlwaysFillTable)
{
    const Descriptions d = scene();
    ChooserGame game(d);
    struct Case {
        const char* what;
        std::int32_t num;
        std::vector<Place> places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"no places, num 0", 0, {}, true},
        {"no places, num 1", 1, {}, false},
        {"negative num", -1, {free_place(1)}, false},
        {"fixed objects make num", 2, {fixed_place(1, "vase"), fixed_place(2, "key")}, true},
        {"free places make up the rest", 3, {fixed_place(1, "cup"), free_place(2), free_place(3)}, true},
        // pan may take the plain place, and rose fits no metal place.
        {"a run may leave a keyed place empty", 3, {fixed_place(1, "cup"), free_place(2), free_place(3, {"metal"})},
         false},
        // cup stands: the pool keeps pan and rose for two free places.
        {"more than the pool gives", 4,
         {fixed_place(1, "cup"), free_place(2), free_place(3), free_place(4)}, false},
        {"a free place nothing fits", 1, {free_place(1, {"glass"})}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser(c.num).can_always_fill(game.level.game, c.places), c.expected) << c.what;
}

TEST(NecessaryObjectsDifferences, FillsTheSearchDifferencesLevel)
{
    LevelGame level(search_differences_level());
    auto& game = level.game;
    const auto& marking = game.level_marking();
    const auto made =
        std::dynamic_pointer_cast<NecessaryObjectsDifferences>(marking.play_params().necessary_objects());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->num(), 2);
    EXPECT_EQ(made->output_group(), 2);
    ASSERT_EQ(marking.places().size(), 6u);

    // Places in file order, by x: 50 cup_a, 150 free, 250 vase, 100 free
    // (metal), 200 book, 300 free. Pool: candlestick clock cup_b feather
    // lamp plate rose spoon torch (cup_a and book stand; the vase is not
    // random).
    // Filling, 3 of 6 below 100 %: free [1 3 5]: 41 % 3 = 2, place 5 (x
    //   300), 18467 % 9 = 8 torch; free [1 3]: 6334 % 2 = 0, place 1 (x
    //   150), 26500 % 8 = 4 lamp; free [3]: 19169 % 1, the metal place,
    //   where cup_b and spoon fit: 15724 % 2 = 0 cup_b. 6 of 6 stops it.
    // Differences, remaining 2 of k 6: cup_a 2/6 < 11478/32767 (0.350);
    //   lamp 2/5 < 29358/…; vase 2/4 < 26962/…; cup_b 2/3 < 24464/…
    //   (0.747); book 2/2 ≥ 5705/…, window 28145 & 1 = 1; torch 1/1 ≥
    //   23281/…, window 16827 & 1 = 1.
    nelvo::srand(1);
    const FillResult result = marking.choose_objects(game);
    EXPECT_EQ(logic_tests::placed(result.objs),
              (std::vector<Placed>{{"cup_a", 50, 0}, {"cup_a", 50, 1}, {"lamp", 150, 0}, {"lamp", 150, 1},
                                   {"vase", 250, 0}, {"vase", 250, 1}, {"cup_b", 100, 0}, {"cup_b", 100, 1},
                                   {"book", 200, 1}, {"torch", 300, 1}}));
    EXPECT_EQ(differences_of(result), 2);
    EXPECT_EQ(result.tasks_list->output_group(), 2u);
    EXPECT_TRUE(marking.check_places(game));
    // Three objects stand; one more always finds a plain place. Six need
    // the metal place too, and a run may have put both metal objects on the
    // plain ones.
    const std::vector<Place> places(marking.places().begin(), marking.places().end());
    EXPECT_TRUE(chooser(4).can_always_fill(game, places));
    EXPECT_FALSE(chooser(6).can_always_fill(game, places));
}

} // namespace necessary_objects_differences_test
