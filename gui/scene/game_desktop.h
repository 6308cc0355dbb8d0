#pragma once
// The play field of a level: the control that fills the game screen and owns
// everything a running level needs on the view side: the game model's Game,
// the creator that hands the view's callbacks to it, the renderers drawn over
// the scene, the in-game interface, the lighting, the tutor, the ambient
// sounds, the fairy spawner and, with the developer switch, the level editor.
//
//     GameDesktop desktop(screen.control(), system, controller, level);
//     desktop.prepare_game();   // on the game screen's first step
//     desktop.calculate();      // every frame after that
//
// The game screen builds it with the level, prepares the level on its first
// step and runs calculate every frame; with a level the desktop stays
// disabled (no step, no drawing) while the level-loading screen prepares the
// object pictures.
#include "nelvo/brisko/control.h"
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"
#include "nelvo/math/vector2.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brannoc {
class Tutor;
}

namespace nelvo::brannoc::core {
class LevelID;
class ObjImagesCache;
class SingleSession;
} // namespace nelvo::brannoc::core

namespace nelvo::brannoc::logic {
class Game;
class GameAction;
class MaterialObj;
class Obj;
class Shape;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

class BasicRenderer;
class DifferencesCursor;
class EditorInterface;
class Interface;
class Lighting;
class ScreenSystem;
class SessionControllerBase;
struct LevelRef;

class MiniGameScreen;

class GameDesktop : public nelvo::brisko::Control {
public:
    using Callback = std::function<void()>;
    using Renderers = std::list<std::shared_ptr<BasicRenderer>>;

    // A child of parent with an empty name. The level's darkening picture
    // is read from its description now.
    GameDesktop(nelvo::brisko::Control* parent, ScreenSystem* screen_system,
                const std::shared_ptr<SessionControllerBase>& session_controller,
                const std::shared_ptr<LevelRef>& level);
    // With a level, the running mission is saved first; then the game is
    // cleared.
    ~GameDesktop() override;

    // Accessors -----------------------------------------------------------------
    logic::Game& game() const;
    ScreenSystem* screen_system() const;
    SessionControllerBase* session_controller() const;
    // The controller's session; null when it has none.
    core::SingleSession* session() const;
    core::ObjImagesCache& images() const;
    Interface& interface() const;
    Lighting& lighting() const;
    Tutor& tutor() const;
    // The second cursor of the search for differences.
    const DifferencesCursor& differences_cursor() const;
    // The mini-game screen the level opened last, while it lives.
    std::shared_ptr<MiniGameScreen> mini_game_screen() const;
    const LevelRef& level_ref() const;
    // Whether the level is a campaign level (its reference has an id).
    bool has_level() const;
    // Null without an id.
    core::LevelID* level_id() const;
    float game_time() const;
    // The mouse position in desktop pixels.
    void cursor_position(math::Point2<int>& position) const;
    // The same as floats: the game's cursor.
    math::Vector2<float> cursor_position_f() const;
    bool is_game_paused() const;
    bool has_dynamic_object() const;
    bool has_ghosts() const;
    bool game_cursor_mode() const;
    bool is_prepared() const;
    // Null unless the developer switch made one.
    EditorInterface* editor() const;
    // Before the program ends: places the level editor changed and "/save"
    // has not written are asked about, since nothing writes them later. Yes
    // saves them, No lets them go; false when the program must stay (Cancel,
    // or a save that failed and said so). True without such places.
    bool settle_editor_work_before_exit();
    const Renderers& renderers() const;

    // Operations ----------------------------------------------------------------
    // The game's pause counter: every pause needs its resume.
    virtual void pause_game();
    virtual void resume_game();
    // Drops the level from the game; not prepared any more.
    void clear_game();
    // The frame's step; nothing while the control is disabled.
    void calculate();
    // Starts the level (from its autosave when the session has one) and,
    // with a level, pushes the level-loading screen.
    void prepare_game();
    // The object pictures are ready: the desktop is enabled and plays.
    void on_level_loading_complete();

    void add_renderer(std::shared_ptr<BasicRenderer> renderer);
    // Appends an object renderer for obj.
    void add_obj_renderer(std::weak_ptr<logic::MaterialObj> obj);
    // The list's pointer to raw; empty when it is not in the list.
    std::shared_ptr<BasicRenderer> shared_renderer(BasicRenderer* raw) const;
    // The first renderer of the list showing logic_object; empty when none.
    std::shared_ptr<BasicRenderer> renderer_of(const void* logic_object) const;
    // The desktop less the in-game interface's panel: the camera's edge
    // zones, the ghosts and the fairy keep to it.
    math::Box play_rect() const;
    // Starts the tip lights of the objects' renderers, plays the tip sound
    // and scrolls towards the farthest object off screen.
    void show_tip(const std::vector<logic::MaterialObj*>& objs);
    void note_ghost_kick();
    float last_kick_time() const;
    // Gives the engine its own cursor back when the desktop chose one.
    void give_back_cursor();
    void set_game_cursor_mode(bool mode);
    void set_complete_allowed(bool allowed);

    // The break handler, also the interface's menu button.
    void set_break_callback(Callback callback);
    void set_pause_callback(Callback callback);
    void set_mission_failed_callback(Callback callback);
    // Run after the level-complete screen is closed.
    void set_finish_callback(Callback callback);
    // The interface's campaign button.
    void set_interface_callback(Callback callback);
    void set_level_ref(const LevelRef& level);

    // Saves the level while its mission plays.
    virtual void autosave_if_running();
    // Starts the game from the session's autosave of the level; false when
    // there is none or it cannot be read.
    virtual bool load_autosave();
    // Tests: called at each autosave request, before anything is written.
    void set_autosave_observer_for_testing(Callback observer);

    // The game's action function: the session's listeners hear it first.
    virtual void on_game_action(std::shared_ptr<logic::GameAction> action);
    // The hit shape of obj, from its renderer. Throws "Can not find
    // Renderer for MaterialObj" when it has none.
    std::shared_ptr<logic::Shape> obj_shape_function(const logic::MaterialObj* obj) const;

    // The handlers the game creator binds into the game.
    // A material object gets its renderer.
    void on_obj_added(std::weak_ptr<logic::Obj> obj);
    // The object's renderers are replaced by a new one.
    void on_obj_changed(logic::Obj* obj);
    void on_obj_removed(std::weak_ptr<logic::Obj> obj);
    // The description readers: the file is read as an XML path map and the
    // session's objects data reader makes the description; "" when the file
    // does not load.
    std::string read_presentation(const std::string& obj_name, const std::string& file_name,
                                  const std::string& path) const;
    std::string read_dyn_obj_data(const std::string& file_name, const std::string& path) const;
    std::string read_static_obj_data(const std::string& file_name, const std::string& path) const;

    // Control -------------------------------------------------------------------
    nelvo::brisko::EventResult accepts_event(nelvo::brisko::events::Event* e) override;
    nelvo::brisko::EventResult handle_event(nelvo::brisko::events::Event* e) override;
    // Nothing while the control is disabled.
    void draw(Vivra::Graphics* g) override;

    class Impl_;
    Impl_& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl_> m_impl;
};

// "data/gui/images/" + the level description's "level/darkening/@file_name"
// (the description is level_file + ".xml"); "" when the description does not
// load, has no such key, or names a file outside its folder (with a warning
// naming the level).
std::string darkening_file_of(const std::string& level_file);

// Plays base_name + "_" + k for a random k among the variants that exist on
// disk (base_name_0, _1, ... counted while they exist, any extension); with
// none, base_name_0 and then base_name itself when that file exists.
void play_sound_variant(const std::string& base_name);

} // namespace nelvo::brannoc::gui
