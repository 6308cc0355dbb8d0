// The by-title fixture level played to its end, headless, as the view would
// drive it: the cursor set to an object's scene point, a click, a frame. The
// level asks for three titles, two shown at a time, one place lies inside
// the cupboard (seen only while it is open), the small key is fixed on the
// scene, and the level ends with opening box1 with that key.
#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "logic/mission.h"
#include "logic/obj_data.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"

#include "nelvo/crt_random.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "support/files.h"
#include "support/rect_shape.h"
#include "support/test_game_creator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace by_title_play_test {

using nelvo::brannoc::logic::DynamicObj;
using nelvo::brannoc::logic::Game;
using nelvo::brannoc::logic::GameActionType;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Mission;
using nelvo::brannoc::logic::ObjData;
using nelvo::brannoc::logic::Point;
using testing_support::RectShape;
using testing_support::TestGameCreator;

namespace {

using Codes = std::vector<std::int32_t>;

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

struct Player {
    TestGameCreator& creator;
    Game& game;
    Codes expected;  // the action codes the rules call for, as the script goes

    std::shared_ptr<DynamicObj> dyn(const std::string& id) const { return game.find_dyn_obj(id).lock(); }
    bool cupboard_open() const { return game.dyn_obj_in_separate_window().lock() == dyn("cupboard"); }

    static Point scene_point(const MaterialObj& obj)
    {
        return static_cast<const RectShape&>(*obj.shape()).scene_point();
    }

    // The first plane is twice as wide as the window and starts centred, so
    // half the scene lies outside the window: a click there meets no window
    // and is a miss. The player scrolls first, bringing the object as near
    // the middle of the window as the plane's edges allow.
    void scroll_to(const MaterialObj& obj)
    {
        const auto& window = game.windows().window(0);
        game.update_planes(scene_point(obj).x - (window.x + window.w / 2));
        ASSERT_GE(game.windows().window_index(scene_point(obj)), 0) << obj.name() << " cannot be brought into view";
    }

    // A click at the object's scene point, then a frame.
    void click(const MaterialObj& obj)
    {
        scroll_to(obj);
        if (::testing::Test::HasFatalFailure())
            return;
        creator.cursor = scene_point(obj);
        game.on_click();
        game.update(0.02f);
    }

    // A wanted object of the level: a material object, no dynamic one,
    // that the tasks list accepts.
    std::shared_ptr<MaterialObj> wanted() const
    {
        for (const auto& held : game.objects()) {
            auto obj = std::dynamic_pointer_cast<MaterialObj>(held);
            if (!obj || std::dynamic_pointer_cast<DynamicObj>(held))
                continue;
            if (game.tasks_list()->accepts(*obj))
                return obj;
        }
        return nullptr;
    }

    void open_cupboard()
    {
        ASSERT_FALSE(cupboard_open());
        click(*dyn("cupboard"));
        expected.push_back(10);
        ASSERT_TRUE(cupboard_open());
    }

    // A click on the lantern, outside the window, closes the cupboard.
    void close_cupboard()
    {
        ASSERT_TRUE(cupboard_open());
        std::shared_ptr<DynamicObj> lantern;
        for (const auto& held : game.objects()) {
            auto obj = std::dynamic_pointer_cast<DynamicObj>(held);
            if (obj && obj->name() == "lantern")
                lantern = obj;
        }
        ASSERT_NE(lantern, nullptr);
        click(*lantern);
        expected.push_back(10);
        ASSERT_FALSE(cupboard_open());
    }

    // Finds one wanted object, opening or closing the cupboard as needed.
    void find_one()
    {
        auto obj = wanted();
        ASSERT_NE(obj, nullptr);
        const bool inside = obj->parent().lock() == dyn("cupboard");
        if (inside && !cupboard_open())
            open_cupboard();
        if (!inside && cupboard_open())
            close_cupboard();
        const std::uint32_t remaining = game.tasks_list()->remaining_count();
        click(*obj);
        expected.push_back(8);
        // The last task done: in the same frame the box wakes up.
        if (remaining == 1)
            expected.push_back(12);
        EXPECT_EQ(obj->game(), nullptr);  // gone at the end of the frame
        EXPECT_EQ(game.tasks_list()->remaining_count(), remaining - 1);
        game.tasks_list()->invalidate();  // the view redraws the list
    }

    // Every task left, each found within a bounded number of tries so that a
    // click that takes nothing fails the test instead of looping; the
    // cupboard is closed again at the end.
    void find_tasks()
    {
        for (int tries = 0; tries < 10 && game.tasks_list()->remaining_count() > 0; ++tries) {
            find_one();
            if (::testing::Test::HasFatalFailure())
                return;
        }
        ASSERT_EQ(game.tasks_list()->remaining_count(), 0u);
        if (cupboard_open())
            close_cupboard();
    }

    // The fixed key goes into the keys holder.
    void take_key()
    {
        std::shared_ptr<MaterialObj> key;
        for (const auto& held : game.objects()) {
            auto obj = std::dynamic_pointer_cast<MaterialObj>(held);
            if (obj && obj->name() == "key_small")
                key = obj;
        }
        ASSERT_NE(key, nullptr);
        click(*key);
        expected.push_back(8);
        EXPECT_TRUE(game.keys_holder().contains("key_small"));
    }

    // The box, awake since the last task, uses the key (9). The frame after
    // the click runs during the view's animation: the box sleeps (no second
    // action 12) and stays closed.
    std::shared_ptr<DynamicObj> unlock_box()
    {
        auto box = dyn("box1");
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        EXPECT_TRUE(box->active());
        click(*box);
        expected.push_back(9);
        EXPECT_FALSE(game.keys_holder().contains("key_small"));
        EXPECT_FALSE(box->active());
        EXPECT_EQ(box->current_state(), 0u);
        return box;
    }

    // Once the view has shown the opening, the next frame opens the box (10)
    // and completes the mission.
    void open_box(DynamicObj& box)
    {
        EXPECT_TRUE(creator.complete_unlock());
        game.update(0.02f);
        expected.push_back(10);
        EXPECT_EQ(box.current_state(), 1u);
        EXPECT_EQ(game.mission()->state(), Mission::state_complete);
    }

    // From wherever the level stands to its end.
    void finish()
    {
        find_tasks();
        if (::testing::Test::HasFatalFailure())
            return;
        take_key();
        if (::testing::Test::HasFatalFailure())
            return;
        if (auto box = unlock_box())
            open_box(*box);
        EXPECT_EQ(creator.action_codes(), expected);
    }
};

struct ByTitle {
    TestGameCreator creator;
    Game game;

    ByTitle()
    {
        load_settings();
        creator.use_fixture_descriptions();
        creator.level = std::string(BRANNOC_TEST_DATA) + "/levels/by_title";
        creator.start_state.fouls = 3;
        nelvo::srand(1);  // after the game seeded it, before the choice
        game.init(creator, nullptr);
        // The view runs a frame before it hands on any click: the spatial
        // index is filled at the end of a frame.
        game.update(0.02f);
    }
};

std::string save(Game& game)
{
    nelvo::io::MemBuf buffer;
    nelvo::io::OStream out(&buffer);
    game.save(out);
    EXPECT_EQ(out.state(), 0u);
    return buffer.str();
}

// With BRANNOC_WRITE_SAVE_SEEDS naming a folder, the saves become seeds of
// the saved-game fuzz target (its first byte 0: failures throw).
void write_seed(const std::string& name, const std::string& bytes)
{
    if (const char* folder = std::getenv("BRANNOC_WRITE_SAVE_SEEDS"))
        testing_support::write_bytes(std::string(folder) + "/" + name, std::string(1, '\0') + bytes);
}

} // namespace

TEST(ByTitleLevel, PlaysToItsEnd)
{
    ByTitle level;
    Player player{level.creator, level.game, {5}};
    EXPECT_EQ(level.creator.action_codes(), player.expected);
    EXPECT_EQ(level.game.fouls(), 3);
    EXPECT_EQ(level.game.tasks_list()->count(), 3u);
    EXPECT_EQ(level.game.tasks_list()->shown_tasks().size(), 2u);
    // The box waits for the tasks.
    EXPECT_FALSE(player.dyn("box1")->active());
    write_seed("start.sav", save(level.game));

    player.finish();
    // Seeded 1, the list holds cup_a, key_small, plate, rose (in the
    // cupboard), feather: cup_a (8), plate (8), the cupboard opens (10), rose
    // (8) is the last task and box1 wakes (12), the lantern's click closes
    // the cupboard (10), the key (8), the unlock (9), the box opens (10).
    EXPECT_EQ(level.creator.action_codes(), (Codes{5, 8, 8, 10, 8, 12, 10, 8, 9, 10}));
    EXPECT_EQ(level.game.fouls(), 3);
    write_seed("complete.sav", save(level.game));
}

TEST(ByTitleLevel, ASaveInTheMiddleReadsBackAndPlaysOn)
{
    ByTitle level;
    Player player{level.creator, level.game, {5}};
    player.find_one();
    player.find_one();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    if (!player.cupboard_open())
        player.open_cupboard();
    ASSERT_EQ(level.game.tasks_list()->remaining_count(), 1u);
    const std::size_t objects = level.game.objects().size();
    const std::string bytes = save(level.game);
    write_seed("middle.sav", bytes);

    TestGameCreator& creator = level.creator;
    creator.calls.clear();
    creator.actions.clear();
    creator.added.clear();
    std::vector<std::size_t> added_at_action_5;
    creator.listeners.subscribe(GameActionType::objects_created,
                                [&](const auto&) { added_at_action_5.push_back(creator.added.size()); });

    Game restored;
    {
        nelvo::io::MemBuf buffer;
        buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        nelvo::io::IStream in(&buffer);
        restored.init(creator, &in);
        EXPECT_EQ(std::count(creator.calls.begin(), creator.calls.end(), TestGameCreator::create_mission_call), 0);
        EXPECT_EQ(std::count(creator.calls.begin(), creator.calls.end(), TestGameCreator::level_start_state_call),
                  0);
        EXPECT_EQ(creator.action_codes(), (Codes{5}));
        EXPECT_EQ(added_at_action_5, (std::vector<std::size_t>{objects}));
        // The window's object is the cupboard of the list; the two objects
        // found are not there.
        auto window = restored.dyn_obj_in_separate_window().lock();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window, restored.find_dyn_obj("cupboard").lock());
        EXPECT_EQ(restored.objects().size(), objects);
        EXPECT_EQ(restored.tasks_list()->remaining_count(), 1u);
        EXPECT_EQ(save(restored), bytes);
    }

    // The stream is gone; after the view's first frame the restored game
    // plays to its end.
    restored.update(0.02f);
    Player next{creator, restored, {5}};
    next.finish();
}

// A click on the box while the view still shows its opening finds it asleep:
// it is a miss, and the end of the animation opens the box once, for good.
TEST(ByTitleLevel, TheBoxSleepsDuringItsUnlockAnimation)
{
    ByTitle level;
    Player player{level.creator, level.game, {5}};
    player.find_tasks();
    player.take_key();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto box = player.unlock_box();
    ASSERT_NE(box, nullptr);
    player.click(*box);
    player.expected.push_back(20);
    EXPECT_EQ(box->current_state(), 0u);
    player.open_box(*box);
    level.game.update(0.02f);
    EXPECT_EQ(box->current_state(), 1u);
    EXPECT_EQ(level.creator.action_codes(), player.expected);
}

} // namespace by_title_play_test
