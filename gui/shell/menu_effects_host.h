#pragma once
// The menu scenery as a screen hosts it: made at the screen's first settled
// frame (enabled, the top of the stack, no screen action queued), stepped
// every frame with the fixed tick, the mouse and the acceleration flag, and
// dropped when the host says so. The main menu and the credits share it.
#include "gui/shell/main_menu_effects.h"

#include <memory>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

class BasicScreen;

class MenuEffectsHost {
public:
    // Makes the scenery when screen has settled, then steps it; the screen
    // is marked for drawing again when the scenery's picture changed, and on
    // every step while another screen lies over it.
    void calculate(BasicScreen& screen);
    // Nothing before the scenery exists.
    void draw(Vivra::Graphics* g);
    void reset() { m_effects.reset(); }
    MainMenuEffects* effects() const { return m_effects.get(); }

private:
    std::unique_ptr<MainMenuEffects> m_effects;
};

} // namespace nelvo::brannoc::gui
