#pragma once
// One animated sprite of the scene as a renderer: an animation spot placed by
// its centre and moved by simple physics (velocity, acceleration), living a
// fixed time. The star effects are made of them.
//
//     auto star = std::make_shared<SpotRenderer>(desktop, image, centre, 0.0f, velocity, Vector(),
//                                                0.0f, 1.0f, 1.0f, true, 5000, false, true);
//     ... each frame: star->update(dt); star->draw(g); until star->is_finished()
#include "gui/scene/basic_renderer.h"
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/math/vector2.h"

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::gui {

class SpotRenderer : public BasicRenderer {
public:
    using Vector = nelvo::math::Vector2<float>;

    // elapsed seconds of the animation count as already played (and lived);
    // life is the whole life from the animation's start. A looped sprite
    // lives until its owner drops it. Without always_drawn it shows only while
    // 3D acceleration is active. The image is shared, never freed here.
    SpotRenderer(GameDesktop* desktop, Vivra::Image* image, const Vector& position, float angle,
                 const Vector& velocity, const Vector& acceleration, float elapsed, float life,
                 float animation_time, bool additive, std::int32_t order, bool looped, bool always_drawn);

    bool is_finished() const override { return m_life <= 0.0f; }
    void draw(Vivra::Graphics* g) override;
    void update(float dt) override;
    bool visible_when_paused() const override { return false; }

    // The effects keep their stars on a moving object with it.
    void move_by(const Vector& delta);
    void set_scale(float scale) { m_spot.set_scale(scale); }

    const Vector& position() const { return m_position; }
    const Vector& velocity() const { return m_velocity; }
    const Vector& acceleration() const { return m_acceleration; }
    float life() const { return m_life; }
    float angle() const { return m_angle; }
    const nelvo::brisko::AnimationSpot& spot() const { return m_spot; }

private:
    void place();

    nelvo::brisko::AnimationSpot m_spot;
    Vector m_position;
    Vector m_half_size;
    Vector m_velocity;
    Vector m_acceleration;
    float m_life;
    float m_angle;
    bool m_always_drawn;
};

} // namespace nelvo::brannoc::gui
