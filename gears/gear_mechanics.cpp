// How gears mesh, which free point a dropped gear may take, and how rotation
// passes from gear to gear.
#include "gears/Gear.h"
#include "gears/Gears.h"

#include "nelvo/brisko/sounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nelvo::gears {

namespace {

using Point = math::Point2<float>;

float distance2(const Point& a, const Point& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// 1, 0 or -1 (a value that is no number counts as negative).
int sign_of(float x)
{
    return x > 0.0f ? 1 : (x == 0.0f ? 0 : -1);
}

// The nearest whole number, halves away from zero.
float nearest_whole(float q)
{
    const float s = q > 0.0f ? 1.0f : (q < 0.0f ? -1.0f : 0.0f);
    return std::trunc(q + 0.5f * s);
}

// Angles in radians on the root circle. The pitch comes to 2π / n, because the root radius is n ×
// (l0 + d) / 2π: with n = 12 and l0 = d = 8, tooth and gap take 15 degrees each and the pitch is
// 30.
struct Teeth {
    float w0;      // the angle of a tooth base
    float wd;      // the angle of a gap
    float pitch;
};

Teeth teeth_of(const Gear& gear)
{
    const GearsSettings& s = gear.m_owner.settings();
    const float r = s.root_radius(gear.m_type);
    const float w0 = s.m_tooth_l0 / r;
    const float wd = s.m_gap_d / r;
    return {w0, wd, w0 + wd};
}

float teeth_count(const Gear& gear)
{
    return static_cast<float>(gear.m_owner.settings().m_types[gear.m_type].teeth);
}

} // namespace

// Moves x by whole periods into the range from lo up to but not including hi; hi itself becomes
// lo. Between -π and π, 3.5 becomes -2.78.
float wrap_angle(float x, float lo, float hi)
{
    const float period = hi - lo;
    // A value far away (a huge speed, or no number) is brought near first, so
    // the loops below always end.
    if (!(std::fabs(x - lo) <= 4.0f * period))
        x = lo + std::fmod(x - lo, period);
    while (x < lo)
        x += period;
    while (x >= hi)
        x -= period;
    return x;
}

float gap_phase(const Gear& gear, const Point& p)
{
    const Teeth t = teeth_of(gear);
    const float a = std::atan2(p.y - gear.m_position.y, p.x - gear.m_position.x);
    const float c = gear.m_angle + t.w0 + t.wd / 2.0f;
    const float m = nearest_whole((a - c) / t.pitch);
    return wrap_angle(m * t.pitch + c - a, -gears_pi, gears_pi);
}

// The gap phase gear_a needs so that a tooth of gear_b, placed at p and turned to angle, sits in
// its gap. e is the offset of gear_b's nearest tooth centre from the line to gear_a. Meshed gears
// turn opposite ways at the inverse ratio of their teeth, so 6 degrees on a 12-tooth gear_b become
// -3 on a 24-tooth gear_a. p and angle are arguments because callers also ask about a place not
// yet reached or an angle already left.
float mesh_phase(const Gear& gear_b, const Gear& gear_a, const Point& p, float angle)
{
    const Teeth t = teeth_of(gear_b);
    const float a = std::atan2(gear_a.m_position.y - p.y, gear_a.m_position.x - p.x);
    const float c = angle + t.w0 / 2.0f;
    const float m = nearest_whole((a - c) / t.pitch);
    const float e = wrap_angle(m * t.pitch + c - a, -gears_pi, gears_pi);
    return wrap_angle(-e * teeth_count(gear_b) / teeth_count(gear_a), -gears_pi, gears_pi);
}

// Game -------------------------------------------------------------------

bool Gears::gears_mesh(int type_a, int type_b, const Point& pa, const Point& pb) const
{
    const GearsSettings& s = settings();
    const float d2 = distance2(pa, pb);
    // The tips of each reach at most the other's root circle and at least
    // touch the other's tips.
    const float lower = s.root_radius(type_a) + s.root_radius(type_b) + s.m_tooth_h;
    // With root radii 30 and 20 and h = 6, lower is 56 and upper is 62: a distance of 58 meshes,
    // 55 and 63 do not.
    const float upper = s.tip_radius(type_a) + s.tip_radius(type_b);
    return lower * lower <= d2 && d2 <= upper * upper;
}

// Distances are taken between the points, not the gears, so with attached_only false a gear still
// on its way counts as if it sat on its point.
bool Gears::points_mesh(int i, int j, bool attached_only) const
{
    if (i == j)
        return false;
    const auto& pts = points();
    const auto a = pts[i].gear.lock();
    const auto b = pts[j].gear.lock();
    if (!a || !b)
        return false;
    if (attached_only && (a->m_state != Gear::Attached || b->m_state != Gear::Attached))
        return false;
    return gears_mesh(a->m_type, b->m_type, pts[i].position, pts[j].position);
}

std::vector<int> Gears::neighbour_points(int i, bool attached_only) const
{
    std::vector<int> found;
    const int count = static_cast<int>(points().size());
    for (int j = 0; j < count; ++j) {
        if (points_mesh(i, j, attached_only))
            found.push_back(j);
    }
    return found;
}

std::vector<std::shared_ptr<Gear>> Gears::neighbours(const Gear& gear, bool attached_only) const
{
    std::vector<std::shared_ptr<Gear>> found;
    const int point = point_of(gear);
    if (point < 0)
        return found;
    for (int j : neighbour_points(point, attached_only)) {
        if (auto other = points()[j].gear.lock())
            found.push_back(other);
    }
    return found;
}

// Depth-first search over meshing gears. A point is marked when pushed, so it enters the stack
// once and a ring cannot keep the search going. A valid point is connected to itself even when it
// is empty.
bool Gears::connected(int from, int to, bool attached_only) const
{
    const int count = static_cast<int>(points().size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    std::vector<bool> visited(count, false);
    std::vector<int> stack{from};
    visited[from] = true;
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        if (p == to)
            return true;
        for (int j : neighbour_points(p, attached_only)) {
            if (!visited[j]) {
                visited[j] = true;
                stack.push_back(j);
            }
        }
    }
    return false;
}

bool Gears::is_driven(const Gear& gear) const
{
    if (gear.m_state != Gear::Attached || settings().m_start_speed == 0.0f)
        return false;
    const int point = point_of(gear);
    return point >= 0 && connected(point, settings().m_start_point, true);
}

int Gears::nearest_free_point(const Gear& gear) const
{
    int best = -1;
    float best_d2 = std::numeric_limits<float>::infinity();
    const auto& pts = points();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].occupied())
            continue;
        const float d2 = distance2(gear.m_position, pts[i].position);
        if (d2 < best_d2) {
            best_d2 = d2;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Returns the first suitable point by number, not the nearest, or -1. Either the gear or its
// shadow may be within the attach distance.
int Gears::find_attach_point(const Gear& gear) const
{
    const GearsSettings& s = settings();
    const auto& pts = points();
    const int count = static_cast<int>(pts.size());
    const int t = gear.m_type;
    const float dist2 = s.m_attach_distance * s.m_attach_distance;
    const float tip = s.tip_radius(t);
    const Point shadow = gear.shadow_position();
    for (int i = 0; i < count; ++i) {
        const Point& pi = pts[i].position;
        if (pts[i].occupied())
            continue;
        if (!(distance2(gear.m_position, pi) <= dist2 || distance2(shadow, pi) <= dist2))
            continue;
        bool refused = false;
        // No other axis under the gear, and no teeth overlapping.
        for (int j = 0; j < count && !refused; ++j) {
            if (j == i)
                continue;
            const float d2 = distance2(pi, pts[j].position);
            if (tip * tip > d2) {
                refused = true;
            } else if (auto other = pts[j].gear.lock()) {
                // The same bound as lower in gears_mesh: closer than this the teeth overlap, from
                // here on the gears mesh or stay apart.
                const float reach = s.root_radius(t) + s.root_radius(other->m_type) + s.m_tooth_h;
                refused = reach * reach > d2;
            }
        }
        if (refused)
            continue;
        // No loop: two gears it would mesh with must not already be joined.
        std::vector<int> meshing;
        for (int k = 0; k < count; ++k) {
            if (k == i)
                continue;
            if (auto other = pts[k].gear.lock()) {
                if (gears_mesh(t, other->m_type, pi, pts[k].position))
                    meshing.push_back(k);
            }
        }
        // If the gear would mesh with points 1 and 4 and these are already joined through 2, the
        // point is refused. Gears not yet attached count too. propagate relies on this, since it
        // keeps no record of the gears it has visited.
        for (std::size_t a = 0; a < meshing.size() && !refused; ++a) {
            for (std::size_t b = a + 1; b < meshing.size() && !refused; ++b)
                refused = connected(meshing[a], meshing[b], false);
        }
        if (!refused)
            return i;
    }
    return -1;
}

// Gear -------------------------------------------------------------------

void Gear::align_neighbours(float step)
{
    // Undriven neighbours are turned into mesh while the gear flies in;
    // driven ones engage later through follow.
    for (const auto& n : m_owner.neighbours(*this, false)) {
        if (n->m_state != Attached || m_owner.is_driven(*n))
            continue;
        float delta = mesh_phase(*this, *n, m_target, m_angle) - gap_phase(*n, m_target);
        // m_t already includes step, so the divisor is the part of the move left before it. Steps
        // of 0.25 take 1/4, 1/3, 1/2 and then all of the remaining turn, which spreads it evenly
        // and leaves no rounding at the end.
        if (m_t < 1.0f)
            delta = delta * step / (1.0f - (m_t - step));
        const float old = n->m_angle;
        n->m_angle += delta;
        n->propagate(old, nullptr);
        // Both directions are marked, so whichever gear drives later, the other follows without
        // waiting for a tooth.
        if (m_t == 1.0f) {
            link_for(*n).engaged = true;
            n->link_for(*this).engaged = true;
        }
    }
}

void Gear::turn(float delta)
{
    const float old = m_angle;
    m_angle += delta;
    propagate(old, nullptr);
}

// Passes a turn already made to the attached neighbours. except is the gear the motion came from;
// without it the two would keep driving each other.
void Gear::propagate(float old_angle, const Gear* except)
{
    for (const auto& n : m_owner.neighbours(*this, true)) {
        if (n.get() != except && n->m_state == Attached)
            n->follow(*this, old_angle);
    }
}

// Until the link engages, this gear stands still and each call only checks whether a tooth has
// reached a gap. A gear that did not move passes nothing on.
void Gear::follow(Gear& driver, float driver_old_angle)
{
    const float old = m_angle;
    bool snapped = false;
    float snap = 0.0f;
    GearLink* link = find_link(driver);
    if (!link || !link->engaged) {
        // Waits until a tooth of the driver reaches one of its gaps.
        const float before = mesh_phase(driver, *this, driver.m_position, driver_old_angle);
        const float after = mesh_phase(driver, *this, driver.m_position, driver.m_angle);
        const float current = gap_phase(*this, driver.m_position);
        update_link(driver, current, before, after);
        // update_link may have added the link, which can move the others in memory, so the pointer
        // is looked up again.
        link = find_link(driver);
        if (link->engaged) {
            snapped = true;
            snap = after - current;
            brisko::play_sound("data//sound//game//gears//gears_connected", false);
        }
    }
    // The engaging step takes only the snap. After that a 24-tooth gear turns by -0.05 when its
    // 12-tooth driver turns by 0.1.
    if (link && link->engaged) {
        if (snapped)
            m_angle += snap;
        else
            m_angle += -(driver.m_angle - driver_old_angle) * teeth_count(driver) / teeth_count(*this);
    }
    if (m_angle != old)
        propagate(old, &driver);
}

// The reference holds only until m_links grows or is purged. The position is kept so that
// purge_links can tell when other has moved.
GearLink& Gear::link_for(Gear& other)
{
    if (GearLink* link = find_link(other))
        return *link;
    GearLink link;
    link.other = other.shared_from_this();
    link.other_position = other.m_position;
    m_links.push_back(link);
    return m_links.back();
}

GearLink* Gear::find_link(const Gear& other)
{
    for (GearLink& link : m_links) {
        if (link.other.lock().get() == &other)
            return &link;
    }
    return nullptr;
}

// Decides whether the driver's tooth has reached the gap. current is this gear's gap phase; before
// and after are the phases needed at the driver's old and new angle. With before 0.10, current
// 0.06 and after 0.04, the phase moves towards the gap and covers 0.06 where 0.04 is enough, so
// the link engages; with after 0.08 this sweep alone is too short.
void Gear::update_link(Gear& driver, float current, float before, float after)
{
    GearLink& link = link_for(driver);
    const bool was = link.approaching;
    const int s1 = sign_of(current - before);
    const int s2 = sign_of(after - before);
    link.approaching = s1 == s2;
    // The target changed direction or wrapped round since the last check.
    if (link.previous_before != gears_pi &&
        sign_of(before - link.previous_after) != sign_of(link.previous_after - link.previous_before)) {
        if (was)
            link.engaged = true;
        else
            link.approaching = true;
    }
    link.previous_before = before;
    link.previous_after = after;
    if (was && !link.approaching) {
        link.engaged = true;
        return;
    }
    // The target swept over or onto the current phase.
    if (s1 == s2 && std::fabs(after - before) >= std::fabs(current - before))
        link.engaged = true;
}

// Links to gears that are gone or have moved are dropped, so those pairs must engage anew. The
// last link fills the hole and i stays, because that link is still unchecked.
void Gear::purge_links()
{
    for (std::size_t i = 0; i < m_links.size();) {
        const auto other = m_links[i].other.lock();
        if (!other || other->m_position != m_links[i].other_position) {
            m_links[i] = m_links.back();
            m_links.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace nelvo::gears
