#pragma once
// The in-game interface over the scene: the tasks list, the fouls panel where
// a small ghost flies for every foul the player has left, the level clock,
// and four buttons (menu, campaign, tip, and the close button of the
// dynamic-object window). Everything is laid out from the skin under
// "menu/game/interface".
//
//     Interface interface(desktop);            // part of the desktop
//     interface.set_menu_callback(break_menu);
//     ... every frame, after the scene: interface.draw(g, dt, step);
//
// The desktop owns exactly one; the tutorial lessons and the fairy ask it for
// the rectangles of its parts.
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"

#include <functional>
#include <memory>

namespace Vivra {
class Graphics;
}

namespace nelvo::brisko {
class ImageTextPushButton;
}

namespace nelvo::brannoc::gui {

class GameDesktop;
class Ghost;

class Interface {
public:
    using Callback = std::function<void()>;

    // The skin node everything is read from.
    static constexpr const char skin_path[] = "menu/game/interface";

    // Builds the buttons (children of desktop, hidden until the first draw
    // of a running level) and reads the skin; the desktop itself may not be
    // complete yet.
    explicit Interface(GameDesktop* desktop);
    virtual ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // One frame: dt is the game time since the desktop's last drawing (0
    // while the game is paused), step the application's update step, both in
    // seconds.
    void draw(Vivra::Graphics* g, float dt, float step);
    // Hides the four buttons (while a level is prepared and loaded).
    void hide_buttons();
    // The menu button's action (the break menu) and the campaign button's.
    void set_menu_callback(Callback callback);
    void set_campaign_callback(Callback callback);
    const Callback& menu_callback() const;
    const Callback& campaign_callback() const;

    nelvo::brisko::ImageTextPushButton& tip_button() const;
    // Rectangles (left, top, right, bottom) in desktop pixels.
    math::Box tip_button_rect() const;
    math::Box tasks_list_rect() const;
    math::Box time_rect() const;
    math::Box fouls_rect() const;
    // The background's place.
    math::Box rect() const;
    int tasks_list_size() const;
    // Alpha of the i-th element of the tasks list; 0 past the end.
    int tasks_list_alpha(int i) const;

    // Whether point lies on a visible pixel of the background: such clicks
    // do not reach the scene.
    bool hit_test(const math::Point2<int>& point) const;
    // The fouls panel's last ghost, taken out of the panel to fly over the
    // scene; empty when the panel holds none.
    std::shared_ptr<Ghost> take_foul_ghost();
    // The tasks list's elements come back from the open tasks on the next
    // draws (after the level editor).
    void clear_tasks_list();

    class Impl_;
    Impl_& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl_> m_impl;
};

} // namespace nelvo::brannoc::gui
