#pragma once
// The in-game interface over the scene. Stand-in: it keeps the two button
// callbacks and whether its buttons are hidden, and draws nothing, until the
// real interface (buttons, tasks list, tip meter) is built in its place.
#include "nelvo/math/point2.h"

#include <functional>
#include <memory>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::gui {

class GameDesktop;
class Ghost;

class Interface {
public:
    using Callback = std::function<void()>;

    explicit Interface(GameDesktop* desktop) : m_desktop(desktop) {}

    void hide_buttons() { m_buttons_hidden = true; }
    bool buttons_hidden() const { return m_buttons_hidden; }
    // The menu button's action (the break menu) and the campaign button's.
    void set_menu_callback(Callback callback) { m_on_menu = std::move(callback); }
    void set_campaign_callback(Callback callback) { m_on_campaign = std::move(callback); }
    const Callback& menu_callback() const { return m_on_menu; }
    const Callback& campaign_callback() const { return m_on_campaign; }

    // dt: the game time since the last drawing; step: the update step, both
    // in seconds.
    void draw(Vivra::Graphics*, float /*dt*/, float /*step*/)
    {
        if (draw_observer)
            draw_observer();
    }
    // Whether point lies on a visible pixel of the interface.
    bool hit_test(const math::Point2<int>&) const { return hits; }
    void clear_tasks_list() { ++tasks_list_clears; }
    // The last ghost of the fouls panel, taken out of it; empty when none.
    std::shared_ptr<Ghost> take_foul_ghost() { return std::move(foul_ghost); }

    // What the stand-in lets tests see and set.
    Callback draw_observer;
    bool hits = false;
    int tasks_list_clears = 0;
    std::shared_ptr<Ghost> foul_ghost;

private:
    GameDesktop* m_desktop;
    bool m_buttons_hidden = false;
    Callback m_on_menu;
    Callback m_on_campaign;
};

} // namespace nelvo::brannoc::gui
