#pragma once
// Stand-in for the level-complete dialog until the game's modal screens
// exist: the completion screen's node, and Enter runs the continue action it
// was given (which closes it), as the dialog's "/continue" button will.
#include "gui/placeholder_screen.h"
#include "gui/node_names.h"

#include <functional>

namespace nelvo::brannoc::gui {

class LevelCompleteStandInScreen : public PlaceholderScreen {
public:
    LevelCompleteStandInScreen(ScreenSystem* system, std::function<void()> on_continue)
        : PlaceholderScreen(system, node_level_complete), m_on_continue(std::move(on_continue))
    {
        set_modal(true);
    }

    // The "/continue" button.
    void press_continue()
    {
        if (m_on_continue)
            m_on_continue();
    }

protected:
    void on_enter() override { press_continue(); }

private:
    std::function<void()> m_on_continue;
};

} // namespace nelvo::brannoc::gui
