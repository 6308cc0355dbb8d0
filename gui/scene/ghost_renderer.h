#pragma once
// The big ghost of a foul: the ghost taken from the fouls panel grows to its
// big picture and roams over the whole play field with a wavy shimmer, over
// the interface, while the level's play time runs faster; clicks on its
// visible pixels wear its life down (shown by a bar at the bottom of the
// field) until it dies and fades. While it lives the desktop is out of game
// cursor mode, so clicks reach the ghost and not the game.
//
//     desktop->add_renderer(std::make_shared<GhostRenderer>(desktop, ghost));
#include "gui/scene/basic_renderer.h"
#include "gui/scene/smooth_movement.h"
#include "nelvo/math/point2.h"

#include <memory>

namespace nelvo::brannoc::core {
class ObjImagesCache;
}

namespace nelvo::brannoc::gui {

class Ghost;

class GhostRenderer : public BasicRenderer {
public:
    // Leaves game cursor mode; the destructor restores it.
    GhostRenderer(GameDesktop* desktop, std::shared_ptr<Ghost> ghost);
    ~GhostRenderer() override;

    // After the killed ghost has faded out.
    bool is_finished() const override;
    void draw(Vivra::Graphics* g) override;
    void update(float dt) override;
    bool visible_when_paused() const override { return true; }

    // Fully grown and still alive.
    bool is_active() const;
    // Whether point (desktop pixels) lies on a pixel of the ghost's cell
    // opaque enough to count.
    bool hit(const math::Point2<int>& point) const;
    // A mouse press at point (desktop pixels): a hit wears the life down, a
    // miss only sounds. Nothing at all while the ghost grows or after death.
    virtual void on_press(const math::Point2<int>& point);

    const std::shared_ptr<Ghost>& ghost() const { return m_ghost; }
    float life() const { return m_life; }
    float speed_factor() const { return m_speed_factor; }
    float damage_time() const { return m_damage_time; }

    // One value for all big ghosts: the life bar's offset below its place
    // (150 at start: out of view), and the common base speed.
    static int slide() { return s_slide; }
    static void set_slide(int slide) { s_slide = slide; }
    static float speed_average() { return s_speed_average; }

private:
    void draw_life_bar(Vivra::Graphics* g);

    std::shared_ptr<Ghost> m_ghost;
    float m_life = 1.0f;
    float m_speed_factor = 1.0f;
    float m_damage_time = 0.0f;
    std::unique_ptr<core::ObjImagesCache> m_images;

    static int s_slide;
    static float s_speed_average;
};


} // namespace nelvo::brannoc::gui
