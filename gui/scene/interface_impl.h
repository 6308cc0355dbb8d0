#pragma once
// The in-game interface's private part, and the fouls panel it draws.
#include "gui/scene/interface.h"

#include "Core/obj_images_cache.h"
#include "gui/scene/smooth_movement.h"
#include "gui/scene/tasks_list_view.h"
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/brisko/image_text_push_button.h"
#include "nelvo/brisko/string_spot.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::gui {

// The panel where one small ghost flies for every foul the player has left;
// bad clicks make them hurry.
class FoulsView {
public:
    // More ghosts than a level ever gives would only crowd the panel.
    static constexpr std::size_t kMostGhostsInPanel = 32;

    // Reads the skin at path; no ghosts yet.
    FoulsView(GameDesktop* desktop, const std::string& path);

    // Adds ghosts up to the game's fouls left, hurries them by the bad-click
    // meter, moves them on by dt and draws them.
    void draw(Vivra::Graphics* g, float dt);
    std::shared_ptr<Ghost> take_ghost();
    math::Box rect() const { return math::Box(x, y, x + width, y + height); }
    const std::vector<std::shared_ptr<Ghost>>& all() const { return ghosts; }

    GameDesktop* desktop;
    std::string path;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Three corners of the area the ghosts fly in; the fourth is p0 + p2 − p1.
    Vec2 p0;
    Vec2 p1;
    Vec2 p2;
    std::vector<std::shared_ptr<Ghost>> ghosts;
    float speed_average = 0;
    float scale_time = 0;
    float wait_time_min = 0;
    float wait_time_max = 0;
};

class Interface::Impl_ {
public:
    Impl_(Interface* interface, GameDesktop* desktop);

    void on_menu();
    void on_campaign();
    void on_tip();
    void on_close_dyn_obj();
    void draw(Vivra::Graphics* g, float dt, float step);
    void draw_clock(Vivra::Graphics* g, float step);
    void draw_dyn_obj_frame(Vivra::Graphics* g);

    Interface* interface;
    GameDesktop* desktop;
    nelvo::brisko::ImageTextPushButton menu_button;
    nelvo::brisko::ImageTextPushButton campaign_button;
    nelvo::brisko::ImageTextPushButton tip_button;
    nelvo::brisko::ImageTextPushButton close_dyn_obj_button;
    nelvo::brisko::AnimationSpot tip_progress;
    Callback menu_callback;
    Callback campaign_callback;
    nelvo::brisko::StringSpot time_text;
    // What the clock shows; -1 until its first draw.
    float shown_time = -1.0f;
    TasksListView tasks_list_view;
    FoulsView fouls_view;
    math::Point2<int> position;
    std::shared_ptr<Vivra::Image> background;
    std::shared_ptr<Vivra::Image> overlay;
    std::shared_ptr<Vivra::Image> differences_frame;
    core::ObjImagesCache images;
};

// The clock's text: hours (not wrapped), minutes and seconds of the whole
// seconds, each with two digits at least ("01:02:05", "100:00:00").
std::u16string clock_text(float seconds);

} // namespace nelvo::brannoc::gui
