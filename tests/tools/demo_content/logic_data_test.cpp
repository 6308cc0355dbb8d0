// The generated logic data through the game's own readers: the campaign with
// every kind of level action, the quests its dialogs name, the object
// descriptions, every level started with its places, and the mini-game list.
#include "Core/campaign.h"
#include "Core/objs_data_reader.h"
#include "Core/quests.h"
#include "Core/settings.h"
#include "logic/Game.h"
#include "logic/compound_obj.h"
#include "logic/game_action.h"
#include "logic/keys_holder.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "logic/play_params.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "logic/tasks_list_titles.h"
#include "logic/dynamic_obj.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"
#include "support/levels_folder.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace logic_data_test {

namespace {

using nelvo::brannoc::core::Campaign;
using nelvo::brannoc::core::LevelActionDescriptor;

const std::string kRun = BRANNOC_DEMO_CONTENT;
const std::string kLevels = kRun + "/data/logic/levels";

// The descriptions' folders at the generated content for one test.
class DemoDescriptions {
public:
    DemoDescriptions()
    {
        m_config.set("data/@objects_folder", kRun + "/data/Logic/Objects", nelvo::brannoc::core::objects_folder);
        m_config.set("data/@objects_images_folder", kRun + "/data/Gui/Objects",
                     nelvo::brannoc::core::objects_images_folder);
    }

private:
    testing_support::ConfigGuard m_config;
};

// Starts every demo level that has its companion, as the game does (the
// generator seeded), and hands each game to the check under the level's
// trace; answers how many levels were started.
int for_each_level(const std::function<void(nelvo::brannoc::logic::Game&)>& check)
{
    DemoDescriptions descriptions;
    nelvo::brannoc::logic::screen_lx.load();
    nelvo::brannoc::logic::screen_ly.load();
    int started = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kLevels)) {
        const std::filesystem::path path = entry.path();
        if (path.extension() != ".xml" || !std::filesystem::exists(std::filesystem::path(path).replace_extension(".dat")))
            continue;
        SCOPED_TRACE(path.string());
        testing_support::TestGameCreator creator;
        creator.reader().read_all(false);
        creator.level = std::filesystem::path(path).replace_extension("").string();
        nelvo::brannoc::logic::Game game;
        nelvo::srand(1);
        try {
            game.init(creator, nullptr);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the level did not start: " << error.what();
            continue;
        }
        check(game);
        ++started;
    }
    return started;
}

// Every action of the campaign, in order.
std::vector<LevelActionDescriptor> all_actions(const Campaign& campaign)
{
    std::vector<LevelActionDescriptor> actions;
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c)
        for (std::uint32_t g = 0; g < campaign.chapter(c).num_groups(); ++g)
            for (std::uint32_t l = 0; l < campaign.chapter(c).group(g).num_levels(); ++l)
                for (const LevelActionDescriptor& action : campaign.chapter(c).group(g).level(l).actions)
                    actions.push_back(action);
    return actions;
}

TEST(DemoLogicData, TheCampaignHoldsEveryActionKindAndItsQuestsAndMiniGames)
{
    testing_support::LevelsFolder folder(kLevels);
    Campaign campaign;
    ASSERT_GT(campaign.num_chapters(), 0u);
    std::set<std::uint32_t> kinds;
    std::set<std::string> dialogs, mini_games;
    bool need_for_open = false, choices = false;
    for (const LevelActionDescriptor& action : all_actions(campaign)) {
        kinds.insert(action.type);
        if (auto dialog = std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_Dialog>(action.data)) {
            dialogs.insert(dialog->id);
            need_for_open = need_for_open || !dialog->need_for_open.empty();
            // Level names go without their ".xml", as the game screen adds it.
            EXPECT_TRUE(std::filesystem::exists(dialog->file_path() + ".xml")) << dialog->file_path();
        }
        if (auto scenario = std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_ScenarioAction>(action.data))
            dialogs.insert(scenario->id);
        if (auto mini = std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_MiniGame>(action.data))
            mini_games.insert(mini->id);
        if (auto game = std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_Game>(action.data)) {
            EXPECT_TRUE(std::filesystem::exists(game->file_path() + ".xml")) << game->file_path();
        }
    }
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c)
        for (std::uint32_t g = 0; g < campaign.chapter(c).num_groups(); ++g)
            choices = choices || !campaign.chapter(c).group(g).choices.empty();
    EXPECT_EQ(kinds, (std::set<std::uint32_t>{LevelActionDescriptor::dialog, LevelActionDescriptor::scenario_action,
                                              LevelActionDescriptor::mini_game, LevelActionDescriptor::game,
                                              LevelActionDescriptor::comics}));
    EXPECT_TRUE(need_for_open);
    EXPECT_TRUE(choices);

    // The quest "q" holds every sub-quest that a dialog or a scene names.
    nelvo::brisko::quests::QuestsHolder quests;
    quests.load(kLevels + "/dialogs.xml");
    nelvo::brisko::quests::Quest* q = quests.find_quest("q");
    ASSERT_NE(q, nullptr);
    for (const std::string& id : dialogs)
        EXPECT_NE(q->find_sub_quest(id), nullptr) << id;

    // Each mini-game names its screen's skin.
    nelvo::brisko::XmlPathMap list;
    ASSERT_TRUE(list.load(kLevels + "/mini_games.xml"));
    EXPECT_EQ(mini_games.size(), 4u);
    for (const std::string& id : mini_games)
        EXPECT_FALSE(list.get(id + "/@screen_skin_name").empty()) << id;
}

// Groups open in order: a group's choice names are answer keys ("<sub-quest>-
// <answer index>") of a question in a dialog of an earlier group, so that
// some player reaches it; each answer of those questions opens a group. The
// level comics are not the opening's (the main menu shows those), each has
// its first picture, and both chapters end with one.
TEST(DemoLogicData, EveryGroupCanBeReachedAndEachChapterEndsWithComics)
{
    testing_support::LevelsFolder folder(kLevels);
    Campaign campaign;
    nelvo::brisko::quests::QuestsHolder quests;
    quests.load(kLevels + "/dialogs.xml");
    nelvo::brisko::quests::Quest* q = quests.find_quest("q");
    ASSERT_NE(q, nullptr);

    std::set<std::string> given, chosen;
    for (std::uint32_t c = 0; c < campaign.num_chapters(); ++c) {
        const Campaign::Chapter& chapter = campaign.chapter(c);
        for (std::uint32_t g = 0; g < chapter.num_groups(); ++g) {
            for (const std::string& name : chapter.group(g).choices) {
                EXPECT_EQ(given.count(name), 1u) << "chapter " << c << " group " << g << " waits for " << name;
                chosen.insert(name);
            }
            for (std::uint32_t l = 0; l < chapter.group(g).num_levels(); ++l)
                for (const LevelActionDescriptor& action : chapter.group(g).level(l).actions) {
                    if (auto dialog =
                            std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_Dialog>(action.data)) {
                        nelvo::brisko::quests::QuestHolder* holder = q->find_sub_quest(dialog->id);
                        ASSERT_NE(holder, nullptr) << dialog->id;
                        for (const auto& item : holder->dialog()->m_items)
                            if (item.m_question)
                                for (int a = 0; a < item.m_question->num_answers(); ++a)
                                    given.insert(dialog->id + "-" + std::to_string(a));
                    }
                    if (auto comics =
                            std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_Comics>(action.data)) {
                        EXPECT_NE(comics->images_folder, "data/gui/comics/start");
                        EXPECT_TRUE(std::filesystem::exists(kRun + "/" + comics->images_folder + "/image0.png"))
                            << comics->images_folder;
                    }
                }
        }
        const Campaign::Group& last_group = chapter.group(chapter.num_groups() - 1);
        const auto& actions = last_group.level(last_group.num_levels() - 1).actions;
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.back().type, LevelActionDescriptor::comics) << "chapter " << c;
    }
    EXPECT_EQ(chosen, (std::set<std::string>{"meet_keeper-0", "meet_keeper-1"}));
}

TEST(DemoLogicData, TheObjectDescriptionsRead)
{
    DemoDescriptions descriptions;
    nelvo::brannoc::core::ObjsDataReader reader;
    reader.read_all(false);
    nelvo::brannoc::logic::ObjsDataManager manager(reader.data());
    for (const char* name : {"cup", "key", "clock", "candlestick"})
        EXPECT_TRUE(manager.obj_exist(name)) << name;

    // The completed candlestick is a light source with a flame of four cells.
    const auto lit = manager.presentation_data("candlestick_lit.png");
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(lit->light_source, nullptr);
    EXPECT_EQ(lit->light_source->fire_point, nelvo::brannoc::logic::Point(20, 8));
    const auto fire = manager.presentation_data(lit->light_source->fire_presentation);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->num_rows, 4u);
    EXPECT_TRUE(fire->additive);
    EXPECT_GT(fire->play_time, 0.0f);
    EXPECT_FALSE(manager.obj_data("candle_fire")->randomable);
}

// Each level starts from its companion's places, with the generator seeded,
// and the chooser places objects to find in it.
TEST(DemoLogicData, EveryLevelStartsWithObjectsToFind)
{
    std::set<std::string> modes;
    for_each_level([&modes](nelvo::brannoc::logic::Game& game) {
        // Places for the objects to find; the dark level's candles stand on
        // places of their own.
        std::size_t free_places = 0;
        for (const auto& place : game.level_marking().places())
            free_places += place.obj_name.empty();
        EXPECT_EQ(free_places, game.level_marking().play_params().window_count() == 2 ? 6u : 8u);
        // Whatever a place holds is drawn wholly inside its window: the
        // picture hangs from the place's point (the demo's objects have no
        // junction point) and is stretched over the place's quad.
        const auto& windows = game.level_marking().windows();
        for (const auto& place : game.level_marking().places())
            for (const auto& key : place.placements) {
                ASSERT_LT(key.window_index, windows.size());
                const auto& window = windows[key.window_index];
                float left = key.object_quad.corner(0).x, right = left, top = key.object_quad.corner(0).y,
                      bottom = top;
                for (unsigned i = 1; i < 4; ++i) {
                    left = std::min(left, key.object_quad.corner(i).x);
                    right = std::max(right, key.object_quad.corner(i).x);
                    top = std::min(top, key.object_quad.corner(i).y);
                    bottom = std::max(bottom, key.object_quad.corner(i).y);
                }
                SCOPED_TRACE(std::to_string(key.position.x) + ", " + std::to_string(key.position.y));
                EXPECT_GE(key.position.x, 0);
                EXPECT_GE(key.position.y, 0);
                EXPECT_LE(key.position.x + (right - left), float(window.w));
                EXPECT_LE(key.position.y + (bottom - top), float(window.h));
            }
        // The scene picture, once per window, and the objects the chooser
        // put on places.
        int scenes = 0, placed = 0;
        for (const auto& obj : game.objects()) {
            auto material = std::dynamic_pointer_cast<nelvo::brannoc::logic::MaterialObj>(obj);
            if (material)
                (material->name() == "scene" ? scenes : placed) += 1;
        }
        EXPECT_EQ(scenes, int(game.level_marking().play_params().window_count()));
        EXPECT_GE(placed, 2);
        ASSERT_NE(game.tasks_list(), nullptr);
        EXPECT_GT(game.tasks_list()->count(), 0u);
        modes.insert(nelvo::brannoc::logic::play_mode_word(game.level_marking().play_params().play_mode()));
    });
    EXPECT_EQ(modes, (std::set<std::string>{"by_image", "by_keys", "by_title", "search_differences", "search_pairs"}));
}

// The level editor checks a level's marking when editing ends and stops on a
// message box when a random fill could leave the task short; the demo levels
// are edited by hand and in the editor's scripted run, so each of them must
// pass that check as made.
TEST(DemoLogicData, EveryLevelsMarkingPassesTheEditorsCheck)
{
    const int checked = for_each_level([](nelvo::brannoc::logic::Game& game) {
        EXPECT_TRUE(game.level_marking().check_places(game));
    });
    EXPECT_GE(checked, 10);
}

// The four-lock level's chests are part of its play: one of the things to
// find lies in a chest, out of sight and out of reach until that chest's
// game is won, so the level cannot be done with every chest shut.
TEST(DemoLogicData, TheFourLockLevelHidesAThingToFindInALockedChest)
{
    namespace logic = nelvo::brannoc::logic;
    DemoDescriptions descriptions;
    logic::screen_lx.load();
    logic::screen_ly.load();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testing_support::TestGameCreator creator;
        creator.reader().read_all(false);
        creator.level = kLevels + "/four_locks";
        logic::Game game;
        nelvo::srand(seed);
        ASSERT_NO_THROW(game.init(creator, nullptr));
        auto* list = dynamic_cast<logic::TasksListTitles*>(game.tasks_list().get());
        ASSERT_NE(list, nullptr);
        const logic::ObjsDataManager manager(game.objs_data());

        // The tasks' objects that lie in a chest.
        std::vector<std::shared_ptr<logic::MaterialObj>> inside;
        for (const auto& obj : game.objects()) {
            auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
            if (!material || material->parent().expired() || !manager.obj_exist(material->name()))
                continue;
            const auto look = manager.presentation_data(manager.obj_data(material->name())->main_presentation());
            ASSERT_NE(look, nullptr);
            const auto& titles = list->titles();
            if (std::find(titles.begin(), titles.end(), look->title_key) != titles.end())
                inside.push_back(material);
        }
        ASSERT_EQ(inside.size(), 1u);
        const std::shared_ptr<logic::MaterialObj> thing = inside.front();
        const std::shared_ptr<logic::DynamicObj> chest = thing->parent().lock();
        ASSERT_TRUE(chest->locked());
        EXPECT_FALSE(chest->mini_game_type().empty());
        EXPECT_FALSE(thing->placement().visible);

        // Its game won, the chest opens and shows the thing, which a click
        // on it takes as a find.
        chest->unlock(true);
        chest->on_unlocked();
        for (int i = 0; i < 3; ++i)
            game.update(0.03f);
        EXPECT_EQ(chest->current_state(), 1u);
        ASSERT_TRUE(thing->placement().visible);
        const std::uint32_t before = list->remaining_count();
        // The test's shapes are squares about the object's point.
        creator.cursor = thing->placement().position;
        game.update(0.03f);
        game.on_click();
        for (int i = 0; i < 100; ++i)
            game.update(0.03f);
        EXPECT_EQ(list->remaining_count(), before - 1);
    }
}

// The first level a new player opens holds the candle set the lessons speak
// of, and it works: the candle is taken, put into the candlestick, and the
// match taken lights it.
TEST(DemoLogicData, TheFirstLevelsCandleSetCanBeUsedAsTheLessonsSay)
{
    namespace logic = nelvo::brannoc::logic;
    DemoDescriptions descriptions;
    nelvo::brannoc::logic::screen_lx.load();
    nelvo::brannoc::logic::screen_ly.load();
    std::string first_level;
    {
        testing_support::LevelsFolder folder(kLevels);
        Campaign campaign;
        for (const LevelActionDescriptor& action : campaign.chapter(0).group(0).level(0).actions)
            if (auto game = std::dynamic_pointer_cast<nelvo::brannoc::core::LevelActionData_Game>(action.data))
                first_level = game->file_path();
    }
    ASSERT_FALSE(first_level.empty());

    testing_support::TestGameCreator creator;
    creator.reader().read_all(false);
    creator.level = first_level;
    logic::Game game;
    nelvo::srand(1);
    ASSERT_NO_THROW(game.init(creator, nullptr));

    // The candle is what its lessons and tips call it: an item titled a
    // candle, never drawn at random; the match is an item too.
    const logic::ObjsDataManager manager(game.objs_data());
    const logic::LightCompoundNames names = logic::light_compound_names(manager);
    EXPECT_EQ(names.compound_name, "candlestick");
    EXPECT_EQ(names.part_item, "candle");
    EXPECT_EQ(names.igniter_name, "match");
    for (const std::string& item : {names.part_item, names.igniter_name}) {
        const auto data = manager.obj_data(item);
        ASSERT_NE(data, nullptr) << item;
        EXPECT_TRUE(data->item) << item;
        EXPECT_FALSE(data->randomable) << item;
    }
    const auto candle_look = manager.presentation_data(manager.obj_data("candle")->main_presentation());
    ASSERT_NE(candle_look, nullptr);
    EXPECT_EQ(candle_look->title_key, "titles/candle");

    // Each piece stands in the level, visible.
    std::map<std::string, std::shared_ptr<logic::MaterialObj>> set;
    for (const auto& obj : game.objects()) {
        auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
        if (material && (material->name() == "candlestick" || material->name() == "candle" ||
                         material->name() == "match")) {
            EXPECT_EQ(set.count(material->name()), 0u) << material->name();
            EXPECT_TRUE(material->placement().visible) << material->name();
            set[material->name()] = material;
        }
    }
    ASSERT_EQ(set.size(), 3u);
    auto candlestick = std::dynamic_pointer_cast<logic::CompoundObj>(set["candlestick"]);
    ASSERT_NE(candlestick, nullptr);

    // Clicks at each piece's point, in the lessons' order.
    auto click = [&](const std::string& name) {
        game.update(0.03f);
        creator.cursor = set[name]->placement().position;
        game.on_click();
        game.update(0.03f);
    };
    click("candle");
    EXPECT_TRUE(game.keys_holder().contains("candle"));
    click("candlestick");
    EXPECT_FALSE(game.keys_holder().contains("candle"));
    EXPECT_EQ(candlestick->current_presentation(), names.completed_presentation);
    EXPECT_FALSE(candlestick->lit());
    click("match");
    EXPECT_TRUE(game.keys_holder().contains("match"));
    click("candlestick");
    EXPECT_TRUE(candlestick->lit());
    EXPECT_FALSE(game.keys_holder().contains("match"));
    // Not one of those clicks was a miss.
    const auto codes = creator.action_codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), std::int32_t(logic::GameActionType::bad_click)), 0);
}

} // namespace

} // namespace logic_data_test
