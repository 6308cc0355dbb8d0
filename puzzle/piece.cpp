#include "puzzle/piece.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/sounds.h"
#include "puzzle/puzzle.h"
#include "puzzle/puzzle_settings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace nelvo::puzzle {

namespace {

// Below this alpha a pixel is too clear to take hold of.
constexpr std::uint32_t least_grip_alpha = 10;

// The cursor requests of the puzzle (engine codes).
constexpr std::int32_t cursor_hand = 1;
constexpr std::int32_t cursor_dragging = 2;
constexpr std::int32_t cursor_attach = 3;

const char* const catch_sound = "data//sound//game//puzzle//element_catch";
const char* const right_sound = "data//sound//game//puzzle//element_release_correct";
const char* const wrong_sound = "data//sound//game//puzzle//element_release_wrong";

// Positions come from settings and the pointer; sums of them are taken in
// 64 bits and held to the int range, so that no setting overflows them.
int saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A dragged piece's coordinate, held so that the piece stays whole on a
// screen side of that length (at 0 when the piece is the longer); settings
// without a screen size hold nothing.
int held_on_screen(std::int64_t value, std::int64_t piece_length, std::int64_t screen_length)
{
    if (screen_length <= 0)
        return saturated(value);
    return saturated(std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(0, screen_length - piece_length)));
}

std::shared_ptr<Vivra::MemoryImage> blank_image(math::Point2<int> size)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(size.x, size.y);
    image->ClearPixels();
    return image;
}

} // namespace

Piece::Piece(Puzzle* owner, math::Point2<int> home, math::Point2<int> size)
    : m_owner(owner), m_home(home), m_image(blank_image(size)), m_shadow(blank_image(size))
{
}

int Piece::width() const { return m_image->Width(); }

int Piece::height() const { return m_image->Height(); }

void Piece::set_fixed()
{
    m_placed = true;
    m_arrived = true;
    m_progress = 1.0f;
}

bool Piece::hit_test(math::Point2<int> point) const
{
    const std::int64_t x = std::int64_t(point.x) - m_position.x;
    const std::int64_t y = std::int64_t(point.y) - m_position.y;
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return false;
    const std::uint32_t pixel = m_image->Pixels()[static_cast<std::size_t>(y) * width() + x];
    return (pixel >> 24) >= least_grip_alpha;
}

bool Piece::is_near_home() const
{
    const math::Point2<int> picture = m_owner->image_pos();
    const std::int64_t dx = std::int64_t(picture.x) + m_home.x - m_position.x;
    const std::int64_t dy = std::int64_t(picture.y) + m_home.y - m_position.y;
    const std::int64_t reach = m_owner->settings()->attach_distance();
    // In doubles: exact for any distance on a screen, and no overflow for the
    // far-off positions that odd settings can give.
    const double dx2 = double(dx) * double(dx);
    const double dy2 = double(dy) * double(dy);
    return dx2 + dy2 <= double(reach) * double(reach);
}

void Piece::update(float dt)
{
    if (m_dragging) {
        // The pointer can leave the screen while it drags (out of the
        // window, over the bars beside a full-screen picture); a piece
        // dropped there could never be caught again, so it stays on screen.
        const math::Point2<int> cursor = m_owner->mouse_position();
        const math::Point2<int> screen = m_owner->settings()->screen_size();
        m_position = {held_on_screen(std::int64_t(cursor.x) + m_drag_offset.x, width(), screen.x),
                      held_on_screen(std::int64_t(cursor.y) + m_drag_offset.y, height(), screen.y)};
    }
    if (m_placed && !m_arrived) {
        m_speed += dt * m_owner->settings()->acceleration();
        m_progress += m_speed * dt;
        if (m_progress >= 1.0f) {
            m_placed = true;
            m_arrived = true;
            m_progress = 1.0f;
        }
    }
    // Pieces ask in order; the last request of the frame counts.
    if (m_dragging)
        m_owner->set_cursor(is_near_home() ? cursor_attach : cursor_dragging);
    else if (!m_placed && m_owner->top_piece_under_mouse().get() == this)
        m_owner->set_cursor(cursor_hand);
}

void Piece::catch_piece()
{
    if (m_placed)
        return;
    m_dragging = true;
    const math::Point2<int> cursor = m_owner->mouse_position();
    m_drag_offset = {saturated(std::int64_t(m_position.x) - cursor.x),
                     saturated(std::int64_t(m_position.y) - cursor.y)};
    nelvo::brisko::play_sound(catch_sound, false);
}

void Piece::release()
{
    if (m_placed || !m_dragging)
        return;
    m_dragging = false;
    if (is_near_home()) {
        m_placed = true;
        m_progress = 0;
        m_speed = m_owner->settings()->initial_speed();
        m_owner->settings()->notify_attached();
    }
    nelvo::brisko::play_sound(m_placed ? right_sound : wrong_sound, false);
}

void Piece::draw(Vivra::Graphics* graphics) const
{
    const math::Point2<int> shift = m_owner->settings()->shadow_shift();
    if (!m_placed) {
        graphics->DrawImage(m_shadow.get(), saturated(std::int64_t(m_position.x) + shift.x),
                            saturated(std::int64_t(m_position.y) + shift.y));
        graphics->DrawImage(m_image.get(), m_position.x, m_position.y);
        return;
    }
    // On the straight line from the release point home, the shadow closing
    // in under the piece as it lands.
    const math::Point2<int> picture = m_owner->image_pos();
    const float t = m_progress;
    const float x = static_cast<float>(m_position.x) +
                    static_cast<float>(std::int64_t(picture.x) + m_home.x - m_position.x) * t;
    const float y = static_cast<float>(m_position.y) +
                    static_cast<float>(std::int64_t(picture.y) + m_home.y - m_position.y) * t;
    graphics->DrawImageAt(m_shadow.get(), x + static_cast<float>(shift.x) * (1.0f - t),
                          y + static_cast<float>(shift.y) * (1.0f - t));
    graphics->DrawImageAt(m_image.get(), x, y);
}

} // namespace nelvo::puzzle
