#pragma once
// The screen that hosts one mini-game, over a level or from the campaign map:
// it builds the game from the mini-games list by its type text, feeds it the
// mouse buttons, steps it every frame, pauses it whenever the player cannot
// see it, draws it in a frame with the chain game's progress bar and a close
// button, and on completion shows the completion screen. Its own tutor
// teaches the mini-game lessons while the game runs.
//
//     auto screen = create_minigame_screen(system, "gears", "gears_demo");
//     screen->set_on_complete([level] { level->on_minigame(true); });
//     screen->set_on_exit([level] { level->on_minigame(false); });
//     screen->set_on_close([desktop] { desktop->resume_game(); });
//     controller->push_modal_screen(screen);
#include "gui/common/basic_screen.h"

#include <functional>
#include <memory>
#include <string>

namespace nelvo::brisko {
class MiniGameBase;
}

namespace nelvo::brannoc {
class Tutor;
}

namespace nelvo::brannoc::gui {

class MiniGameScreen : public BasicScreen {
public:
    using Callback = std::function<void()>;

    MiniGameScreen(ScreenSystem* system, const std::string& skin_name, const std::string& type,
                   const std::string& id);
    ~MiniGameScreen() override;

    nelvo::brisko::MiniGameBase* game() const;
    const std::string& game_type() const;
    // The screen's own tutor (its mini-game lessons).
    Tutor& tutor() const;

    // After the completion screen of a solved game is closed and both
    // screens are popped.
    void set_on_complete(Callback callback);
    // When the close button is pressed, before the screen is popped.
    void set_on_exit(Callback callback);
    // Whenever the screen leaves the stack, by either road.
    void set_on_close(Callback callback);
    // The skin node whose title and text the completion screen shows:
    // "menu/ObjectComplete" for the puzzle and "menu/LockOpen" for the
    // others unless set (a level's lock opens by the game).
    void set_completion_texts(const std::string& node);
    const std::string& completion_texts() const;

    // The chain game's progress bar: the part shown (0 none, 1 full) and
    // where its spot is.
    float shown_progress() const;
    math::Point2<int> progress_spot_position() const;

    class Impl_;

protected:
    void on_calculate() override;
    void on_removed() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;

private:
    std::unique_ptr<Impl_> m_impl;
};

// The folder of "levels/@dir" + "/mini_games.xml"; "Could not load: " + that
// name when it cannot be read. The screen's skin is "menu/" + the id's
// "/@screen_skin_name".
std::shared_ptr<MiniGameScreen> create_minigame_screen(ScreenSystem* system, const std::string& type,
                                                       const std::string& id);

// The list file's name as the screen reads it.
std::string minigames_list_file();

} // namespace nelvo::brannoc::gui
