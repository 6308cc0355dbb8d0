// The fixture levels played to the end headless, with the generator seeded
// 1: a script of objects to click, each clicked at its own point, with a
// frame after every click and the tasks list invalidated after every take,
// as the view does.
#include "logic/Game.h"
#include "logic/game_action.h"
#include "logic/mission.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/crt_random.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace play_through_test {

using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::TasksListPairs;

namespace {

std::string level_path(const char* name) { return std::string(BRANNOC_TEST_DATA) + "/levels/" + name; }

class PlayThrough : public ::testing::Test {
protected:
    static constexpr std::int32_t fouls = 3;

    void SetUp() override
    {
        for (auto* setting : {&nelvo::brannoc::logic::click_error, &nelvo::brannoc::logic::error_for_foul,
                              &nelvo::brannoc::logic::error_fall_speed})
            setting->load();
        nelvo::brannoc::logic::objs_box_search_size.load();
        nelvo::brannoc::logic::auto_mission_complete.load();
        nelvo::brannoc::logic::screen_lx.load();
        nelvo::brannoc::logic::screen_ly.load();
    }

    // Starts the level; the game seeds the generator when it is made, so the
    // seed goes in between.
    void start(const char* level)
    {
        creator.use_fixture_descriptions();
        creator.level = level_path(level);
        creator.start_state.fouls = fouls;
        nelvo::srand(1);
        game.init(creator, nullptr);
        ASSERT_NE(game.tasks_list(), nullptr);
        ASSERT_EQ(game.mission()->state(), Mission::state_playing);
    }

    // The object of that name at x, still in the level.
    std::shared_ptr<MaterialObj> obj(const std::string& name, float x)
    {
        for (const auto& o : game.objects()) {
            auto material = std::dynamic_pointer_cast<MaterialObj>(o);
            if (material && material->name() == name && material->placement().position.x == x &&
                !game.pending_removal(material.get()))
                return material;
        }
        return nullptr;
    }

    // Clicks at the object's point, then runs a frame; answers how many
    // objects the click took.
    std::size_t click(const std::string& name, float x)
    {
        const auto target = obj(name, x);
        EXPECT_NE(target, nullptr) << name << "@" << x;
        if (!target)
            return 0;
        const std::size_t before = taken();
        game.update(0);
        creator.cursor = target->placement().position;
        game.on_click();
        const std::size_t count = taken() - before;
        if (count > 0)
            game.tasks_list()->invalidate();
        game.update(0);
        return count;
    }

    std::size_t taken() const
    {
        std::size_t n = 0;
        for (const auto code : creator.action_codes())
            n += code == static_cast<std::int32_t>(GameActionType::take_obj) ? 1 : 0;
        return n;
    }

    std::size_t bad_clicks() const
    {
        std::size_t n = 0;
        for (const auto code : creator.action_codes())
            n += code == static_cast<std::int32_t>(GameActionType::bad_click) ? 1 : 0;
        return n;
    }

    bool wanted(const std::string& name, float x)
    {
        const auto target = obj(name, x);
        return target && game.tasks_list()->accepts(*target);
    }

    void expect_complete()
    {
        EXPECT_EQ(game.tasks_list()->remaining_count(), 0u);
        EXPECT_EQ(game.mission()->state(), Mission::state_complete);
        EXPECT_EQ(game.fouls(), fouls);
    }

    testing_support::TestGameCreator creator;
    Game game;
};

struct Target {
    std::string name;
    float x;
};

} // namespace

TEST_F(PlayThrough, ByImage)
{
    start("by_image");
    // The fill: cup_a at 100 (turned), the candle at 700, candlestick at
    // 300, rose at 600, the filler torch at 200; two pictures shown at once.
    ASSERT_EQ(game.objects().size(), 5u);

    // The candlestick's picture is the lit one: the candle completes it.
    EXPECT_FALSE(wanted("candlestick", 300));
    EXPECT_EQ(click("candle", 700), 1u);
    EXPECT_TRUE(game.keys_holder().contains("candle"));
    EXPECT_EQ(click("candlestick", 300), 0u);
    EXPECT_FALSE(game.keys_holder().contains("candle"));
    EXPECT_EQ(bad_clicks(), 0u);

    // Each picture when it is shown; the torch is never asked for.
    EXPECT_FALSE(wanted("torch", 200));
    std::vector<Target> left{{"cup_a", 100}, {"candlestick", 300}, {"rose", 600}};
    while (!left.empty()) {
        auto next = left.begin();
        while (next != left.end() && !wanted(next->name, next->x))
            ++next;
        ASSERT_NE(next, left.end()) << "nothing shown is in the level";
        EXPECT_EQ(click(next->name, next->x), 1u) << next->name;
        left.erase(next);
    }
    EXPECT_EQ(bad_clicks(), 0u);
    expect_complete();
}

TEST_F(PlayThrough, SearchPairsInBothTaskModes)
{
    // Both levels: cup_a at 600 and cup_b at 500, candlesticks at 300 and
    // 100, and a filler at 200 (clock in task mode titles, torch in num).
    for (const char* level : {"search_pairs", "search_pairs_num"}) {
        SCOPED_TRACE(level);
        creator.actions.clear();
        start(level);
        ASSERT_EQ(game.objects().size(), 5u);
        EXPECT_NE(obj(std::string(level) == "search_pairs" ? "clock" : "torch", 200), nullptr);
        const std::vector<std::pair<Target, Target>> pairs{{{"cup_a", 600}, {"cup_b", 500}},
                                                          {{"candlestick", 300}, {"candlestick", 100}}};
        std::size_t bad = 0;
        for (const auto& [first, second] : pairs) {
            // Selecting the first is a bad click; the second takes both.
            EXPECT_EQ(click(first.name, first.x), 0u);
            EXPECT_EQ(bad_clicks(), ++bad);
            EXPECT_EQ(game.pairs_procedure().selected().lock(), obj(first.name, first.x));
            EXPECT_EQ(click(second.name, second.x), 2u);
            EXPECT_EQ(bad_clicks(), bad);
            // The meter falls before the next pair.
            game.update(3.0f);
        }
        const auto list = std::dynamic_pointer_cast<TasksListPairs>(game.tasks_list());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->remaining(), 0u);
        expect_complete();
    }
}

} // namespace play_through_test
