#include "logic/necessary_objects_images.h"

#include "logic/record_bytes.h"
#include "logic/chooser_game.h"
#include "logic/necessary_objects_pairs.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/factory.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace necessary_objects_images_test {


using nelvo::brannoc::logic::FillResult;
using nelvo::brannoc::logic::ImageTask;
using nelvo::brannoc::logic::ImageType;
using nelvo::brannoc::logic::NecessaryObjectsImages;
using nelvo::brannoc::logic::NecessaryObjectsPairs;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::SearchPairsTaskMode;
using nelvo::brannoc::logic::TasksListImages;
using logic_tests::Bytes;
using logic_tests::ChooserGame;
using logic_tests::Descriptions;
using logic_tests::LevelGame;
using logic_tests::Placed;
using logic_tests::fixed_place;
using logic_tests::free_place;
using logic_tests::written;
using Names = std::vector<std::string>;

namespace {

std::string by_image_level() { return std::string(BRANNOC_TEST_DATA) + "/levels/by_image"; }

NecessaryObjectsImages chooser(Names names, std::int32_t num)
{
    NecessaryObjectsImages result(ImageType::icon);
    result.set_names(std::move(names));
    result.set_num(num);
    return result;
}

// The task expected for a picture, its angle and mirror flags.
ImageTask task(const std::string& presentation, float angle = 0, bool mirror_x = false, bool mirror_y = false)
{
    ImageTask t;
    t.presentation = presentation;
    std::memcpy(&t.value, &angle, sizeof angle);
    t.flag1 = mirror_x;
    t.flag2 = mirror_y;
    return t;
}

std::vector<ImageTask> images_of(const FillResult& result)
{
    auto list = std::dynamic_pointer_cast<TasksListImages>(result.tasks_list);
    return list ? list->images() : std::vector<ImageTask>{task("<not an images list>")};
}

Names presentations(const std::vector<ImageTask>& tasks)
{
    Names names;
    for (const ImageTask& t : tasks)
        names.push_back(t.presentation + "/" + std::to_string(NecessaryObjectsImages::angle_of(t)) +
                        (t.flag1 ? "/x" : "/-") + (t.flag2 ? "y" : "-"));
    return names;
}

// A static description that shows presentation, which several may share.
void add_showing(Descriptions& d, const std::string& name, const std::string& presentation)
{
    d.add(name, "t/cup");
    auto obj = std::static_pointer_cast<nelvo::brannoc::logic::StaticObjData>(d.data->objects[name]);
    auto data = d.data->presentations[obj->presentation];
    d.data->presentations.erase(obj->presentation);
    data->file_name = obj->presentation = presentation;
    d.data->presentations[presentation] = data;
}

// Pictures: cupA and cupB both show cup.png; rose shows rose.png; vase is
// never random; key is an item.
Descriptions picture_descriptions()
{
    Descriptions d;
    add_showing(d, "cupA", "cup.png");
    add_showing(d, "cupB", "cup.png");
    d.add("rose", "t/rose");
    d.add("vase", "t/vase", {}, false);
    d.add("key", "t/key", {}, true, true);
    return d;
}

Place turned_place(int x, float angle, bool mirror_x, bool mirror_y)
{
    Place place = free_place(x);
    auto& quad = place.placements[0].object_quad;
    EXPECT_TRUE(quad.set_angle(angle));
    quad.mirror_x = mirror_x;
    quad.mirror_y = mirror_y;
    return place;
}

} // namespace

TEST(NecessaryObjectsImages, RecordIsSharedWithThePairsKind)
{
    NecessaryObjectsImages images(ImageType::icon);
    images.set_names({"cup_a.png", "rose.png"});
    images.set_num(3);
    images.set_output_group(2);
    const Bytes expected =
        Bytes().u8(0).i32(3).i32(2).u8(0).u32(1).u32(2).text("cup_a.png").text("rose.png");
    EXPECT_EQ(written(images), expected.data());

    NecessaryObjectsPairs pairs(SearchPairsTaskMode::num);
    pairs.set_titles({"cup_a.png", "rose.png"});
    pairs.set_num(3);
    pairs.set_output_group(2);
    EXPECT_EQ(written(pairs), written(images));

    // A chooser made by the factory has image type 3 until it reads one.
    nelvo::AbstractFactory* factory = nelvo::find_factory(NecessaryObjectsImages::type_name);
    ASSERT_NE(factory, nullptr);
    void* made = factory->create();
    auto* back = dynamic_cast<NecessaryObjectsImages*>(static_cast<nelvo::io::Object*>(made));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->image_type(), 3);
    EXPECT_EQ(logic_tests::read_back(*back, expected.data()), 0u);
    EXPECT_EQ(back->image_type(), 1);
    EXPECT_EQ(back->num(), 3);
    EXPECT_EQ(back->output_group(), 2);
    EXPECT_EQ(back->names(), (Names{"cup_a.png", "rose.png"}));
    EXPECT_EQ(written(*back), expected.data());
    factory->destroy(made);

    // Any version byte; the long-count mark; a cut record keeps what it read.
    NecessaryObjectsImages other;
    EXPECT_EQ(logic_tests::read_back(other, Bytes().u8(4).i32(1).i32(0).u8(9).u32(2).u32(0xFFFFFFFE).u32(1)
                                                .text("vase.png").data()),
              0u);
    EXPECT_EQ(other.image_type(), 2);
    EXPECT_EQ(other.names(), (Names{"vase.png"}));
    const Bytes cut = Bytes().u8(0).i32(1).i32(0).u8(0).u32(0).u32(2).text("a.png").u32(9);
    EXPECT_NE(logic_tests::read_back(other, cut.data()) & nelvo::io::Stream::fail, 0u);
    EXPECT_EQ(other.image_type(), 0);
    EXPECT_EQ(other.names(), (Names{"a.png"}));
}

TEST(NecessaryObjectsImages, IsTheChooserOfByImageAndLoadsItsNames)
{
    const auto made = nelvo::brannoc::logic::make_chooser(PlayMode::by_image, SearchPairsTaskMode::titles,
                                                          ImageType::part);
    const auto images = std::dynamic_pointer_cast<NecessaryObjectsImages>(made);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->image_type(), 2);

    logic_tests::LevelFiles files;
    nelvo::brisko::XmlPathMap map;
    ASSERT_TRUE(map.load(files.write("gap", R"(<play_params><necessary_objects num="4" output_group="1"
        obj0="cup_a.png" obj1="rose.png" obj3="book.png"/></play_params>)") + ".xml"));
    images->set_names({"stale"});
    images->load(map, "level/play_params/necessary_objects");
    EXPECT_EQ(images->num(), 4);
    EXPECT_EQ(images->output_group(), 1);
    EXPECT_EQ(images->names(), (Names{"cup_a.png", "rose.png"}));
}

TEST(NecessaryObjectsImages, CheckObjectsLogsTheFirstPictureNoObjectShows)
{
    const Descriptions d = picture_descriptions();
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    EXPECT_TRUE(chooser({}, 2).check_objects(*d.data));
    EXPECT_TRUE(chooser({"cup.png", "vase.png"}, 2).check_objects(*d.data));  // randomable or not
    EXPECT_FALSE(chooser({"rose.png", "key.png", "none.png"}, 2).check_objects(*d.data));
    // windows-1251, with the Latin "c" after the word for object.
    const std::string line = "\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xee\xe1\xfa\xe5\xea\xf2 c item = false \xe8 "
                             "presentation_name = key.png\n";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("none.png"), std::string::npos);
}

TEST(NecessaryObjectsImages, FillTable)
{
    ChooserGame game(picture_descriptions());
    struct Case {
        const char* what;
        Names names;
        std::int32_t num;
        std::vector<Place> places;
        float percentage;
        std::vector<Placed> objs;
        std::vector<ImageTask> tasks;
    };
    // Seed 1 draws 41, 18467, 6334, 26500, …; the pool is cupA cupB rose.
    const std::vector<Case> cases = {
        // cupB meets the picture and both cups leave the pool: rose alone,
        // 41 % 1, at 18467 % 2 = 1, place 2 ([3 2]). No cup as a filler.
        {"a named picture met by a fixed object",
         {"cup.png"}, 2, {fixed_place(1, "cupB"), free_place(2), free_place(3)}, 100,
         {{"cupB", 1, 0}, {"rose", 2, 0}}, {task("cup.png"), task("rose.png")}},
        // The second cup picture is picked among the descriptions: places
        // [3 2], 41 % 2 = 1 is place 2, 18467 % 2 = 1 is cupB.
        {"a name given twice, the second picked",
         {"cup.png", "cup.png"}, 2, {fixed_place(1, "cupA"), free_place(2), free_place(3)}, 0,
         {{"cupA", 1, 0}, {"cupB", 2, 0}}, {task("cup.png"), task("cup.png")}},
        {"a name given twice, met by two fixed objects",
         {"cup.png", "cup.png"}, 2, {fixed_place(1, "cupA"), fixed_place(2, "cupB"), free_place(3)}, 0,
         {{"cupA", 1, 0}, {"cupB", 2, 0}}, {task("cup.png"), task("cup.png")}},
        // rose: 41 % 2 = 1 is place 2; nothing further, nothing filled.
        {"num 0", {"rose.png"}, 0, {free_place(1), free_place(2)}, 0, {{"rose", 2, 0}}, {task("rose.png")}},
        {"no place left after the named pictures",
         {"rose.png"}, 3, {free_place(1)}, 100, {{"rose", 1, 0}}, {task("rose.png")}},
        // The vase stands outside the task; 41 % 3 = 2 is rose.
        {"a fixed object not named",
         {}, 1, {fixed_place(1, "vase"), free_place(2)}, 0, {{"vase", 1, 0}, {"rose", 2, 0}}, {task("rose.png")}},
        // 41 % 3 = 2 rose at 18467 % 4 = 3, place 4; 6334 % 2 = 0 cupA at
        // 26500 % 3 = 1, place 2 ([1 2 3]); cupB shows the same picture and
        // leaves, so num is not reached.
        {"further pictures are all different",
         {}, 3, {free_place(1), free_place(2), free_place(3), free_place(4)}, 0,
         {{"rose", 4, 0}, {"cupA", 2, 0}}, {task("rose.png"), task("cup.png")}},
        {"a named picture only an item shows",
         {"key.png", "rose.png"}, 1, {free_place(1)}, 0, {{"rose", 1, 0}}, {task("rose.png")}},
        {"a further picture carries its place's turn and mirroring",
         {}, 1, {turned_place(1, 0.25f, true, false)}, 0, {{"rose", 1, 0}}, {task("rose.png", 0.25f, true)}},
    };
    for (const Case& c : cases) {
        nelvo::srand(1);
        const FillResult result = chooser(c.names, c.num).fill(game.level.game, c.places, c.percentage);
        EXPECT_EQ(logic_tests::placed(result.objs), c.objs) << c.what;
        EXPECT_EQ(presentations(images_of(result)), presentations(c.tasks)) << c.what;
    }
}

TEST(NecessaryObjectsImages, CanAlwaysFillTable)
{
    ChooserGame game(picture_descriptions());
    struct Case {
        const char* what;
        Names names;
        std::int32_t num;
        std::vector<Place> places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"a named and a random picture, two places", {"cup.png"}, 2, {free_place(1), free_place(2)}, true},
        {"num below the names", {"cup.png", "rose.png"}, 1, {free_place(1), free_place(2)}, false},
        {"more pictures than places", {}, 3, {free_place(1), free_place(2)}, false},
        {"a picture only a non-randomable object shows", {"vase.png"}, 1, {free_place(1)}, false},
        {"a fixed object outside the task", {"cup.png"}, 1, {fixed_place(1, "vase"), free_place(2)}, true},
        // The fixed cup meets the first name; the second needs a place of
        // its own and rose, the one single left, another.
        {"a name twice, one met by a fixed object", {"cup.png", "cup.png"}, 2,
         {fixed_place(1, "cupA"), free_place(2)}, false},
        {"a name twice, one met by a fixed object, room", {"cup.png", "cup.png"}, 2,
         {fixed_place(1, "cupA"), free_place(2), free_place(3)}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser(c.names, c.num).can_always_fill(game.level.game, c.places), c.expected) << c.what;
}

TEST(NecessaryObjectsImages, FillsTheByImageLevel)
{
    LevelGame level(by_image_level());
    auto& game = level.game;
    const auto& marking = game.level_marking();
    const auto made = std::dynamic_pointer_cast<NecessaryObjectsImages>(marking.play_params().necessary_objects());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->image_type(), 1);
    EXPECT_EQ(made->num(), 3);
    EXPECT_EQ(made->names(), (Names{"cup_a.png"}));
    ASSERT_EQ(marking.places().size(), 7u);

    // Places: 0 the fixed cup_a, turned by 0.5 and mirrored in y, x = 100;
    // 1 … 5 free at x = 200 … 600; 6 the fixed candle at x = 700. The cup's
    // picture takes place 0 (the candle fills the hole) and cup_a leaves the
    // pool; the candle stands outside the task (600 fills its hole):
    // [600 200 300 400 500].
    // Singles: book candlestick clock cup_b feather lamp plate rose spoon torch.
    //   41 % 10 = 1 candlestick (it shows candlestick_lit.png) at
    //   18467 % 5 = 2, x 300 ([600 200 500 400]); torch fills its hole.
    //   6334 % 9 = 7 rose at 26500 % 4 = 0, x 600 ([400 200 500]); spoon
    //   fills its hole: book torch clock cup_b feather lamp plate spoon.
    // Three pictures; filling 4 of 7 is below 70 %: 19169 % 8 = 1 torch at
    //   15724 % 3 = 1, x 200. 5 of 7 stops it.
    nelvo::srand(1);
    const FillResult result = marking.choose_objects(game);
    EXPECT_EQ(logic_tests::placed(result.objs),
              (std::vector<Placed>{{"cup_a", 100, 0}, {"candle", 700, 0}, {"candlestick", 300, 0},
                                   {"rose", 600, 0}, {"torch", 200, 0}}));
    EXPECT_EQ(presentations(images_of(result)),
              presentations({task("cup_a.png", 0.5f, false, true), task("candlestick_lit.png"), task("rose.png")}));
    EXPECT_EQ(images_of(result).front(), task("cup_a.png", 0.5f, false, true));
    EXPECT_EQ(result.tasks_list->output_group(), 2u);

    EXPECT_TRUE(marking.check_places(game));
    auto greedy = *made;
    greedy.set_num(6);  // five free places
    EXPECT_FALSE(greedy.can_always_fill(game, std::vector<Place>(marking.places().begin(), marking.places().end())));
}

} // namespace necessary_objects_images_test
