// The desktop's answers to the game's actions on a demo level: renderers
// added, sounds played, screens pushed, the pause counter, the play time of
// the statistics, and the session's listeners heard first.
#include "gui/scene/effect_renderers.h"
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/node_names.h"

#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/material_obj.h"
#include "logic/obj_data.h"
#include "logic/objs_data_manager.h"
#include "logic/static_obj.h"
#include "nelvo/exception.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game_desktop_actions_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using logic::GameActionType;
using testing_support::played;
using Sounds = std::vector<std::string>;

// Actions are handed straight to the desktop of a level that is already playing, so no test has to
// play its way to the event. Renderers, sounds and the pause can be checked as soon as send()
// returns; screens, and callbacks tied to a renderer's end, need further steps or drawn frames.
class GameActionsThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        play(core::LevelID(0, 0, 0));
    }
    // Actions that carry nothing are sent with a null payload, which is the default. The call runs
    // the whole handling, so an exception thrown there reaches the test.
    void send(GameActionType type, std::shared_ptr<logic::GameActionData> data = nullptr)
    {
        desktop()->on_game_action(std::make_shared<logic::GameAction>(type, std::move(data)));
    }
    std::size_t renderer_count() const { return desktop()->renderers().size(); }
    // A material object of the level, shown by a renderer.
    logic::MaterialObj* shown_object() const
    {
        // The list may hold other kinds of object, hence the cast. The returned pointer is
        // borrowed from the game, and it is null when no material object has a renderer, so
        // callers check it first.
        for (const auto& obj : desktop()->game().objects())
            if (auto* material = dynamic_cast<logic::MaterialObj*>(obj.get()))
                if (desktop()->renderer_of(material))
                    return material;
        return nullptr;
    }
    // A chest of three states with a state sound, in the level.
    std::shared_ptr<logic::DynamicObj> add_chest()
    {
        description = std::make_shared<logic::DynamicObjData>();
        description->name = "chest";
        description->change_state_sound = "chest_lid";
        // The entry is stored under the same string that the object gets as name and id below, and
        // it is in place before the object joins the game.
        desktop()->game().objs_data()->objects["chest"] = description;
        auto chest = std::make_shared<logic::DynamicObj>();
        chest->set_name("chest");
        chest->set_id("chest");
        // The count matters: the state before index 0 wraps round to 2 only because there are
        // three states.
        for (int i = 0; i < 3; ++i)
            chest->add_state({"chest.png", logic::AnimationKey(0, 0, {200.0f, 200.0f}, 0, true), false});
        desktop()->game().add_object(chest);
        return chest;
    }
    void TearDown() override
    {
        // Set only by tests that called add_chest(). The entry is erased before the base class
        // tears down, while desktop() can still be used.
        if (description)
            desktop()->game().objs_data()->objects.erase("chest");
        GameScreenFixture::TearDown();
    }
    // Turns bare names into the form the sound recorder keeps. The lists are compared whole, so an
    // extra, missing or reordered sound fails a test.
    static Sounds game_sounds(std::initializer_list<const char*> names)
    {
        Sounds sounds;
        for (const char* name : names)
            sounds.push_back(played(std::string("data//sound//game//") + name));
        return sounds;
    }

    // Shared with the level's object data: a change made through this pointer, such as clearing
    // the sound's name, applies to the chest already in the game.
    std::shared_ptr<logic::DynamicObjData> description;
};

TEST_F(GameActionsThreads, EachActionAddsItsRenderersAndPlaysItsSounds)
{
    logic::MaterialObj* shown = shown_object();
    ASSERT_NE(shown, nullptr);
    // The payload gets this object's plain address, so it has to live until the send is over; as a
    // local of the test it does.
    logic::StaticObj unseen;  // not in the game: it has no renderer

    struct Case {
        const char* name;
        GameActionType type;
        // A function rather than a ready payload, so that each payload is built just before its
        // own send. It returns null for actions without data.
        std::function<std::shared_ptr<logic::GameActionData>()> payload;
        std::size_t added;
        Sounds sounds;
    };
    const logic::AnimationKey place(0, 0, {100.0f, 100.0f}, 0, true);
    // Counts calls of the unlock callback in the last case. With no object there is no effect to
    // wait for, and the callback must not run at all.
    int unlocked = 0;
    const Case cases[] = {
        {"animation", GameActionType::animation,
         [&] { return std::make_shared<logic::GameActionAnimation>("clock_anim.png", place, 2.0f); }, 1, {}},
        {"light source", GameActionType::light_source_changed,
         [] { return std::make_shared<logic::GameActionLightSourceChange>(std::weak_ptr<logic::MaterialObj>()); },
         0, game_sounds({"light_source_changed"})},
        {"objects created", GameActionType::objects_created,
         [] { return std::make_shared<logic::GameActionData>(); }, 0, {}},
        {"foul", GameActionType::foul, [] { return nullptr; }, 0, game_sounds({"foul"})},
        {"take", GameActionType::take_obj,
         [&] { return std::make_shared<logic::GameActionTakeObj>(shown, false); }, 1, game_sounds({"take_obj"})},
        {"take without renderer", GameActionType::take_obj,
         [&] { return std::make_shared<logic::GameActionTakeObj>(&unseen, true); }, 0,
         game_sounds({"take_obj_to_inventory"})},
        {"compound", GameActionType::compound_obj_changed,
         [] { return std::make_shared<logic::GameActionCompoundObjChanged>(nullptr); }, 0,
         game_sounds({"compound_obj_changed"})},
        {"bad click", GameActionType::bad_click, [] { return std::make_shared<logic::GameActionData_BadClick>(); },
         0, game_sounds({"bad_click"})},
        {"ghost appeared", GameActionType::ghost_appeared, [] { return nullptr; }, 0, {}},
        {"tip used", GameActionType::tip_used, [] { return nullptr; }, 0, {}},
        {"player click", GameActionType::player_click,
         [] { return std::make_shared<logic::GameActionData_OnClick>(); }, 0, {}},
        {"unlock without renderer", GameActionType::dyn_obj_unlock,
         [&] { return std::make_shared<logic::GameActionDynObjUnlock>(nullptr, [&] { return ++unlocked > 0; }); }, 0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither a step nor a drawing comes between the two counts, so the difference is what the
        // action itself added. The counts are unsigned: a shrinking list would wrap to a huge
        // number and fail as well.
        const std::size_t before = renderer_count();
        send(c.type, c.payload());
        EXPECT_EQ(renderer_count() - before, c.added);
        EXPECT_EQ(sounds->take_played(), c.sounds);
    }
    EXPECT_EQ(unlocked, 0);
}

TEST_F(GameActionsThreads, AnOpenEffectIsAddedAndCallsTheObjectBackWhenItEnds)
{
    std::shared_ptr<logic::DynamicObj> chest = add_chest();
    ASSERT_TRUE(desktop()->renderer_of(chest.get()));
    int unlocked = 0;
    send(GameActionType::dyn_obj_unlock,
         std::make_shared<logic::GameActionDynObjUnlock>(chest.get(), [&] {
             ++unlocked;
             return true;
         }));
    EXPECT_EQ(sounds->take_played(), game_sounds({"dyn_obj_unlock"}));
    // The new effect is expected at the end of the renderer list, and sending alone must not have
    // called the object back yet.
    ASSERT_TRUE(dynamic_cast<gui::OpenObjRenderer*>(desktop()->renderers().back().get()));
    EXPECT_EQ(unlocked, 0);
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    // Renderers move on when they are drawn, so each round needs both the step and the drawing.
    // The effect has to end within three frames, and the frames left over must not call back
    // again.
    for (int i = 0; i < 3; ++i) {
        step();
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    EXPECT_EQ(unlocked, 1);
}

TEST_F(GameActionsThreads, TheStateSoundNamesThePreviousStateOfTheDynamicObject)
{
    // State index 0 of 3: k = 0 − 1 brought into 0 … 2, that is 2.
    std::shared_ptr<logic::DynamicObj> chest = add_chest();
    ASSERT_EQ(chest->current_state(), 0u);
    send(GameActionType::dyn_obj_state_changed, std::make_shared<logic::GameActionData_DynObj>(chest));
    EXPECT_EQ(sounds->take_played(), game_sounds({"chest_lid_2"}));

    // Without a sound name the change of state is silent. This send and the next share one check,
    // which expects no sound from either.
    description->change_state_sound.clear();
    send(GameActionType::dyn_obj_state_changed, std::make_shared<logic::GameActionData_DynObj>(chest));
    // The only owner is a temporary that dies at the end of this statement, so the payload carries
    // an expired pointer.
    std::weak_ptr<logic::DynamicObj> gone = std::make_shared<logic::DynamicObj>();
    send(GameActionType::dyn_obj_state_changed, std::make_shared<logic::GameActionData_DynObj>(gone));
    EXPECT_EQ(sounds->take_played(), Sounds{});
}

TEST_F(GameActionsThreads, TheReservedActionsLeaveTheModesStatisticsAlone)
{
    // Nothing sends action 0; the view keeps no play-time update for it.
    step();
    core::GameStats& stats = player->mode_stats.at(player->game_mode);
    stats.play_time.seconds = 10.0f;
    stats.set_time(0.5f);
    // Cleared last, after the values are set, so that a mark found later can only come from the
    // action or the step.
    stats.changed = 0;
    send(GameActionType::reserved_0);
    step();
    EXPECT_EQ(stats.play_time.seconds, 10.0f);
    EXPECT_EQ(stats.last_time, 0.5f);
    EXPECT_EQ(stats.changed, 0);
}

TEST_F(GameActionsThreads, TheLoseLifeScreenIsPushedAndItsButtonPopsIt)
{
    send(GameActionType::loaded_with_flag);
    // The screen is on top only after a step, and the same holds for its removal after the key.
    step();
    EXPECT_EQ(testing_support::screen_name(system()->top_screen()), gui::node_lose_life);
    key(0x0D);
    step();
    EXPECT_EQ(system()->top_screen(), game.get());
}

TEST_F(GameActionsThreads, TheReservedActionIsNotForTheView)
{
    try {
        send(GameActionType::reserved_2);
        // Reached only if nothing was thrown. The catch is written out because the message is
        // checked too, not just the type.
        FAIL() << "no exception";
    } catch (const nelvo::Exception& error) {
        EXPECT_STREQ(error.what(), "NOT IMPLEMENTED");
    }
}

TEST_F(GameActionsThreads, AMiniGamePausesTheLevelOnceAndItsClosingResumesItOnce)
{
    std::vector<bool> outcomes;
    send(GameActionType::run_mini_game,
         std::make_shared<logic::GameActionRunMiniGame>("gears", "gears_1", [&](bool won) { outcomes.push_back(won); }));
    EXPECT_TRUE(desktop()->is_game_paused());
    step();
    auto* screen = dynamic_cast<gui::MiniGameScreen*>(system()->top_screen());
    ASSERT_NE(screen, nullptr);
    // Closed from outside without being played to an end, so there is no result to report and the
    // outcome callback stays unused.
    system()->pop_screen();
    step();
    EXPECT_FALSE(desktop()->is_game_paused());
    // Resumed once: one more pause holds the game again.
    desktop()->pause_game();
    // The count goes 1, 0, 1 here. Had the closing resumed twice, it could stand at −1, and this
    // pause would only bring it back to 0.
    EXPECT_TRUE(desktop()->is_game_paused());
    desktop()->resume_game();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(GameActionsThreads, TheListenersHearAnActionBeforeTheDesktopAndABadClickAlwaysCounts)
{
    std::vector<std::string> heard;
    auto& listeners = session().action_listeners();
    const auto compound = listeners.subscribe(GameActionType::compound_obj_changed, [&](const logic::GameAction&) {
        heard.push_back("listener, sounds so far: " + std::to_string(sounds->played.size()));
    });
    const auto bad_click = listeners.subscribe(GameActionType::bad_click, [](const logic::GameAction& action) {
        // The desktop must set this flag to true again after the listeners have run, which the
        // check on the kept payload below shows.
        static_cast<logic::GameActionData_BadClick&>(*action.data).counts_as_error = false;
    });
    send(GameActionType::compound_obj_changed, std::make_shared<logic::GameActionCompoundObjChanged>(nullptr));
    EXPECT_EQ(heard, std::vector<std::string>{"listener, sounds so far: 0"});
    EXPECT_EQ(sounds->take_played(), game_sounds({"compound_obj_changed"}));

    // The tutor has no bad-clicks lesson: the click counts whatever a
    // listener said.
    auto click = std::make_shared<logic::GameActionData_BadClick>();
    send(GameActionType::bad_click, click);
    EXPECT_TRUE(click->counts_as_error);
    // The first handler refers to local variables of this test, so it must be gone before they
    // are.
    listeners.unsubscribe(compound);
    listeners.unsubscribe(bad_click);
}

} // namespace

} // namespace game_desktop_actions_test
