#pragma once
// An animation spot placed by its centre that can drift: each step adds its
// acceleration to its velocity and its velocity to its position. With both
// zero it behaves exactly as a plain animation spot. The menu's title stars
// are such spots.
//
//     MovableAnimationSpot star(strip, {120.0f, 40.0f}, 0.8f, false, true, true);
//     star.set_velocity({0.0f, -30.0f});
//     ... each step: star.update(dt);
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/math/vector2.h"

namespace nelvo::brannoc::gui {

class MovableAnimationSpot : public nelvo::brisko::AnimationSpot {
public:
    using Vector = nelvo::math::Vector2<float>;

    // The image is shared, as with every spot. time is one pass over the cells.
    MovableAnimationSpot(Vivra::Image* image, const Vector& centre, float time, bool looped, bool additive,
                         bool start);

    // The animation first; then, unless both are zero, the velocity gains
    // acceleration × seconds and the position velocity × seconds (true then).
    bool update(float seconds) override;

    Vector centre() const;
    void set_centre(const Vector& centre);
    void move_by(const Vector& delta);

    const Vector& velocity() const { return m_velocity; }
    void set_velocity(const Vector& velocity) { m_velocity = velocity; }
    const Vector& acceleration() const { return m_acceleration; }
    void set_acceleration(const Vector& acceleration) { m_acceleration = acceleration; }

private:
    Vector m_half_size;
    Vector m_velocity;
    Vector m_acceleration;
};

} // namespace nelvo::brannoc::gui
