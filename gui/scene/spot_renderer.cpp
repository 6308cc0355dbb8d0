/*
 * Carries one animation spot through the scene: each update steps the velocity and the centre,
 * turns the centre into the spot's top-left corner and advances the animation by the same dt. The
 * constructor and move_by() end in the same placing step, so the spot follows every change of
 * m_position.
 */
#include "gui/scene/spot_renderer.h"

#include "nelvo/brisko/app.h"

#include <limits>

namespace nelvo::brannoc::gui {

SpotRenderer::SpotRenderer(GameDesktop* desktop, Vivra::Image* image, const Vector& position, float angle,
                           const Vector& velocity, const Vector& acceleration, float elapsed, float life,
                           float animation_time, bool additive, std::int32_t order, bool looped,
                           bool always_drawn)
    : BasicRenderer(desktop, order),
      m_position(position),
      m_velocity(velocity),
      m_acceleration(acceleration),
      m_life(life - elapsed),
      m_angle(angle),
      m_always_drawn(always_drawn)
{
    m_spot.set_image(image);
    m_spot.set_looped(false);
    m_spot.set_duration(animation_time);
    m_spot.set_angle(angle);
    if (looped) {
        m_spot.set_looped(true);
        // Infinity less any dt is still infinity, so is_finished() stays false for a looped
        // sprite.
        m_life = std::numeric_limits<float>::infinity();
    }
    if (additive)
        m_spot.set_additive();
    // Starting rewinds the spot: the part already played is set after it.
    m_spot.play();
    m_spot.set_time(elapsed);
    const nelvo::math::Dimensions2<int> cell = m_spot.cell_size();
    m_half_size = {float(cell.width) * 0.5f, float(cell.height) * 0.5f};
    place();
}

void SpotRenderer::update(float dt)
{
    m_life -= dt;
    // Velocity goes first, so the move already uses the new speed: from rest, acceleration 10 and
    // dt 0.1 give velocity 1 and a move of 0.1.
    m_velocity += m_acceleration * dt;
    m_position += m_velocity * dt;
    place();
    m_spot.update(dt);
}

void SpotRenderer::draw(Vivra::Graphics* g)
{
    if (!m_always_drawn && !nelvo::brisko::is_3d_active())
        return;
    m_spot.paint(g);
}

void SpotRenderer::move_by(const Vector& delta)
{
    m_position += delta;
    place();
}

// Whole pixels, truncated toward zero.
void SpotRenderer::place()
{
    const Vector at = m_position - m_half_size;
    m_spot.set_position({static_cast<int>(at.x), static_cast<int>(at.y)});
}

} // namespace nelvo::brannoc::gui
