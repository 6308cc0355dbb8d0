#pragma once
// One gear of the gears game: a loose gear the player drags, or the start or
// finish gear on its end point. It moves onto a point (Attaching) or off one
// (Lifting) with the settings' attach motion, and follows the gears that
// drive it through its links.
#include "nelvo/math/point2.h"

#include <memory>
#include <vector>

namespace Vivra {
class Graphics;
class Image;
} // namespace Vivra

namespace nelvo::gears {

class Gear;
class Gears;

// π as the tooth angles were laid out with it.
inline constexpr float gears_pi = 3.1415927f;

// A neighbouring gear that has driven this one. Until engaged, each turn of
// the driver checks whether one of its teeth has reached one of this gear's
// gaps; once engaged this gear turns with it.
struct GearLink {
    bool engaged = false;
    // The target phase moved towards the current phase in the last check.
    bool approaching = false;
    std::weak_ptr<Gear> other;
    // Where the driver stood when the link was made: it lapses when it moves.
    math::Point2<float> other_position;
    // π: no check made yet.
    float previous_before = gears_pi;
    float previous_after = gears_pi;
};

struct AxisPoint {
    math::Point2<float> position;
    // Empty or expired: a free point.
    std::weak_ptr<Gear> gear;

    bool occupied() const { return !gear.expired(); }
};

class Gear : public std::enable_shared_from_this<Gear> {
public:
    enum State { Free = 0, Attaching = 1, Attached = 2, Lifting = 3 };

    // Loads the type's image and shadow (a generated disc when the shadow
    // file is missing).
    Gear(Gears& owner, int type);

    // Input (the game chooses the gear).
    void pick_up();
    void drop();
    void lift();
    void start_attach(int point);
    void set_attached(int point);

    void update(float dt);
    void draw(Vivra::Graphics* graphics);
    void draw_shadow(Vivra::Graphics* graphics);
    bool hit(const math::Point2<float>& p) const;
    math::Point2<float> shadow_position() const;

    // Rotation passed on through meshing gears.
    void turn(float delta);
    void propagate(float old_angle, const Gear* except);
    void follow(Gear& driver, float driver_old_angle);
    GearLink& link_for(Gear& other);
    GearLink* find_link(const Gear& other);
    void update_link(Gear& driver, float current, float target_before, float target_after);
    void purge_links();

    // The tooth outline of the geometry overlay.
    void build_outline();

    Gears& m_owner;
    int m_type;
    std::shared_ptr<Vivra::Image> m_image;
    std::shared_ptr<Vivra::Image> m_shadow;
    std::shared_ptr<Vivra::Image> m_outline;
    math::Point2<float> m_position;
    float m_angle = 0.0f;
    bool m_held = false;
    math::Point2<float> m_grab_offset;
    State m_state = Free;
    float m_t = 0.0f;           // progress of the current move, 0..1
    float m_v = 0.0f;           // its speed, progress per second
    math::Point2<float> m_origin;
    math::Point2<float> m_target;
    std::vector<GearLink> m_links;
    float m_alpha = 255.0f;

private:
    void move(float dt);
    void align_neighbours(float step);
    void request_cursor();
    void update_alpha();
    void draw_rotated(Vivra::Graphics* graphics, Vivra::Image* image, const math::Point2<float>& centre);
};

// x brought into [lo, hi) by whole periods.
float wrap_angle(float x, float lo, float hi);
// The signed angle from the direction gear → p to the nearest gap centre of
// the gear.
float gap_phase(const Gear& gear, const math::Point2<float>& p);
// Where gear_a's gap must stand (as a gap_phase towards p) to take the
// nearest tooth of gear_b sitting at p with the given angle.
float mesh_phase(const Gear& gear_b, const Gear& gear_a, const math::Point2<float>& p, float angle);

} // namespace nelvo::gears
