// The tutor's real lessons over the demo levels, played on the game screen
// (its loading screen runs a worker thread) by a player who has not been
// taught them, and over the mini-game screen: when each lesson shows, what
// it points at and keeps light, and what teaches it.
#include "gui/tutor/tutor_lessons.h"

#include "gui/tutor/empty_screen.h"
#include "gui/scene/fairy_renderer.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/interface.h"
#include "gui/scene/lighting.h"
#include "gui/minigame/minigame_makers.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/compound_obj.h"
#include "logic/dynamic_obj.h"
#include "logic/keys_holder.h"
#include "logic/placed_obj.h"
#include "logic/objs_data_manager.h"
#include "nelvo/brisko/mini_game.h"
#include "nelvo/brisko/skin.h"
#include "support/minigame_harness.h"
#include "support/quiet_tutor.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

namespace tutor_lessons_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using nelvo::brannoc::Tutor;
using nelvo::brannoc::TutorLesson;
using Point = nelvo::math::Point2<int>;
using Type = logic::GameActionType;

const std::string levels = "data/logic/levels/";

std::u16string skin_text(const std::string& key) { return nelvo::brisko::skin()->text(key); }

// A profile taught every lesson but those named.
std::shared_ptr<core::Profile> learner(core::SingleSession& session, std::initializer_list<std::uint32_t> untaught)
{
    auto bea = std::make_shared<core::Profile>("Bea");
    session.profiles().add_profile(bea);
    session.set_current_profile(bea);
    // Fouls to spare, as the fixture's own player has: none fails the level.
    bea->campaign_player()->group_state.num_fouls = 5;
    const std::set<std::uint32_t> open(untaught);
    for (std::uint32_t id = 0; id <= testing_support::last_lesson_id; ++id)
        if (!open.count(id))
            bea->campaign_player()->set_lesson_taught(id);
    return bea;
}

class LessonsThreads : public testing_support::GameScreenFixture {
protected:
    // The level played by a player who still has the lessons untaught to
    // learn.
    void play_as_learner(const std::string& level, std::initializer_list<std::uint32_t> untaught)
    {
        bea = learner(session(), untaught);
        player = bea->campaign_player().get();
        target.Allocate(800, 600);
        play(core::LevelID(0, 0, 0), levels + level);
    }
    // One step of the level, drawn (the interface learns its tasks column's
    // elements as it draws).
    void frame()
    {
        step();
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    // Frames until done answers true; false when it never did. Lessons
    // that do not look at the tasks column run faster undrawn.
    bool frames_until(const std::function<bool()>& done, int limit, bool drawn = true)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            if (drawn)
                frame();
            else
                step();
        }
        return done();
    }
    gui::EmptyScreen* lesson_screen() const { return dynamic_cast<gui::EmptyScreen*>(system()->top_screen()); }
    bool showing() { return lesson_screen() != nullptr; }
    template <class Lesson>
    Lesson& lesson(std::uint32_t id) const
    {
        for (const auto& held : desktop()->tutor().lessons())
            if (held->id() == id)
                return dynamic_cast<Lesson&>(*held);
        throw std::runtime_error("no lesson " + std::to_string(id));
    }
    float clock() const { return desktop()->game().time(); }
    bool paused() const { return desktop()->is_game_paused(); }
    void dispatch(Type type, std::shared_ptr<logic::GameActionData> data = nullptr)
    {
        session().action_listeners().dispatch(logic::GameAction(type, std::move(data)));
    }
    // Closes every tooltip of the lesson screen on top and lets it pop;
    // answers the tutor clock at the close.
    float close_lesson_screen()
    {
        gui::EmptyScreen* screen = lesson_screen();
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return clock();
        const float closed_at = clock();
        for (const auto& tooltip : screen->tooltips())
            tooltip->close();
        frame();
        frame();
        EXPECT_NE(lesson_screen(), screen);
        return closed_at;
    }
    // The lesson's tooltip that the top lesson screen shows.
    bool shows_last_of(const TutorLesson& shown)
    {
        const gui::EmptyScreen* screen = lesson_screen();
        return screen && screen->tooltips().size() == 1 && !shown.tooltips().empty() &&
               screen->tooltips().front() == shown.tooltips().back();
    }
    // The game's pause counter is at rest.
    void expect_counter_at_rest()
    {
        EXPECT_FALSE(paused());
        desktop()->pause_game();
        EXPECT_TRUE(paused());
        desktop()->resume_game();
        EXPECT_FALSE(paused());
    }

    std::shared_ptr<core::Profile> bea;
    Vivra::MemoryImage target;
};

TEST_F(LessonsThreads, TheLevelListHoldsSixteenLessonsInPriorityOrder)
{
    play_as_learner("by_title_1", {});
    std::vector<std::uint32_t> ids;
    for (const auto& held : desktop()->tutor().lessons())
        ids.push_back(held->id());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 10, 19, 11, 12, 13, 14, 15, 16, 17, 18, 20}));
    EXPECT_TRUE(lesson<nelvo::brannoc::TutorLesson_CompoundObj>(13).targets().empty());
    EXPECT_THROW(lesson<nelvo::brannoc::TutorLesson_LightingObj>(17).make_tooltips(), std::exception);

    std::vector<std::uint32_t> mini;
    for (const auto& held : nelvo::brannoc::make_mini_game_lessons())
        mini.push_back(held->id());
    EXPECT_EQ(mini, (std::vector<std::uint32_t>{6, 7, 8, 9}));
}

// The pairs search: its own tasks lesson only, once the column's first
// element is fully opaque; back after the intervals when closed; taught by a
// take in its mode.
TEST_F(LessonsThreads, TheTasksLessonOfTheModeWaitsForItsColumnAndATakeThereTeachesIt)
{
    play_as_learner("search_pairs_1", {1, 2, 3, 4});
    auto& pairs = lesson<nelvo::brannoc::TutorLesson_TasksList>(2);
    auto& by_title = lesson<nelvo::brannoc::TutorLesson_TasksList>(1);
    EXPECT_EQ(pairs.mode(), 1);
    const gui::Interface& panel = desktop()->interface();
    // Nothing drawn yet: the column is empty, the lesson waits.
    ASSERT_EQ(panel.tasks_list_size(), 0);
    EXPECT_TRUE(pairs.targets().empty());

    bool opaque_when_shown = false;
    ASSERT_TRUE(frames_until(
        [&] {
            opaque_when_shown = panel.tasks_list_size() > 0 && panel.tasks_list_alpha(0) == 255;
            return showing();
        },
        300));
    EXPECT_TRUE(opaque_when_shown);
    ASSERT_EQ(lesson_screen()->tooltips().size(), 1u);
    EXPECT_EQ(lesson_screen()->tooltips(), pairs.tooltips());
    EXPECT_TRUE(by_title.tooltips().empty());
    // The column stays light: its picture at the common skin's place.
    const nelvo::brannoc::TutorRegion& region = pairs.tooltips().front()->region();
    ASSERT_NE(region.image, nullptr);
    EXPECT_EQ(region.position, nelvo::brisko::common_skin()->position("menu/game/interface/tasks_list/region_without_dark"));
    EXPECT_EQ(region.position, Point(566, 4));
    const nelvo::math::Box column = panel.tasks_list_rect();
    EXPECT_EQ(*pairs.target_point(), Point((column.left + column.right) / 2, (column.top + column.bottom) / 2));
    EXPECT_EQ(pairs.text(), skin_text("menu/tutor/search_pairs"));
    EXPECT_NE(pairs.text(), u"menu/tutor/search_pairs");

    // Closed without a take: back no sooner than the tutor's 10 s (which
    // covers the 3 s remind interval).
    const float closed_at = close_lesson_screen();
    EXPECT_FLOAT_EQ(pairs.next_time(), closed_at + 3.0f);
    ASSERT_TRUE(frames_until([&] { return showing(); }, 400));
    EXPECT_GE(clock() - closed_at, 10.0f - 0.001f);
    EXPECT_LT(clock() - closed_at, 10.1f);
    EXPECT_TRUE(shows_last_of(pairs));

    // A take in this mode teaches it and closes its tooltip; the search by
    // title's lesson learns nothing from it.
    logic::MaterialObj* taken = nullptr;
    for (const auto& obj : desktop()->game().objects())
        if (!taken)
            taken = dynamic_cast<logic::MaterialObj*>(obj.get());
    dispatch(Type::take_obj, std::make_shared<logic::GameActionTakeObj>(taken, false));
    EXPECT_FALSE(pairs.to_teach());
    EXPECT_TRUE(player->is_lesson_taught(2));
    EXPECT_TRUE(by_title.to_teach());
    EXPECT_FALSE(player->is_lesson_taught(1));
    frame();
    frame();
    EXPECT_FALSE(showing());
    expect_counter_at_rest();
}

TEST_F(LessonsThreads, TheTimeLessonComesAt30SecondsAndTheFoulsPanelAt90BothTaughtWhenClosed)
{
    play_as_learner("by_title_1", {18, 19});
    ASSERT_TRUE(frames_until([&] { return showing(); }, 1200, false));
    auto& time = lesson<nelvo::brannoc::TutorLesson_Time>(18);
    EXPECT_EQ(lesson_screen()->tooltips(), time.tooltips());
    EXPECT_GE(clock(), 30.0f);
    EXPECT_LT(clock(), 30.1f);
    EXPECT_EQ(time.tooltips().front()->region().position, Point(470, 4));
    EXPECT_NE(time.tooltips().front()->region().image, nullptr);
    EXPECT_TRUE(time.to_teach());
    close_lesson_screen();
    EXPECT_TRUE(player->is_lesson_taught(18));

    ASSERT_TRUE(frames_until([&] { return showing(); }, 2400, false));
    auto& ghosts = lesson<nelvo::brannoc::TutorLesson_Ghosts>(19);
    EXPECT_EQ(lesson_screen()->tooltips(), ghosts.tooltips());
    EXPECT_GE(clock(), 90.0f);
    EXPECT_EQ(ghosts.tooltips().front()->region().position, Point(452, 24));
    const nelvo::math::Box fouls = desktop()->interface().fouls_rect();
    EXPECT_EQ(*ghosts.target_point(), Point((fouls.left + fouls.right) / 2, (fouls.top + fouls.bottom) / 2));
    close_lesson_screen();
    EXPECT_TRUE(player->is_lesson_taught(19));
    expect_counter_at_rest();
}

TEST_F(LessonsThreads, TheTipLessonComes10SecondsAfterTheObjectsAnd180AfterATakeOrATipAndIsNeverTaught)
{
    play_as_learner("by_title_1", {11});
    auto& tip = lesson<nelvo::brannoc::TutorLesson_Tip>(11);
    EXPECT_FLOAT_EQ(tip.next_time(), 10.0f);  // the objects were made at 0
    ASSERT_TRUE(frames_until([&] { return showing(); }, 400));
    EXPECT_GE(clock(), 10.0f);
    EXPECT_LT(clock(), 10.1f);
    EXPECT_EQ(lesson_screen()->tooltips(), tip.tooltips());
    // The region is a copy of the button's normal look, at its corner.
    const nelvo::brannoc::TutorRegion& region = tip.tooltips().front()->region();
    const nelvo::math::Box button = desktop()->interface().tip_button_rect();
    EXPECT_EQ(region.position, Point(button.left, button.top));
    const Vivra::MemoryImage* normal =
        desktop()->interface().tip_button().look_image(nelvo::brisko::ButtonLook::normal);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(region.image, nullptr);
    EXPECT_NE(region.image.get(), normal);
    EXPECT_EQ(region.image->Width(), normal->Width());

    const float closed_at = close_lesson_screen();
    EXPECT_FLOAT_EQ(tip.next_time(), closed_at + 180.0f);
    EXPECT_FALSE(player->is_lesson_taught(11));
    EXPECT_TRUE(tip.to_teach());
    for (int i = 0; i < 30; ++i)
        frame();
    dispatch(Type::take_obj, std::make_shared<logic::GameActionTakeObj>(nullptr, false));
    EXPECT_FLOAT_EQ(tip.next_time(), clock() + 180.0f);
    for (int i = 0; i < 30; ++i)
        frame();
    dispatch(Type::tip_used);
    EXPECT_FLOAT_EQ(tip.next_time(), clock() + 180.0f);
    // Objects made again (a restart): 10 s from then.
    dispatch(Type::objects_created, std::make_shared<logic::GameActionData>());
    EXPECT_FLOAT_EQ(tip.next_time(), clock() + 10.0f);
}

// With every lesson taught but the tip (which never records itself), a
// level shows the tip lesson and nothing else.
TEST_F(LessonsThreads, AfterEveryOtherLessonOnlyTheTipLessonShows)
{
    play_as_learner("by_title_1", {11});
    for (int shown = 0; shown < 2; ++shown) {
        ASSERT_TRUE(frames_until([&] { return showing(); }, 7000, false)) << shown;
        EXPECT_TRUE(shows_last_of(lesson<nelvo::brannoc::TutorLesson_Tip>(11)));
        close_lesson_screen();
    }
    EXPECT_GE(clock(), 190.0f);
    for (std::uint32_t id = 0; id <= testing_support::last_lesson_id; ++id)
        EXPECT_EQ(player->is_lesson_taught(id), id != 11) << id;
}

// The bad click that would reach the warning level is free while the lesson
// is untaught; the lesson then shows and holds a second pause.
TEST_F(LessonsThreads, TheBadClickAtTheWarningLevelIsFreeOnceAndTheLessonHoldsASecondPause)
{
    play_as_learner("by_title_1", {0});
    logic::Game& game = desktop()->game();
    auto& bad_clicks = lesson<nelvo::brannoc::TutorLesson_BadClicks>(0);
    auto bad_click = [&] {
        auto data = std::make_shared<logic::GameActionData_BadClick>();
        game.send_action(Type::bad_click, data);
        return data->counts_as_error;
    };
    game.error_add();  // 2.0: below the warning level of 5.0 − 2.0
    EXPECT_TRUE(bad_click());
    EXPECT_TRUE(bad_clicks.targets().empty());
    game.error_add();  // 4.0
    EXPECT_FALSE(bad_click());
    EXPECT_FALSE(bad_clicks.lets_bad_click_count());
    EXPECT_FALSE(showing());

    desktop()->tutor().update();
    EXPECT_FALSE(bad_clicks.to_teach());
    EXPECT_TRUE(player->is_lesson_taught(0));
    ASSERT_TRUE(frames_until([&] { return showing(); }, 3));
    ASSERT_EQ(lesson_screen()->tooltips(), bad_clicks.tooltips());
    // The next bad click counts.
    EXPECT_TRUE(bad_click());

    // Two pauses: the tooltip gives its own back as it closes, the screen
    // the tutor's as it pops.
    desktop()->resume_game();
    EXPECT_TRUE(paused());
    desktop()->pause_game();
    lesson_screen()->tooltips().front()->close();
    EXPECT_TRUE(paused());
    frame();
    frame();
    EXPECT_FALSE(showing());
    expect_counter_at_rest();
}

// The ghost and fairy lessons start over another lesson's screen; a fairy
// partly off the screen is waited for.
TEST_F(LessonsThreads, GhostAndFairyLessonsStackOverAnotherLessonAndWaitForAWholeFairy)
{
    play_as_learner("by_title_1", {10, 11, 20});
    ASSERT_TRUE(frames_until([&] { return showing(); }, 400));
    gui::EmptyScreen* tip_screen = lesson_screen();
    ASSERT_EQ(tip_screen->tooltips(), lesson<nelvo::brannoc::TutorLesson_Tip>(11).tooltips());

    // Play is paused under the lesson screen, so the desktop asks the tutor
    // nothing; the tutor asked now stacks the ghost lesson over it.
    dispatch(Type::ghost_appeared);
    desktop()->tutor().update();
    ASSERT_TRUE(frames_until([&] { return lesson_screen() != tip_screen; }, 3));
    gui::EmptyScreen* ghost_screen = lesson_screen();
    ASSERT_NE(ghost_screen, tip_screen);
    EXPECT_EQ(ghost_screen->tooltips(), lesson<nelvo::brannoc::TutorLesson_Ghost>(10).tooltips());
    EXPECT_TRUE(player->is_lesson_taught(10));

    // The fairy comes in from beyond an edge.
    auto fairy = std::make_shared<gui::FairyRenderer>(desktop());
    desktop()->add_renderer(fairy);
    dispatch(Type::fairy_appear, std::make_shared<gui::GameActionData_Fairy>(fairy));
    auto& fairy_lesson = lesson<nelvo::brannoc::TutorLesson_Fairy>(20);
    const nelvo::math::Dimensions2<int> size = fairy->image_size();
    ASSERT_GT(size.width, 0);
    fairy->movement().set_position({float(size.width / 2 - 1), 300.0f});
    EXPECT_TRUE(fairy_lesson.targets().empty());
    fairy->movement().set_position({400.0f, float(600 - size.height / 2)});
    EXPECT_TRUE(fairy_lesson.targets().empty());
    fairy->movement().set_position({400.7f, 300.9f});
    desktop()->tutor().update();
    ASSERT_TRUE(frames_until([&] { return lesson_screen() != ghost_screen; }, 3));
    gui::EmptyScreen* fairy_screen = lesson_screen();
    ASSERT_NE(fairy_screen, ghost_screen);
    ASSERT_EQ(fairy_screen->tooltips(), fairy_lesson.tooltips());
    EXPECT_TRUE(player->is_lesson_taught(20));
    const nelvo::brannoc::TutorRegion& region = fairy_screen->tooltips().front()->region();
    ASSERT_NE(region.image, nullptr);
    EXPECT_EQ(region.position, Point(400 - region.image->CelWidth() / 2, 300 - region.image->CelHeight() / 2));

    // Three screens, three pauses: play resumes once all have closed.
    close_lesson_screen();
    close_lesson_screen();
    EXPECT_TRUE(paused());
    close_lesson_screen();
    EXPECT_FALSE(showing());
    fairy->movement().set_position({-100.0f, -100.0f});
    expect_counter_at_rest();
}

// The candlestick, its part (the candle) and its igniter (the match).
class ObjectLessonsThreads : public LessonsThreads {
protected:
    std::shared_ptr<logic::MaterialObj> place(const std::string& name, float x, float y)
    {
        logic::AnimationKey key(0, 0, {x, y}, 1000, true);
        key.object_quad.set_rect({40.0f, 40.0f}, {0.0f, 0.0f});
        return std::dynamic_pointer_cast<logic::MaterialObj>(
            logic::create_obj(desktop()->game(), logic::PlacedObj(name, "", {0, 0}, key, "", {}, false)));
    }
};

TEST_F(ObjectLessonsThreads, TheCandlestickWaitsForItsCandleThenItsMatchAndACompoundChangeClosesWithoutDelay)
{
    play_as_learner("by_title_1", {14});
    auto candlestick = std::dynamic_pointer_cast<logic::CompoundObj>(place("candlestick", 400.0f, 300.0f));
    ASSERT_NE(candlestick, nullptr);
    dispatch(Type::objects_created, std::make_shared<logic::GameActionData>());
    auto& lesson14 = lesson<nelvo::brannoc::TutorLesson_Obj>(14);
    ASSERT_EQ(lesson14.target_name(), "candlestick");
    ASSERT_EQ(lesson14.target(), candlestick);
    // Not drawn yet: silent.
    EXPECT_TRUE(lesson14.targets().empty());
    frame();
    ASSERT_TRUE(candlestick->shape()->is_ready());
    // No candle held: silent.
    EXPECT_TRUE(lesson14.targets().empty());
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_FALSE(showing());

    logic::KeysHolder& keys = desktop()->game().keys_holder();
    keys.set_keys({{"candle", 1}});
    ASSERT_TRUE(frames_until([&] { return showing(); }, 3));
    ASSERT_EQ(lesson_screen()->tooltips(), lesson14.tooltips());
    EXPECT_EQ(lesson14.text(), skin_text("menu/tutor/candlestick"));
    const logic::Box box = candlestick->shape()->bounding_box();
    EXPECT_EQ(lesson14.point(), Point(int((box.left + box.right) * 0.5f), int((box.top + box.bottom) * 0.5f)));
    const nelvo::brannoc::TutorRegion region = lesson14.tooltips().front()->region();
    ASSERT_NE(region.image, nullptr);
    // Anchored: the point is lit while the tooltip is open.
    EXPECT_EQ(desktop()->lighting().light_points().size(), 1u);

    // Closed by the player: the remind delay holds it back.
    lesson14.tooltips().front()->close();
    EXPECT_TRUE(desktop()->lighting().light_points().empty());
    EXPECT_TRUE(lesson14.targets().empty());
    EXPECT_FLOAT_EQ(lesson14.next_time(), clock() + 3.0f);
    ASSERT_TRUE(frames_until([&] { return !showing(); }, 3));
    ASSERT_TRUE(frames_until([&] { return showing(); }, 400));
    ASSERT_TRUE(shows_last_of(lesson14));
    const float remind_after = lesson14.next_time();

    // The candle goes in: the compound change closes the tooltip without the
    // delay, and the lesson, not taught, now speaks of the match at once.
    ASSERT_TRUE(candlestick->on_click());
    EXPECT_TRUE(lesson14.tooltips().empty());
    EXPECT_TRUE(lesson14.to_teach());
    EXPECT_EQ(lesson14.next_time(), remind_after);
    keys.set_keys({{"match", 1}});
    {
        // Its new picture drawn, without a step of the tutor.
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    TutorLesson::Tooltips now = lesson14.targets();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(lesson14.text(), skin_text("menu/tutor/candlestick_with_candle"));
    EXPECT_NE(lesson14.text(), skin_text("menu/tutor/candlestick"));
    now.front()->close();
    // Without the match it is silent again.
    keys.set_keys({});
    EXPECT_TRUE(lesson14.targets().empty());
    frame();
    frame();
    EXPECT_FALSE(showing());

    // Lighting it teaches the lesson.
    dispatch(Type::light_source_changed, std::make_shared<logic::GameActionLightSourceChange>(candlestick));
    EXPECT_TRUE(player->is_lesson_taught(14));
    EXPECT_TRUE(desktop()->lighting().light_points().empty());
}

TEST_F(ObjectLessonsThreads, TheMatchIsPointedAtUntilTakenAndAnInvisibleOneIsNot)
{
    play_as_learner("by_title_1", {16});
    auto hidden = place("match", 100.0f, 300.0f);
    hidden->placement().visible = false;
    dispatch(Type::objects_created, std::make_shared<logic::GameActionData>());
    auto& match = lesson<nelvo::brannoc::TutorLesson_Obj>(16);
    EXPECT_EQ(match.target(), nullptr);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_FALSE(showing());

    auto shown = place("match", 400.0f, 300.0f);
    dispatch(Type::objects_created, std::make_shared<logic::GameActionData>());
    ASSERT_EQ(match.target(), shown);
    ASSERT_TRUE(frames_until([&] { return showing(); }, 5));
    EXPECT_EQ(match.text(), skin_text("menu/tutor/match"));
    close_lesson_screen();
    EXPECT_TRUE(match.to_teach());
    dispatch(Type::take_obj, std::make_shared<logic::GameActionTakeObj>(shown.get(), false));
    EXPECT_TRUE(player->is_lesson_taught(16));
}

// The dynamic-object lesson: silent before 15 s and while its object is
// not drawn; it follows the object made active and is taught by any next
// state. The level's fixed picture (a dynamic object of one state) is no
// object to open: never pointed at, and clicking it teaches nothing.
TEST_F(ObjectLessonsThreads, TheDynamicObjectLessonFollowsTheActiveObjectAndANextStateTeachesIt)
{
    play_as_learner("by_title_1", {12});
    auto& dyn = lesson<nelvo::brannoc::TutorLesson_DynObj>(12);
    // The level's picture is the game's first dynamic object, active, of
    // one state.
    const auto scene = desktop()->game().dyn_obj(0).lock();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->states().size(), 1u);
    EXPECT_EQ(dyn.current(), nullptr);
    dispatch(Type::dyn_obj_state_changed, std::make_shared<logic::GameActionData_DynObj>(scene));
    EXPECT_TRUE(dyn.to_teach());
    const auto two_states = [] {
        auto obj = std::make_shared<logic::DynamicObj>();
        obj->add_state({"closed", logic::AnimationKey(), false});
        obj->add_state({"open", logic::AnimationKey(), false});
        return obj;
    };
    auto door = two_states();
    auto chest = two_states();
    dispatch(Type::dyn_obj_activated, std::make_shared<logic::GameActionData_DynObj>(door));
    EXPECT_EQ(dyn.current(), door);
    dispatch(Type::dyn_obj_activated, std::make_shared<logic::GameActionData_DynObj>(chest));
    EXPECT_EQ(dyn.current(), chest);
    dispatch(Type::dyn_obj_activated, std::make_shared<logic::GameActionData_DynObj>(scene));
    EXPECT_EQ(dyn.current(), chest);
    // Objects made again: the leading run of active ones holds only the
    // picture, so the lesson keeps its object; without the picture active
    // the run is empty.
    dispatch(Type::objects_created, std::make_shared<logic::GameActionData>());
    EXPECT_EQ(dyn.current(), chest);
    scene->set_active(false);
    dispatch(Type::objects_created, std::make_shared<logic::GameActionData>());
    EXPECT_EQ(dyn.current(), chest);
    // Never drawn (it has no picture): silent past 15 s.
    ASSERT_TRUE(frames_until([&] { return clock() >= 16.0f; }, 600, false));
    EXPECT_TRUE(dyn.targets().empty());
    EXPECT_FALSE(showing());
    // The picture given a second state can be opened: made active, it is
    // drawn and pointed at.
    scene->add_state(scene->states().front());
    scene->set_active(true);
    EXPECT_EQ(dyn.current(), scene);
    ASSERT_TRUE(frames_until([&] { return showing(); }, 3));
    ASSERT_EQ(lesson_screen()->tooltips(), dyn.tooltips());
    const logic::Box box = scene->shape()->bounding_box();
    EXPECT_EQ(dyn.point(), Point(int((box.left + box.right) * 0.5f), int((box.top + box.bottom) * 0.5f)));
    EXPECT_EQ(desktop()->lighting().light_points().size(), 1u);
    dispatch(Type::dyn_obj_state_changed, std::make_shared<logic::GameActionData_DynObj>(door));
    EXPECT_TRUE(dyn.tooltips().empty());
    EXPECT_TRUE(desktop()->lighting().light_points().empty());
    EXPECT_FALSE(dyn.to_teach());
    EXPECT_TRUE(player->is_lesson_taught(12));
}

// The mini-game lessons, in Scene 10's mini-game form: the test dispatches
// the games' notices.
class DoubleGame : public nelvo::brisko::MiniGameBase {
public:
    void create(const std::shared_ptr<nelvo::brisko::MiniGameSettingsBase>&) override {}
    void destroy() override {}
    void draw(Vivra::Graphics*) override {}
    void on_select_press() override {}
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}
    bool is_complete() override { return false; }
    void on_update(float) override {}
};

class MiniGameLessons : public testing_support::MiniGameHarness {
protected:
    void SetUp() override
    {
        MiniGameHarness::SetUp();
        write_list("<mini_games>\n  <g screen_skin_name=\"minigames/gears\"/>\n</mini_games>\n");
        gui::set_minigame_maker_for_testing("gears", [this](const gui::MiniGameArgs&) {
            gui::MadeMiniGame made;
            auto game = std::make_unique<DoubleGame>();
            hosted = game.get();
            made.game = std::move(game);
            made.settings = std::make_shared<nelvo::brisko::MiniGameSettingsBase>();
            return made;
        });
        // The screen's own tutor was made for the harness's player, who
        // knows every lesson; this one is made for a learner.
        open("gears", "g");
        bea = learner(*session, {6, 7, 8, 9});
        tutor = std::make_unique<Tutor>(&controller(), nullptr, screen.get());
    }
    void TearDown() override
    {
        tutor.reset();
        MiniGameHarness::TearDown();
    }
    nelvo::brannoc::TutorLesson_MiniGame& lesson(std::uint32_t id) const
    {
        for (const auto& held : tutor->lessons())
            if (held->id() == id)
                return dynamic_cast<nelvo::brannoc::TutorLesson_MiniGame&>(*held);
        throw std::runtime_error("no lesson " + std::to_string(id));
    }
    gui::EmptyScreen* lesson_screen() { return dynamic_cast<gui::EmptyScreen*>(top()); }
    void dispatch(Type type) { session->action_listeners().dispatch(logic::GameAction(type, nullptr)); }
    // A frame with the tutor's step, as the screen's own tutor gets it.
    void tutor_frame()
    {
        tutor->update();
        frames(1);
    }

    DoubleGame* hosted = nullptr;
    std::shared_ptr<core::Profile> bea;
    std::unique_ptr<Tutor> tutor;
};

TEST_F(MiniGameLessons, AClosedLessonComesBackAfterTheIntervalsAndTheNoticesDelayOrTeach)
{
    auto& gears = lesson(6);
    EXPECT_EQ(gears.type(), "gears");
    EXPECT_EQ(lesson(7).type(), "wobbin");
    EXPECT_EQ(lesson(8).type(), "puzzle");
    EXPECT_EQ(lesson(9).type(), "pipe");
    tutor_frame();
    ASSERT_NE(lesson_screen(), nullptr);
    EXPECT_EQ(lesson_screen()->tooltips(), gears.tooltips());
    EXPECT_TRUE(lesson(8).tooltips().empty());

    const float closed_at = tutor->time();
    lesson_screen()->tooltips().front()->close();
    frames(2);
    ASSERT_EQ(lesson_screen(), nullptr);
    EXPECT_FLOAT_EQ(gears.next_time(), closed_at + 3.0f);

    // A gears notice 9 s later puts every lesson off 3 s from then: the
    // lesson comes back at 12 s, not at the tutor's 10.
    while (tutor->time() < closed_at + 9.0f)
        tutor_frame();
    dispatch(Type::gears_notice);
    const float noticed_at = tutor->time();
    for (std::uint32_t id : {6u, 7u, 8u, 9u})
        EXPECT_FLOAT_EQ(lesson(id).next_time(), noticed_at + 3.0f) << id;
    while (lesson_screen() == nullptr && tutor->time() < closed_at + 20.0f)
        tutor_frame();
    ASSERT_NE(lesson_screen(), nullptr);
    EXPECT_GE(tutor->time(), noticed_at + 3.0f);
    EXPECT_LT(tutor->time(), noticed_at + 3.2f);

    // Progress (a notice of 15, 17 or 19) teaches the lesson of the screen's
    // type only, and closes its tooltip.
    dispatch(Type::puzzle_notice);
    EXPECT_TRUE(bea->campaign_player()->is_lesson_taught(6));
    for (std::uint32_t id : {7u, 8u, 9u})
        EXPECT_FALSE(bea->campaign_player()->is_lesson_taught(id)) << id;
    EXPECT_TRUE(gears.tooltips().empty());
    EXPECT_TRUE(lesson(8).to_teach());
    frames(2);
    EXPECT_EQ(lesson_screen(), nullptr);
    EXPECT_FALSE(hosted->is_paused());
}

} // namespace

} // namespace tutor_lessons_test
