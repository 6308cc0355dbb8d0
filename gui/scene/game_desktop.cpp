/*
 * Runs a level on screen: it loads or starts the game, steps it every frame, handles the mission's
 * end and owns the renderers. The public class mostly forwards to Impl_, which holds the state.
 * prepare_game() must come first; it disables the desktop while the loading screen works, and
 * on_level_loading_complete() enables it again. From then on calculate() advances the game,
 * camera, tutor, cursor, sounds and fairies, and draw() shows them. Flags for the mission's end
 * make each outcome act once, though calculate() reports it every frame.
 */
#include "gui/scene/game_desktop.h"

#include "gui/scene/game_desktop_impl.h"

#include "Core/campaign_player.h"
#include "Core/objs_data_reader.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/game_app.h"
#include "gui/scene/level_loading_screen.h"
#include "gui/scene/lives_points.h"
#include "gui/common/modal_screens.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "logic/Game.h"
#include "logic/material_obj.h"
#include "logic/mission.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/resource_manager.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/brisko/text_tooltip.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/folders.h"
#include "nelvo/log.h"
#include "nelvo/path.h"
#include "nelvo/profiler.h"

#include <exception>
#include <limits>

namespace nelvo::brannoc::gui {

namespace {

// Whether the sound file name exists on disk: a name with an extension as
// it is, one without with any extension.
bool sound_file_exists(const std::string& name)
{
    const std::string path = nelvo::normalize_path(name);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // Only a dot after the last slash starts an extension: "sound/v1.2/click" has none and goes on
    // to the search by stem.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return nelvo::file_exists(nelvo::resolve_path(path));
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    return !nelvo::brisko::find_with_any_extension(folder.empty() ? folder : nelvo::resolve_path(folder), stem)
                .empty();
}

} // namespace

// The lighting's view of the desktop ------------------------------------------

Lighting::ScreenPoint DesktopLightingScene::cursor_position()
{
    math::Point2<int> position;
    m_desktop->cursor_position(position);
    return position;
}

// Through the object's shape, where its renderer drew the picture last.
logic::Point DesktopLightingScene::image_to_scene(const logic::MaterialObj& obj, const logic::Point& p)
{
    // An object without a shape yields a default-made point.
    return obj.shape() ? obj.shape()->image_to_scene(p) : logic::Point();
}

// The implementation ---------------------------------------------------------

GameDesktop::Impl_::Impl_(GameDesktop* owner, ScreenSystem* screen_system,
                          const std::shared_ptr<SessionControllerBase>& session_controller,
                          const std::shared_ptr<LevelRef>& level_ref)
    : owner(owner),
      screen_system(screen_system),
      session_controller(session_controller),
      session(session_controller ? dynamic_cast<core::SingleSession*>(session_controller->session()) : nullptr),
      interface(owner),
      editor(logic::cheating.value() ? std::make_unique<EditorInterface>(owner) : nullptr),
      creator(owner),
      lighting_scene(owner, &game),
      lighting(lighting_scene, session ? session->objs_data().image_loader() : nullptr),
      differences_cursor(owner),
      level(level_ref ? *level_ref : LevelRef()),
      tutor(session_controller.get(), owner),
      level_sounds(&game),
      last_kick_time(-std::numeric_limits<float>::infinity()),
      fairy(owner)
{
    // lighting was built from session just above. Members are built in the order the class
    // declares them, so session must stay declared before lighting. It is null without a
    // controller, or when the controller's session is of another type.
    if (session)
        images.set_objs_data(&session->objs_data());
    images.set_image_loader(session ? session->objs_data().image_loader() : nullptr);
}

// Null without a session, a current profile or a campaign player. The bare pointer keeps nothing
// alive, so use it at once and do not store it.
core::CampaignPlayer* GameDesktop::Impl_::campaign_player() const
{
    if (!session)
        return nullptr;
    const std::shared_ptr<core::Profile> profile = session->current_profile();
    return profile ? profile->campaign_player().get() : nullptr;
}

int GameDesktop::Impl_::mission_state() const
{
    // The 0 stands for no mission, which is why calculate() also tests game.mission() before it
    // treats a state as an end.
    const std::shared_ptr<logic::Mission>& mission = game.mission();
    return mission ? mission->state() : 0;
}

void GameDesktop::Impl_::prepare_game()
{
    nelvo::ProfileScope scope("GameDesktop::Impl_::prepare_game()", false, false);
    // The old renderers go before the game is filled again, as they belong to the objects of the
    // previous level.
    renderers.clear();
    ghosts.clear();
    // A copy: reading the autosave puts another reference in place of level.
    const auto id = level.level_id;
    if (id && session && session->autosave_exists(id->level())) {
        game.clear();
        // Emptied first, so that the test after loading speaks of this load alone.
        unkept_autosave.clear();
        // A failed load may leave the game half filled, so it is cleared once more before the
        // level starts from the beginning.
        if (!owner->load_autosave()) {
            game.clear();
            creator.start_level();
        }
        // An unreadable autosave that could not be copied aside stays.
        if (unkept_autosave.empty())
            session->remove_autosave(id->level());
    } else {
        creator.start_level();
    }
    prepared = true;
    // A loaded game brings its own clock with it, so the drawing time starts from there and not
    // from zero.
    last_draw_time = game.time();
    // A game saved while its level was edited starts the level over, making
    // every object anew: the renderers of those read from the file are
    // finished, and the loading screen would build pictures for each.
    renderers.remove_if([](const std::shared_ptr<BasicRenderer>& r) { return r->is_finished(); });

    if (owner->has_level() && session_controller) {
        // Disabled, the desktop skips both calculate() and draw(), so the game stands still until
        // the loading screen reports back. The screen works on the renderer list itself, not on a
        // copy.
        owner->disable();
        interface.hide_buttons();
        auto loading = std::make_shared<LevelLoadingScreen>(screen_system, &renderers);
        loading->set_on_complete([this] { on_level_loading_complete(); });
        session_controller->push_modal_screen(loading);
    } else {
        on_level_loading_complete();
    }
}

void GameDesktop::Impl_::on_level_loading_complete()
{
    nelvo::ProfileScope scope("GameDesktop::Impl_::on_level_loading_complete()", false, false);
    // Reached from the loading screen's callback or straight from prepare_game(), so it enables
    // the desktop in both cases.
    owner->set_enabled(true);
    // On the 3D display the screens under the level (the main menu, the map)
    // keep the textures they were drawn with while the level covers them:
    // those that can be built again from their pixels go, and come back
    // when those screens are next drawn.
    if (GameApp* app = screen_system ? screen_system->app() : nullptr)
        app->ReleaseRebuildableTextures();
    if (!owner->has_level())
        interface.hide_buttons();
    else
        nelvo::brisko::play_sound("data//sound//game//start_level", false);
    nelvo::ProfileScope sounds("GameDesktop::Impl_::on_level_loading_complete()::level_sounds_player.init",
                               false, false);
    // The ambient file comes from the level marking, which the game has only once prepare_game()
    // has filled it.
    level_sounds.init(game.level_marking().ambient_file());
}

void GameDesktop::Impl_::calculate()
{
    nelvo::ProfileScope scope("GameDesktop::Impl_::calculate()", false, false);
    if (game.paused()) {
        // Drops a scroll begun before the pause, so that the camera does not carry on by itself
        // afterwards.
        scroll_left = scroll_right = false;
    } else {
        core::CampaignPlayer* player = campaign_player();
        // The screen system counts in milliseconds: 16 becomes a step of 0.016 seconds.
        const float dt = static_cast<float>(static_cast<double>(screen_system->time()) * 0.001);
        game.update(dt);
        update_camera(dt);
        // Read after the step, so a mission that ends in this very frame is handled now and the
        // frame adds no play time.
        const int state = mission_state();
        // A copy: reading the autosave puts another reference in place of level.
    const auto id = level.level_id;
        // Without a player (a level the editor opens) there is no play time to keep.
        if (id && state == logic::Mission::state_playing && player) {
            // The same step goes to two totals, that of the whole group and that of this level, so
            // they must grow together.
            player->group_state.time += dt;
            player->level_state_value(*id) += dt;
        }
        // The level editor is no play: a lesson over it would point at the
        // interface it hides and take its presses.
        if (owner->has_level() && (!game.mission() || state == logic::Mission::state_playing) && !game.editing())
            tutor.update();
        if (owner->has_level()) {
            nelvo::ProfileScope check("check mission", false, false);
            // Called again every frame while the mission stays ended, so an outcome that cannot be
            // handled yet gets another chance.
            if (game.mission() && state != logic::Mission::state_playing)
                on_mission_end(state);
        }
    }
    {
        nelvo::ProfileScope cursor("cursor", false, false);
        // From here on the work is done in a pause too; the fairy's wait does not advance, since
        // it is measured on the game clock.
        choose_cursor();
    }
    update_tip_tooltip();
    level_sounds.update();
    fairy.update();
}

void GameDesktop::Impl_::on_mission_end(int state)
{
    core::CampaignPlayer* player = campaign_player();
    // Set only in the frame that handles an outcome, so the profiles are written once and not
    // every frame.
    bool acted = false;
    if (state == logic::Mission::state_failed) {
        // Outside game cursor mode the failure is left unhandled, and a later frame picks it up
        // once the mode is back.
        if (game_cursor_mode && !failed_handled) {
            if (player) {
                // A failed mission ends the run: nothing is carried into the next level and the
                // records of this mode are emptied. The mode serves as an index, so it is checked
                // against the list first.
                player->set_carry_over(false);
                if (player->game_mode < player->mode_records.size())
                    player->mode_records[player->game_mode].clear();
            }
            if (on_mission_failed)
                on_mission_failed();
            failed_handled = true;
            acted = true;
        }
    } else if (state == logic::Mission::state_complete) {
        // Completion waits while complete_allowed is false, for instance during the fading of the
        // last object taken. The mission stays complete, so the first frame after the permission
        // goes on from here.
        if (!complete_handled && complete_allowed) {
            if (player) {
                // Results are taken while the game still holds them, before the screen and its
                // callback can lead on to another level.
                player->group_state.take_from_game(game);
                // Only the campaign hands lives and points on to the next level.
                if (player->game_mode == core::CampaignPlayer::campaign_mode) {
                    player->set_carry_over(true);
                    player->set_carried_values(LivesPoints::of_game(game).carried());
                }
            }
            push_level_complete_screen();
            play_sound_variant("data//sound//game//game_level_complete");
            if (GameApp* app = screen_system->app())
                app->stop_music();
            complete_handled = true;
            acted = true;
        }
    }
    // A player exists only with a session, so session needs no test of its own below.
    if (acted && player) {
        // A disk that refuses the profiles file must not end the game at the
        // level's end: the list is written again at exit. The player is told,
        // or the level's end would pass for progress kept.
        SaveNotice* notice = screen_system ? &screen_system->save_notice() : nullptr;
        // Comes after the changes above, so the file holds the new results. The notice hears of
        // success as well as failure.
        try {
            session->profiles().save();
            if (notice)
                notice->saved();
        } catch (const std::exception& error) {
            nelvo::log_error << "The players' progress was not saved: " << error.what() << std::endl;
            if (notice)
                notice->failed("Your progress", error.what());
        }
    }
}

// Without a session controller no screen is shown, and the level-complete callback is then not run
// from here.
void GameDesktop::Impl_::push_level_complete_screen()
{
    auto screen = std::make_shared<LevelCompleteScreen>(screen_system, [this] {
        // Popped before the callback runs; the other way round, a screen pushed by the callback
        // would be the one taken off.
        screen_system->pop_screen();
        if (on_level_complete)
            on_level_complete();
    });
    if (session_controller)
        session_controller->push_modal_screen(screen);
}

// The public class -------------------------------------------------------------

GameDesktop::GameDesktop(nelvo::brisko::Control* parent, ScreenSystem* screen_system,
                         const std::shared_ptr<SessionControllerBase>& session_controller,
                         const std::shared_ptr<LevelRef>& level)
    : Control(parent, std::string())
{
    // m_impl stays null until Impl_ is fully built. Its parts may keep the desktop pointer they
    // are given, but must not call the getters from their constructors, since those go through
    // m_impl.
    m_impl = std::make_unique<Impl_>(this, screen_system, session_controller, level);
    // Uses the implementation's copy of the reference, because the level argument may be null; the
    // copy then has default values.
    m_impl->lighting.set_darkening_image(darkening_file_of(m_impl->level.file_name));
    if (m_impl->editor)
        m_impl->editor->hide();
}

GameDesktop::~GameDesktop()
{
    // The autosave needs the running game, so it comes before clear_game().
    if (has_level())
        autosave_if_running();
    clear_game();
    // Released while the desktop is whole: an effect's destructor still
    // talks to it.
    m_impl->forget_renderers();
    // The tip tooltip is a child control: it leaves before its parent does.
    if (m_impl->tip_tooltip)
        m_impl->tip_tooltip->detach();
    // The editor was built with the desktop as its owner, so it goes while the rest of the
    // implementation still stands.
    m_impl->editor.reset();
}

logic::Game& GameDesktop::game() const { return m_impl->game; }
ScreenSystem* GameDesktop::screen_system() const { return m_impl->screen_system; }
SessionControllerBase* GameDesktop::session_controller() const { return m_impl->session_controller.get(); }
core::SingleSession* GameDesktop::session() const { return m_impl->session; }
core::ObjImagesCache& GameDesktop::images() const { return m_impl->images; }
Interface& GameDesktop::interface() const { return m_impl->interface; }
Lighting& GameDesktop::lighting() const { return m_impl->lighting; }
Tutor& GameDesktop::tutor() const { return m_impl->tutor; }
const DifferencesCursor& GameDesktop::differences_cursor() const { return m_impl->differences_cursor; }
std::shared_ptr<MiniGameScreen> GameDesktop::mini_game_screen() const { return m_impl->mini_game_screen.lock(); }
const LevelRef& GameDesktop::level_ref() const { return m_impl->level; }
// The presence of an id is the whole test; level_id() returns null exactly when this is false.
bool GameDesktop::has_level() const { return m_impl->level.level_id != nullptr; }
core::LevelID* GameDesktop::level_id() const { return m_impl->level.level_id.get(); }
float GameDesktop::game_time() const { return m_impl->game.time(); }

void GameDesktop::cursor_position(math::Point2<int>& position) const
{
    position = m_impl->screen_system->mouse_position();
}

math::Vector2<float> GameDesktop::cursor_position_f() const
{
    math::Point2<int> position;
    cursor_position(position);
    return math::Vector2<float>::from_point(position);
}

bool GameDesktop::is_game_paused() const { return m_impl->game.paused(); }
bool GameDesktop::has_dynamic_object() const { return !m_impl->game.dyn_obj_in_separate_window().expired(); }

bool GameDesktop::has_ghosts() const
{
    // The list holds ghosts weakly, so entries of ghosts already gone may remain and are passed
    // over.
    for (const auto& ghost : m_impl->ghosts)
        if (!ghost.expired())
            return true;
    return false;
}

bool GameDesktop::game_cursor_mode() const { return m_impl->game_cursor_mode; }
bool GameDesktop::is_prepared() const { return m_impl->prepared; }
EditorInterface* GameDesktop::editor() const { return m_impl->editor.get(); }
const GameDesktop::Renderers& GameDesktop::renderers() const { return m_impl->renderers; }

void GameDesktop::pause_game() { m_impl->game.pause(); }
void GameDesktop::resume_game() { m_impl->game.resume(); }

void GameDesktop::clear_game()
{
    // Leaves the renderers alone; prepare_game() and the destructor drop them.
    m_impl->game.clear();
    m_impl->prepared = false;
}

void GameDesktop::calculate()
{
    if (is_enabled())
        m_impl->calculate();
}

void GameDesktop::prepare_game() { m_impl->prepare_game(); }
void GameDesktop::on_level_loading_complete() { m_impl->on_level_loading_complete(); }

void GameDesktop::add_renderer(std::shared_ptr<BasicRenderer> renderer)
{
    // Checked before the move below, which empties renderer. The ghost list keeps no ghost alive;
    // the renderer list owns it.
    if (auto ghost = std::dynamic_pointer_cast<GhostRenderer>(renderer))
        m_impl->ghosts.push_back(ghost);
    m_impl->append(std::move(renderer));
}

std::shared_ptr<BasicRenderer> GameDesktop::shared_renderer(BasicRenderer* raw) const
{
    // Compares addresses only and does not read through raw.
    return m_impl->find_renderer([raw](const BasicRenderer& renderer) { return &renderer == raw; });
}

std::shared_ptr<BasicRenderer> GameDesktop::renderer_of(const void* logic_object) const
{
    // A renderer whose object is gone yields null here, so a null logic_object would match it;
    // pass the address of a living object.
    return m_impl->find_renderer(
        [logic_object](const BasicRenderer& renderer) { return renderer.obj().lock().get() == logic_object; });
}

// Stamped in game time. Before the first kick the value is minus infinity, so the time since then
// counts as endless.
void GameDesktop::note_ghost_kick() { m_impl->last_kick_time = m_impl->game.time(); }
float GameDesktop::last_kick_time() const { return m_impl->last_kick_time; }

void GameDesktop::set_game_cursor_mode(bool mode) { m_impl->game_cursor_mode = mode; }
void GameDesktop::set_complete_allowed(bool allowed) { m_impl->complete_allowed = allowed; }

void GameDesktop::set_break_callback(Callback callback)
{
    // Copied here and moved on the next line; in the reverse order on_break would be left without
    // its callback.
    m_impl->on_break = callback;
    m_impl->interface.set_menu_callback(std::move(callback));
}

void GameDesktop::set_pause_callback(Callback callback) { m_impl->on_pause = std::move(callback); }
void GameDesktop::set_mission_failed_callback(Callback callback) { m_impl->on_mission_failed = std::move(callback); }
void GameDesktop::set_finish_callback(Callback callback) { m_impl->on_level_complete = std::move(callback); }
void GameDesktop::set_interface_callback(Callback callback)
{
    m_impl->interface.set_campaign_callback(std::move(callback));
}
// Only swaps the reference; the game keeps its present content until prepare_game() runs.
void GameDesktop::set_level_ref(const LevelRef& level) { m_impl->level = level; }

void GameDesktop::draw(Vivra::Graphics* g)
{
    if (!is_enabled())
        return;
    m_impl->draw(g);
    m_impl->probes.after_draw(*this);
}

// Free helpers ------------------------------------------------------------------

std::string darkening_file_of(const std::string& level_file)
{
    nelvo::brisko::XmlPathMap map;
    // The extension is added to the full name: "levels/one" is described by "levels/one.xml".
    const std::string description = level_file + ".xml";
    if (!map.load(description) || !map.has("level/darkening/@file_name"))
        return std::string();
    const std::string name = map.get("level/darkening/@file_name");
    if (!nelvo::is_contained_name(name)) {
        nelvo::log_warning << "'" << description << "': the darkening file \"" << name
                           << "\" lies outside data/gui/images/ and is not used" << std::endl;
        return std::string();
    }
    return "data/gui/images/" + name;
}

void play_sound_variant(const std::string& base_name)
{
    int count = 0;
    // Counts _0, _1 and so on up to the first gap: with _0, _1 and _3 on disk the count is 2 and
    // _3 is not played.
    while (sound_file_exists(base_name + "_" + std::to_string(count)))
        ++count;
    if (count > 0) {
        // The remainder picks 0 to count - 1: a draw of 7 with 3 files plays _1. The test above
        // keeps a count of 0 from reaching the division.
        nelvo::brisko::play_sound(base_name + "_" + std::to_string(nelvo::rand() % count), false);
        return;
    }
    nelvo::brisko::play_sound(base_name + "_0", false);
    if (sound_file_exists(base_name))
        nelvo::brisko::play_sound(base_name, false);
}

} // namespace nelvo::brannoc::gui
