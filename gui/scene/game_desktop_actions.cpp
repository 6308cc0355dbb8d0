// The desktop's answers to the game's actions: effects, sounds, the lighting,
// the lose-life and mini-game screens, and whether a bad click counts. The
// session's listeners (the tutor's lessons among them) hear every action
// first.
#include "gui/scene/game_desktop.h"

#include "gui/scene/animation_renderer.h"
#include "gui/scene/effect_renderers.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/ghost.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "gui/scene/obj_drawer.h"
#include "gui/scene/obj_renderer.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "gui/tutor/tutor_lessons.h"

#include "Core/campaign_player.h"
#include "Core/session.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/material_obj.h"
#include "logic/obj_data.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/exception.h"
#include "nelvo/report.h"

#include "engine/images/MemoryImage.h"

#include <string>

namespace nelvo::brannoc::gui {

namespace {

// Takes the bare sound name, so play("foul") asks for data//sound//game//foul.
void play(const std::string& name) { nelvo::brisko::play_sound("data//sound//game//" + name, false); }

// k − 1 brought into 0 … n − 1.
std::uint32_t previous_state(std::uint32_t current, std::size_t count)
{
    // The count must not be zero, because it is the divisor below; on_state_sound returns early
    // for an object without states. Signed 64-bit arithmetic lets the step down from state 0 give
    // −1 instead of wrapping to a huge unsigned number.
    const auto n = static_cast<std::int64_t>(count);
    std::int64_t k = static_cast<std::int64_t>(current) - 1;
    k %= n;
    // In C++ the remainder keeps the sign of the dividend, so with 3 states and current 0, −1 % 3
    // stays −1 and adding 3 gives 2, the last state. With current 2 the result is 1 and nothing is
    // added.
    if (k < 0)
        k += n;
    return static_cast<std::uint32_t>(k);
}

} // namespace

// An object that was never drawn has no picture: its effect has no stars.
// A renderer of another kind shows the object at its place.
DrawnObject drawn_object(const GameDesktop& desktop, const BasicRenderer& renderer, const logic::MaterialObj& obj)
{
    if (const auto* shown = dynamic_cast<const ObjRenderer*>(&renderer))
        return {shown->drawer().image(), shown->drawer().position()};
    return {nullptr, scene_point(desktop.game(), obj.placement())};
}

void GameDesktop::on_game_action(std::shared_ptr<logic::GameAction> action)
{
    // A null action is dropped here, so the inner handler can work with a reference.
    if (action)
        m_impl->on_game_action(*action);
}

void GameDesktop::Impl_::on_game_action(const logic::GameAction& action)
{
    // Dispatched before the switch, so listeners hear even the actions that have no case below and
    // the one that throws.
    if (session)
        session->action_listeners().dispatch(action);

    using Type = logic::GameActionType;
    switch (static_cast<Type>(action.type)) {
    case Type::loaded_with_flag:
        // Despite its name, this action is what brings up the lose-life screen.
        on_lose_life();
        break;
    case Type::reserved_2: {
        const nelvo::Exception error("NOT IMPLEMENTED");
        // The report only decides whether to stop in the debugger; the exception is thrown either
        // way.
        if (nelvo::report_exception({"gui/GameDesktop_Game", __LINE__,
                                     "nelvo::brannoc::gui::GameDesktop::Impl_::on_game_action"},
                                    error))
            nelvo::break_into_debugger();
        throw error;
    }
    case Type::animation:
        // The cast gives null for a missing payload or one of another type, and the effect is then
        // skipped. The cases below test their payloads in the same way.
        if (auto* data = dynamic_cast<logic::GameActionAnimation*>(action.data.get()))
            owner->add_renderer(
                std::make_shared<AnimationRenderer>(owner, data->animation.c_str(), data->placement, data->time));
        break;
    case Type::light_source_changed:
        if (auto* data = dynamic_cast<logic::GameActionLightSourceChange*>(action.data.get()))
            lighting.on_light_source_changed(data->obj);
        play("light_source_changed");
        break;
    case Type::objects_created:
        lighting.on_init_game_objs();
        break;
    case Type::foul:
        on_foul();
        play("foul");
        break;
    case Type::run_mini_game:
        if (auto* data = dynamic_cast<logic::GameActionRunMiniGame*>(action.data.get()))
            on_run_mini_game(*data);
        break;
    case Type::take_obj:
        if (auto* data = dynamic_cast<logic::GameActionTakeObj*>(action.data.get())) {
            if (data->obj) {
                // renderer_of takes an untyped pointer, so the object is first converted to its
                // logic::Obj base. Passing the derived pointer directly could give a different
                // address for the same object, and the lookup would miss.
                if (std::shared_ptr<BasicRenderer> renderer =
                        owner->renderer_of(static_cast<const logic::Obj*>(data->obj))) {
                    const DrawnObject drawn = drawn_object(*owner, *renderer, *data->obj);
                    owner->add_renderer(
                        make_take_effect(owner, drawn.picture, drawn.position, data->obj->placement()));
                }
            }
            // Outside the renderer test: the sound is heard even when the object has no renderer
            // and so gets no effect.
            play(data->to_inventory ? "take_obj_to_inventory" : "take_obj");
        }
        break;
    case Type::dyn_obj_unlock:
        if (auto* data = dynamic_cast<logic::GameActionDynObjUnlock*>(action.data.get())) {
            std::shared_ptr<BasicRenderer> renderer =
                data->obj ? owner->renderer_of(static_cast<const logic::Obj*>(data->obj)) : nullptr;
            if (renderer) {
                const DrawnObject drawn = drawn_object(*owner, *renderer, *data->obj);
                // The effect gets its own copy of on_done, so the callback can run after this
                // action and its data are gone.
                owner->add_renderer(make_open_effect(owner, drawn.picture, drawn.position, data->obj->placement(),
                                                     [done = data->on_done] {
                                                         if (done)
                                                             done();
                                                     }));
                play("dyn_obj_unlock");
            }
        }
        break;
    case Type::dyn_obj_state_changed:
        if (auto* data = dynamic_cast<logic::GameActionData_DynObj*>(action.data.get()))
            on_state_sound(data->obj);
        break;
    case Type::compound_obj_changed:
        play("compound_obj_changed");
        break;
    case Type::bad_click:
        if (auto* data = dynamic_cast<logic::GameActionData_BadClick*>(action.data.get())) {
            play("bad_click");
            // The answer goes back through the action's data: the action is const here, but the
            // data it points to is not, so whoever holds that data can read the verdict after the
            // call.
            data->counts_as_error = bad_click_counts();
        }
        break;
    default:
        break;
    }
}

// Its button only closes it: the level goes on.
void GameDesktop::Impl_::on_lose_life()
{
    if (!session_controller)
        return;
    LoseLifeScreen* screen = session_controller->lose_life_screen();
    // The handler captures the screen system by itself and not this, so pressing the button does
    // not touch the desktop's Impl_.
    ScreenSystem* system = screen_system;
    screen->set_on_button([system] { system->pop_screen(); });
    screen_system->push_modal_screen(screen);
}

// The last ghost of the fouls panel grows into the big ghost over the scene
// (and joins the ghost list); with the panel empty a foul is only heard.
void GameDesktop::Impl_::on_foul()
{
    if (std::shared_ptr<Ghost> ghost = interface.take_foul_ghost())
        owner->add_renderer(std::make_shared<GhostRenderer>(owner, std::move(ghost)));
}

void GameDesktop::Impl_::on_run_mini_game(const logic::GameActionRunMiniGame& data)
{
    std::shared_ptr<MiniGameScreen> screen =
        create_minigame_screen(screen_system, data.mini_game_type, data.mini_game_id);
    // Copied out of the action's data because the screen's handlers run long after this call
    // returns. Completing the game reports true and leaving it reports false.
    const std::function<void(bool)> done = data.on_done;
    screen->set_on_complete([done] {
        if (done)
            done(true);
    });
    screen->set_on_exit([done] {
        if (done)
            done(false);
    });
    // Pairs with the pause at the end of this function. The game counts its pauses, so each one
    // needs exactly one resume; that is why it hangs on closing and not on both of the outcomes
    // above.
    screen->set_on_close([this] { game.resume(); });
    mini_game_screen = screen;
    if (session_controller)
        session_controller->push_modal_screen(screen);
    game.pause();
}

void GameDesktop::Impl_::on_state_sound(const std::weak_ptr<logic::DynamicObj>& weak)
{
    // The action holds the object weakly; if it is already gone there is nothing to play.
    const std::shared_ptr<logic::DynamicObj> obj = weak.lock();
    if (!obj || obj->states().empty())
        return;
    const auto* data = dynamic_cast<const logic::DynamicObjData*>(obj->obj_data());
    if (!data || data->change_state_sound.empty())
        return;
    // The sound is numbered by the state before the current one, wrapping at the start. With three
    // states and the sound name "door", an object now in state 1 plays door_0, and one now in
    // state 0 plays door_2.
    const std::uint32_t k = previous_state(obj->current_state(), obj->states().size());
    play(data->change_state_sound + "_" + std::to_string(k));
}

// Every bad click counts unless the tutor's bad-clicks lesson lets it pass.
bool GameDesktop::Impl_::bad_click_counts() const
{
    for (const auto& lesson : tutor.lessons())
        if (lesson->id() == 0)
            if (const auto* bad_clicks = dynamic_cast<const TutorLesson_BadClicks*>(lesson.get()))
                return bad_clicks->lets_bad_click_count();
    return true;
}

} // namespace nelvo::brannoc::gui
