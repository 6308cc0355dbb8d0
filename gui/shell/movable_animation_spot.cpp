/*
 * Adds placement by centre and drift to an animation spot, whose stored position stays the top
 * left corner; the centre is converted through a half size taken once at construction.
 */
#include "gui/shell/movable_animation_spot.h"

namespace nelvo::brannoc::gui {

MovableAnimationSpot::MovableAnimationSpot(Vivra::Image* image, const Vector& centre, float time, bool looped,
                                           bool additive, bool start)
{
    set_image(image);
    set_looped(looped);
    set_duration(time);
    if (additive)
        set_additive();
    if (start)
        play();
    // Needs the image set above, and must precede set_centre, which subtracts the half size.
    const nelvo::math::Dimensions2<int> cell = cell_size();
    m_half_size = {float(cell.width) * 0.5f, float(cell.height) * 0.5f};
    set_centre(centre);
}

bool MovableAnimationSpot::update(float seconds)
{
    const bool changed = AnimationSpot::update(seconds);
    if (m_velocity == Vector() && m_acceleration == Vector())
        return changed;
    // Velocity changes before the move: at -30 with acceleration 10, a step of 0.1 gives -29 and
    // moves by -2.9.
    m_velocity += m_acceleration * seconds;
    move_by(m_velocity * seconds);
    return true;
}

MovableAnimationSpot::Vector MovableAnimationSpot::centre() const { return position_f() + m_half_size; }

void MovableAnimationSpot::set_centre(const Vector& centre)
{
    const Vector at = centre - m_half_size;
    set_position_f(at.x, at.y);
}

void MovableAnimationSpot::move_by(const Vector& delta)
{
    const Vector at = position_f() + delta;
    set_position_f(at.x, at.y);
}

} // namespace nelvo::brannoc::gui
