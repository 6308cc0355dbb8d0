#pragma once
// The desktop's private part, shared by its units (the frame's step, the game
// creator's handlers, drawing and input).
#include "gui/scene/game_desktop.h"

#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/events.h"

#include "Core/obj_images_cache.h"
#include "gui/scene/basic_renderer.h"
#include "gui/editor/editor_interface.h"
#include "gui/scene/fairy_spawner.h"
#include "gui/scene/ghost_renderer.h"
#include "gui/scene/interface.h"
#include "gui/common/level_ref.h"
#include "gui/scene/level_sounds_player.h"
#include "gui/scene/lighting.h"
#include "gui/scene/scene_probes.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/scene/simple_game_creator.h"
#include "gui/tutor/tutor.h"
#include "logic/Game.h"
#include "logic/settings.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko {
class TextTooltip;
}

namespace nelvo::brannoc::core {
class CampaignPlayer;
}

namespace nelvo::brannoc::logic {
class DynamicObj;
class GameActionRunMiniGame;
class MaterialObj;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

// The developer overlays of the drawing pass.
extern nelvo::brisko::ConfigValueReadOnly<bool> g_draw_stats;
extern nelvo::brisko::ConfigValueReadOnly<bool> g_draw_shapes;
extern nelvo::brisko::ConfigValueReadOnly<bool> g_draw_shapes_rects;
extern nelvo::brisko::ConfigValueReadOnly<bool> g_draw_level_name;
// A click shows every drawn dynamic object's open effect.
extern nelvo::brisko::ConfigValueReadOnly<bool> g_play_open_obj;

// What the lighting asks of the desktop: the game, the mouse, and where an
// object's picture shows one of its pixels.
class DesktopLightingScene : public Lighting::Scene {
public:
    DesktopLightingScene(GameDesktop* desktop, logic::Game* game) : m_desktop(desktop), m_game(game) {}
    logic::Game* game() override { return m_game; }
    Lighting::ScreenPoint cursor_position() override;
    logic::Point image_to_scene(const logic::MaterialObj& obj, const logic::Point& p) override;

private:
    GameDesktop* m_desktop;
    logic::Game* m_game;
};

// The object's current picture and its top-left in the scene, as its
// renderer drew it last: what the open and take effects start from.
struct DrawnObject {
    std::shared_ptr<Vivra::Image> picture;
    math::Vector2<float> position;
};
DrawnObject drawn_object(const GameDesktop& desktop, const BasicRenderer& renderer, const logic::MaterialObj& obj);

class GameDesktop::Impl_ {
public:
    Impl_(GameDesktop* owner, ScreenSystem* screen_system,
          const std::shared_ptr<SessionControllerBase>& session_controller,
          const std::shared_ptr<LevelRef>& level);

    // The current profile's campaign progress; null without a profile or
    // progress (a level the editor opens, tests).
    core::CampaignPlayer* campaign_player() const;
    // The mission's state; 0 without a mission.
    int mission_state() const;

    void prepare_game();
    void on_level_loading_complete();
    void calculate();
    // Acts once on a completed or failed mission; a state that cannot act
    // yet is looked at again next frame.
    void on_mission_end(int state);
    void push_level_complete_screen();
    // The camera, the cursor and the tip tooltip (game_desktop_camera.cpp).
    void update_camera(float dt);
    void choose_cursor();
    void set_cursor_kind(int kind);
    void update_tip_tooltip();

    // The reactions to the game's actions (game_desktop_actions.cpp).
    void on_game_action(const logic::GameAction& action);
    void on_lose_life();
    void on_foul();
    void on_run_mini_game(const logic::GameActionRunMiniGame& data);
    void on_state_sound(const std::weak_ptr<logic::DynamicObj>& obj);
    bool bad_click_counts() const;

    // The level's autosave (gui/scene/game_desktop_autosave.cpp). autosave writes
    // it now: false, with a warning, when it could not, and the previous
    // one stays as it was. autosave_if_running does so while the mission
    // plays and lets nothing escape. load_autosave restores the game from
    // it; false when there is none or it cannot be read. An unreadable one
    // is copied aside first; while that copy cannot be made (a full or
    // read-only disk), the file is neither deleted nor written over, and
    // the copy is tried again at the next autosave.
    std::string autosave_path() const;
    bool autosave();
    void autosave_if_running() noexcept;
    bool load_autosave();
    // Empties the renderer list and what waits to join it.
    void forget_renderers();

    // The renderer list is never changed while the drawing pass walks it:
    // renderers added meanwhile wait in pending, objects changed meanwhile in
    // pending_changes, and the finished ones are unlinked and released when
    // the walk ends.
    void append(std::shared_ptr<BasicRenderer> renderer);
    void change_obj(logic::Obj* obj);
    void end_walk(std::vector<Renderers::iterator>& finished);
    // The first renderer of the list, then of the pending ones, for which
    // match holds.
    template <class Match>
    std::shared_ptr<BasicRenderer> find_renderer(Match match) const
    {
        for (const Renderers* list : {&renderers, &pending})
            for (const auto& renderer : *list)
                if (match(*renderer))
                    return renderer;
        return nullptr;
    }

    // The drawing pass and what it draws around the renderers.
    void draw(Vivra::Graphics* g);
    void draw_stats(Vivra::Graphics* g);
    void draw_shapes(Vivra::Graphics* g);

    // Input.
    nelvo::brisko::EventResult on_event(nelvo::brisko::events::Event* e);
    void on_key_press(std::int32_t key, nelvo::brisko::EventResult& result);
    // The steps of a key press: the level's keys (Escape, space, the scroll
    // arrows), the level editor's and the developer keys; the first two
    // answer whether the key was theirs.
    bool on_play_key(std::int32_t key, nelvo::brisko::EventResult& result);
    bool on_editor_key(std::int32_t key);
    void on_developer_key(std::int32_t key);
    // The level is being edited and none of the editor's own fields has the
    // keyboard.
    bool editor_takes_keys() const;
    void on_click();
    void play_open_effects();
    void on_editor_scene_press();
    void on_editor_right_click();
    void toggle_editor();

    GameDesktop* owner;
    ScreenSystem* screen_system;
    const std::shared_ptr<SessionControllerBase>& session_controller;
    core::SingleSession* session;
    Interface interface;
    std::unique_ptr<EditorInterface> editor;
    Callback on_break;
    Callback on_pause;
    bool prepared = false;
    logic::Game game;
    SimpleGameCreator creator;
    Renderers renderers;
    std::list<std::weak_ptr<GhostRenderer>> ghosts;
    float last_draw_time = 0.0f;
    Callback on_level_complete;
    Callback on_mission_failed;
    DesktopLightingScene lighting_scene;
    Lighting lighting;
    bool scroll_left = false;
    bool scroll_right = false;
    DifferencesCursor differences_cursor;
    LevelRef level;
    bool engine_cursor_saved = false;
    int engine_cursor = 0;
    bool game_cursor_mode = true;
    bool complete_handled = false;
    bool failed_handled = false;
    bool complete_allowed = true;
    bool auto_scroll = false;
    float auto_scroll_left = 0.0f;
    Tutor tutor;
    std::shared_ptr<nelvo::brisko::TextTooltip> tip_tooltip;
    LevelSoundsPlayer level_sounds;
    float last_kick_time;
    core::ObjImagesCache images;
    FairySpawner fairy;

    Callback autosave_observer;
    // The reason the unreadable autosave could not be copied aside; empty
    // when there is none such.
    std::string unkept_autosave;
    bool walking = false;
    Renderers pending;
    std::vector<logic::Obj*> pending_changes;
    SceneProbes probes;
    std::weak_ptr<MiniGameScreen> mini_game_screen;
};

} // namespace nelvo::brannoc::gui
