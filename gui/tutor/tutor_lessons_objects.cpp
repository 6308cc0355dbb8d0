// The lessons that point at objects of the scene: the dynamic object to use
// next and the pieces of the candle set. Their tooltips are anchored to the
// desktop, so that in a darkened level the object is lit while they are
// open, and the object's drawn picture is the region that stays light.
#include "gui/tutor/tutor_lessons.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/obj_renderer.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/Game.h"
#include "logic/compound_obj.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/keys_holder.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/skinned_widget.h"
#include "nelvo/report.h"

#include "engine/images/MemoryImage.h"

#include <cmath>

namespace nelvo::brannoc {

namespace {

using logic::GameActionType;

// Whether the object's picture has been drawn (hidden objects and those
// without a picture never are).
bool is_drawn(const logic::MaterialObj& obj) { return obj.shape() && obj.shape()->is_ready(); }

// The centre of the object's bounding box, truncated toward zero.
math::Point2<int> object_point(const logic::MaterialObj& obj)
{
    const logic::Box box = obj.shape()->bounding_box();
    return math::Point2<int>(int((box.left + box.right) * 0.5f), int((box.top + box.bottom) * 0.5f));
}

// The object's drawn picture where it is drawn; no image without a renderer.
TutorRegion region_of(const gui::GameDesktop& desktop, const logic::MaterialObj& obj)
{
    TutorRegion region;
    const auto renderer =
        std::dynamic_pointer_cast<gui::ObjRenderer>(desktop.renderer_of(static_cast<const logic::Obj*>(&obj)));
    if (!renderer)
        return region;
    const logic::Point& at = renderer->drawer().position();
    region.position = math::Point2<int>(int(at.x), int(at.y));
    region.image = renderer->drawer().image();
    return region;
}

// The one anchored pointer tooltip of an object lesson.
TutorLesson::Tooltips object_lesson(const Tutor& tutor, const std::u16string& text, const math::Point2<int>& point,
                                    const logic::MaterialObj& obj, gui::TutorTooltip::Callback on_close)
{
    gui::GameDesktop* desktop = tutor.desktop();
    if (!desktop)
        return {};
    auto tooltip = gui::make_anchored_pointer_tooltip(text, desktop, point, region_of(*desktop, obj));
    tooltip->set_on_close(std::move(on_close));
    return {tooltip};
}

const logic::LightCompoundNames& candle_set(const logic::Game& game)
{
    return logic::light_compound_names(logic::ObjsDataManager(game.objs_data()));
}

} // namespace

// TutorLesson_DynObj -------------------------------------------------------------

TutorLesson_DynObj::TutorLesson_DynObj() : TutorLesson(12) {}

namespace {

// A level's fixed pictures are dynamic objects of one state (the game
// moves them to that state again when clicked): nothing there can be opened,
// so the lesson neither points at one nor counts a click on one as learnt.
bool can_be_opened(const logic::DynamicObj* obj)
{
    return obj && obj->states().size() > 1;
}

} // namespace

void TutorLesson_DynObj::on_attach()
{
    listen(action_code(GameActionType::objects_created), [this](const logic::GameAction&) { find_current(); });
    listen(action_code(GameActionType::dyn_obj_activated), [this](const logic::GameAction& action) {
        if (const auto* data = dynamic_cast<const logic::GameActionData_DynObj*>(action.data.get()))
            if (can_be_opened(data->obj.lock().get()))
                m_current = data->obj;
    });
    listen(action_code(GameActionType::dyn_obj_state_changed), [this](const logic::GameAction& action) {
        const auto* data = dynamic_cast<const logic::GameActionData_DynObj*>(action.data.get());
        if (data && !can_be_opened(data->obj.lock().get()))
            return;
        close_tooltips();
        set_taught();
    });
}

// The last of the leading run of active dynamic objects, fixed pictures
// passed over; unchanged when the first is not active.
void TutorLesson_DynObj::find_current()
{
    const logic::Game* game = tutor()->game();
    if (!game)
        return;
    for (std::size_t i = 0;; ++i) {
        const std::shared_ptr<logic::DynamicObj> obj = game->dyn_obj(i).lock();
        if (!obj || !obj->active())
            break;
        if (can_be_opened(obj.get()))
            m_current = obj;
    }
}

TutorLesson::Tooltips TutorLesson_DynObj::targets()
{
    if (tutor()->time() < tutor_config::dyn_obj_time_to_teach.value())
        return {};
    const std::shared_ptr<logic::DynamicObj> obj = m_current.lock();
    if (!obj || !obj->active() || !is_drawn(*obj) || tutor()->time() < m_next_time || has_visible_tooltip())
        return {};
    m_point = object_point(*obj);
    return make_tooltips();
}

TutorLesson::Tooltips TutorLesson_DynObj::make_tooltips()
{
    const std::shared_ptr<logic::DynamicObj> obj = m_current.lock();
    if (!obj)
        return {};
    return object_lesson(*tutor(), lesson_text("menu/tutor/dyn_obj"), m_point, *obj, [this] {
        m_next_time = tutor()->time() + tutor_config::remind_interval.value();
    });
}

// TutorLesson_Obj ----------------------------------------------------------------

bool TutorLesson_Obj::closing_for_compound_change = false;

TutorLesson_Obj::TutorLesson_Obj(std::uint32_t id) : TutorLesson(id) {}

void TutorLesson_Obj::on_attach()
{
    listen(action_code(GameActionType::objects_created), [this](const logic::GameAction&) { find_target(); });
    listen(action_code(GameActionType::take_obj), [this](const logic::GameAction& action) {
        if (const auto* data = dynamic_cast<const logic::GameActionTakeObj*>(action.data.get()))
            if (data->obj)
                on_named(data->obj->name(), true);
    });
    listen(action_code(GameActionType::light_source_changed), [this](const logic::GameAction& action) {
        if (const auto* data = dynamic_cast<const logic::GameActionLightSourceChange*>(action.data.get()))
            if (const auto obj = data->obj.lock())
                on_named(obj->name(), true);
    });
    listen(action_code(GameActionType::compound_obj_changed), [this](const logic::GameAction& action) {
        if (const auto* data = dynamic_cast<const logic::GameActionCompoundObjChanged*>(action.data.get()))
            if (data->obj)
                on_named(data->obj->name(), false);
    });
}

// What happened to an object named name: a take or a light change teaches
// the lesson about it; a compound change only closes its tooltips, without
// putting the next one off.
void TutorLesson_Obj::on_named(const std::string& name, bool taught)
{
    if (m_target_name.empty() || name != m_target_name)
        return;
    if (taught) {
        close_tooltips();
        set_taught();
        return;
    }
    closing_for_compound_change = true;
    close_tooltips();
    closing_for_compound_change = false;
}

void TutorLesson_Obj::find_target()
{
    const logic::Game* game = tutor()->game();
    if (!game)
        return;
    const logic::LightCompoundNames& names = candle_set(*game);
    switch (id()) {
    case 14:
        m_target_name = names.compound_name;
        m_text = lesson_text("menu/tutor/candlestick");
        break;
    case 15:
        m_target_name = names.part_item;
        m_text = lesson_text("menu/tutor/candle");
        break;
    case 16:
        m_target_name = names.igniter_name;
        m_text = lesson_text("menu/tutor/match");
        break;
    default:
        return;
    }
    if (m_target_name.empty())
        return;
    for (const auto& obj : game->objects()) {
        const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
        if (material && material->name() == m_target_name && material->placement().visible)
            m_target = material;
    }
}

TutorLesson::Tooltips TutorLesson_Obj::targets()
{
    const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
    const logic::Game* game = tutor()->game();
    if (!obj || !game || !is_drawn(*obj) || tutor()->time() < m_next_time || has_visible_tooltip())
        return {};
    bool goes_on = true;
    if (id() == 14) {
        // The candlestick speaks only while the player holds what it needs
        // next: the candle, then the match.
        const logic::LightCompoundNames& names = candle_set(*game);
        const std::string presentation = obj->current_presentation();
        if (presentation == names.base_presentation) {
            goes_on = game->keys_holder().contains(names.part_item);
            m_text = lesson_text("menu/tutor/candlestick");
        } else if (presentation == names.completed_presentation) {
            goes_on = game->keys_holder().contains(names.igniter_name);
            m_text = lesson_text("menu/tutor/candlestick_with_candle");
        } else {
            goes_on = false;
        }
    }
    m_point = object_point(*obj);
    return goes_on ? make_tooltips() : Tooltips();
}

TutorLesson::Tooltips TutorLesson_Obj::make_tooltips()
{
    const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
    if (!obj)
        return {};
    return object_lesson(*tutor(), m_text, m_point, *obj, [this] { delay_reminder(); });
}

void TutorLesson_Obj::delay_reminder()
{
    if (!closing_for_compound_change)
        m_next_time = tutor()->time() + tutor_config::remind_interval.value();
}

// The lessons that show nothing -------------------------------------------------

TutorLesson_CompoundObj::TutorLesson_CompoundObj() : TutorLesson(13) {}

TutorLesson::Tooltips TutorLesson_CompoundObj::make_tooltips() { nelvo::throw_exception("NOT IMPLEMENTED"); }

TutorLesson_LightingObj::TutorLesson_LightingObj() : TutorLesson(17) {}

TutorLesson::Tooltips TutorLesson_LightingObj::make_tooltips() { nelvo::throw_exception("NOT IMPLEMENTED"); }

} // namespace nelvo::brannoc
