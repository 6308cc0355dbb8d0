#pragma once
// The game screen's private part: the desktop, the focus seen last, the
// level-failed callback, and the closing paths of the screens it opens.
#include "gui/scene/game_screen.h"

#include "gui/screen_system.h"
#include "gui/session_controller.h"

#include <string>

namespace nelvo::brannoc::core {
class Session;
}

namespace nelvo::brannoc::gui {

class GameScreen::Impl_ {
public:
    Impl_(GameScreen* owner, ScreenSystem* system, const std::shared_ptr<LevelRef>& level)
        : owner(owner),
          system(system),
          session(system->session_controller() ? system->session_controller()->session() : nullptr),
          desktop(owner->control(), system, system->session_controller(), level)
    {
    }
    // The running mission is saved before the desktop goes.
    ~Impl_()
    {
        if (desktop.has_level())
            desktop.autosave_if_running();
        on_level_failed = nullptr;
    }

    SessionControllerBase* controller() const { return system->session_controller().get(); }
    // Closes the options screen; play goes on.
    void on_options_closed(int /*button*/)
    {
        system->pop_screen();
        desktop.resume_game();
    }
    // The pause screen closed itself.
    void on_pause_closed() { desktop.resume_game(); }

    GameScreen* owner;
    ScreenSystem* system;
    core::Session* session;
    GameDesktop desktop;
    bool prepared = false;
    bool app_active = true;
    Callback on_level_failed;
    // The level's music list; the screen's playlist once chosen.
    std::string playlist;
};

} // namespace nelvo::brannoc::gui
