/*
 * Runs a level inside one screen and moves between play and the modal screens around it. The
 * constructor ties the desktop's break, pause and failure callbacks to methods here; each of these
 * pauses the game and pushes a screen whose answer either resumes the game or clears it. The first
 * on_calculate prepares the level and the later ones advance it, so nothing is played before
 * preparation is done. The desktop, the stack of screens and the flags in m_impl are the state
 * these paths share.
 */
#include "gui/scene/game_screen.h"

#include "gui/scene/game_screen_impl.h"

#include "gui/game_app.h"
#include "gui/common/modal_screens.h"
#include "gui/common/node_names.h"
#include "gui/shell/options_screen.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "logic/Game.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/profiler.h"

#include "platform/memory.h"

namespace nelvo::brannoc::gui {

namespace {

// The options screen answers with a button index.
void set_button_callback(OptionsScreen* options, std::function<void(int)> callback)
{
    options->set_on_button([callback = std::move(callback)](OptionsScreen::ButtonId id) { callback(int(id)); });
}

} // namespace

// The desktop lives inside m_impl, which this screen owns, so its callbacks can hold a bare this.
GameScreen::GameScreen(ScreenSystem* system, const std::shared_ptr<LevelRef>& level)
    : BasicScreen(system, node_game)
{
    m_impl = std::make_unique<Impl_>(this, system, level);
    GameDesktop& desktop = m_impl->desktop;
    desktop.set_position({0, 0});
    const math::Dimensions2<int> size = dimensions();
    desktop.set_dimensions({size.width, size.height});
    desktop.set_break_callback([this] { on_break(); });
    desktop.set_pause_callback([this] { on_pause(); });
    desktop.set_mission_failed_callback([this] { on_mission_failed(); });
}

GameScreen::~GameScreen()
{
    // No loading thread may work on the desktop's renderers once they are gone.
    if (SessionControllerBase* controller = m_impl->controller())
        for (const auto& screen : controller->kept_screens())
            if (auto* loading = dynamic_cast<LevelLoadingScreen*>(screen.get()))
                loading->terminate_loading_thread();
    // Reset by hand instead of being left to the member's own destruction, because the autosave
    // and the freeing of the level must be over before ReleaseFreeMemory runs.
    m_impl.reset();
    // The level's pictures and objects are gone: their pages go back to the
    // system rather than stay with the process, so that the menu's resident
    // size is what it was before the level.
    platform::ReleaseFreeMemory();
}

std::shared_ptr<GameScreen> GameScreen::create(ScreenSystem* system, const std::shared_ptr<LevelRef>& level)
{
    return std::make_shared<GameScreen>(system, level);
}

std::shared_ptr<GameScreen> GameScreen::create(ScreenSystem* system, const LevelRef& level)
{
    // Copies the reference into a shared one, so the caller's object need not outlive the call.
    return create(system, std::make_shared<LevelRef>(level));
}

GameDesktop* GameScreen::desktop() const { return &m_impl->desktop; }
const LevelRef& GameScreen::level_ref() const { return m_impl->desktop.level_ref(); }
void GameScreen::set_finish_callback(Callback callback) { m_impl->on_level_failed = std::move(callback); }
void GameScreen::set_desktop_finish_callback(Callback callback)
{
    m_impl->desktop.set_finish_callback(std::move(callback));
}
void GameScreen::set_interface_callback(Callback callback)
{
    m_impl->desktop.set_interface_callback(std::move(callback));
}
GameScreen::Impl_& GameScreen::impl() const { return *m_impl; }
const std::string& GameScreen::level_playlist() const { return m_impl->playlist; }

void GameScreen::on_deactivated()
{
    BasicScreen::on_deactivated();
    m_impl->desktop.give_back_cursor();
}

// The step that prepares the game does not also advance it; calculate starts with the next step.
void GameScreen::on_calculate()
{
    nelvo::ProfileScope scope("GameScreen::on_calculate()", false, false);
    BasicScreen::on_calculate();
    GameDesktop& desktop = m_impl->desktop;
    // An empty playlist doubles as "not chosen yet". Once a name is stored the menu playlist is
    // set no more, while a level without a music file is asked again at each step.
    if (m_impl->prepared && desktop.is_enabled() && m_impl->playlist.empty()) {
        m_impl->playlist = desktop.game().level_marking().music_file();
        if (GameApp* app = m_impl->system->app())
            app->set_menu_playlist(m_impl->playlist, false);
    }
    if (!m_impl->prepared) {
        desktop.prepare_game();
        m_impl->prepared = true;
    } else {
        const bool active = m_impl->system->is_app_active();
        // Acts on the change and not on the state, so losing the focus pauses once. Getting it
        // back just updates the flag: the player closes the pause screen to go on.
        if (active != m_impl->app_active) {
            m_impl->app_active = active;
            if (!active && is_top())
                on_pause();
        }
        desktop.calculate();
    }
    desktop.mark_dirty();
}

void GameScreen::on_pause()
{
    // Without this test a second request would put another pause screen over the first.
    GameDesktop& desktop = m_impl->desktop;
    if (desktop.is_game_paused())
        return;
    desktop.pause_game();
    GamePauseScreen* pause = m_impl->controller()->game_pause_screen();
    // Set before the push, so the way back to resume_game is in place when the screen opens.
    pause->set_on_close([impl = m_impl.get()] { impl->on_pause_closed(); });
    m_impl->system->push_modal_screen(pause);
}

void GameScreen::on_break()
{
    if (dynamic_cast<GameBreakScreen*>(m_impl->system->top_screen()))
        return;
    m_impl->desktop.pause_game();
    GameBreakScreen* menu = m_impl->controller()->game_break_screen();
    menu->set_on_button([this](GameBreakScreen::ButtonId button) { on_break_button(button); });
    m_impl->system->push_modal_screen(menu);
}

// The menu is popped first, whatever the button, so the pops and pushes below start from this
// screen.
void GameScreen::on_break_button(int button)
{
    ScreenSystem* system = m_impl->system;
    GameDesktop& desktop = m_impl->desktop;
    system->pop_screen();
    if (button == 0) {
        // The level is left with its autosave in place; the campaign map
        // under this screen goes too.
        if (desktop.has_level())
            desktop.autosave_if_running();
        desktop.clear_game();
        system->pop_screen();
        // The system pointer was copied to a local at the start, so these last pops read nothing
        // from this screen, which they may take down.
        system->pop_screen();
    } else if (button == 1) {
        desktop.resume_game();
    } else if (button == 2) {
        // The game stays paused under the options; on_options_closed resumes it.
        OptionsScreen* options = m_impl->controller()->options_screen();
        set_button_callback(options, [impl = m_impl.get()](int closed) { impl->on_options_closed(closed); });
        system->push_modal_screen(options);
    }
}

void GameScreen::on_mission_failed()
{
    m_impl->desktop.pause_game();
    MissionFailedScreen* failed = m_impl->controller()->mission_failed_screen();
    failed->set_on_button([this](MissionFailedScreen::ButtonId button) { on_mission_failed_button(button); });
    m_impl->system->push_modal_screen(failed);
    // The callback runs with the failure screen already on the stack, so a screen it pushes would
    // land on top of that one.
    if (m_impl->on_level_failed)
        m_impl->on_level_failed();
    nelvo::brisko::play_sound("data//sound//game//game_level_failed", false);
}

// The game is cleared for every button; 0 also takes this screen off the stack.
void GameScreen::on_mission_failed_button(int button)
{
    m_impl->system->pop_screen();
    m_impl->desktop.clear_game();
    if (button == 0)
        m_impl->system->pop_screen();
}

} // namespace nelvo::brannoc::gui
