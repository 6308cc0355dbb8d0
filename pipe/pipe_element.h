#pragma once
// One cell of the pipe board. A turnable element turns in three moves: it is
// lifted (drawn growing), turned through one of its four strips per quarter
// turn, and set down (drawn shrinking); without 3D acceleration only the
// strips show. While it moves it blocks the water and does not light up.
#include "pipe/pipe_settings.h"

#include "nelvo/brisko/animation_spot.h"
#include "nelvo/math/point2.h"
#include "nelvo/math/vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vivra {
class Graphics;
class Image;
} // namespace Vivra

namespace nelvo::pipe {

class PipeConnection;

class PipeElement {
public:
    static constexpr int state_idle = 0;
    static constexpr int state_lifting = 1;
    static constexpr int state_turning = 2;
    static constexpr int state_setting_down = 3;

    // Loads the element's images through the owner. A turnable element
    // without its four strips, its up or its down image throws "Could not
    // load image: <file>".
    PipeElement(PipeConnection* owner, math::Point2<std::int32_t> cell, const PipeSettings::ElementType& type,
                std::int32_t orientation, bool turnable);
    PipeElement(const PipeElement&) = delete;
    PipeElement& operator=(const PipeElement&) = delete;

    // A quarter turn: direction 0 clockwise (select button), 1 back (context
    // button). Starts a turn when idle (sound, event); while turning, the
    // same direction queues one more quarter (three at most) and the other
    // cancels the queued ones. False for a fixed element and while lifting or
    // setting down.
    bool rotate(int direction);
    void update(float dt);
    void draw(Vivra::Graphics* g);

    // Whether water can enter or leave the network at side d.
    bool has_end(int d) const;
    // Whether side d is open at all (an end or a side of a pair).
    bool has_opening(int d) const;
    // The sides water entering at entry leaves through.
    std::vector<int> exits(int entry) const;
    // The centre of the cell on the screen.
    math::Vector2<float> center() const;
    // How much larger the lifted picture is than the resting one (by side).
    float lift_ratio() const;
    // The second cell of some required pair.
    bool is_target() const;

    math::Point2<std::int32_t> cell() const { return m_cell; }
    const PipeSettings::ElementType& type() const { return m_type; }
    bool turnable() const { return m_turnable; }
    std::int32_t orientation() const { return m_orientation; }
    // A new starting orientation for the board's shuffle.
    void set_orientation(std::int32_t orientation);
    int state() const { return m_state; }
    bool is_idle() const { return m_state == state_idle; }
    float scale() const { return m_scale; }
    std::int32_t queued_turns() const { return m_queued_turns; }
    std::int32_t turn_direction() const { return m_turn_direction; }
    float activation_level() const { return m_activation_level; }
    const brisko::AnimationSpot& turn_spot(int k) const { return m_turn_spots[std::size_t(k)]; }
    const brisko::AnimationSpot& lift_spot() const { return m_lift_spot; }

private:
    void set_state(int state);
    std::shared_ptr<Vivra::Image> required_image(const std::string& file);
    // Stops turn spot [orientation] and plays it in the turn direction.
    void start_strip();
    void draw_rotated(Vivra::Graphics* g, Vivra::Image* image);

    PipeConnection* m_owner;
    math::Point2<std::int32_t> m_cell;
    PipeSettings::ElementType m_type;
    bool m_turnable;
    std::array<std::shared_ptr<Vivra::Image>, 4> m_turn_images;
    std::shared_ptr<Vivra::Image> m_down_image;
    std::shared_ptr<Vivra::Image> m_up_image;
    std::shared_ptr<Vivra::Image> m_activation_image;
    std::array<brisko::AnimationSpot, 4> m_turn_spots;
    brisko::AnimationSpot m_lift_spot;
    std::int32_t m_orientation;
    int m_state = state_idle;
    float m_scale = 0;
    std::int32_t m_queued_turns = 0;
    std::int32_t m_turn_direction = 0;
    float m_activation_level = 0;
};

} // namespace nelvo::pipe
