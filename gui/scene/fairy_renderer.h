#pragma once
// The fairy: it comes in from the top, right or bottom edge of the screen and
// drifts over the play field along smooth random paths, glowing. A click
// close to it catches it: it flies to the interface's tip button, fading as
// it arrives, and when the desktop drops it the tip meter grows by
// "fairy/@tip_progress_inc". Not caught, it flies out again after 20 to 30
// seconds of game time.
//
//     auto fairy = std::make_shared<FairyRenderer>(desktop);   // listens to clicks
//     desktop->add_renderer(fairy);
//
// The layout comes from the skin under "menu/game/fairy": "speed_average",
// "num_points", "animation_num_rows", "animation_time", "speed_after_click".
#include "Core/obj_images_cache.h"
#include "gui/scene/basic_renderer.h"
#include "gui/scene/smooth_movement.h"
#include "logic/game_action.h"
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"

#include <memory>

namespace nelvo::brannoc::logic {
class Game;
}

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::gui {

extern nelvo::brisko::ConfigValueReadOnly<float> g_fairy_disappear_interval_min;  // "fairy/@disappear_interval_min"
extern nelvo::brisko::ConfigValueReadOnly<float> g_fairy_disappear_interval_max;  // "fairy/@disappear_interval_max"
extern nelvo::brisko::ConfigValueReadOnly<float> g_fairy_tip_progress_inc;        // "fairy/@tip_progress_inc"

// A random point of the border of the 800 × 600 screen pushed out by half of
// size on every side, so that a picture of that size centred there is just
// hidden: the side is the top, the right or the bottom one (never the left),
// chosen by a first draw of the generator, the place along it by a second.
Vec2 random_border_point(const nelvo::math::Dimensions2<int>& size);

class FairyRenderer : public BasicRenderer {
public:
    // Comes in from a random border point and subscribes to the session's
    // clicks (action 21).
    explicit FairyRenderer(GameDesktop* desktop);
    // Unsubscribes; a caught fairy adds to the game's tip meter.
    ~FairyRenderer() override;
    FairyRenderer(const FairyRenderer&) = delete;
    FairyRenderer& operator=(const FairyRenderer&) = delete;

    bool is_finished() const override;
    void draw(Vivra::Graphics* g) override;
    void update(float dt) override;
    bool visible_when_paused() const override { return true; }

    // The click handler: a hit catches the fairy and keeps the click from the
    // game; a miss lets it through.
    void on_click(const logic::GameAction& action);
    // Whether point lies less than 70 pixels from the fairy's centre (both
    // truncated to whole pixels).
    bool hit(const nelvo::math::Point2<int>& point) const;
    // The fairy's centre in desktop pixels.
    const Vec2& position() const { return m_movement.position(); }
    // The cell size of the fairy's picture; 0 × 0 without it.
    nelvo::math::Dimensions2<int> image_size() const;
    // The glow drawn under the fairy ("data/gui/images/fairy_hint_light");
    // empty when it did not load.
    const std::shared_ptr<Vivra::Image>& light_image() const { return m_light; }
    bool caught() const { return m_caught; }
    float leave_time() const { return m_leave_time; }
    // Where a caught fairy flies: the middle of the tip button.
    Vec2 tip_target() const;

    // Tests move it by hand.
    SmoothMovement& movement() { return m_movement; }

private:
    // The spot at the centre, less half a cell.
    void place_spot();
    // Where the glow's top-left corner goes: the centre less half its cell.
    nelvo::math::Point2<int> light_corner() const;

    // Kept from the construction: the desktop may be going when the fairy is.
    logic::Game* m_game;
    logic::GameActionListeners* m_listeners = nullptr;
    logic::GameActionListeners::Handle m_listener;
    core::ObjImagesCache m_images;
    SmoothMovement m_movement;
    nelvo::brisko::AnimationSpot m_spot;
    float m_leave_time = 0.0f;
    std::shared_ptr<Vivra::Image> m_image;
    std::shared_ptr<Vivra::Image> m_light;
    bool m_caught = false;
    // A target was given: the way out or the tip button.
    bool m_target_set = false;
};

// The payload of action 22: the fairy that has just appeared.
class GameActionData_Fairy : public logic::GameActionData {
public:
    explicit GameActionData_Fairy(std::weak_ptr<FairyRenderer> fairy) : fairy(std::move(fairy)) {}
    std::weak_ptr<FairyRenderer> fairy;
};


} // namespace nelvo::brannoc::gui
