#pragma once
// One coordinate moving towards a target: it speeds up with its acceleration
// up to a speed limit, and brakes as late as it can so that it stops on the
// target. The owner keeps the position and the target and calls step once per
// frame; arrival is detected by exact equality with the target, because step
// returns the target itself whenever it reaches or passes it.

namespace nelvo {
namespace wobbin {

class ApproachMotion {
public:
    // start_speed and acceleration carry the sign of the direction to the
    // target. The deceleration is the one that stops max_speed within
    // braking_path.
    void init(float start_speed, float max_speed, float acceleration, float braking_path);

    // One frame of dt seconds from x towards target; returns the new position.
    float step(float dt, float x, float target);

    float speed() const { return m_speed; }
    float max_speed() const { return m_max_speed; }
    float acceleration() const { return m_acceleration; }
    float deceleration() const { return m_deceleration; }

private:
    bool should_brake(float dt, float distance) const;

    float m_speed = 0.0f;
    float m_max_speed = 0.0f;
    float m_acceleration = 0.0f;
    float m_deceleration = 0.0f;
};

} // namespace wobbin
} // namespace nelvo
