/*
 * Checks how a campaign.xml becomes a tree of chapters, groups, levels and actions, and what is
 * thrown or logged when the file is missing, malformed or has nothing to play. The Campaign
 * constructor does the loading and takes the file from the folder that the levels setting names,
 * so each test sets a LevelsFolder, directly or through CampaignFile, before it makes a Campaign.
 * The tests of single actions skip the tree and load one descriptor from a small document through
 * ActionMap. Tests that look at messages start a LogCapture before the load.
 */
#include "Core/campaign.h"

#include "Core/level_actions.h"
#include "Core/level_id.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "nelvo/brisko/xml_path_map.h"
#include "support/content_warnings_guard.h"
#include "support/files.h"
#include "support/levels_folder.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace campaign_test {

namespace {

using nelvo::brannoc::core::Campaign;
using nelvo::brannoc::core::LevelActionData_Comics;
using nelvo::brannoc::core::LevelActionData_Dialog;
using nelvo::brannoc::core::LevelActionData_Game;
using nelvo::brannoc::core::LevelActionData_MiniGame;
using nelvo::brannoc::core::LevelActionData_ScenarioAction;
using nelvo::brannoc::core::LevelActionDescriptor;
using nelvo::brannoc::core::LevelID;
using testing_support::LevelsFolder;
using testing_support::TempDir;

// A campaign file of the given body in a folder of its own, which the
// levels setting names while the object lives.
struct CampaignFile {
    explicit CampaignFile(const std::string& body) : levels(dir.path())
    {
        testing_support::write_bytes(dir / "campaign.xml", "<campaign>" + body + "</campaign>");
    }
    // dir must be declared before levels: members are built in this order, and levels takes its
    // path from dir. They are destroyed the other way round, so the setting stops naming the
    // folder before dir goes.
    TempDir dir;
    LevelsFolder levels;
};

std::vector<std::uint32_t> types_of(const Campaign::Level& level)
{
    std::vector<std::uint32_t> types;
    for (const LevelActionDescriptor& action : level.actions)
        types.push_back(action.type);
    return types;
}

// An action without data or of another kind throws, which gtest reports as a failure of the
// calling test, so callers get a reference they need not check.
template <class Kind>
const Kind& data_of(const Campaign::Level& level, std::uint32_t index)
{
    auto* data = dynamic_cast<const Kind*>(level.action(index).data.get());
    if (!data)
        throw std::logic_error("action of another kind");
    return *data;
}

TEST(LevelID, ToStringJoinsTheThreeNumbers)
{
    EXPECT_EQ(to_string(LevelID(1, 0, 12)), "1-0-12");
    EXPECT_EQ(to_string(LevelID(0, 2, 5)), "0-2-5");
    EXPECT_EQ(to_string(LevelID(0, 0, LevelID::no_level)), "0-0-4294967295");
    LevelID id = LevelID::zero();
    id.set_group(7);
    EXPECT_EQ(id, LevelID(0, 7, 0));
}

TEST(Campaign, TheFixtureLoadsIntoTheExpectedTree)
{
    LevelsFolder levels(LevelsFolder::fixture());
    Campaign campaign;

    // The order matters: the values 0 to 4 are compared with the type numbers of the loaded
    // actions, so these names must keep the same numbering as the descriptor's types.
    enum { dialog, scenario, mini_game, game, comics };
    struct LevelRow {
        std::uint32_t chapter, group, level;
        std::string button;
        std::vector<std::uint32_t> types;
        std::int32_t game_action;
    };
    // The last column is the position of the level's first game action, or -1 without one: comics,
    // dialog, game gives 2. A mini game does not count, as row 1-0-0 shows, and a level without
    // any action, 1-1-0, is still part of the tree.
    const std::vector<LevelRow> rows = {
        {0, 0, 0, "button_0_0_0", {comics, dialog, game}, 2},
        {0, 0, 1, "button_0_0_1", {game, mini_game}, 0},
        {0, 1, 0, "button_0_1_0", {scenario}, -1},
        {1, 0, 0, "button_1_0_0", {dialog, mini_game}, -1},
        {1, 0, 1, "button_1_0_1", {game}, 0},
        {1, 1, 0, "button_1_1_0", {}, -1},
    };
    std::size_t levels_seen = 0;
    for (const LevelRow& row : rows) {
        SCOPED_TRACE(row.button);
        // The bounds are asserted before each step down the tree, so a campaign that loaded too
        // little ends the test here instead of being indexed past its end.
        ASSERT_LT(row.chapter, campaign.num_chapters());
        ASSERT_LT(row.group, campaign.chapter(row.chapter).num_groups());
        const Campaign::Group& group = campaign.chapter(row.chapter).group(row.group);
        ASSERT_LT(row.level, group.num_levels());
        const Campaign::Level& level = group.level(row.level);
        EXPECT_EQ(level.level_button_id, row.button);
        EXPECT_EQ(types_of(level), row.types);
        EXPECT_EQ(level.game_action_index(), row.game_action);
        ++levels_seen;
    }

    struct GroupRow {
        std::uint32_t chapter, group, tips, fouls, levels;
        std::vector<std::string> choices;
    };
    const std::vector<GroupRow> groups = {
        {0, 0, 3, 5, 2, {}},
        {0, 1, 2, 4, 1, {"lantern"}},
        {1, 0, 1, 3, 2, {"key_red", "key_blue"}},
        {1, 1, 0, 2, 1, {}},
    };
    ASSERT_EQ(campaign.num_chapters(), 2u);
    EXPECT_EQ(campaign.chapter(0).background, "map_forest.jpg");
    EXPECT_EQ(campaign.chapter(1).background, "map_castle.jpg");
    std::size_t level_count = 0;
    for (const GroupRow& row : groups) {
        SCOPED_TRACE(std::to_string(row.chapter) + "/" + std::to_string(row.group));
        ASSERT_EQ(campaign.chapter(row.chapter).num_groups(), 2u);
        const Campaign::Group& group = campaign.chapter(row.chapter).group(row.group);
        EXPECT_EQ(group.num_tips, row.tips);
        EXPECT_EQ(group.num_fouls, row.fouls);
        EXPECT_EQ(group.num_levels(), row.levels);
        EXPECT_EQ(group.choices, row.choices);
        level_count += group.num_levels();
    }
    // Ties the two tables together: the groups hold 2 + 1 + 2 + 1 = 6 levels and there are six
    // level rows, so a level that loads without a row of its own is noticed.
    EXPECT_EQ(level_count, levels_seen);

    // Each kind reads its own attributes.
    const Campaign::Level& first = campaign.chapter(0).group(0).level(0);
    const auto& comic = data_of<LevelActionData_Comics>(first, 0);
    EXPECT_EQ(comic.images_folder, "comics/intro");
    EXPECT_EQ(comic.fragments_skin_path, "comics/intro");
    const auto& keeper = data_of<LevelActionData_Dialog>(first, 1);
    EXPECT_EQ(keeper.id, "meet_keeper");
    EXPECT_EQ(keeper.background_level, "hall.jpg");
    EXPECT_EQ(keeper.need_for_open, std::vector<std::uint32_t>{1});
    // A dialog's path is made from its background_level inside the dialogs folder, not from its
    // id; a game's path, below, is its fname directly in the levels folder.
    EXPECT_EQ(keeper.file_path(), LevelsFolder::fixture() + "/dialogs/hall.jpg");
    const auto& hall = data_of<LevelActionData_Game>(first, 2);
    EXPECT_EQ(hall.fname, "hall.xml");
    EXPECT_EQ(hall.file_path(), LevelsFolder::fixture() + "/hall.xml");
    const auto& pipe = data_of<LevelActionData_MiniGame>(campaign.chapter(0).group(0).level(1), 1);
    EXPECT_EQ(pipe.mini_game_type, "pipe");
    EXPECT_EQ(pipe.id, "pipe_1");
    const auto& bridge = data_of<LevelActionData_ScenarioAction>(campaign.chapter(0).group(1).level(0), 0);
    EXPECT_EQ(bridge.id, "bridge");
    EXPECT_EQ(bridge.image, "bridge.jpg");
}

// Elements are looked up by number from 0, and the first one missing ends the list, whatever
// follows it. An element also counts as missing without its key attributes: background for a
// chapter, num_tips and num_fouls for a group, level_button_id for a level, type for an action.
TEST(Campaign, ListsEndAtTheirFirstGap)
{
    struct Case {
        const char* name;
        std::string body;
        std::function<void(const Campaign&)> check;
    };
    const std::vector<Case> cases = {
        {"chapter0 and chapter2 give one chapter",
         R"(<chapter0 background="a"/><chapter2 background="c"/>)",
         [](const Campaign& c) {
             // An ASSERT inside the lambda leaves only the lambda, which is enough to keep
             // chapter(0) from being reached in an empty campaign.
             ASSERT_EQ(c.num_chapters(), 1u);
             EXPECT_EQ(c.chapter(0).background, "a");
             EXPECT_EQ(c.chapter(0).num_groups(), 0u);
         }},
        {"a chapter without a background ends the scan",
         R"(<chapter0 background="a"/><chapter1><group0 num_tips="1" num_fouls="1"/></chapter1>
            <chapter2 background="c"/>)",
         [](const Campaign& c) { EXPECT_EQ(c.num_chapters(), 1u); }},
        {"num_tips without num_fouls ends the chapter's groups",
         R"(<chapter0 background="a"><group0 num_tips="1" num_fouls="2"/><group1 num_tips="3"/>
            <group2 num_tips="4" num_fouls="5"/></chapter0>)",
         [](const Campaign& c) {
             ASSERT_EQ(c.num_chapters(), 1u);
             ASSERT_EQ(c.chapter(0).num_groups(), 1u);
             EXPECT_EQ(c.chapter(0).group(0).num_fouls, 2u);
         }},
        {"choice0 and choice2 give one choice",
         R"(<chapter0 background="a"><group0 num_tips="0" num_fouls="0" choice0="x" choice2="z"/></chapter0>)",
         [](const Campaign& c) { EXPECT_EQ(c.chapter(0).group(0).choices, std::vector<std::string>{"x"}); }},
        {"a level ends at its first action without a type; a level gap ends the group",
         R"(<chapter0 background="a"><group0 num_tips="0" num_fouls="0">
              <level0 level_button_id="b0"><action0 type="game" fname="f"/><action1 fname="g"/>
                <action2 type="game" fname="h"/></level0>
              <level1/><level2 level_button_id="b2"/></group0></chapter0>)",
         [](const Campaign& c) {
             // level1 has no button id, so level2 is not reached and one level remains. Inside
             // level0 the untyped action1 hides action2 in the same way.
             const Campaign::Group& g = c.chapter(0).group(0);
             ASSERT_EQ(g.num_levels(), 1u);
             EXPECT_EQ(g.level(0).num_actions(), 1u);
         }},
        {"comics, game, game gives 1; dialogs only give -1",
         R"(<chapter0 background="a"><group0 num_tips="0" num_fouls="0">
              <level0 level_button_id="b0"><action0 type="comics"/><action1 type="game"/>
                <action2 type="game" fname="x"/></level0>
              <level1 level_button_id="b1"><action0 type="dialog" id="d"/><action1 type="dialog"/></level1>
            </group0></chapter0>)",
         [](const Campaign& c) {
             // Only the type decides whether an action counts: action1 is a game without fname and
             // still gives index 1, and the dialog without an id is still the second action of
             // level1.
             const Campaign::Group& g = c.chapter(0).group(0);
             ASSERT_EQ(g.num_levels(), 2u);
             EXPECT_EQ(g.level(0).game_action_index(), 1);
             EXPECT_EQ(g.level(1).game_action_index(), -1);
             EXPECT_EQ(g.level(1).num_actions(), 2u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the campaign, whose constructor reads this file, and kept until the check is
        // done.
        CampaignFile file(c.body);
        Campaign campaign;
        c.check(campaign);
    }
}

TEST(Campaign, BadValuesAndUnknownKindsThrow)
{
    struct Case {
        std::string body;
        std::string message;
        // Tells which exception is due: true for std::domain_error, from a value that is not an
        // unsigned number, false for std::runtime_error, from an unknown kind. Kinds are compared
        // with their case, so Game is not game, and -1 is refused as well as a word.
        bool domain;
    };
    const std::vector<Case> cases = {
        {R"(<chapter0 background="a"><group0 num_tips="0" num_fouls="0">
              <level0 level_button_id="b"><action0 type="Game" fname="x"/></level0></group0></chapter0>)",
         "Did not find type: Game LevelAction::path = chapter0/group0/level0/action0", false},
        {R"(<chapter0 background="a"><group0 num_tips="three" num_fouls="0"/></chapter0>)",
         "Cannot convert value to UInt", true},
        {R"(<chapter0 background="a"><group0 num_tips="1" num_fouls="-1"/></chapter0>)",
         "Cannot convert value to UInt", true},
        {R"(<chapter0 background="a"><group0 num_tips="0" num_fouls="0">
              <level0 level_button_id="b"><action0 type="dialog" id="d" need_for_open_0="x"/></level0>
            </group0></chapter0>)",
         "Cannot convert value to UInt", true},
    };
    TempDir logs;
    testing_support::LogCapture log(logs / "log.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CampaignFile file(c.body);
        try {
            Campaign campaign;
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::domain_error& error) {
            // std::domain_error derives from std::logic_error and not from std::runtime_error, so
            // the two handlers never compete and their order is free.
            EXPECT_TRUE(c.domain);
            EXPECT_EQ(error.what(), c.message);
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.domain);
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // Looked up once after the loop: the line must come from the unknown kind, the one case that
    // fails in the descriptor's own load.
    EXPECT_NE(log.text().find(".\\Core\\LevelActionDescriptor(50) : "
                              "nelvo::brannoc::core::LevelActionDescriptor::load : "),
              std::string::npos)
        << log.text();
}

TEST(Campaign, AMissingFileStopsTheSession)
{
    TempDir empty;
    LevelsFolder levels(empty.path());
    TempDir logs;
    testing_support::LogCapture log(logs / "log.txt");
    nelvo::brannoc::core::ProfilesList profiles;
    try {
        // The session loads the campaign while it is being constructed and lets the exception
        // through, so no session exists without a campaign.
        nelvo::brannoc::core::SingleSession session(&profiles);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot open campaign file");
    }
    const std::string text = log.text();
    EXPECT_NE(text.find(".\\Core\\Campaign(44) : nelvo::brannoc::core::Campaign::Impl::scan : "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Cannot open campaign file"), std::string::npos) << text;
}

// The action map of one document, for the kinds' own rules.
struct ActionMap {
    explicit ActionMap(const std::string& attributes)
    {
        testing_support::write_bytes(dir / "actions.xml", "<root><action0 " + attributes + "/></root>");
        // The result is only kept here and is checked in load, so a document that cannot be read
        // fails the test that uses it. A test that takes map directly, as the untyped case does,
        // passes over that check.
        loaded = map.load(dir / "actions.xml");
    }
    LevelActionDescriptor load()
    {
        LevelActionDescriptor action;
        EXPECT_TRUE(loaded);
        // EXPECT and not ASSERT, because a fatal gtest check returns without a value and cannot
        // stand in a function that returns a descriptor. After a failure the caller gets whatever
        // the descriptor then holds.
        EXPECT_TRUE(action.load(map, "action0"));
        return action;
    }
    TempDir dir;
    nelvo::brisko::XmlPathMap map;
    bool loaded = false;
};

TEST(LevelActions, FilePathsFollowTheLevelsFolder)
{
    // No such folder is needed: file_path only joins texts, and nothing is opened here.
    LevelsFolder levels("levels/one");

    ActionMap game_without_name(R"(type="game")");
    LevelActionDescriptor game = game_without_name.load();
    EXPECT_EQ(game.type, LevelActionDescriptor::game);
    // A game without fname still loads, and its path is the folder with the slash and nothing
    // after it. The dialog below behaves the same way without a background_level.
    EXPECT_EQ(game.data->file_path(), "levels/one/");

    ActionMap plain_dialog(R"(type="dialog" id="d")");
    LevelActionDescriptor dialog = plain_dialog.load();
    EXPECT_EQ(dialog.data->file_path(), "levels/one/dialogs/");

    // Read at each call.
    levels.set("levels/two");
    // The descriptors were loaded under the first folder, so these paths show that the folder is
    // not stored in the action data.
    EXPECT_EQ(game.data->file_path(), "levels/two/");
    EXPECT_EQ(dialog.data->file_path(), "levels/two/dialogs/");

    // The other kinds name their first text.
    ActionMap mini(R"(type="mini_game" mini_game_type="puzzle" id="p")");
    // The path comes from mini_game_type and not from the id p, with no subfolder in between.
    EXPECT_EQ(mini.load().data->file_path(), "levels/two/puzzle");
}

TEST(LevelActions, NeedForOpenIndicesStopAtTheFirstGap)
{
    // The values keep the order of their numbers and are not sorted, and 0 is an index like any
    // other. It does not end the list; only a missing attribute does.
    ActionMap both(R"(type="dialog" id="d" need_for_open_0="2" need_for_open_1="0")");
    auto dialog = std::dynamic_pointer_cast<LevelActionData_Dialog>(both.load().data);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->need_for_open, (std::vector<std::uint32_t>{2, 0}));

    ActionMap second_only(R"(type="dialog" id="d" need_for_open_1="1")");
    dialog = std::dynamic_pointer_cast<LevelActionData_Dialog>(second_only.load().data);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->need_for_open.empty());
}

TEST(LevelActions, KindsReadAllTheirAttributesOrNone)
{
    ActionMap scenario(R"(type="scenario_action" id="s")");
    auto scene = std::dynamic_pointer_cast<LevelActionData_ScenarioAction>(scenario.load().data);
    ASSERT_TRUE(scene);
    // The id is present in the document, but the image is missing, so neither is taken. The dialog
    // below loses its background_level in the same way for want of an id.
    EXPECT_EQ(scene->id, "");
    EXPECT_EQ(scene->image, "");

    ActionMap dialog_without_id(R"(type="dialog" background_level="b.jpg")");
    auto dialog = std::dynamic_pointer_cast<LevelActionData_Dialog>(dialog_without_id.load().data);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->background_level, "");

    // No type: false, and the descriptor keeps what it had.
    ActionMap untyped(R"(id="x")");
    LevelActionDescriptor action = scenario.load();
    // Kept to compare the pointers: a failed load must leave the very same data object in place,
    // not an equal or an empty one.
    const auto before = action.data;
    EXPECT_FALSE(action.load(untyped.map, "action0"));
    EXPECT_EQ(action.type, LevelActionDescriptor::scenario_action);
    EXPECT_EQ(action.data, before);

    // Copies share the data.
    LevelActionDescriptor copy = action;
    EXPECT_EQ(copy.data, action.data);
}

} // namespace

} // namespace campaign_test

namespace campaign_test {

// A campaign that gives nothing to play still loads (Play then ends it at
// once); a group without levels is passed over. The log names the file.
TEST(Campaign, NoLevelsOrAnEmptyGroupAreLoggedWithTheFile)
{
    // Only the opening tag, so that the cases below can put a level inside the group or close it
    // empty.
    const std::string group = R"(<group0 num_tips="1" num_fouls="1">)";
    const std::string level = R"(<level0 level_button_id="b"><action0 type="game" fname="f"/></level0>)";
    struct Case {
        const char* name;
        std::string body;
        // The texts that must follow the file name, one for each expected line. A campaign with no
        // level at all gives a single line, even when it has several empty groups; the line that
        // names a group appears only beside groups that can be played.
        std::vector<std::string> logged;
    } cases[] = {
        {"no chapter", "", {"' holds no level: Play ends the campaign at once"}},
        {"groups without levels",
         R"(<chapter0 background="a">)" + group + "</group0>" +
             R"(<group1 num_tips="1" num_fouls="1"><level1 level_button_id="b"/></group1></chapter0>)",
         {"' holds no level: Play ends the campaign at once"}},
        {"one empty group beside a playable one",
         R"(<chapter0 background="a">)" + group + level + R"(</group0></chapter0><chapter1 background="b">)" +
             R"(<group0 num_tips="1" num_fouls="1"/></chapter1>)",
         {"': chapter1/group0 holds no level (no level0 with a level_button_id); the group is passed over"}},
        {"every group playable", R"(<chapter0 background="a">)" + group + level + "</group0></chapter0>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ContentWarningsGuard forget;
        CampaignFile file(c.body);
        TempDir logs;
        // The messages are written while the Campaign is being constructed, so the capture has to
        // start before it.
        testing_support::LogCapture log(logs / "log.txt");
        Campaign campaign;
        const std::string text = log.text();
        // The slash binds tighter than the plus, so the file's path is joined first and the
        // message is then built around it.
        for (const std::string& line : c.logged)
            EXPECT_NE(text.find("The campaign '" + file.dir / "campaign.xml" + line), std::string::npos) << text;
        // Both branches look for extra lines as well: with nothing expected the phrase must be
        // absent, otherwise it must occur exactly as often as there are expected lines.
        if (c.logged.empty())
            EXPECT_EQ(text.find("The campaign"), std::string::npos) << text;
        else
            EXPECT_EQ(log.count("The campaign"), c.logged.size()) << text;
    }
}

} // namespace campaign_test
