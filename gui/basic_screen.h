#pragma once
// The base of the game's screens: the wrapper's screen that remembers it was
// popped. A popped screen is never pushed again; the session controller
// releases the screens it keeps once they are finished.
#include "nelvo/brisko/basic_screen.h"

#include <string>

namespace nelvo::brannoc::gui {

class ScreenSystem;

class BasicScreen : public nelvo::brisko::BasicScreen {
public:
    BasicScreen(ScreenSystem* system, const std::string& name);

    // Set when the screen is popped; never cleared.
    bool finished() const { return m_finished; }
    ScreenSystem* game_screen_system() const { return m_system; }

protected:
    void on_removed() override { m_finished = true; }

private:
    ScreenSystem* m_system;
    bool m_finished = false;
};

} // namespace nelvo::brannoc::gui
