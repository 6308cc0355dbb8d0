#include "logic/necessary_objects_keys.h"

#include "logic/record_bytes.h"
#include "logic/choosers.h"
#include "logic/level_files.h"
#include "logic/tasks_list.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace necessary_objects_keys_test {


using nelvo::brannoc::logic::FillResult;
using nelvo::brannoc::logic::KeySet;
using nelvo::brannoc::logic::NecessaryObjectsKeys;
using nelvo::brannoc::logic::Place;
using nelvo::brannoc::logic::PlayMode;
using nelvo::brannoc::logic::TasksListGroups;
using logic_tests::Bytes;
using logic_tests::Descriptions;
using logic_tests::LevelFiles;
using logic_tests::LevelGame;
using logic_tests::Placed;
using logic_tests::fixed_place;
using logic_tests::free_place;
using Group = NecessaryObjectsKeys::Group;

namespace {

std::string by_keys_level() { return std::string(BRANNOC_TEST_DATA) + "/levels/by_keys"; }

std::string written(const nelvo::io::Object& object)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    object.write(out);
    return buffer.str();
}

KeySet keys(std::initializer_list<const char*> words)
{
    KeySet set;
    for (const char* word : words)
        set.add(word);
    return set;
}

Group group(const std::string& title, std::uint32_t num, std::initializer_list<const char*> words)
{
    return Group{title, keys(words), num};
}

NecessaryObjectsKeys chooser(std::vector<Group> groups)
{
    NecessaryObjectsKeys result;
    result.set_groups(std::move(groups));
    return result;
}

// A group entry of the tasks list as the tests compare it.
struct Task {
    std::string title;
    std::uint32_t remaining = 0;
    friend bool operator==(const Task& a, const Task& b) { return a.title == b.title && a.remaining == b.remaining; }
};

std::ostream& operator<<(std::ostream& out, const Task& task) { return out << task.title << "×" << task.remaining; }

std::vector<Task> tasks_of(const FillResult& result)
{
    auto list = std::dynamic_pointer_cast<TasksListGroups>(result.tasks_list);
    if (!list)
        return {{"<not a groups list>", 0}};
    std::vector<Task> tasks;
    for (const auto& [name, entry] : list->groups()) {
        EXPECT_EQ(name, entry.title);
        tasks.push_back({entry.title, entry.remaining});
    }
    return tasks;
}

// A started game on a plain level whose descriptions are d's.
struct ChooserGame {
    LevelFiles files;
    LevelGame level;

    explicit ChooserGame(const Descriptions& d) : level(files.write("plain", R"(<play_params play_mode="none"/>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)"))
    {
        *level.game.objs_data() = *d.data;
    }
};

// cup and pan are kitchen objects, pan and nail metal ones, rose has no key;
// the vase (the one with glaze) is never random and the key (the one with
// lock) is an item.
Descriptions kitchen_and_metal()
{
    Descriptions d;
    d.add("cup", "t/cup", {"kitchen"});
    d.add("pan", "t/pan", {"kitchen", "metal"});
    d.add("nail", "t/nail", {"metal"});
    d.add("rose", "t/rose");
    d.add("vase", "t/vase", {"kitchen", "glaze"}, false);
    d.add("key", "t/key", {"metal", "lock"}, true, true);
    return d;
}

NecessaryObjectsKeys loaded(const std::string& body)
{
    LevelFiles files;
    nelvo::brisko::XmlPathMap map;
    if (!map.load(files.write("level", "<play_params><necessary_objects " + body + "</necessary_objects></play_params>") +
                  ".xml"))
        throw std::logic_error("fixture not written");
    NecessaryObjectsKeys result = chooser({group("stale", 9, {"old"})});
    result.load(map, "level/play_params/necessary_objects");
    return result;
}

} // namespace

TEST(NecessaryObjectsKeys, IsTheChooserOfByKeys)
{
    const auto made = nelvo::brannoc::logic::make_chooser(PlayMode::by_keys,
                                                          nelvo::brannoc::logic::SearchPairsTaskMode::titles,
                                                          nelvo::brannoc::logic::ImageType::contour);
    EXPECT_NE(std::dynamic_pointer_cast<NecessaryObjectsKeys>(made), nullptr);
}

TEST(NecessaryObjectsKeys, RecordRoundTrips)
{
    auto groups = chooser({group("groups/kitchen", 2, {"metal", "kitchen"}), group("", 1, {})});
    groups.set_num(4);
    groups.set_output_group(1);
    const Bytes expected = Bytes()
                               .u8(0).i32(4).i32(1)  // base
                               .u8(0).u32(2)
                               .u8(0).text("groups/kitchen").u32(2).u8(0).u32(2).text("kitchen").text("metal")
                               .u8(0).text("").u32(1).u8(0).u32(0);
    const std::string bytes = written(groups);
    EXPECT_EQ(bytes, expected.data());

    nelvo::io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    nelvo::io::IStream in(&buffer);
    in.set_exceptions(nelvo::io::Stream::default_exceptions);
    NecessaryObjectsKeys back = chooser({group("stale", 3, {})});
    back.read(in);
    EXPECT_EQ(back.num(), 4);
    EXPECT_EQ(back.output_group(), 1);
    EXPECT_EQ(back.groups(), groups.groups());

    // The long-count mark, any version byte; a group cut short ends the
    // list and keeps the groups before it.
    const Bytes cut = Bytes()
                          .u8(0).i32(0).i32(0)
                          .u8(9).u32(0xFFFFFFFE).u32(2)
                          .u8(3).text("groups/a").u32(5).u8(0).u32(1).text("a")
                          .u8(0).text("groups/b").u32(1);
    nelvo::io::MemBuf cut_buffer;
    cut_buffer.sputn(cut.data().data(), static_cast<std::streamsize>(cut.data().size()));
    nelvo::io::IStream cut_in(&cut_buffer);
    cut_in.set_exceptions(0);
    NecessaryObjectsKeys partial;
    partial.read(cut_in);
    EXPECT_TRUE(cut_in.state() & nelvo::io::Stream::fail);
    EXPECT_EQ(partial.groups(), (std::vector<Group>{group("groups/a", 5, {"a"})}));
}

TEST(NecessaryObjectsKeys, LoadTable)
{
    struct Case {
        const char* what;
        const char* body;
        std::int32_t output_group;
        std::vector<Group> groups;
    };
    const std::vector<Case> cases = {
        {"no group0 @num: no groups, later ones unread", R"(output_group="2">
            <group0 title="groups/a" key0="a"/><group1 title="groups/b" num="1" key0="b"/>)",
         2, {}},
        {"two groups in file order", R"(>
            <group0 title="groups/kitchen" num="2" key0="kitchen"/>
            <group1 title="groups/metal" num="1" key0="metal" key1="kitchen"/>)",
         0, {group("groups/kitchen", 2, {"kitchen"}), group("groups/metal", 1, {"metal", "kitchen"})}},
        {"keys 0 and 2: only key 0", R"(><group0 title="g" num="1" key0="a" key2="c"/>)", 0, {group("g", 1, {"a"})}},
        {"no key 0: the empty set", R"(><group0 title="g" num="3" key1="b"/>)", 0, {group("g", 3, {})}},
        {"no title", R"(><group0 num="1" key0="a"/>)", 0, {group("", 1, {"a"})}},
        {"groups stop at the first gap", R"(><group0 num="1"/><group2 num="1"/>)", 0, {group("", 1, {})}},
    };
    for (const Case& c : cases) {
        const NecessaryObjectsKeys made = loaded(c.body);
        EXPECT_EQ(made.output_group(), c.output_group) << c.what;
        EXPECT_EQ(made.num(), 0) << c.what;
        EXPECT_EQ(made.groups(), c.groups) << c.what;
    }
}

TEST(NecessaryObjectsKeys, CheckObjectsLogsItsReason)
{
    const Descriptions d = kitchen_and_metal();
    // windows-1251, with the Latin "c" after the word for object.
    const std::string not_found =
        "[] \xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed \xee\xe1\xfa\xe5\xea\xf2 c item = false \xe8 keys = \n";
    struct Case {
        const char* what;
        std::vector<Group> groups;
        bool expected;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"no groups", {}, true, ""},
        {"every group has an object", {group("a", 1, {"kitchen"}), group("b", 5, {"metal"}), group("c", 1, {})},
         true, ""},
        {"a non-randomable object is enough", {group("a", 1, {"glaze"})}, true, ""},
        {"only an item has the keys", {group("a", 1, {"kitchen"}), group("b", 1, {"lock"})}, false,
         not_found + "[Logic.KeysHolder] Dumping keys...\n[Logic.KeysHolder] lock\n"},
        {"no object has the keys", {group("b", 1, {"metal", "rose"})}, false,
         not_found + "[Logic.KeysHolder] Dumping keys...\n[Logic.KeysHolder] metal\n[Logic.KeysHolder] rose\n"},
        {"two groups titled alike", {group("g/x", 1, {"kitchen"}), group("g/y", 1, {}), group("g/x", 1, {"metal"})},
         false, "[] Duplicate group title: g/x\n"},
        {"two untitled groups", {group("", 1, {"kitchen"}), group("", 1, {"metal"})}, false,
         "[] Duplicate group title: \n"},
        {"the first fault found ends the check", {group("a", 1, {"none"}), group("a", 1, {})}, false,
         not_found + "[Logic.KeysHolder] Dumping keys...\n[Logic.KeysHolder] none\n"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        testing_support::LogCapture log(dir / "log.txt");
        EXPECT_EQ(chooser(c.groups).check_objects(*d.data), c.expected) << c.what;
        EXPECT_EQ(log.text(), c.log) << c.what;
    }
}

TEST(NecessaryObjectsKeys, ALevelWithTwoGroupsTitledAlikeFails)
{
    LevelFiles files;
    const std::string level = files.write("twice", R"(<play_params play_mode="by_keys">
        <necessary_objects><group0 title="groups/kitchen" num="1" key0="kitchen"/>
        <group1 title="groups/kitchen" num="1" key0="metal"/></necessary_objects></play_params>
        <window0 position="0;0" dimensions="800;600"/><plane0 dimensions="800;600"/>)");
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    std::string error;
    try {
        LevelGame game(level);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    // "Объекты задания - не корректны" in windows-1251, then the level file.
    EXPECT_EQ(error, "\xCE\xE1\xFA\xE5\xEA\xF2\xFB \xE7\xE0\xE4\xE0\xED\xE8\xFF - \xED\xE5 "
                     "\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB (in " + level + ".xml)");
    EXPECT_NE(log.text().find("[] Duplicate group title: groups/kitchen\n"), std::string::npos) << log.text();
}

TEST(NecessaryObjectsKeys, FillTable)
{
    const Descriptions d = kitchen_and_metal();
    ChooserGame game(d);
    struct Case {
        const char* what;
        std::vector<Group> groups;
        std::vector<Place> places;
        float percentage;
        std::vector<Placed> objs;
        std::vector<Task> tasks;
    };
    // Pool: cup nail pan rose. Kitchen candidates cup pan, metal nail pan.
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, 15724, …
    const std::vector<Case> cases = {
        // The kitchen group takes the fixed pan; the metal group's spare
        // still holds pan: 41 % 2 = 1 is pan, on the one free place.
        {"a fixed object fitting two groups goes to the first",
         {group("g/k", 1, {"kitchen"}), group("g/m", 1, {"metal"})}, {fixed_place(1, "pan"), free_place(2)}, 0,
         {{"pan", 1, 0}, {"pan", 2, 0}}, {{"g/k", 1}, {"g/m", 1}}},
        {"… the first that still has objects to place",
         {group("g/k", 0, {"kitchen"}), group("g/m", 1, {"metal"})}, {fixed_place(1, "pan"), free_place(2)}, 0,
         {{"pan", 1, 0}}, {{"g/m", 1}}},
        // O = cup pan: 41 % 2 = 1 pan, 18467 % 3 = 2 its third place.
        {"a filling of 0 %", {group("g/k", 1, {"kitchen"})},
         {free_place(1, {"kitchen"}), free_place(2), free_place(3)}, 0, {{"pan", 3, 0}}, {{"g/k", 1}}},
        // Then fillers nail rose: 6334 % 2 = 0 nail, only on place 2;
        // 19169 % 1 rose fits nothing left and leaves.
        {"a filling of 100 %", {group("g/k", 1, {"kitchen"})},
         {free_place(1, {"kitchen"}), free_place(2), free_place(3)}, 100, {{"pan", 3, 0}, {"nail", 2, 0}},
         {{"g/k", 1}}},
        // 41 % 2 pan at 18467 % 3 = 2 (place 3); cup at [1 2] 26500 % 2 =
        // 0; both drawn, so both come back: 19169 % 2 = 1 pan, at place 2.
        {"objects drawn again once every spare one was", {group("g/k", 3, {"kitchen"})},
         {free_place(1), free_place(2), free_place(3)}, 0, {{"pan", 3, 0}, {"cup", 1, 0}, {"pan", 2, 0}},
         {{"g/k", 3}}},
        // pan [1 2] 18467 % 2 = 1, place 2; cup [1]; then every free
        // place is used.
        {"num above the places the candidates fit", {group("g/k", 3, {"kitchen"})},
         {free_place(1), free_place(2, {"metal"})}, 0, {{"pan", 2, 0}, {"cup", 1, 0}}, {{"g/k", 2}}},
        // Fillers cup nail pan rose: 41 % 4 = 1 nail on the free place.
        {"no groups: fixed objects and fillers", {}, {fixed_place(1, "vase"), free_place(2)}, 100,
         {{"vase", 1, 0}, {"nail", 2, 0}}, {}},
        // The vase stands outside the task; the group draws among nail and
        // pan (41 % 2 = 1 pan), and the vase follows.
        {"a fixed object of no group", {group("g/m", 1, {"metal"})}, {fixed_place(1, "vase"), free_place(2)}, 0,
         {{"pan", 2, 0}, {"vase", 1, 0}}, {{"g/m", 1}}},
        {"no candidates", {group("g/x", 2, {"glass"})}, {free_place(1)}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        nelvo::srand(1);
        const auto made = chooser(c.groups);
        const FillResult result = made.fill(game.level.game, c.places, c.percentage);
        EXPECT_EQ(logic_tests::placed(result.objs), c.objs) << c.what;
        EXPECT_EQ(tasks_of(result), c.tasks) << c.what;
    }
}

TEST(NecessaryObjectsKeys, CanAlwaysFillTable)
{
    const Descriptions d = kitchen_and_metal();
    ChooserGame game(d);
    struct Case {
        const char* what;
        std::vector<Group> groups;
        std::vector<Place> places;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"no groups", {}, {free_place(1, {"glass"})}, true},
        {"room for every group", {group("k", 1, {"kitchen"}), group("m", 1, {"metal"})},
         {free_place(1), free_place(2)}, true},
        {"num above the places", {group("k", 3, {"kitchen"})}, {free_place(1), free_place(2)}, false},
        {"num above the places the candidates fit", {group("k", 2, {"kitchen"})},
         {free_place(1), free_place(2, {"glass"})}, false},
        {"a fixed object makes the group", {group("k", 1, {"kitchen"})}, {fixed_place(1, "pan")}, true},
        // The fixed pan counts for the kitchen group though it asks for
        // nothing, so the metal group has no place left.
        {"a fixed object counts for the first group whose candidates hold it",
         {group("k", 0, {"kitchen"}), group("m", 1, {"metal"})}, {fixed_place(1, "pan")}, false},
        {"… and the metal group first gets it", {group("m", 1, {"metal"}), group("k", 0, {"kitchen"})},
         {fixed_place(1, "pan")}, true},
        // The vase is no candidate of any group: it only holds its place.
        {"a fixed object of no group", {group("k", 1, {"kitchen"})}, {fixed_place(1, "vase")}, false},
        // No description has glass.
        {"no candidates", {group("x", 1, {"glass"})}, {free_place(1)}, false},
        {"no candidates and nothing asked", {group("x", 0, {"glass"})}, {free_place(1)}, true},
        // A level file's num="-1" or a huge num asks for more than any level
        // has places; the answer comes at once.
        {"num far above the places", {group("k", 0xFFFFFFFF, {"kitchen"})}, {free_place(1), free_place(2)}, false},
        {"two groups sharing the places", {group("k", 1, {"kitchen"}), group("m", 2, {"metal"})},
         {free_place(1), free_place(2)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooser(c.groups).can_always_fill(game.level.game, c.places), c.expected) << c.what;
}

TEST(NecessaryObjectsKeys, FillsTheByKeysLevel)
{
    LevelGame level(by_keys_level());
    auto& game = level.game;
    const auto& marking = game.level_marking();
    const auto made = std::dynamic_pointer_cast<NecessaryObjectsKeys>(marking.play_params().necessary_objects());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->output_group(), 1);
    EXPECT_EQ(made->groups(),
              (std::vector<Group>{group("groups/kitchen", 2, {"kitchen"}), group("groups/metal", 1, {"metal"})}));
    ASSERT_EQ(marking.places().size(), 6u);

    // Places in file order, by x: 100 kitchen, 200 metal, 300, 400 kitchen,
    // 500, 600 metal. Pool: book candlestick clock cup_a cup_b feather lamp
    // plate rose spoon torch.
    // Kitchen: O = clock cup_a cup_b plate spoon. 41 % 5 = 1 cup_a, its
    //   places [100 300 400 500]: 18467 % 4 = 3, place 500; O = clock spoon
    //   cup_b plate: 6334 % 4 = 2 cup_b, places [100 200 300 400 600] less
    //   none: 26500 % 5 = 0, place 100. Places left [600 200 300 400].
    // Metal: O = cup_b lamp spoon: 19169 % 3 = 2 spoon, places [600 200 300
    //   400]: 15724 % 4 = 0, place 600. Places left [400 200 300].
    // Fillers book candlestick feather rose torch; 3 of 6 is below 70 %:
    //   11478 % 5 = 3 rose, only at 300 (29358 % 1). 4 of 6 still is:
    //   26962 % 4 = 2 feather, 24464 % 3 = 2 torch, 5705 % 2 = 1
    //   candlestick and 28145 % 1 book fit no keyed place and leave.
    nelvo::srand(1);
    const FillResult result = marking.choose_objects(game);
    EXPECT_EQ(logic_tests::placed(result.objs),
              (std::vector<Placed>{{"cup_a", 500, 0}, {"cup_b", 100, 0}, {"spoon", 600, 0}, {"rose", 300, 0}}));
    EXPECT_EQ(tasks_of(result), (std::vector<Task>{{"groups/kitchen", 2}, {"groups/metal", 1}}));
    const auto list = std::dynamic_pointer_cast<TasksListGroups>(result.tasks_list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->groups().at("groups/kitchen").keys, keys({"kitchen"}));
    EXPECT_EQ(list->groups().at("groups/metal").keys, keys({"metal"}));
    EXPECT_EQ(list->output_group(), 1u);

    EXPECT_TRUE(marking.check_places(game));
    auto greedy = *made;
    // More kitchen objects than the level has places.
    greedy.set_groups({group("groups/kitchen", 7, {"kitchen"})});
    EXPECT_FALSE(greedy.can_always_fill(game, std::vector<Place>(marking.places().begin(), marking.places().end())));
}

} // namespace necessary_objects_keys_test
