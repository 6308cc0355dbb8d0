#include "logic/Game.h"

#include "logic/content_warnings.h"
#include "logic/dynamic_obj.h"
#include "logic/mission.h"
#include "logic/obj.h"
#include "logic/obj_data.h"
#include "logic/placed_obj.h"
#include "logic/settings.h"
#include "logic/tasks_list.h"
#include "nelvo/crt_random.h"
#include "nelvo/codepage.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"
#include "platform/time.h"

#include <limits>
#include <stdexcept>

namespace nelvo::brannoc::logic {

namespace {

[[noreturn]] void throw_equal_placements(const nelvo::SourceLocation& where)
{
    static const std::string message =
        nelvo::narrow(nelvo::from_utf8("В одной позиции несколько объектов"));
    nelvo::throw_runtime_error(where, message.c_str());
}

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
    // A level that fails to load leaves the game not started.
    m_started = false;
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

    if (saved) {
        load(*saved);
    } else {
        m_mission = creator.create_mission();
        if (m_mission)
            m_mission->set_game(this);
        LevelStartState start = creator.level_start_state();
        m_keys_holder.set_keys(std::move(start.keys));
        m_fouls = start.fouls;
        // A new level starts with editing off, also when the level editor
        // switched to it while editing the one before.
        m_editing = 0;
        create_level_objs();
        m_tip = 1.0f;
    }

    m_started = true;
}

void Game::clear()
{
    m_points = 0;
    m_limit = std::numeric_limits<float>::infinity();
    m_lifes = num_lifes.value();
    m_time = 0;
    m_mission.reset();
    m_object_added = nullptr;
    m_object_removed = nullptr;
    m_action = nullptr;
    m_started = false;
    m_notify_on_load = false;
    m_error = 0;
    m_cursor_kind = 0;
    m_tip = 1.0f;
    // Raw pointers and references into the old level must not outlive it.
    forget_level_references();
}

void Game::forget_level_references()
{
    m_pending_removal.clear();
    m_pairs_procedure.set_selected({});
    m_dyn_obj_in_separate_window.reset();
}

void Game::set_editing(bool value)
{
    const std::int32_t editing = value ? 1 : 0;
    if (editing == m_editing)
        return;
    m_editing = editing;
    create_level_objs();
}

void Game::create_level_objs()
{
    m_spatial_index.clear();

    m_windows.clear();
    for (const LevelMarking::WindowRect& rect : m_level_marking.windows())
        m_windows.add(LevelWindow(static_cast<float>(rect.x), static_cast<float>(rect.y),
                                  static_cast<float>(rect.w), static_cast<float>(rect.h)));
    m_planes.clear();
    for (const LevelMarking::PlaneSize& size : m_level_marking.plane_sizes())
        m_planes.add_centred(Point(static_cast<float>(size.w), static_cast<float>(size.h)));

    // The objects go without callbacks; what pointed at them goes too, so
    // that a new object at a reused address is not taken for an old one.
    m_objects.clear();
    forget_level_references();

    for (const LevelMarking::DynObjMarking& marking : m_level_marking.markings())
        create_dyn_obj(*this, marking);

    if (!editing()) {
        FillResult choice = m_level_marking.choose_objects(*this);
        m_tasks_list = choice.tasks_list;
        for (std::size_t i = 0; i < choice.objs.size(); ++i) {
            for (std::size_t j = i + 1; j < choice.objs.size(); ++j) {
                if (choice.objs[i].placement == choice.objs[j].placement)
                    throw_equal_placements(NELVO_HERE);
            }
        }
        for (const PlacedObj& placed : choice.objs)
            create_obj(*this, placed);
    }

    // A level with nothing to do is won at its first update; that is how it
    // plays, but the maker who meant it to hold tasks is told.
    if (!editing() && m_mission && auto_mission_complete.value() && m_tasks_list && m_tasks_list->remaining_count() == 0 &&
        m_tasks_list->necessary_action().empty())
        warn_content_once("The level '" + level_name() +
                          ".xml' gives no task (no object to find and no necessary action): it is won as soon "
                          "as it opens");

    // The list shows output_group tasks at a time and judges clicks by those
    // it shows: with none shown every object is a careless click. The search
    // for differences counts what is left and shows no entries.
    if (!editing() && m_tasks_list && m_tasks_list->remaining_count() > 0 && m_tasks_list->output_group() == 0 &&
        level_marking().play_params().play_mode() != search_differences)
        warn_content_once("The level '" + level_name() +
                          ".xml' shows none of its tasks at a time (output_group is 0 or missing): its tasks list "
                          "stays empty and the level cannot be won");

    // The necessary action's object waits until every task is done.
    if (m_tasks_list) {
        const NecessaryAction& action = m_tasks_list->necessary_action();
        if (!action.empty()) {
            if (auto obj = find_dyn_obj(action.dyn_obj_id).lock())
                obj->set_active(false);
        }
    }

    send_action(GameActionType::objects_created, std::make_shared<GameActionData>());
}

std::vector<std::shared_ptr<MaterialObj>> Game::give_tip()
{
    if (m_tip != 1.0f || !m_tasks_list)
        return {};
    remove_pending();
    std::vector<std::shared_ptr<MaterialObj>> objects = m_tasks_list->hint_objects(m_objects);
    if (objects.empty())
        return objects;
    m_tip = 0;
    send_action(GameActionType::tip_used);
    return objects;
}

void Game::add_tip(float amount)
{
    m_tip += amount;
    if (m_tip > 1.0f)
        m_tip = 1.0f;
}

void Game::save(nelvo::io::OStream& stream)
{
    // Objects taken this frame are not part of the game any more.
    remove_pending();

    stream << std::uint8_t(0) << std::uint8_t(m_started ? 1 : 0) << static_cast<float>(m_time) << m_limit
           << std::uint8_t(m_notify_on_load ? 1 : 0);
    stream.write_u32(static_cast<std::uint32_t>(m_lifes));
    stream.write_u32(static_cast<std::uint32_t>(m_points));
    stream << m_mission;

    stream.write_u32(static_cast<std::uint32_t>(m_objects.size()));
    for (const auto& object : m_objects) {
        if (stream.failed())
            break;
        stream << object;
    }

    m_spatial_index.write(stream);
    m_windows.save(stream);
    m_planes.save(stream);
    stream.write_u32(static_cast<std::uint32_t>(m_editing));
    m_keys_holder.write(stream);
    stream.write_u32(static_cast<std::uint32_t>(m_fouls));
    stream << m_tasks_list;
    m_pairs_procedure.write(stream);
    stream << std::uint8_t(0) << m_error;
    stream.write_u32(static_cast<std::uint32_t>(m_cursor_kind));
    // Only an object of this game can hold the window open.
    std::shared_ptr<DynamicObj> window = m_dyn_obj_in_separate_window.lock();
    if (window && window->game() != this)
        window.reset();
    stream << window;
    stream << m_tip;
}

void Game::load(nelvo::io::IStream& stream)
{
    using nelvo::io::Stream;
    m_pause_count = 0;
    // Nothing read refers to the objects of a level played before.
    m_objects.clear();
    forget_level_references();

    std::uint8_t version = 0, started = 0, notify = 0;
    std::uint32_t lifes = 0, points = 0;
    float time = 0;
    stream >> version >> started >> time >> m_limit >> notify;
    m_time = time;
    stream.read_u32(lifes).read_u32(points);
    m_notify_on_load = notify != 0;
    m_lifes = static_cast<std::int32_t>(lifes);
    m_points = static_cast<std::int32_t>(points);
    stream >> m_mission;

    std::uint32_t count = 0;
    if (stream.read_count(count)) {
        std::set<const Obj*> seen;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::shared_ptr<Obj> object;
            stream >> object;
            if (stream.failed())
                break;
            // Every entry is one object of its own: the game attaches and
            // updates each exactly once.
            if (!object || !seen.insert(object.get()).second) {
                nelvo::io::detail::fail_typed_read(
                    stream, object ? "Saved game: an object is listed twice."
                                   : "Saved game: an empty entry in the object list.");
                break;
            }
            m_objects.push_back(std::move(object));
        }
    }

    m_spatial_index.read(stream);
    m_windows.load(stream);
    m_planes.load(stream);
    std::uint32_t editing = 0, fouls = 0, cursor_kind = 0;
    stream.read_u32(editing);
    m_editing = static_cast<std::int32_t>(editing);
    m_keys_holder.read(stream);
    stream.read_u32(fouls);
    // Fouls left count down to zero and stop there: a count past the largest
    // int reads as negative, would never reach zero and would run the count
    // past its end.
    if (fouls > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        nelvo::io::detail::fail_typed_read(stream, "Saved game: a negative count of fouls left.");
        fouls = 0;
    }
    m_fouls = static_cast<std::int32_t>(fouls);
    stream >> m_tasks_list;
    m_pairs_procedure.read(stream);
    std::uint8_t error_version = 0;
    stream >> error_version >> m_error;
    stream.read_u32(cursor_kind);
    m_cursor_kind = static_cast<std::int32_t>(cursor_kind);
    stream >> m_dyn_obj_in_separate_window;
    stream >> m_tip;
    // Only a save read to its end starts the game.
    m_started = started != 0;

    if (m_mission)
        m_mission->set_game(this);
    for (const auto& object : m_objects) {
        m_object_added(object);
        object->m_game = this;
        object->attached();
        object->after_load();
    }
    if (m_notify_on_load)
        send_action(GameActionType::loaded_with_flag);
    send_action(GameActionType::objects_created, std::make_shared<GameActionData>());
}

void Game::update(float dt)
{
    nelvo::ProfileScope scope("Game::update()", false, false);
    if (!m_started || m_pause_count > 0)
        return;
    m_time += dt;
    m_cursor_kind = 0;

    // Every task done: the object of the necessary action wakes up (it sends
    // action 12 only when it really changes). While the view plays its
    // unlock animation it stays asleep: its own on_unlocked wakes it, and a
    // click in between would open it before the animation's end opens it
    // once more, closing it again.
    if (m_tasks_list && m_tasks_list->shown_tasks().empty()) {
        const NecessaryAction& action = m_tasks_list->necessary_action();
        if (!action.empty()) {
            if (auto obj = find_dyn_obj(action.dyn_obj_id).lock(); obj && !obj->unlock_pending())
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
    // Taken once: a second click before the object has left finds it
    // waiting and must not count it again.
    if (m_pending_removal.count(object))
        return;
    const ObjData* data = object->obj_data();
    send_action(GameActionType::take_obj,
                std::make_shared<GameActionTakeObj>(object, data != nullptr && data->item));
    m_pending_removal.insert(object);
    // It leaves the index at once: a second click in this frame judges the
    // object under it, not the one already taken.
    m_spatial_index.erase(object);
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
