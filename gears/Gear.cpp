/*
 * Carries one gear between lying loose, sliding onto a point, sitting on it and rising off it, and
 * draws and hit-tests it in each state. Presses and releases set up a move by choosing its state,
 * origin, target and starting speed; the per-frame update then carries it out. The progress m_t of
 * that move drives position, shadow offset and opacity together. Mouse, settings and points are
 * reached through the owner, which is held by reference and so must outlive the gear.
 */
#include "gears/Gear.h"

#include "gears/Gears.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/sounds.h"

#include <cmath>

namespace nelvo::gears {

namespace {

using Point = math::Point2<float>;

Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(const Point& a, float k) { return {a.x * k, a.y * k}; }

void play(const char* name)
{
    brisko::play_sound(std::string("data//sound//game//gears//") + name, false);
}

} // namespace

// The owner must already have its settings, and type must be a valid index, since m_types is read
// unchecked. A picture that fails to load leaves m_image null: the gear is then not drawn and hit
// falls back to a circle.
Gear::Gear(Gears& owner, int type) : m_owner(owner), m_type(type)
{
    const GearsSettings& s = owner.settings();
    const std::string path = s.m_images_dir + "/" + s.m_types[type].image;
    // Each gear its own copy, outside the skin's cache.
    m_image = Gears::load_image(path, true);
    m_shadow = Gears::load_image(path + "_shadow", true);
    if (!m_shadow)
        m_shadow = owner.shadow_disc(type);
}

// The offset blends with m_t, in opposite directions for the two moves. With free (10, 10),
// attached (2, 2) and m_t 0.25, Attaching gives (8, 8) and Lifting gives (4, 4).
Point Gear::shadow_position() const
{
    const GearsSettings& s = m_owner.settings();
    const Point free = s.m_shadow_shift_free;
    const Point attached = s.m_shadow_shift_attached;
    switch (m_state) {
    case Free: return m_position + free;
    case Attaching: return m_position + free + (attached - free) * m_t;
    case Attached: return m_position + attached;
    case Lifting: return m_position + attached + (free - attached) * m_t;
    }
    return m_position;
}

void Gear::pick_up()
{
    const GearsSettings& s = m_owner.settings();
    const math::Point2<int> mouse = m_owner.mouse_position();
    const Point m(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    if (m_state == Attached) {
        // The start and finish gears stay where they are.
        const int point = m_owner.point_of(*this);
        // The point is looked up before lift, because point_of answers -1 once the state is
        // Lifting. It is also released here, so that it counts as free while the gear is in the
        // hand.
        if (point != s.m_start_point && point != s.m_finish_point) {
            if (point >= 0)
                m_owner.points()[point].gear.reset();
            lift();
        }
        play("element_catch_attached");
    } else if (m_state == Free) {
        m_held = true;
        m_grab_offset = m_position - m;
        play("element_catch_free");
    }
}

void Gear::lift()
{
    const GearsSettings& s = m_owner.settings();
    const math::Point2<int> mouse = m_owner.mouse_position();
    m_origin = m_position;
    // Moving the gear by minus the free shift leaves its shadow, at the end of the rise, exactly
    // where the gear lay if the mouse stays still.
    m_target = m_position - s.m_shadow_shift_free;
    m_held = true;
    m_grab_offset = m_position - Point(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    m_state = Lifting;
    m_t = 0.0f;
    m_v = s.m_initial_speed;
    m_links.clear();
}

void Gear::drop()
{
    m_held = false;
    if (m_state == Free) {
        const int point = m_owner.find_attach_point(*this);
        if (point >= 0) {
            // The point is claimed at the start of the slide, not at its end, so occupied()
            // already holds while the gear travels. shared_from_this needs the gear to be owned by
            // a shared_ptr.
            m_owner.points()[point].gear = shared_from_this();
            start_attach(point);
            const GearsSettings& s = m_owner.settings();
            if (s.m_event)
                s.m_event();
        }
    }
    play(m_state == Attaching ? "element_release_attaching" : "element_release_free");
}

void Gear::start_attach(int point)
{
    m_origin = m_position;
    m_target = m_owner.points()[point].position;
    m_state = Attaching;
    m_t = 0.0f;
    m_v = m_owner.settings().m_initial_speed;
}

// Places the gear at once, without a slide. It does not claim the point; the caller stores the
// gear there itself.
void Gear::set_attached(int point)
{
    m_position = m_owner.points()[point].position;
    m_state = Attached;
}

void Gear::update(float dt)
{
    m_angle = wrap_angle(m_angle, 0.0f, 2.0f * gears_pi);
    if (m_held) {
        const math::Point2<int> mouse = m_owner.mouse_position();
        const Point m(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
        if (m_state == Free) {
            m_position = m + m_grab_offset;
        } else {
            // Still rising: the move follows the mouse.
            m_origin = m + m_grab_offset;
            m_target = m_origin - m_owner.settings().m_shadow_shift_free;
        }
    }
    if (m_state == Attaching || m_state == Lifting)
        move(dt);
    purge_links();
    request_cursor();
    update_alpha();
}

void Gear::move(float dt)
{
    const GearsSettings& s = m_owner.settings();
    const float a = s.m_acceleration;
    const float b = s.m_back_acceleration;
    // Speed up while the move can still brake before its end, else brake.
    const float tb = m_v / b;
    // Braking from speed v takes v / b and covers v² / 2b of progress. With v = 2 and b = 4 that
    // is 0.5, so braking starts once m_t reaches 0.5. The settings reject a b of 0 or less, which
    // keeps the division valid.
    if (m_t + m_v * tb - b * tb * tb / 2.0f < 1.0f) {
        m_v += a * dt;
        if (m_v >= s.m_speed_max)
            m_v = s.m_speed_max;
    } else {
        m_v -= b * dt;
    }
    const float step = m_v * dt;
    m_t += step;
    if (m_t > 1.0f)
        m_t = 1.0f;
    m_position = m_origin + (m_target - m_origin) * m_t;
    if (m_state == Attaching)
        align_neighbours(step);
    if (m_t == 1.0f) {
        // The rise has shifted the gear away from the old grab offset. Taking it anew keeps the
        // gear from jumping back by that shift when the Free branch of update takes over.
        if (m_state == Lifting) {
            const math::Point2<int> mouse = m_owner.mouse_position();
            m_grab_offset = m_position - Point(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
        }
        m_state = m_state == Attaching ? Attached : Free;
    }
}

void Gear::request_cursor()
{
    if (m_held) {
        m_owner.set_cursor(2);
        return;
    }
    if (m_state != Free && m_state != Attached)
        return;
    if (m_owner.gear_under_mouse().get() != this)
        return;
    const GearsSettings& s = m_owner.settings();
    const int point = m_owner.point_of(*this);
    if (point != s.m_start_point && point != s.m_finish_point)
        m_owner.set_cursor(1);
}

void Gear::update_alpha()
{
    const GearsSettings& s = m_owner.settings();
    const float alpha_min = s.m_alpha_min;
    switch (m_state) {
    case Free: {
        // Fading towards alpha_min as it nears a free point.
        m_alpha = 255.0f;
        const int point = m_owner.nearest_free_point(*this);
        if (point >= 0) {
            const Point v = m_owner.points()[point].position - m_position;
            const float d2 = v.x * v.x + v.y * v.y;
            const float r = s.tip_radius(m_type);
            // With alpha_min 55, radius 40 and distance 10 the result is 55 + 200 * 10 / 40 = 105.
            // At the radius itself the formula gives 255, so the fade begins without a step.
            if (d2 < r * r)
                m_alpha = alpha_min + (255.0f - alpha_min) * std::sqrt(d2) / r;
        }
        break;
    }
    case Attaching: m_alpha = alpha_min + (255.0f - alpha_min) * m_t; break;
    case Attached: m_alpha = 255.0f; break;
    case Lifting: m_alpha = alpha_min + (255.0f - alpha_min) * (1.0f - m_t); break;
    }
}

void Gear::draw_rotated(Vivra::Graphics* graphics, Vivra::Image* image, const Point& centre)
{
    const int w = image->Width();
    const int h = image->Height();
    const float x = centre.x - w * 0.5f;
    const float y = centre.y - h * 0.5f;
    // The blit goes straight to the destination image, so the translation and clip rectangle of
    // graphics are applied by hand. Shadows come through here too and so fade with m_alpha.
    graphics->destImage->BlitRotated(image, x + graphics->transX, y + graphics->transY, Vivra::IntRect(0, 0, w, h),
                                     graphics->clipRect, Vivra::Color(255, 255, 255, static_cast<int>(m_alpha)),
                                     Vivra::DRAWMODE_NORMAL, -m_angle, w * 0.5f, h * 0.5f);
}

void Gear::draw(Vivra::Graphics* graphics)
{
    if (!m_image)
        return;
    draw_rotated(graphics, m_image.get(), m_position);
    if (m_owner.geometry_shown()) {
        if (!m_outline)
            build_outline();
        const int w = m_outline->Width();
        const int h = m_outline->Height();
        graphics->DrawImageRotated(m_outline.get(), m_position.x - w * 0.5f, m_position.y - h * 0.5f, -m_angle,
                                   w * 0.5f, h * 0.5f);
    }
}

void Gear::draw_shadow(Vivra::Graphics* graphics)
{
    if (m_shadow)
        draw_rotated(graphics, m_shadow.get(), shadow_position());
}

bool Gear::hit(const Point& p) const
{
    const Point v = p - m_position;
    if (!m_image) {
        const float r = m_owner.settings().root_radius(m_type);
        return v.x * v.x + v.y * v.y <= r * r;
    }
    // The point in the unturned picture.
    const int w = m_image->Width();
    const int h = m_image->Height();
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Subtracting the angle undoes the drawn turn. With m_angle π/2, a point 10 pixels below the
    // centre maps to 10 pixels right of the picture's centre.
    const float direction = std::atan2(v.y, v.x) - m_angle;
    const float fx = length * std::cos(direction) + w * 0.5f;
    const float fy = length * std::sin(direction) + h * 0.5f;
    // The casts below truncate towards zero, so values between -1 and 0 land on pixel 0 and are
    // let through. The negated test also rejects a value that is not a number.
    if (!(fx > -1.0f && fx < static_cast<float>(w) && fy > -1.0f && fy < static_cast<float>(h)))
        return false;
    const int x = static_cast<int>(fx);
    const int y = static_cast<int>(fy);
    auto* pixels = dynamic_cast<Vivra::MemoryImage*>(m_image.get());
    if (!pixels || !pixels->Pixels())
        return false;
    // The top byte is the opacity: holes and soft edges below 250 do not catch the mouse.
    return (pixels->Pixels()[static_cast<std::size_t>(y) * w + x] >> 24) >= 250;
}

} // namespace nelvo::gears
