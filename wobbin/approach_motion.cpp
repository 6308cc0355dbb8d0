#include "wobbin/approach_motion.h"

#include <cmath>

namespace nelvo {
namespace wobbin {

namespace {

// -1, 0 or 1: zero counts as a sign of its own.
float sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

} // namespace

void ApproachMotion::init(float start_speed, float max_speed, float acceleration, float braking_path)
{
    m_speed = start_speed;
    m_max_speed = max_speed;
    m_acceleration = acceleration;
    // A braking path of 0 gives an infinite deceleration; step then never
    // brakes before the target, which it clamps to on arrival.
    m_deceleration = sign(acceleration) * max_speed * max_speed / (2.0f * braking_path);
}

bool ApproachMotion::should_brake(float dt, float distance) const
{
    // Moving away from the target (or not braking at all: a zero
    // deceleration) gives a negative ratio or no number: keep accelerating.
    const float ratio = m_speed / m_deceleration;
    if (std::isnan(ratio) || ratio < 0.0f)
        return false;
    // The distance that braking from now on would take, step by step.
    const float n = ratio / dt;
    const float braking = std::fabs(n * m_speed * dt - (n + 1.0f) * n * m_deceleration * dt * dt * 0.5f);
    if (std::isnan(braking))
        return false;
    return distance <= braking;
}

float ApproachMotion::step(float dt, float x, float target)
{
    if (should_brake(dt, std::fabs(x - target))) {
        const float old = m_speed;
        m_speed -= dt * m_deceleration;
        // Braking never turns the motion round.
        if (sign(m_speed) != sign(old))
            m_speed = 0.0f;
    } else {
        m_speed += dt * m_acceleration;
        if (std::fabs(m_speed) > m_max_speed)
            m_speed = sign(m_speed) * m_max_speed;
    }
    float next = x + dt * m_speed;
    // Reaching or passing the target ends on it exactly, as does a motion
    // that has come to rest.
    if (sign(x - target) != sign(next - target))
        next = target;
    if (m_speed == 0.0f)
        next = target;
    return next;
}

} // namespace wobbin
} // namespace nelvo
