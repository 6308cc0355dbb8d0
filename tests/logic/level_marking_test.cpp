/*
 * Writes small level xml files, starts a Game on them and checks the LevelMarking that comes out:
 * windows, planes, objects with their states, renumbered levels and derived file names. A level
 * goes from element text through LevelFiles::write to Game::init, usually inside LevelGame, and
 * the tests then read level().game.level_marking() or the caught error. Numbered elements are read
 * from 0 up to the first missing or unusable one, and many levels hold a later one on purpose to
 * show that it is ignored. The last three tests load broken input and check that the message names
 * the file at fault.
 */
#include "logic/level_marking.h"

#include "logic/level_files.h"
#include "logic/stub_chooser.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace level_marking_test {

using nelvo::brannoc::logic::LevelMarking;
using nelvo::brannoc::logic::PlayMode;
using logic_tests::LevelFiles;
using logic_tests::LevelGame;

namespace {

// A level body needs a play mode before anything else can be tested: with an empty body, init
// throws "Wrong play_mode: ", as AContentErrorNamesTheLevelFile shows.
const char none_mode[] = R"(<play_params play_mode="none"/>)";

// A dynamic object element with one complete state per level given.
std::string dyn_obj(int index, const std::string& id, const std::string& name, std::vector<int> levels,
                    const std::string& extra = "")
{
    // The extra text is pasted into the opening tag, so it has to be attributes such as
    // locked="true", not child elements.
    std::string element = "<dyn_obj" + std::to_string(index) + " id=\"" + id + "\" " + extra + ">";
    element += "<name value=\"" + name + "\"/>";
    // State j lies at x = 10 * (j + 1), so that states can be told apart by position. For
    // dyn_obj(0, "box1", "box", {3, 4}) state 1 gets position "20;5", level 4 and the file
    // box1.png, whose name comes from name and j, not from the id.
    for (std::size_t j = 0; j < levels.size(); ++j) {
        const std::string state = "state" + std::to_string(j);
        element += "<" + state + " plane_index=\"1\" position=\"" + std::to_string(10 * (j + 1)) + ";5\" level=\"" +
                   std::to_string(levels[j]) + "\"><presentation file_name=\"" + name + std::to_string(j) +
                   ".png\"/></" + state + ">";
    }
    return element + "</dyn_obj" + std::to_string(index) + ">";
}

std::vector<std::int32_t> state_levels(const LevelMarking& marking)
{
    // These are the renumbered levels, one for each state in the order of the markings;
    // xml_levels() has the numbers as the file gave them.
    return marking.collect_levels();
}

} // namespace

TEST(LevelMarking, ReadsWindowsAndPlanesUpToTheFirstGap)
{
    LevelFiles files;
    // The first case has no window0, so window1 is never reached. The second stops at the missing
    // window1. The third shows how numbers are read: leading digits count ("12abc" is 12), a
    // leading space is skipped (" -3" is -3), and text without digits or a missing second number
    // gives 0. In the last, a window without dimensions does not count as a window.
    struct Case {
        const char* elements;
        std::vector<std::vector<int>> windows;
    } cases[] = {
        {R"(<window1 position="0;0" dimensions="800;600"/>)", {}},
        {R"(<window0 position="10;20" dimensions="800;600"/><window2 position="1;1" dimensions="1;1"/>)",
         {{10, 20, 800, 600}}},
        {R"(<window0 position="12abc;7" dimensions=" -3;x"/><window1 position="5" dimensions="400;300"/>)",
         {{12, 7, -3, 0}, {5, 0, 400, 300}}},
        {R"(<window0 position="1;2"/>)", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        // The counter gives each case a level file of its own in the shared folder.
        LevelGame level(files.write("windows" + std::to_string(n++), std::string(none_mode) + c.elements));
        std::vector<std::vector<int>> windows;
        // The windows are copied into plain int lists, so that one comparison covers both their
        // number and their values, and a failure prints them.
        for (const auto& window : level.game.level_marking().windows())
            windows.push_back({window.x, window.y, window.w, window.h});
        EXPECT_EQ(windows, c.windows);
    }

    LevelGame planes(files.write("planes", std::string(none_mode) +
                                                R"(<plane0 dimensions="1600;600"/><plane1 dimensions="800"/>
                                                   <plane3 dimensions="1;1"/>)"));
    // plane2 is missing, so plane3 is not read and two sizes remain. The height left out of plane1
    // becomes 0, as with windows.
    const auto& sizes = planes.game.level_marking().plane_sizes();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].w, 1600);
    EXPECT_EQ(sizes[0].h, 600);
    EXPECT_EQ(sizes[1].w, 800);
    EXPECT_EQ(sizes[1].h, 0);
}

TEST(LevelMarking, ReadsDynamicObjectsAndTheirStates)
{
    LevelFiles files;
    // Five elements come in, three markings go out: dyn_obj3 has a name but no id and no states,
    // which ends the list before the complete dyn_obj4.
    const std::string body =
        std::string(none_mode) +
        dyn_obj(0, "box1", "box", {3, 4}, R"(locked="true" key_name="key_small")") +
        // A mini-game needs both attributes; a state without a level ends
        // the states even when a later one is complete.
        R"(<dyn_obj1 id="cupboard"><name value="cupboard"/><mini_game type="pipe"/>
             <state0 plane_index="0" position="1;2" level="0"><presentation file_name="c0.png"/></state0>
             <state1 plane_index="0" position="1;2" separate_window="true" level="1">
               <presentation file_name="c1.png"/></state1>
             <state2 plane_index="0" position="1;2"><presentation file_name="c2.png"/></state2>
             <state3 plane_index="0" position="1;2" level="2"><presentation file_name="c3.png"/></state3>
           </dyn_obj1>)" +
        dyn_obj(2, "chest", "chest", {5}, R"(locked="false")") +
        R"(<dyn_obj3><name value="ghost"/></dyn_obj3>)" + dyn_obj(4, "late", "late", {0});
    LevelGame level(files.write("dyn", body));
    const auto& markings = level.game.level_marking().markings();
    ASSERT_EQ(markings.size(), 3u);  // dyn_obj4 is never read

    const auto& box = markings[0];
    EXPECT_EQ(box.name, "box");
    EXPECT_EQ(box.id, "box1");
    EXPECT_TRUE(box.locked);
    EXPECT_EQ(box.key_name, "key_small");
    EXPECT_EQ(box.mini_game_type, "");
    // The size is asserted before states[1] is read, since indexing past the end of a vector is
    // undefined.
    ASSERT_EQ(box.states.size(), 2u);
    EXPECT_EQ(box.states[1].presentation, "box1.png");
    EXPECT_EQ(box.states[1].placement.window_index, 0u);
    EXPECT_EQ(box.states[1].placement.plane_index, 1);
    // State 1 from dyn_obj: 10 * (1 + 1) = 20, and y is fixed at 5.
    EXPECT_EQ(box.states[1].placement.position, (nelvo::brannoc::logic::Point(20, 5)));
    EXPECT_TRUE(box.states[1].placement.visible);
    EXPECT_FALSE(box.states[1].separate_window);

    // The cupboard has no locked attribute and counts as unlocked. Its mini_game gives a type but
    // no id, and then neither is kept, not even the type.
    const auto& cupboard = markings[1];
    EXPECT_FALSE(cupboard.locked);
    EXPECT_EQ(cupboard.mini_game_type, "");
    EXPECT_EQ(cupboard.mini_game_id, "");
    ASSERT_EQ(cupboard.states.size(), 2u);
    EXPECT_TRUE(cupboard.states[1].separate_window);
    EXPECT_EQ(markings[2].id, "chest");

    // The presentations were registered with the description.
    auto box_data = level.game.objs_data()->objects.at("box");
    // The list holds the box's own state pictures in state order, so reading a marking also
    // changes the object data of the game, not just the marking.
    EXPECT_EQ(box_data->presentations(), (std::vector<std::string>{"box0.png", "box1.png"}));
}

TEST(LevelMarking, ReadsFixedObjectsAndMiniGames)
{
    LevelFiles files;
    // The mini-game sits in a second dyn_obj0 element, apart from the one with the states, and
    // still has to end up on the box. The missing obj2 hides obj3, so the tree never appears.
    const std::string body = std::string(none_mode) +
                             dyn_obj(0, "box1", "box", {0}, "") +
                             R"(<dyn_obj0><mini_game type="pipe" id="pipe3"/></dyn_obj0>
                                <obj0 plane_index="2" position="7;8" level="4">
                                  <name value="rock"/><presentation file_name="rock.png"/></obj0>
                                <obj1><name value="bush"/><presentation file_name="bush.png"/></obj1>
                                <obj3><name value="tree"/><presentation file_name="tree.png"/></obj3>)";
    LevelGame level(files.write("fixed", body));
    const auto& markings = level.game.level_marking().markings();
    ASSERT_EQ(markings.size(), 3u);
    EXPECT_EQ(markings[0].mini_game_type, "pipe");
    EXPECT_EQ(markings[0].mini_game_id, "pipe3");

    // A fixed object becomes a marking like a dynamic one, with an empty id, no lock and exactly
    // one state made from its own attributes.
    const auto& rock = markings[1];
    EXPECT_EQ(rock.name, "rock");
    EXPECT_EQ(rock.id, "");
    EXPECT_FALSE(rock.locked);
    ASSERT_EQ(rock.states.size(), 1u);
    EXPECT_EQ(rock.states[0].presentation, "rock.png");
    EXPECT_EQ(rock.states[0].placement.plane_index, 2);
    EXPECT_EQ(rock.states[0].placement.position, (nelvo::brannoc::logic::Point(7, 8)));
    // The bush has no plane_index, position or level; each falls back to 0, and the object is kept
    // nonetheless.
    const auto& bush = markings[2];
    EXPECT_EQ(bush.states[0].placement.plane_index, 0);
    EXPECT_EQ(bush.states[0].placement.position, (nelvo::brannoc::logic::Point(0, 0)));
    // Levels 0 (box), 4 (rock), 0 (bush) renumbered: 0, 2, 1.
    EXPECT_EQ(state_levels(level.game.level_marking()), (std::vector<std::int32_t>{0, 2, 1}));
}

TEST(LevelMarking, TwoWindowsDoubleTheMarkingsInWindowOrder)
{
    // Declared before the level, the stub is in place while init runs and, as locals are destroyed
    // in reverse order, outlives the game.
    logic_tests::StubChooserKind differences(PlayMode::search_differences);
    LevelFiles files;
    const std::string body = R"(<play_params play_mode="search_differences"/>)" +
                             dyn_obj(0, "box1", "box", {0, 1}) + dyn_obj(1, "chest", "chest", {2}) +
                             R"(<obj0 position="1;1" level="3"><name value="rock"/>
                                  <presentation file_name="rock.png"/></obj0>)";
    LevelGame level(files.write("twins", body));
    std::vector<std::pair<std::string, std::uint32_t>> order;
    // Fixed objects have no id, so the name stands in for it in the list.
    for (const auto& marking : level.game.level_marking().markings()) {
        for (const auto& state : marking.states)
            order.emplace_back(marking.id.empty() ? marking.name : marking.id, state.placement.window_index);
    }
    // Dynamic objects are doubled as a block: the whole set for window 0, then the whole set again
    // for window 1. Fixed objects are doubled one by one, so the two rocks stand side by side.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"box1", 0}, {"box1", 0}, {"chest", 0}, {"box1", 1}, {"box1", 1}, {"chest", 1}, {"rock", 0}, {"rock", 1},
    };
    EXPECT_EQ(order, expected);
    // Levels 0 1 2 0 1 2 3 3 sorted stably: 0 2 4 1 3 5 6 7.
    EXPECT_EQ(level.game.level_marking().xml_levels(), (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2, 3, 3}));
    // The two states of level 0 are at places 0 and 3 and get 0 and 1, those of level 1 at places
    // 1 and 4 get 2 and 3, and so on up to the rocks with 6 and 7.
    EXPECT_EQ(state_levels(level.game.level_marking()), (std::vector<std::int32_t>{0, 2, 4, 1, 3, 5, 6, 7}));
}

TEST(LevelMarking, RenumbersLevelsAndKeepsTheOnesOfTheFile)
{
    LevelFiles files;
    // Sorted, the levels are 2, 5, 5, 40. The 2 becomes 0, the two fives become 1 and 2 in the
    // order they were read, and 40 becomes 3, so gaps and duplicates both vanish.
    LevelGame level(files.write("levels", std::string(none_mode) + dyn_obj(0, "a", "a", {5, 5}) +
                                              dyn_obj(1, "b", "b", {2, 40})));
    EXPECT_EQ(state_levels(level.game.level_marking()), (std::vector<std::int32_t>{1, 2, 0, 3}));
    EXPECT_EQ(level.game.level_marking().xml_levels(), (std::vector<std::int32_t>{5, 5, 2, 40}));
}

TEST(LevelMarking, NamesTheMusicAndAmbientFilesAfterTheBaseName)
{
    LevelFiles files;
    // LevelFiles::write just joins the name to its folder, so the nested folders are made first.
    std::filesystem::create_directories(files.dir() / "levels/forest");
    files.write("levels/forest/glade", none_mode);
    // The file was written with a forward slash and is opened with a backslash. The base name must
    // be found after either separator, while name() keeps the path exactly as it was given.
    LevelGame level(files.dir().path() + "/levels/forest\\glade");
    const auto& marking = level.game.level_marking();
    EXPECT_EQ(marking.music_file(), "data/music/glade.txt");
    EXPECT_EQ(marking.ambient_file(), "data/sound/game/amb/glade.xml");
    EXPECT_EQ(marking.name(), files.dir().path() + "/levels/forest\\glade");
    EXPECT_TRUE(marking.places().empty());  // no ".dat"
}

TEST(LevelMarking, AMissingLevelFileIsAClearError)
{
    LevelFiles files;
    const std::string name = files.dir() / "absent";
    // LevelGame is not used here: an exception from its constructor would take the game with it,
    // and the game is still examined after the failure.
    testing_support::TestGameCreator creator;
    creator.level = name;
    nelvo::brannoc::logic::Game game;
    try {
        game.init(creator, nullptr);
        FAIL() << "loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Could not open: " + name + ".xml");
    }
    EXPECT_FALSE(game.started());
    // The name is already set although the file could not be opened, while no markings were made.
    EXPECT_EQ(game.level_marking().name(), name);
    EXPECT_TRUE(game.level_marking().markings().empty());
}

// What is wrong comes from the reader that found it; which level file it was
// in is added, so that a pack of many levels says where to look.
TEST(LevelMarking, AContentErrorNamesTheLevelFile)
{
    LevelFiles files;
    // The first body has no play_params, so the mode is an empty text and nothing follows the
    // colon. The second has a valid mode and fails later, on a locked value that is no bool.
    struct Case {
        const char* name;
        std::string body;
        std::string what;
    } cases[] = {
        {"empty", "", "Wrong play_mode: "},
        {"bad", std::string(none_mode) + dyn_obj(0, "a", "a", {1}, R"(locked="maybe")"), "Cannot convert value to bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestGameCreator creator;
        creator.use_fixture_descriptions();
        creator.level = files.write(c.name, c.body);
        nelvo::brannoc::logic::Game game;
        try {
            game.init(creator, nullptr);
            // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.what + " (in " + creator.level + ".xml)");
        }
        EXPECT_FALSE(game.started());
    }
}

// A places file cut anywhere fails as a stream; the error names the places
// file, which the stream's own message does not.
TEST(LevelMarking, APlacesFileCutShortIsAnErrorNamingIt)
{
    const std::string fixture = std::string(BRANNOC_TEST_DATA) + "/levels/by_image";
    const std::string xml = testing_support::read_bytes(fixture + ".xml");
    const std::string dat = testing_support::read_bytes(fixture + ".dat");
    // With more than 8 bytes the four lengths below are all different; 9 bytes would give 0, 1, 4
    // and 8.
    ASSERT_GT(dat.size(), 8u);
    testing_support::TempDir dir;
    for (const std::size_t length : {std::size_t(0), std::size_t(1), dat.size() / 2, dat.size() - 1}) {
        SCOPED_TRACE(length);
        const std::string level = dir / ("cut_" + std::to_string(length));
        testing_support::write_bytes(level + ".xml", xml);
        testing_support::write_bytes(level + ".dat", dat.substr(0, length));
        try {
            LevelGame game(level);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            const std::string what = error.what();
            const std::string end = " (in " + level + ".dat)";
            // Were the message shorter than the expected end, the unsigned subtraction in the next
            // check would wrap and substr would throw, hiding the message.
            ASSERT_GE(what.size(), end.size()) << what;
            // Just the end is compared, because the text in front of it is the stream's own.
            EXPECT_EQ(what.substr(what.size() - end.size()), end) << what;
        }
    }
    // The whole file still loads.
    const std::string whole = dir / "whole";
    // Loading the same bytes uncut shows that the errors above came from the cut and not from the
    // copied level.
    testing_support::write_bytes(whole + ".xml", xml);
    testing_support::write_bytes(whole + ".dat", dat);
    LevelGame game(whole);
    EXPECT_TRUE(game.game.tasks_list());
}

} // namespace level_marking_test
