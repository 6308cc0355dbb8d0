// The by-keys and differences fixture levels played to their end, headless,
// as the view would drive them: the cursor set to an object's scene point, a
// click, a frame, and the tasks list redrawn after each find.
#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/mission.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/crt_random.h"
#include "support/rect_shape.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace choosers_play_test {


using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::TasksListDifferences;
using testing_support::RectShape;
using testing_support::TestGameCreator;

namespace {

void load_settings()
{
    using namespace nelvo::brannoc::logic;
    screen_lx.load();
    screen_ly.load();
    num_lifes.load();
    auto_mission_complete.load();
    objs_box_search_size.load();
    error_fall_speed.load();
    click_error.load();
    error_for_foul.load();
}

// A fixture level started with the generator seeded 1 and three fouls left.
struct Played {
    TestGameCreator creator;
    Game game;

    explicit Played(const std::string& level)
    {
        load_settings();
        creator.use_fixture_descriptions();
        creator.level = std::string(BRANNOC_TEST_DATA) + "/levels/" + level;
        creator.start_state.fouls = 3;
        nelvo::srand(1);  // after the game seeded it, before the choice
        game.init(creator, nullptr);
        // The first frame files the objects for clicks, as the view runs it
        // before the player can click.
        game.update(0.02f);
    }

    // A click at the object's scene point, then a frame.
    void click(const MaterialObj& obj)
    {
        creator.cursor = static_cast<const RectShape&>(*obj.shape()).scene_point();
        game.on_click();
        game.update(0.02f);
    }

    std::vector<std::shared_ptr<MaterialObj>> material_objects() const
    {
        std::vector<std::shared_ptr<MaterialObj>> found;
        for (const auto& held : game.objects()) {
            auto obj = std::dynamic_pointer_cast<MaterialObj>(held);
            if (obj && !std::dynamic_pointer_cast<DynamicObj>(held))
                found.push_back(obj);
        }
        return found;
    }
};

} // namespace

TEST(ByKeysLevel, PlaysToItsEnd)
{
    Played level("by_keys");
    auto& game = level.game;
    ASSERT_NE(game.tasks_list(), nullptr);
    // The golden fill: cup_a, cup_b and spoon to find, rose a filler.
    ASSERT_EQ(level.material_objects().size(), 4u);
    EXPECT_EQ(game.tasks_list()->count(), 2u);
    EXPECT_EQ(game.tasks_list()->shown_tasks().size(), 1u);

    // Objects of the shown group first; each find is one object less.
    for (int finds = 0; finds < 3; ++finds) {
        std::shared_ptr<MaterialObj> wanted;
        for (const auto& obj : level.material_objects()) {
            if (game.tasks_list()->accepts(*obj)) {
                wanted = obj;
                break;
            }
        }
        ASSERT_NE(wanted, nullptr) << finds;
        EXPECT_EQ(game.mission()->state(), Mission::state_playing);
        level.click(*wanted);
        EXPECT_EQ(wanted->game(), nullptr) << wanted->name();  // taken
        game.tasks_list()->invalidate();
    }
    EXPECT_EQ(game.tasks_list()->remaining_count(), 0u);
    game.update(0.02f);
    EXPECT_EQ(game.mission()->state(), Mission::state_complete);
    EXPECT_EQ(game.fouls(), 3);
    // The filler is still there.
    ASSERT_EQ(level.material_objects().size(), 1u);
    EXPECT_EQ(level.material_objects().front()->name(), "rose");
}

TEST(SearchDifferencesLevel, PlaysToItsEnd)
{
    Played level("search_differences");
    auto& game = level.game;
    auto list = std::dynamic_pointer_cast<TasksListDifferences>(game.tasks_list());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->remaining(), 2u);
    ASSERT_EQ(game.windows().size(), 2u);

    // The golden fill: ten objects, book and torch in window 1 only.
    std::map<std::pair<std::string, float>, std::vector<std::shared_ptr<MaterialObj>>> spots;
    for (const auto& obj : level.material_objects())
        spots[{obj->name(), obj->placement().position.x}].push_back(obj);
    ASSERT_EQ(level.material_objects().size(), 10u);
    std::vector<std::shared_ptr<MaterialObj>> differences;
    for (const auto& [spot, objs] : spots) {
        if (objs.size() == 1)
            differences.push_back(objs.front());
    }
    ASSERT_EQ(differences.size(), 2u);

    // Each difference clicked in the window where it stands.
    std::uint32_t remaining = 2;
    for (const auto& difference : differences) {
        EXPECT_EQ(difference->placement().window_index, 1u) << difference->name();
        EXPECT_EQ(game.mission()->state(), Mission::state_playing);
        level.click(*difference);
        EXPECT_EQ(difference->game(), nullptr) << difference->name();
        EXPECT_EQ(list->remaining(), --remaining);
        game.tasks_list()->invalidate();
    }
    game.update(0.02f);
    EXPECT_EQ(game.tasks_list()->remaining_count(), 0u);
    EXPECT_EQ(game.mission()->state(), Mission::state_complete);
    EXPECT_EQ(game.fouls(), 3);
    EXPECT_EQ(level.material_objects().size(), 8u);  // the common objects stay
}

} // namespace choosers_play_test
