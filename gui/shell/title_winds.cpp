/*
 * Models two winds as a front that sweeps along x and pushes the points it has passed within a
 * horizontal band. Wind is a single gust that ends when its front gets beyond its end. WindCommon
 * alternates for ever between waiting and blowing, with freshly drawn values for each blow. In
 * both, update moves the front and force only reads the state.
 */
#include "gui/shell/title_winds.h"

#include "nelvo/crt_random.h"

#include <cmath>

namespace nelvo::brannoc::gui {

namespace {

int sign_of(float value) { return (value > 0) - (value < 0); }

} // namespace

void Wind::init(float start_x, float end_x, float band_y, float band_width, float time, float magnitude)
{
    front = start = start_x;
    end = end_x;
    y = band_y;
    width = band_width;
    duration = time;
    impulse = float(sign_of(end_x - start_x)) * magnitude;
}

void Wind::update(float dt)
{
    front += (end - start) / duration * dt;
    // Equal signs mean the front has gone beyond the end, whichever way it travels. If start and
    // end coincide, both signs are 0 and the gust finishes at once.
    if (sign_of(end - start) == sign_of(front - end)) {
        front = end;
        impulse = 0;
    }
}

Wind::Vector Wind::force(const Vector& p) const
{
    if (std::fabs(p.y - y) > width * 0.5f)
        return {};
    const bool passed = start <= end ? start <= p.x && p.x <= front : front <= p.x && p.x <= start;
    return passed ? Vector(impulse, 0) : Vector();
}

void WindCommon::update(float dt)
{
    if (m_state == 0) {
        m_wait_left -= dt;
        if (m_wait_left > 0)
            return;
        // The draws in this order, so that a seeded generator repeats a gust.
        const int direction = (nelvo::rand() & 1) ? 1 : -1;
        m_speed = uniform(speed_x) * float(direction);
        m_y = unit_random();
        m_width = uniform(width_range);
        m_blow_left = uniform(time);
        m_impulse = uniform(impulse_abs);
        m_front = direction > 0 ? 0.0f : 1.0f;
        m_state = 1;
        return;
    }
    m_blow_left -= dt;
    m_front += dt * m_speed;
    // Time ends the blow, not position, so the front may leave the range 0 to 1 before that.
    if (m_blow_left <= 0) {
        m_state = 0;
        m_speed = 0;
        m_front = 0;
        m_wait_left = uniform(dtime);
    }
}

Wind::Vector WindCommon::force(const Vector& p) const
{
    // The negated comparison also gives no force for a height that is no number.
    if (m_state != 1 || !(std::fabs(p.y - m_y) < m_width * 0.5f))
        return {};
    const bool passed = (m_speed >= 0 && p.x <= m_front) || (m_speed <= 0 && m_front <= p.x);
    return passed ? Vector(float(sign_of(m_speed)) * m_impulse, 0) : Vector();
}

} // namespace nelvo::brannoc::gui
