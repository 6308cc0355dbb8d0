#pragma once
// One level in play, without any display. The scene view owns the game,
// starts it with a creator, and hears from it only through game actions:
//
//     Game game;
//     game.init(creator, nullptr);  // a new level
//
// The game owns its level description, planes, windows, spatial index, keys
// holder, mission and tasks list, and holds its objects by shared pointers.
// Everything runs on the main thread.
#include "logic/click_procedures.h"
#include "logic/game_action.h"
#include "logic/game_creator.h"
#include "logic/keys_holder.h"
#include "logic/level_marking.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "logic/planes.h"
#include "logic/spatial_index.h"

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class DynamicObj;
class Mission;
class Obj;
class TasksList;

class Game {
public:
    // Seeds the game generator (nelvo::srand) from the performance counter,
    // so that every game chooses differently; tests seed it afterwards.
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Starts a level: takes the creator's functions, the descriptions and
    // the level name and loads the level description. For a new level
    // (saved null) it then takes the mission and the start state's keys and
    // fouls and builds the level's objects; for a saved one it reads the
    // game from saved (see load). Errors pass through, and the game is then
    // not started.
    void init(GameCreator& creator, nelvo::io::IStream* saved);

    // Forgets the level's counters and the creator's object-added,
    // object-removed and action functions before the view prepares another
    // level: points, time, error, cursor and tip as new, lives from the
    // settings, no mission, not started. Objects waiting to leave, the
    // selection of the pairs search and the open separate window are
    // forgotten too; the rest waits for the next init.
    void clear();

    // Writes the running game (objects taken this frame leave first): the
    // counters, the mission, the objects, windows, planes, keys, tasks list,
    // the pairs selection, the open separate window and the tip meter.
    // Shared objects are written once. Stream failures are the stream's.
    void save(nelvo::io::OStream& stream);

    // One frame of dt seconds: once every task is done the necessary
    // action's object becomes active, the objects advance, the mission judges,
    // objects taken leave, the spatial index catches up and the bad-click
    // meter falls. Nothing happens, not even to the time, before init or
    // while paused.
    void update(float dt);

    bool started() const { return m_started; }
    // Pauses nest: every pause needs its resume.
    void pause() { ++m_pause_count; }
    void resume() { --m_pause_count; }
    bool paused() const { return m_pause_count > 0; }
    // Play time of the level in seconds.
    float time() const { return static_cast<float>(m_time); }
    float limit() const { return m_limit; }
    bool notify_on_load() const { return m_notify_on_load; }
    bool editing() const { return m_editing != 0; }
    // Editor mode: the level's objects are rebuilt, without choosing objects
    // to find while it is on. Setting the value it has does nothing.
    void set_editing(bool value);

    // Builds the level from its description: windows, centred planes, the
    // dynamic objects, then (unless editing) the chooser's objects and tasks
    // list. Two chosen objects at equal placements throw the run-time error
    // "В одной позиции несколько объектов" before any of them is created.
    // The necessary action's object waits, inactive, until the tasks are
    // done; action 5 tells the view the objects exist.
    void create_level_objs();

    // A click at the cursor point, judged by the rules of the play mode;
    // a click nobody used is a bad click (action 20), which may cost a foul.
    void on_click();

    const LevelMarking& level_marking() const { return m_level_marking; }
    LevelMarking& level_marking() { return m_level_marking; }
    // Until the level start builds them from the level description, tests
    // set these directly.
    const WindowList& windows() const { return m_windows; }
    WindowList& windows() { return m_windows; }
    const PlaneList& planes() const { return m_planes; }
    PlaneList& planes() { return m_planes; }
    const SpatialIndex& spatial_index() const { return m_spatial_index; }
    // Hands the camera's movement on to the planes' scrolling.
    void update_planes(float dx) { m_planes.scroll(dx); }

    // Every object of the level, in the order they joined.
    const std::list<std::shared_ptr<Obj>>& objects() const { return m_objects; }
    // Appends the object, announces it through the object-added function,
    // then sets its game and calls its attached().
    void add_object(std::shared_ptr<Obj> object);
    // The object was found: sends action 8 (to the inventory when its
    // description is an item), takes it out of the spatial index at once and
    // lets it leave the game at the end of the frame. An object already
    // waiting to leave is not taken again.
    void take(MaterialObj* object);
    // One foul less (action 6); nothing when none is left.
    void foul();
    // The live objects at a level point, top first; those waiting to leave
    // are out of the index already: what a click can reach.
    std::vector<std::shared_ptr<MaterialObj>> objects_at(const Point& point) const;
    // Objects taken leave the game: detached(), no game, out of the spatial
    // index, the object-removed function (when there is one), out of the
    // list. Whoever else holds one keeps it alive.
    void remove_pending();
    // Whether the object waits to leave at the end of the frame.
    bool pending_removal(const Obj* object) const
    {
        return m_pending_removal.count(const_cast<Obj*>(object)) != 0;
    }
    // The list's own pointer to the object; empty when it is not in the list.
    std::shared_ptr<MaterialObj> shared_from(const MaterialObj* object) const;
    // The n-th dynamic object of the list (from 0); empty when there are
    // fewer.
    std::weak_ptr<DynamicObj> dyn_obj(std::size_t n) const;
    // The first dynamic object of the list with that id; empty when none.
    // Fixed pictures all have the empty id.
    std::weak_ptr<DynamicObj> find_dyn_obj(const std::string& id) const;

    // The separate window: one dynamic object shown over the dimmed scene.
    // Opening it for an object while another is open first moves that one to
    // its next state, which closes its window.
    void open_separate_window(std::weak_ptr<DynamicObj> obj);
    // Forgets the open window when it holds obj; anything else is a soft
    // assertion in the log.
    void close_separate_window(DynamicObj* obj);
    // The object whose separate window is open; expired when none is.
    const std::weak_ptr<DynamicObj>& dyn_obj_in_separate_window() const
    {
        return m_dyn_obj_in_separate_window;
    }
    // While a separate window is open only its object and the objects inside
    // it are accessible; otherwise every object is.
    bool accessible(const MaterialObj* object) const;

    // The scene point under the mouse, from the creator's cursor function.
    Point cursor_point() const { return m_cursor(); }
    // The creator's readers, for the level description: the dynamic-object
    // description at path of the level file (its name; empty when there is
    // none there), and the presentation at path added to that description.
    std::string read_dyn_obj_data(const std::string& file_name, const std::string& path) const
    {
        return m_dyn_obj_data_reader(file_name, path);
    }
    std::string read_presentation(const std::string& obj_name, const std::string& file_name,
                                  const std::string& path) const
    {
        return m_presentation_reader(obj_name, file_name, path);
    }
    // The object's hit shape, from the creator's shape function.
    std::shared_ptr<Shape> shape_for(const MaterialObj* object) const { return m_shape(object); }
    // Objects ask for a cursor from their update; a frame starts with 0.
    void set_cursor_kind(std::int32_t kind) { m_cursor_kind = kind; }
    void set_cursor_kind(CursorKind kind) { m_cursor_kind = cursor_code(kind); }

    // The bad-click meter.
    float error() const { return m_error; }
    // A counted bad click: adds "bad_clicks/@click_error"; true when the
    // meter is then at "bad_clicks/@error_for_foul" or above.
    bool error_add();
    // Lowers the meter by "bad_clicks/@error_fall_speed" × dt, not below 0.
    void error_fall(float dt);
    // The cursor asked for in this frame; 0 is the plain pointer.
    std::int32_t cursor_kind() const { return m_cursor_kind; }

    std::shared_ptr<Mission>& mission() { return m_mission; }
    const std::shared_ptr<Mission>& mission() const { return m_mission; }

    KeysHolder& keys_holder() { return m_keys_holder; }
    const KeysHolder& keys_holder() const { return m_keys_holder; }

    // The object descriptions the creator gave; empty before init.
    const std::shared_ptr<ObjsDataManager::Data>& objs_data() const { return m_objs_data; }

    // The name of the level description the creator asked for.
    const std::string& level_name() const { return m_level_marking.name(); }

    // Fouls the player may still commit.
    std::int32_t fouls() const { return m_fouls; }
    std::int32_t lifes() const { return m_lifes; }
    std::int32_t points() const { return m_points; }
    // Lives and points carried over from the campaign's previous level.
    void set_lifes(std::int32_t lifes) { m_lifes = lifes; }
    void set_points(std::int32_t points) { m_points = points; }
    // The tip meter: a tip can be given only when it is exactly 1.
    float tip() const { return m_tip; }
    // With a full meter, the objects a hint points at: the meter empties and
    // action 14 is sent. Nothing, and no change, when the meter is not full
    // or there is nothing to point at.
    std::vector<std::shared_ptr<MaterialObj>> give_tip();
    // Fills the tip meter, never beyond 1.
    void add_tip(float amount);

    PairsProcedure& pairs_procedure() { return m_pairs_procedure; }
    const PairsProcedure& pairs_procedure() const { return m_pairs_procedure; }
    DifferencesProcedure& differences_procedure() { return m_differences_procedure; }

    // What the player is asked to find; empty until the level's objects are
    // chosen. Without one, the necessary action and the completion of the
    // mission wait.
    const std::shared_ptr<TasksList>& tasks_list() const { return m_tasks_list; }
    // The level start fills it from the choice of objects; tests give a list
    // directly through here.
    void set_tasks_list(std::shared_ptr<TasksList> list) { m_tasks_list = std::move(list); }

    // Sends one action through the creator's action function; it returns
    // when every listener and the view have handled it. An empty action
    // function throws std::bad_function_call.
    void send_action(GameActionType type, std::shared_ptr<GameActionData> data = nullptr);

private:
    // Reads what save wrote, then announces every object to the view,
    // attaches it and lets it finish loading; action 1 when the notify flag
    // was saved, then action 5. A record of the wrong class for its place,
    // or an empty object in the list, fails the stream.
    void load(nelvo::io::IStream& stream);
    // The rules of the searches by title, by image and by keys: true when
    // the click was used.
    bool general_click(const Point& point);
    // Forgets the objects waiting to leave, the pairs selection and the open
    // separate window: they point into the level's object list.
    void forget_level_references();

    std::int32_t m_pause_count = 0;
    bool m_started = false;
    // Summed in double: a float sum of frame steps drifts by seconds within
    // an hour and stops growing after about six days, once half its
    // precision is more than a frame. Saves keep it as a float.
    double m_time = 0;
    float m_limit = std::numeric_limits<float>::infinity();
    bool m_notify_on_load = false;
    std::int32_t m_lifes;
    std::int32_t m_points = 0;
    std::shared_ptr<Mission> m_mission;

    // The creator's functions.
    ObjectAddedFunction m_object_added;
    ObjectFunction m_object_function;
    ObjectRemovedFunction m_object_removed;
    ActionFunction m_action;
    CursorFunction m_cursor;
    ShapeFunction m_shape;
    PresentationReaderFunction m_presentation_reader;
    ObjDataReaderFunction m_dyn_obj_data_reader;
    ObjDataReaderFunction m_static_obj_data_reader;

    WindowList m_windows;
    PlaneList m_planes;
    std::list<std::shared_ptr<Obj>> m_objects;  // in the order they joined
    SpatialIndex m_spatial_index;
    LevelMarking m_level_marking;
    std::int32_t m_editing = 0;
    KeysHolder m_keys_holder;
    float m_tip = 1.0f;
    std::int32_t m_fouls = 0;
    std::set<Obj*> m_pending_removal;  // leave at the end of the frame
    std::shared_ptr<TasksList> m_tasks_list;
    std::shared_ptr<ObjsDataManager::Data> m_objs_data;
    PairsProcedure m_pairs_procedure;
    DifferencesProcedure m_differences_procedure;
    float m_error = 0;                 // the bad-click meter
    std::int32_t m_cursor_kind = 0;    // asked for in this frame; 0 is the plain pointer
    std::weak_ptr<DynamicObj> m_dyn_obj_in_separate_window;
};

} // namespace nelvo::brannoc::logic
