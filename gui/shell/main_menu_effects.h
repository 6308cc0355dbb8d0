#pragma once
// The animated scenery over the title background of the main menu and the
// credits screen: running water, drifting fog, glowing lamps, the bridge car
// and the tree in the lower corners, a blinking owl, a climbing spider and
// the title's stars. A self-contained simulation: the host makes it once its
// screen has settled (loading is synchronous), steps it and draws it.
//
//     MainMenuEffects effects;
//     ... each step: if (effects.update(dt, mouse, app->Is3DActive())) redraw;
//     ... each frame: effects.draw(g);
#include "nelvo/math/point2.h"

#include <memory>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

class Lamps;
class Owl;
class Spider;
class Title;
class MainMenuEffects_Impl_;

class MainMenuEffects {
public:
    using Point = nelvo::math::Point2<int>;

    // Reads the main skin's "menu/main/effects" and the common skin's title
    // keys; pictures come through the main skin's loader.
    MainMenuEffects();
    ~MainMenuEffects();
    MainMenuEffects(const MainMenuEffects&) = delete;
    MainMenuEffects& operator=(const MainMenuEffects&) = delete;

    // True when the step changed what draw shows (a cel, a place, a piece
    // shown or hidden, the title's stars); a step that changed nothing needs
    // no new frame.
    bool update(float dt, const Point& mouse, bool accelerated);
    void draw(Vivra::Graphics* g);

    // The pieces, for tests and tools.
    Lamps& lamps();
    Owl& owl();
    Spider& spider();
    Title& title();

private:
    MainMenuEffects_Impl_* m_impl;
};

} // namespace nelvo::brannoc::gui
