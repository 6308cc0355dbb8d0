/*
 * Keeps one animation per state, chooses which of them run each frame and paints them at a
 * position taken from a board cell or from a line. The constructors end in load, which fills the
 * images and animations that the other methods index by state. set_active and set_hint only record
 * flags, which later update and draw calls act on. The mode selects the source of the position, so
 * set_cell and set_line move an element without disturbing its state or its timer.
 */
#include "wobbin/wobbin_element.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"
#include "wobbin/wobbin.h"
#include "wobbin/wobbin_line.h"
#include "wobbin/wobbin_settings.h"

#include <vector>

namespace nelvo::wobbin {

namespace {

// The generator's value as a fraction of its range.
constexpr float random_unit = 3.0518509e-05f;

// A dragged line is never longer than a few board lengths away from the
// board; this only bounds the copies of an unexpected offset.
constexpr int max_wrap_copies = 64;

} // namespace

float WobbinElement::draw_idle_time(const WobbinSettings* settings)
{
    // Drawn before the null check, so the generator advances by one number even without settings.
    const float g = static_cast<float>(nelvo::rand());
    if (!settings)
        return 0.0f;
    const float min = settings->normal1_time_min;
    const float max = settings->normal1_time_max;
    // Maps the draw linearly onto the interval: with min 2 and max 6, a draw of 16384 is about
    // half the range and gives about 4.
    return g * (max - min) * random_unit + min;
}

WobbinElement::WobbinElement(Wobbin* owner, math::Point2<int> cell, std::int32_t type)
    : WobbinElement(owner, cell, type, draw_idle_time(owner->settings().get()))
{
}

WobbinElement::WobbinElement(Wobbin* owner, math::Point2<int> cell, std::int32_t type, float idle_timer)
    : m_owner(owner), m_type(type), m_cell(cell), m_idle_timer(idle_timer)
{
    load(type);
}

WobbinElement::WobbinElement(Wobbin* owner, WobbinLine* line, std::int32_t index, std::int32_t type)
    : m_owner(owner), m_type(type), m_mode(1), m_line(line), m_index(index),
      m_idle_timer(draw_idle_time(owner->settings().get()))
{
    load(type);
}

// An index outside the type list throws from at. A missing image leaves a null entry, which
// cel_size and draw_state check for.
void WobbinElement::load(std::int32_t type)
{
    const std::shared_ptr<WobbinSettings>& settings = m_owner->settings();
    const WobbinElementType& kind = settings->element_types.at(static_cast<std::size_t>(type));
    for (int s = 0; s < wobbin_state_count; ++s) {
        const std::string name = settings->cells_images_dir + "/" + kind.id + "_" + wobbin_state_names[s];
        m_images[s] = m_owner->image(name);
        // Each state image is a strip of frames stacked vertically.
        if (m_images[s])
            m_images[s]->SetCelLayout(kind.states[s].rows_in_animation, m_images[s]->NumCols());
        // The animation receives a bare pointer; the shared pointer in m_images keeps the image
        // alive for it.
        m_animations[s].set_image(m_images[s].get());
        m_animations[s].set_duration(kind.states[s].animation_time);
    }
    m_animations[state_normal0].play();
}

// The state indexes the arrays unchecked. The animation being left is not stopped; it merely no
// longer advances unless update runs it as an underlay.
void WobbinElement::set_state(std::int32_t state)
{
    m_state = state;
    m_animations[state].play();
    if (state == state_normal1)
        brisko::play_sound("data//sound//game//wobbin//normal1", false);
    else if (state == state_active)
        brisko::play_sound("data//sound//game//wobbin//active", false);
}

void WobbinElement::update(float dt)
{
    brisko::AnimationSpot& current = m_animations[m_state];
    current.update(dt);
    // The rest animation runs on under the fidget overlay.
    if (m_state == state_normal1) {
        brisko::AnimationSpot& rest = m_animations[state_normal0];
        if (!rest.is_playing())
            rest.play();
        rest.update(dt);
    }
    brisko::AnimationSpot& hint = m_animations[state_hint];
    if (m_hint && (m_state == state_normal0 || m_state == state_normal1)) {
        if (!hint.is_playing())
            hint.play();
        hint.update(dt);
    } else {
        // Stopped outside the two resting states, so the overlay is started anew once the element
        // rests again.
        hint.stop();
    }
    // A fidget starts only when the rest cycle ends.
    if (!m_animations[m_state].is_playing()) {
        // The timer is only consulted at the end of a rest cycle: with a 1 second cycle and a 2.5
        // second wait, the fidget starts at about 3 seconds. Until then the loop step below
        // restarts the cycle.
        if (m_state == state_normal0 && m_idle_timer <= 0.0f) {
            set_state(state_normal1);
            m_animations[state_normal0].play();
        } else if (m_state == state_normal1) {
            set_state(state_normal0);
            // The next wait is drawn only when a fidget ends by itself. If the highlight cuts it
            // short, the timer stays expired and a new fidget follows the first full rest cycle
            // afterwards.
            m_idle_timer = draw_idle_time(m_owner->settings().get());
        }
    }
    // Every state but disappear loops; the highlight does not wait for the
    // fidget to end.
    if (m_state != state_disappear) {
        // Disappear is left out because has_disappeared waits for its animation to stop, which a
        // restart here would prevent.
        if (!m_animations[m_state].is_playing())
            m_animations[m_state].play();
        if (m_active && m_state != state_active)
            set_state(state_active);
        else if (!m_active && m_state == state_active)
            set_state(state_normal0);
    }
    // Counts down only at rest, so a fidget or a highlight does not use up the wait.
    if (m_state == state_normal0)
        m_idle_timer -= dt;
}

bool WobbinElement::has_disappeared() const
{
    return m_state == state_disappear && !m_animations[state_disappear].is_playing();
}

void WobbinElement::set_active(bool active)
{
    m_active = active;
}

void WobbinElement::set_hint(bool hint)
{
    m_hint = hint;
}

void WobbinElement::set_cell(math::Point2<int> cell)
{
    // The old line pointer and index remain but are ignored in mode 0; read line() together with
    // mode().
    m_mode = 0;
    m_cell = cell;
}

void WobbinElement::set_line(WobbinLine* line, std::int32_t index)
{
    m_mode = 1;
    // Not owned: the line holds its elements, so it must exist for as long as this element is
    // drawn in mode 1.
    m_line = line;
    m_index = index;
}

math::Dimensions2<int> WobbinElement::cel_size() const
{
    const Vivra::Image* rest = m_images[state_normal0].get();
    if (!rest)
        return {0, 0};
    return {rest->CelWidth(), rest->CelHeight()};
}

namespace {

// A dragged line wraps around the board: the part beyond one edge shows again
// at the other. Each copy moves one coordinate; the game's clip hides what
// lies off the board.
void add_wrap_copies(std::vector<math::Point2<float>>& points, math::Point2<float> p, const WobbinRect& board,
                     math::Dimensions2<int> cel)
{
    const float x1 = static_cast<float>(board.x1), y1 = static_cast<float>(board.y1);
    const float x2 = static_cast<float>(board.x2), y2 = static_cast<float>(board.y2);
    const float w = x2 - x1, h = y2 - y1;
    const float w0 = static_cast<float>(cel.width), h0 = static_cast<float>(cel.height);
    // An empty board gives no usable step between copies.
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    int k = 1;
    // With the board from x 100 to 500, an element at 80 gets a copy at 480; the next, at 880, is
    // past the edge and ends the loop.
    if (p.x < x1)
        for (k = 1; p.x + k * w < x2 && k <= max_wrap_copies; ++k)
            points.push_back({p.x + k * w, p.y});
    if (p.y < y1)
        for (k = 1; p.y + k * h < y2 && k <= max_wrap_copies; ++k)
            points.push_back({p.x, p.y + k * h});
    // The mirror case, which counts the frame's width: at 480 a frame 50 wide reaches 530, so a
    // copy goes to 80.
    if (p.x + w0 >= x2)
        for (k = 1; p.x - k * w + w0 >= x1 && k <= max_wrap_copies; ++k)
            points.push_back({p.x - k * w, p.y});
    if (p.y + h0 >= y2)
        for (k = 1; p.y - k * h + h0 >= y1 && k <= max_wrap_copies; ++k)
            points.push_back({p.x, p.y - k * h});
}

} // namespace

void WobbinElement::draw(Vivra::Graphics* g)
{
    if (m_mode == 1 && !m_line)
        return;
    // The hint takes precedence over the fidget, whose overlay is not drawn meanwhile although its
    // state runs on.
    if (m_hint && (m_state == state_normal0 || m_state == state_normal1)) {
        draw_state(g, state_normal0, false);
        draw_state(g, state_hint, true);
    } else if (m_state == state_normal1) {
        draw_state(g, state_normal0, false);
        draw_state(g, state_normal1, true);
    } else {
        draw_state(g, m_state, false);
    }
}

void WobbinElement::draw_state(Vivra::Graphics* g, std::int32_t state, bool additive)
{
    brisko::AnimationSpot& animation = m_animations[state];
    const Vivra::Image* image = m_images[state].get();
    if (!image)
        return;
    // Nothing turns it off again: overlays always draw additively.
    if (additive)
        animation.set_additive();
    const math::Dimensions2<int> rest = cel_size();
    const int ws = image->CelWidth(), hs = image->CelHeight();
    if (m_mode == 0) {
        const math::Point2<int> p = m_owner->cell_position(m_cell);
        // Centres the frame on the rest frame: 70 pixels over 50 shifts it by -10.
        animation.set_position({p.x + (rest.width - ws) / 2, p.y + (rest.height - hs) / 2});
        animation.paint(g);
        return;
    }
    std::vector<math::Point2<float>> points{m_line->element_position(m_index)};
    // Only a dragged line wraps; a falling column above the top edge would otherwise show at the
    // bottom too.
    if (m_line->dragged)
        add_wrap_copies(points, points.front(), m_owner->board_rect(), rest);
    const float dx = static_cast<float>(rest.width - ws) * 0.5f;
    const float dy = static_cast<float>(rest.height - hs) * 0.5f;
    for (const math::Point2<float>& p : points) {
        animation.set_position_f(p.x + dx, p.y + dy);
        animation.paint(g);
    }
}

} // namespace nelvo::wobbin
