#pragma once
// The screen on which a level is played. It hosts the level's desktop, which
// fills it, prepares the level on its first step and runs the desktop every
// frame; around the level it opens the break menu (with its options screen),
// the pause screen and the mission-failed screen, pauses the level when the
// application loses the focus, and chooses the level's music.
//
//     auto screen = GameScreen::create(system, std::make_shared<LevelRef>(id, file));
//     screen->set_finish_callback([] { /* the level failed */ });
//     controller->push_screen(screen);
//
// A game screen plays one level and is never reused.
#include "gui/common/basic_screen.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/level_loading_screen.h"
#include "gui/common/level_ref.h"

#include <functional>
#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

class GameScreen : public BasicScreen {
public:
    using Callback = std::function<void()>;

    GameScreen(ScreenSystem* system, const std::shared_ptr<LevelRef>& level);
    // The loading thread of a kept level-loading screen stops first; then
    // the running mission is saved and the desktop goes.
    ~GameScreen() override;

    static std::shared_ptr<GameScreen> create(ScreenSystem* system, const std::shared_ptr<LevelRef>& level);
    static std::shared_ptr<GameScreen> create(ScreenSystem* system, const LevelRef& level);

    GameDesktop* desktop() const;
    const LevelRef& level_ref() const;
    // Run when the level is failed, as its mission-failed screen opens.
    void set_finish_callback(Callback callback);
    // The desktop's: after the level-complete screen, and the interface's
    // campaign button.
    void set_desktop_finish_callback(Callback callback);
    void set_interface_callback(Callback callback);
    // The level's music list, once the level plays.
    const std::string& level_playlist() const;

    // The pause screen (Space, or the focus lost while on top); nothing
    // while the game is paused already.
    void on_pause();
    // The break menu (Escape, the interface's menu button); nothing while it
    // is the top screen.
    void on_break();
    // Break menu buttons: 0 leaves the level (three screens go: the menu,
    // this screen and the campaign map), 1 plays on, 2 opens the options.
    void on_break_button(int button);
    void on_mission_failed();
    // 0 leaves the level; any other button only closes the screen.
    void on_mission_failed_button(int button);

    class Impl_;
    Impl_& impl() const;

protected:
    void on_deactivated() override;
    void on_calculate() override;

private:
    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::brannoc::gui
