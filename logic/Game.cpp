#include "logic/Game.h"

#include "logic/dynamic_obj.h"
#include "logic/mission.h"
#include "logic/obj.h"
#include "logic/obj_data.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "nelvo/crt_random.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"
#include "platform/time.h"

#include <stdexcept>

namespace nelvo::brannoc::logic {

namespace {

// Spelt as the soft assertion quotes it.
constexpr PlayMode search_differences = PlayMode::search_differences;

} // namespace

Game::Game()
    : m_lifes(num_lifes.value()), m_keys_holder(this), m_pairs_procedure(*this),
      m_differences_procedure(*this)
{
    // The low 32 bits of the counter: tasks and chosen objects differ from
    // one game to the next.
    nelvo::srand(static_cast<std::uint32_t>(platform::QueryPerformanceCounter()));
}

Game::~Game() = default;

void Game::init(GameCreator& creator, nelvo::io::IStream* saved)
{
    // The view's own order of asking; each function replaces the one held.
    m_object_added = creator.object_added_function();
    m_object_function = creator.object_function();
    m_object_removed = creator.object_removed_function();
    m_action = creator.action_function();
    m_cursor = creator.cursor_function();
    m_shape = creator.shape_function();
    m_dyn_obj_data_reader = creator.dyn_obj_data_reader_function();
    m_presentation_reader = creator.presentation_reader_function();
    m_static_obj_data_reader = creator.static_obj_data_reader_function();
    m_objs_data = creator.objs_data();
    m_level_marking.load(*this, creator.level_name(), true);

    if (saved)
        throw std::logic_error("A saved game cannot be read yet: " + m_level_marking.name());

    m_mission = creator.create_mission();
    if (m_mission)
        m_mission->set_game(this);
    LevelStartState start = creator.level_start_state();
    m_keys_holder.set_keys(std::move(start.keys));
    m_fouls = start.fouls;
    m_tip = 1.0f;

    m_started = true;
}

void Game::update(float dt)
{
    nelvo::ProfileScope scope("Game::update()", false, false);
    if (!m_started || m_pause_count > 0)
        return;
    m_time += dt;
    m_cursor_kind = 0;

    // Every task done: the object of the necessary action wakes up (it sends
    // action 12 only when it really changes).
    if (m_tasks_list && m_tasks_list->shown_tasks().empty()) {
        const NecessaryAction& action = m_tasks_list->necessary_action();
        if (!action.empty()) {
            if (auto obj = find_dyn_obj(action.dyn_obj_id).lock())
                obj->set_active(true);
        }
    }

    // Objects that join during the walk are updated in this frame too; none
    // leaves before remove_pending.
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it) {
        std::shared_ptr<Obj> object = *it;
        object->update(dt);
    }
    if (m_mission)
        m_mission->update();
    remove_pending();
    m_spatial_index.rebuild(m_objects);
    error_fall(dt);
}

void Game::error_fall(float dt)
{
    m_error -= error_fall_speed.value() * dt;
    if (m_error < 0)
        m_error = 0;
}

void Game::add_object(std::shared_ptr<Obj> object)
{
    m_objects.push_back(object);
    m_object_added(object);
    object->m_game = this;
    object->attached();
}

void Game::take(MaterialObj* object)
{
    const ObjData* data = object->obj_data();
    send_action(GameActionType::take_obj,
                std::make_shared<GameActionTakeObj>(object, data != nullptr && data->item));
    m_pending_removal.insert(object);
}

void Game::remove_pending()
{
    if (m_pending_removal.empty())
        return;
    // Objects taken while the others leave wait for the next call.
    std::set<Obj*> leaving;
    leaving.swap(m_pending_removal);
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (!leaving.count(it->get())) {
            ++it;
            continue;
        }
        std::shared_ptr<Obj> object = *it;
        object->detached();
        object->m_game = nullptr;
        // A taken object must not be found again while someone (the view's
        // take animation) still holds it.
        if (auto* material = dynamic_cast<MaterialObj*>(object.get()))
            m_spatial_index.erase(material);
        if (m_object_removed)
            m_object_removed(object);
        it = m_objects.erase(it);
    }
}

std::shared_ptr<MaterialObj> Game::shared_from(const MaterialObj* object) const
{
    for (const auto& held : m_objects) {
        if (held.get() == object)
            return std::static_pointer_cast<MaterialObj>(held);
    }
    return nullptr;
}

std::weak_ptr<DynamicObj> Game::dyn_obj(std::size_t n) const
{
    for (const auto& held : m_objects) {
        if (auto dyn = std::dynamic_pointer_cast<DynamicObj>(held)) {
            if (n-- == 0)
                return dyn;
        }
    }
    return {};
}

std::weak_ptr<DynamicObj> Game::find_dyn_obj(const std::string& id) const
{
    for (const auto& held : m_objects) {
        auto dyn = std::dynamic_pointer_cast<DynamicObj>(held);
        if (dyn && dyn->id() == id)
            return dyn;
    }
    return {};
}

void Game::open_separate_window(std::weak_ptr<DynamicObj> obj)
{
    // The search for differences never opens a separate window.
    NELVO_EXPECT(level_marking().play_params().play_mode() != search_differences);
    auto open = m_dyn_obj_in_separate_window.lock();
    if (open && open != obj.lock())
        open->next_state();
    open.reset();
    NELVO_EXPECT(m_dyn_obj_in_separate_window.expired());
    m_dyn_obj_in_separate_window = std::move(obj);
}

void Game::close_separate_window(DynamicObj* obj)
{
    if (m_dyn_obj_in_separate_window.lock().get() != obj) {
        NELVO_EXPECT(m_dyn_obj_in_separate_window.lock().get() == obj);
        return;
    }
    m_dyn_obj_in_separate_window.reset();
}

bool Game::accessible(const MaterialObj* object) const
{
    auto open = m_dyn_obj_in_separate_window.lock();
    if (!open || open.get() == object)
        return true;
    return object->parent().lock() == open;
}

void Game::send_action(GameActionType type, std::shared_ptr<GameActionData> data)
{
    m_action(std::make_shared<GameAction>(type, std::move(data)));
}

} // namespace nelvo::brannoc::logic
