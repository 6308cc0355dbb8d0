#pragma once
// The session controller: the factory and owner of the game's screens. Each
// accessor builds a new screen of its kind, keeps it in its own slot (the
// previous one of that kind is deleted, leaving the stack if it was on it)
// and returns it for the caller to push. Screens pushed through the
// controller, and the campaign map, are kept alive until the frame in which
// they are popped.
//
//     auto* menu = controller.main_menu_screen();
//     screen_system->push_screen(menu);
//
// The single-player controller runs the start sequence: logo, the boot
// loading screen, then the main menu.
#include "gui/shell/campaign_screen.h"
#include "gui/scene/game_screen.h"
#include "gui/shell/logo_screen.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace nelvo::brannoc::core {
class ProfilesList;
class Session;
class SingleSession;
} // namespace nelvo::brannoc::core

namespace nelvo::brannoc::gui {

class BestResultsScreen;
class ConfirmCloseGameScreen;
class MainMenuScreen;
class ConfirmRemovePlayerScreen;
class ConfirmRemoveResultsScreen;
class ContinueSavedGameScreen;
class GameBreakScreen;
class GamePauseScreen;
class LoadingScreen;
class OptionsScreen;
class LoseLifeScreen;
class MissionFailedScreen;
class NewPlayerScreen;
class ScreenSystem;
class SelectGameModeScreen;
class SelectPlayerScreen;
class SessionControllerBase_Impl_;

class SessionControllerBase {
public:
    virtual ~SessionControllerBase();
    SessionControllerBase(const SessionControllerBase&) = delete;
    SessionControllerBase& operator=(const SessionControllerBase&) = delete;

    virtual void start() {}
    virtual void on_frame(std::uint64_t /*step_microseconds*/) {}

    ScreenSystem* screen_system() const;
    core::Session* session() const;
    void set_session(core::Session* session);
    std::list<std::shared_ptr<BasicScreen>>& kept_screens();

    LoadingScreen* loading_screen(const std::string& skin_root, bool flag);
    MainMenuScreen* main_menu_screen();
    NewPlayerScreen* new_player_screen(bool cancel_allowed);
    SelectPlayerScreen* select_player_screen();
    OptionsScreen* options_screen();
    ConfirmRemovePlayerScreen* confirm_remove_player_screen(const std::string& name);
    GameBreakScreen* game_break_screen();
    GamePauseScreen* game_pause_screen();
    SelectGameModeScreen* select_game_mode_screen();
    MissionFailedScreen* mission_failed_screen();
    LoseLifeScreen* lose_life_screen();
    BestResultsScreen* best_results_screen();
    CampaignScreen* campaign_screen(bool resume, bool second);
    ContinueSavedGameScreen* continue_saved_game_screen();
    ConfirmRemoveResultsScreen* confirm_remove_results_screen();
    ConfirmCloseGameScreen* confirm_close_game_screen();

    // The screen of an accessor's slot, or null; the close confirmation's
    // slot tells the application whether its question is already asked.
    BasicScreen* loading_slot() const;
    BasicScreen* main_menu_slot() const;
    BasicScreen* confirm_close_slot() const;

    // Keeps screen, then queues its push. A screen an accessor made is its
    // slot's already and must not be handed here.
    void push_screen(std::shared_ptr<BasicScreen> screen);
    void push_modal_screen(std::shared_ptr<BasicScreen> screen);
    std::shared_ptr<GameScreen> create_game_screen(const LevelRef& level);

    // The hook, then the popped kept screens and a popped map are released,
    // then the session's own step.
    void on_calculate(std::uint64_t step_microseconds);

protected:
    explicit SessionControllerBase(SessionControllerBase_Impl_* impl);

    SessionControllerBase_Impl_* m_impl;
};

class SingleSessionController : public SessionControllerBase {
public:
    // The key the registry keeps it under.
    static constexpr char type_name[] = "class nelvo::brannoc::gui::SingleSessionController";

    // Reads the campaign through the session it makes current.
    SingleSessionController(ScreenSystem* system, core::ProfilesList* profiles);
    ~SingleSessionController() override;

    void start() override;
    void on_logo_finished();
    void on_loading_complete();

    core::SingleSession& single_session();
};

class SessionControllerRegistry {
public:
    SessionControllerRegistry(ScreenSystem* system, core::ProfilesList* profiles);

    std::shared_ptr<SessionControllerBase> find(const std::string& type_name) const;
    // Each controller class exists at most once per screen system.
    template <class Controller>
    std::shared_ptr<SessionControllerBase> get_or_create()
    {
        std::shared_ptr<SessionControllerBase>& slot = m_controllers[Controller::type_name];
        if (!slot)
            slot = std::make_shared<Controller>(m_system, m_profiles);
        return slot;
    }

private:
    ScreenSystem* m_system;
    core::ProfilesList* m_profiles;
    std::map<std::string, std::shared_ptr<SessionControllerBase>> m_controllers;
};

} // namespace nelvo::brannoc::gui
