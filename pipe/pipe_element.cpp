/*
 * Runs one cell of the board through idle, lifting, turning and setting down, and draws the
 * picture of the present state. rotate starts a turn or queues another, and update moves it on
 * until the element is idle again. Changes of state and orientation after construction go through
 * set_state and set_orientation, so that the owner forgets its stored water reach. Turn strip k
 * shows the quarter turn between orientations k and k + 1, forwards for clockwise and backwards
 * for the other way, and this decides when m_orientation changes.
 */
#include "pipe/pipe_element.h"

#include "pipe/directions.h"
#include "pipe/pipe_connection.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/report.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace nelvo::pipe {

namespace {

constexpr float half_pi = 1.57079632679489661923f;

// The angle that shows orientation quarter turns clockwise.
float angle_of(std::int32_t orientation)
{
    // Orientation 3 gives about -4.71; direction_add first brings values such as -1 or 4 into 0 to
    // 3.
    return -(float(direction_add(orientation, 0)) * half_pi);
}

// Lifting and setting down grow and shrink the picture only where the display
// draws scaled and turned images; elsewhere a turn shows its strip alone.
bool accelerated()
{
    return Vivra::gVivraApp && Vivra::gVivraApp->Is3DActive();
}

} // namespace

PipeElement::PipeElement(PipeConnection* owner, math::Point2<std::int32_t> cell,
                         const PipeSettings::ElementType& type, std::int32_t orientation, bool turnable)
    : m_owner(owner), m_cell(cell), m_type(type), m_turnable(turnable), m_orientation(orientation)
{
    const PipeSettings& settings = *owner->settings();
    const std::string folder = settings.cells_images_dir();
    const std::string base = (folder.empty() ? std::string() : folder + "/") + m_type.id;
    const std::int32_t w = settings.element_size().width;
    const std::int32_t h = settings.element_size().height;
    const math::Point2<std::int32_t> board = settings.board_position();

    if (m_turnable) {
        for (int k = 0; k < 4; ++k) {
            m_turn_images[std::size_t(k)] = required_image(base + "_" + std::to_string(k));
            Vivra::Image& strip = *m_turn_images[std::size_t(k)];
            // Has to precede the position below, which is worked out from the cell size of the
            // strip.
            strip.SetCelLayout(m_type.rows_in_animations, strip.NumCols());
            brisko::AnimationSpot& spot = m_turn_spots[std::size_t(k)];
            spot.set_image(&strip);
            spot.set_duration(m_type.animation_time);
            // Centres a strip cell that is larger than the board cell: 80 wide on a cell 60 wide,
            // it starts (80 - 60) / 2 = 10 further left.
            spot.set_position({board.x + cell.x * w - (strip.CelWidth() - w) / 2,
                               board.y + cell.y * h - (strip.CelHeight() - h) / 2});
        }
    }
    // A fixed element may lack this picture, and draw then leaves it out; the same holds for the
    // activation picture of either kind.
    m_down_image = m_turnable ? required_image(base + "_down") : owner->image(base + "_down");
    if (m_turnable) {
        m_up_image = required_image(base + "_up");
        m_lift_spot.set_image(m_up_image.get());
        m_lift_spot.set_looped(true);
        const math::Vector2<float> c = center();
        m_lift_spot.set_position_f(c.x - float(m_up_image->CelWidth()) / 2, c.y - float(m_up_image->CelHeight()) / 2);
        m_lift_spot.play();
    }
    m_activation_image = owner->image(base + "_activation");
}

std::shared_ptr<Vivra::Image> PipeElement::required_image(const std::string& file)
{
    // Their cell sizes place the spots and give the lift ratio.
    std::shared_ptr<Vivra::Image> image = m_owner->image(file);
    if (!image)
        throw_runtime_error(NELVO_HERE, ("Could not load image: " + file).c_str());
    return image;
}

void PipeElement::set_orientation(std::int32_t orientation)
{
    // The value is taken as it is, because the code that uses it brings it into 0 to 3 through
    // direction_add.
    m_orientation = orientation;
    m_owner->board_changed();
}

void PipeElement::set_state(int state)
{
    m_state = state;
    m_owner->board_changed();
}

// True when the press started a turn or was handled during one. A fixed element, or one being
// lifted or set down, returns false and the press is lost.
bool PipeElement::rotate(int direction)
{
    if (!m_turnable)
        return false;
    if (m_state == state_idle) {
        m_turn_direction = direction;
        set_state(state_lifting);
        // At this scale the up picture covers the same area as the down picture, so the lift
        // starts without a jump in size. With a lift ratio of 1.25 it grows from 0.8 to 1.
        m_scale = 1.0f / lift_ratio();
        m_queued_turns = 0;
        m_lift_spot.set_angle(angle_of(m_orientation));
        brisko::play_sound("data//sound//game//pipe//rotation", false);
        const auto& notify = m_owner->settings()->event_callback();
        if (notify)
            notify();
        return true;
    }
    if (m_state == state_turning) {
        // A press the other way cancels the waiting turns but is not queued itself, and the
        // running strip still plays to its end. Presses the same way wait, three at most.
        if (direction != m_turn_direction)
            m_queued_turns = 0;
        else
            m_queued_turns = std::min(m_queued_turns + 1, 3);
        return true;
    }
    return false;
}

void PipeElement::start_strip()
{
    brisko::AnimationSpot& spot = m_turn_spots[std::size_t(direction_add(m_orientation, 0))];
    spot.stop();
    spot.set_direction(m_turn_direction);
    spot.play();
    // A backward strip runs from its end; a strip shorter than a second shows
    // its last cell until the time falls inside it.
    spot.set_time(m_turn_direction == 0 ? 0.0f : 1.0f);
}

void PipeElement::update(float dt)
{
    const PipeSettings& settings = *m_owner->settings();
    const bool transformed = accelerated();
    switch (m_state) {
    case state_lifting:
        // The whole growth is spread over time_up: from 0.8 to 1 in 0.5 is 0.4 for each unit of
        // dt.
        m_scale += (1.0f - 1.0f / lift_ratio()) / settings.time_up() * dt;
        if (m_scale < 1.0f && transformed) {
            m_lift_spot.set_scale(m_scale);
        } else {
            // Going back from 2 to 1 needs strip 1 played backwards, so the orientation drops
            // before the strip starts. Going on from 2 to 3 uses strip 2, so there the orientation
            // stays 2 until the element is down.
            if (m_turn_direction == 1)
                set_orientation(direction_add(m_orientation, -1));
            start_strip();
            set_state(state_turning);
        }
        break;
    case state_turning: {
        brisko::AnimationSpot& spot = m_turn_spots[std::size_t(direction_add(m_orientation, 0))];
        spot.update(dt);
        if (spot.is_playing())
            break;
        // The next strip follows at once, without setting down in between. For clockwise turns
        // this step also records the quarter turn just finished.
        if (m_queued_turns > 0) {
            const int step = m_turn_direction == 0 ? 1 : -1;
            set_orientation(direction_add(m_orientation, step));
            m_lift_spot.set_angle(angle_of(direction_add(m_orientation, step)));
            start_strip();
            --m_queued_turns;
        } else {
            set_state(state_setting_down);
            m_scale = 1.0f;
            // The orientation the element will have once it is down.
            m_lift_spot.set_angle(angle_of(m_turn_direction == 0 ? direction_add(m_orientation, 1) : m_orientation));
        }
        // Without scaled drawing, this second pass with no time ends the setting down within the
        // same update. If a queued strip was started instead, it moves that strip on by nothing.
        if (!transformed)
            update(0);
        break;
    }
    case state_setting_down:
        // The lift in reverse: the step is negative, and the scale falls from 1 to the inverse of
        // the lift ratio over time_down.
        m_scale += (1.0f / lift_ratio() - 1.0f) / settings.time_down() * dt;
        if (m_scale > 1.0f / lift_ratio() && transformed) {
            m_lift_spot.set_scale(m_scale);
        } else {
            set_state(state_idle);
            m_queued_turns = 0;
            // A clockwise turn takes its new orientation here; a backward one has had it since its
            // strip began.
            if (m_turn_direction == 0)
                set_orientation(direction_add(m_orientation, 1));
        }
        break;
    default:
        break;
    }

    if (is_idle() && m_owner->is_reached(m_cell)) {
        // A target goes to the full level at once, and so does any element when the time is zero
        // or less, which also keeps the division below from a zero divisor.
        if (is_target() || settings.time_activation() <= 0)
            m_activation_level = 255;
        else
            m_activation_level = std::min(255.0f, m_activation_level + dt / settings.time_activation() * 255);
    } else {
        m_activation_level = 0;
    }
    if (m_turnable && is_idle() && m_owner->element_under_cursor().get() == this)
        m_owner->set_cursor(1);
}

void PipeElement::draw(Vivra::Graphics* g)
{
    switch (m_state) {
    case state_idle:
        if (m_down_image)
            draw_rotated(g, m_down_image.get());
        if (m_activation_image && m_activation_level != 0)
            draw_rotated(g, m_activation_image.get());
        break;
    case state_lifting:
    case state_setting_down: {
        // The setting is put back afterwards because the elements drawn next share this Graphics.
        const bool quick = g->IsStretchQuick();
        g->SetStretchQuick(false);
        m_lift_spot.paint(g);
        g->SetStretchQuick(quick);
        break;
    }
    case state_turning:
        m_turn_spots[std::size_t(direction_add(m_orientation, 0))].paint(g);
        break;
    default:
        break;
    }
}

void PipeElement::draw_rotated(Vivra::Graphics* g, Vivra::Image* image)
{
    const std::int32_t w = image->CelWidth();
    const std::int32_t h = image->CelHeight();
    const math::Vector2<float> c = center();
    const std::int32_t x = std::int32_t(c.x) - w / 2;
    const std::int32_t y = std::int32_t(c.y) - h / 2;
    // Both the corner and the turning point use the same whole halves, so the picture turns about
    // the same pixel in all four orientations, even with an odd width.
    g->DrawImageRotated(image, float(x), float(y), angle_of(m_orientation), float(w / 2), float(h / 2));
}

bool PipeElement::has_end(int d) const
{
    // Undoes the turn to compare with the type's own sides: at orientation 1, board side 2 is side
    // 1 of the type.
    const int side = direction_add(d, -direction_add(m_orientation, 0));
    return std::find(m_type.ends.begin(), m_type.ends.end(), side) != m_type.ends.end();
}

bool PipeElement::has_opening(int d) const
{
    if (has_end(d))
        return true;
    const int side = direction_add(d, -direction_add(m_orientation, 0));
    // Sides that only carry water through count as well, so a plain piece of pipe can be reached
    // though it has no ends.
    for (const auto& [a, b] : m_type.pairs)
        if (a == side || b == side)
            return true;
    return false;
}

std::vector<int> PipeElement::exits(int entry) const
{
    std::vector<int> found;
    // Pairs work both ways, and several may share a side, in which case the water branches. Pair
    // (0, 1) at orientation 1 joins sides 1 and 2, so entry 2 gives exit 1.
    for (const auto& [a, b] : m_type.pairs) {
        const int a_turned = direction_add(a, m_orientation);
        const int b_turned = direction_add(b, m_orientation);
        if (a_turned == entry)
            found.push_back(b_turned);
        else if (b_turned == entry)
            found.push_back(a_turned);
    }
    return found;
}

math::Vector2<float> PipeElement::center() const
{
    const PipeSettings& settings = *m_owner->settings();
    // The half cell leads to the middle: with the board at 100 and cells 60 wide, column 2 has its
    // centre at 100 + 2.5 * 60 = 250.
    return {float(settings.board_position().x) + (float(m_cell.x) + 0.5f) * float(settings.element_size().width),
            float(settings.board_position().y) + (float(m_cell.y) + 0.5f) * float(settings.element_size().height)};
}

float PipeElement::lift_ratio() const
{
    // A fixed element has no lifted picture.
    if (!m_up_image || !m_down_image)
        return 1.0f;
    const float up = float(m_up_image->CelWidth()) * float(m_up_image->CelHeight());
    const float down = float(m_down_image->CelWidth()) * float(m_down_image->CelHeight());
    // The root turns a ratio of areas into one of lengths: 100 by 100 over 80 by 80 gives 1.25.
    return std::sqrt(up / down);
}

bool PipeElement::is_target() const
{
    for (const PipeSettings::NeedConnect& pair : m_owner->settings()->need_connect())
        if (pair.second == m_cell)
            return true;
    return false;
}

} // namespace nelvo::pipe
