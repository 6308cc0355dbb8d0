// The desktop's input: which events it takes, the road of a click into the
// game, the level's keys, the developer keys and the level editor's.
#include "gui/scene/game_desktop.h"

#include "gui/config_keys.h"
#include "gui/scene/effect_renderers.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/screen_system.h"

#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/mission.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/codepage.h"
#include "nelvo/profiler.h"

#include <algorithm>
#include <iterator>

#include "engine/widgets/WidgetManager.h"
#include "platform/win32.h"
#include "platform/message_box.h"

namespace nelvo::brannoc::gui {

// Read on each click that reaches on_click. While it is false, which is the default, clicks start
// no open effects.
nelvo::brisko::ConfigValueReadOnly<bool> g_play_open_obj("debug/@play_open_obj", false);

namespace {

// Named one by one: a using-directive here would reach every later source
// compiled in the same unit.
namespace events = nelvo::brisko::events;
using nelvo::brisko::CharEvent;
using nelvo::brisko::ContextPressEvent;
using nelvo::brisko::ContextReleaseEvent;
using nelvo::brisko::EventResult;
using nelvo::brisko::KeyPressEvent;
using nelvo::brisko::KeyReleaseEvent;
using nelvo::brisko::MiddlePressEvent;
using nelvo::brisko::MiddleReleaseEvent;
using nelvo::brisko::PositionEvent;
using nelvo::brisko::SelectPressEvent;
using nelvo::brisko::SelectReleaseEvent;
using nelvo::brisko::WheelEvent;

// The values are Windows virtual-key codes, so a letter equals its upper-case ASCII code (key_c is
// 67, 'C'). Codes 187 and 189 are the plus and minus of the main block; the numeric pad's keys
// have other codes and do not match.
enum Key : std::int32_t {
    key_escape = 27,
    key_space = 32,
    key_left = 37,
    key_right = 39,
    key_delete = 46,
    key_c = 67,
    key_d = 68,
    key_e = 69,
    key_m = 77,
    key_p = 80,
    key_s = 83,
    key_t = 84,
    key_v = 86,
    key_x = 88,
    key_z = 90,
    key_f2 = 113,
    key_f3 = 114,
    key_f4 = 115,
    key_f5 = 116,
    key_f6 = 117,
    key_f7 = 118,
    key_plus = 187,
    key_minus = 189,
};

// Tests by dynamic_cast, so an event of a class derived from Kind matches as well, and a null
// event gives false.
template <class Kind>
bool is(events::Event* e)
{
    return dynamic_cast<Kind*>(e) != nullptr;
}

} // namespace

// Wheel, middle-button and character events are taken here although on_event has no branch for
// them; for those it returns its result as constructed.
EventResult GameDesktop::accepts_event(events::Event* e)
{
    return EventResult(is<PositionEvent>(e) || is<SelectPressEvent>(e) || is<SelectReleaseEvent>(e) ||
                       is<ContextPressEvent>(e) || is<ContextReleaseEvent>(e) || is<WheelEvent>(e) ||
                       is<MiddlePressEvent>(e) || is<MiddleReleaseEvent>(e) || is<CharEvent>(e) ||
                       is<KeyPressEvent>(e) || is<KeyReleaseEvent>(e));
}

EventResult GameDesktop::handle_event(events::Event* e) { return m_impl->on_event(e); }

// The event's class is tried branch by branch and the first match wins. The result is marked
// handled for pointer moves and for select and context presses while the game is not paused, and
// by on_play_key for Escape; releases and the other keys leave it as constructed.
EventResult GameDesktop::Impl_::on_event(events::Event* e)
{
    EventResult result;
    if (auto* key = dynamic_cast<KeyPressEvent*>(e)) {
        // Keys reach every screen's controls; a level under a dialog (the
        // close confirmation, the break menu) leaves them to the dialog.
        if (owner->is_on_top_screen())
            on_key_press(key->key_code(), result);
    } else if (auto* key = dynamic_cast<KeyReleaseEvent*>(e)) {
        // Released even while paused, so that no scroll is left running.
        if (key->key_code() == key_left)
            scroll_left = false;
        else if (key->key_code() == key_right)
            scroll_right = false;
    } else if (is<PositionEvent>(e)) {
        if (!game.paused())
            result.set_handled(true);
    } else if (is<SelectPressEvent>(e)) {
        if (!game.paused()) {
            // One press has two roads: in play it goes to the level, while editing it goes to the
            // editor's scene.
            if (!game.editing())
                on_click();
            else
                on_editor_scene_press();
            result.set_handled(true);
        }
        // This depends on an editor existing and on nothing else, so it also runs while the game
        // is paused or in play. While editing it comes after on_editor_scene_press, so the editor
        // has dealt with the press on the scene before it looks for a point to grab.
        if (editor)
            editor->grab_moveable_point();
    } else if (is<SelectReleaseEvent>(e)) {
        if (editor)
            editor->release_moveable_point();
    } else if (is<ContextPressEvent>(e)) {
        if (!game.paused()) {
            // In play a right press does nothing to the level but is still marked handled.
            if (game.editing())
                on_editor_right_click();
            result.set_handled(true);
        }
        if (editor)
            editor->begin_shadow_drag();
    } else if (is<ContextReleaseEvent>(e)) {
        if (editor)
            editor->end_shadow_drag();
    }
    return result;
}

// A click goes to the ghosts first, then to the session's action listeners, and last to the game.
// The game comes last because the listeners' answer in pass_to_game decides whether it gets the
// click.
void GameDesktop::Impl_::on_click()
{
    math::Point2<int> cursor;
    owner->cursor_position(cursor);
    // The list holds weak pointers, so a ghost renderer that has already gone is passed over
    // instead of being kept alive by the list.
    for (const auto& ghost : ghosts)
        if (std::shared_ptr<GhostRenderer> live = ghost.lock())
            live->on_press(cursor);

    // Kept in a variable of its own, not just handed to the action, because pass_to_game is read
    // back from it after the dispatch.
    auto click = std::make_shared<logic::GameActionData_OnClick>();
    const logic::GameAction action(logic::action_code(logic::GameActionType::player_click), click);
    if (session)
        session->action_listeners().dispatch(action);
    // The game gets the click if the game cursor is in use, the pointer is not over the interface
    // and pass_to_game still holds. Without the hit test a press on an interface button would also
    // act on the scene behind it.
    if (game_cursor_mode && !interface.hit_test(cursor) && click->pass_to_game)
        game.on_click();
    if (g_play_open_obj.value())
        play_open_effects();
}

// A developer aid: every dynamic object that is drawn shows its open effect,
// with nothing to do when it ends.
void GameDesktop::Impl_::play_open_effects()
{
    // There is no count to loop to: the first index that yields an empty pointer ends the walk, so
    // dyn_obj must answer with one past the last object.
    for (std::size_t i = 0;; ++i) {
        const std::shared_ptr<logic::DynamicObj> obj = game.dyn_obj(i).lock();
        if (!obj)
            break;
        const std::shared_ptr<BasicRenderer> renderer = owner->renderer_of(static_cast<const logic::Obj*>(obj.get()));
        // An object without a renderer is not drawn, so there is no picture or position to build
        // the effect from; the walk goes on with the next one.
        if (!renderer)
            continue;
        const DrawnObject drawn = drawn_object(*owner, *renderer, *obj);
        owner->add_renderer(make_open_effect(owner, drawn.picture, drawn.position, obj->placement(), nullptr));
    }
}

// A press over the visible editor panel belongs to the panel's own controls, so it must not also
// act on the scene beneath.
void GameDesktop::Impl_::on_editor_scene_press()
{
    math::Point2<int> cursor;
    owner->cursor_position(cursor);
    if (editor && editor->is_visible() && editor->contains(cursor))
        return;
    if (editor)
        editor->on_scene_press();
}

// Moves the dynamic objects under the pointer to their next state, unless the pointer is over the
// visible editor panel.
void GameDesktop::Impl_::on_editor_right_click()
{
    math::Point2<int> cursor;
    owner->cursor_position(cursor);
    if (editor && editor->is_visible() && editor->contains(cursor))
        return;
    // One point can hold several objects, and each dynamic one among them is advanced. The
    // selected place is refreshed after every change, since the editor may be showing the object
    // that has just changed.
    const auto next_states = [this](const logic::Point& point) {
        for (const auto& object : game.objects_at(point)) {
            if (auto* dynamic = dynamic_cast<logic::DynamicObj*>(object.get())) {
                dynamic->next_state();
                if (editor)
                    editor->refresh_selected_place();
            }
        }
    };
    next_states(owner->cursor_position_f());
    // With the differences cursor active, the objects at the mirrored point are advanced in the
    // same way, so one press acts on both spots.
    if (differences_cursor.active())
        next_states(differences_cursor.mirror_point());
}

// The three handlers are asked in turn, and true means that the key belongs to that group, not
// that it did something. V without an editor, for instance, still stops at on_editor_key and does
// not reach the developer keys.
void GameDesktop::Impl_::on_key_press(std::int32_t key, EventResult& result)
{
    if (!on_play_key(key, result) && !on_editor_key(key))
        on_developer_key(key);
}

// While a child of the editor has the focus, letters are meant for that child; without this test,
// typing a "z" there would also undo an edit.
bool GameDesktop::Impl_::editor_takes_keys() const
{
    return editor && game.editing() && !editor->child_has_focus();
}

bool GameDesktop::Impl_::on_play_key(std::int32_t key, EventResult& result)
{
    switch (key) {
    case key_escape:
        if (on_break) {
            on_break();
            result.set_handled(true);
        }
        return true;
    case key_space:
        if (on_pause)
            on_pause();
        return true;
    // The arrows only raise a flag here. The scroll lasts until on_event sees the key's release
    // and lowers it.
    case key_left:
        scroll_left = true;
        return true;
    case key_right:
        scroll_right = true;
        return true;
    default:
        return false;
    }
}

// F5, F6 and F7 place or hide the panel whenever an editor exists, even in play; the other keys
// need editor_takes_keys as well.
bool GameDesktop::Impl_::on_editor_key(std::int32_t key)
{
    const bool editor_keys = editor_takes_keys();
    switch (key) {
    case key_f5:
        if (editor)
            editor->dock_left();
        return true;
    case key_f6:
        if (editor)
            editor->hide();
        return true;
    case key_f7:
        if (editor)
            editor->dock_right();
        return true;
    case key_v:
        if (editor_keys)
            editor->paste_place_params();
        return true;
    case key_z:
        if (editor_keys)
            editor->undo();
        return true;
    case key_d:
    case key_t:
    case key_m:
    case key_s:
    case key_e:
        if (editor_keys) {
            static const std::int32_t keys[] = {key_d, key_t, key_m, key_s, key_e};
            // The mode is the key's index in the array: D gives 0, T 1, M 2, S 3 and E 4.
            // Reordering the array changes which mode a key selects.
            editor->set_mode(static_cast<int>(std::find(std::begin(keys), std::end(keys), key) - std::begin(keys)));
        }
        return true;
    case key_plus:
        if (editor_keys)
            editor->plane_inc();
        return true;
    case key_minus:
        if (editor_keys)
            editor->plane_dec();
        return true;
    case key_delete:
        // Stricter than the other editor keys: a focused widget anywhere on the root screen blocks
        // it, so that Delete pressed while editing text does not remove the selected place.
        if (editor_keys && !screen_system->root()->focus)
            editor->delete_selected_place();
        return true;
    default:
        return false;
    }
}

// Reached by keys that the play and editor groups have not claimed. Each action here needs the
// cheating setting, which is read afresh at every press.
void GameDesktop::Impl_::on_developer_key(std::int32_t key)
{
    const bool cheat = logic::cheating.value();
    const std::shared_ptr<logic::Mission>& mission = game.mission();
    switch (key) {
    case key_f2:
        if (cheat)
            owner->autosave_if_running();
        break;
    case key_f3:
        if (cheat)
            owner->load_autosave();
        break;
    case key_f4:
        if (cheat && editor)
            toggle_editor();
        break;
    // In the editor C copies a place's settings and X redoes; in play they
    // complete and fail the level.
    case key_c:
    case key_x:
        if (cheat && editor) {
            const bool c = key == key_c;
            // While editing with a child focused neither branch runs, so typing "c" or "x" in the
            // editor cannot complete or fail the level.
            if (editor_takes_keys())
                c ? editor->copy_place_params() : editor->redo();
            else if (!game.editing() && mission)
                c ? mission->complete() : mission->fail();
        }
        break;
    case key_p:
        if (cheat && !(editor && editor->child_has_focus())) {
            // The report is written before the reset, so each one covers the time since the
            // previous report.
            nelvo::Profiler::write_report(1.0f);
            nelvo::Profiler::reset();
        }
        break;
    default:
        break;
    }
}

// Returns true when the exit may go on. With unsaved places the user is asked: No goes on without
// saving, Yes goes on if on_save returns true, and Cancel or a box that could not be shown keeps
// the program running.
bool GameDesktop::settle_editor_work_before_exit()
{
    EditorInterface* editor = m_impl->editor.get();
    if (!editor || !editor->has_unsaved_places())
        return true;
    const std::string text = "The places of the level '" + m_impl->game.level_marking().name() +
                             "' have changed since they were last saved. Save them before quitting?";
    switch (platform::MessageBoxA(nullptr, text.c_str(), "Brannoc",
                                  platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDYES:
        return editor->on_save();
    case platform::IDNO:
        return true;
    default:
        return false;
    }
}

// Switches between play and editing. The caller must have checked that the editor exists, as it is
// used here without a test. The editing flag is turned over near the end, so the first half sees
// the old state and the last lines the new one.
void GameDesktop::Impl_::toggle_editor()
{
    if (game.editing()) {
        editor->hide();
        images.release_images();
        // Masks are painted expanded and kept shrunk.
        if (session)
            session->objs_data().shrink_masks();
        // The edited places go into the level before check_places, so the check judges the new
        // ones. A failed check only warns; the editor is left all the same.
        game.level_marking().set_places(editor->dyn_objs());
        if (!game.level_marking().check_places(game)) {
            // The ANSI form of MessageBox expects text in the system code page, so the UTF-8
            // literal is converted first. It warns that automatic layout may not always fill the
            // level as its task demands.
            const std::string text = nelvo::narrow(nelvo::from_utf8(
                "Алгоритм авторазметки не всегда сможет заполнить уровень в соответствии с заданием"));
            platform::MessageBoxA(nullptr, text.c_str(), "Error", platform::MB_OK);
        }
        interface.clear_tasks_list();
    } else {
        editor->show();
        // Expanded before the pictures load again, so that they load whole.
        if (session)
            session->objs_data().expand_masks();
        images.restore_images();
    }
    game.set_editing(!game.editing());
    if (game.editing())
        editor->attach_level();
    else
        editor->deselect_place();
}

} // namespace nelvo::brannoc::gui
