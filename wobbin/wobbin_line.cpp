/*
 * Turns a line's offset along its axis into screen points for its elements, and slides that offset
 * towards a start cell. send_to fixes the target and primes the motion, then advance must be
 * called each frame until it reports arrival.
 */
#include "wobbin/wobbin_line.h"

#include "wobbin/wobbin.h"
#include "wobbin/wobbin_element.h"
#include "wobbin/wobbin_settings.h"

namespace nelvo::wobbin {

WobbinLine::WobbinLine(Wobbin* owner, bool dragged) : dragged(dragged), m_owner(owner) {}

math::Point2<int> WobbinLine::direction() const
{
    return orientation == 0 ? math::Point2<int>{1, 0} : math::Point2<int>{0, 1};
}

math::Point2<float> WobbinLine::element_position(std::int32_t i) const
{
    const WobbinRect board = m_owner->board_rect();
    const math::Dimensions2<int> cell = m_owner->cell_size();
    // With offset 130, cells 50 wide, element 3 of a row lies at x 280.
    if (orientation == 0)
        return {offset + static_cast<float>(i * cell.width), static_cast<float>(board.y1 + index * cell.height)};
    return {static_cast<float>(board.x1 + index * cell.width), offset + static_cast<float>(i * cell.height)};
}

math::Point2<int> WobbinLine::start_cell() const
{
    return orientation == 0 ? math::Point2<int>{start_index, index} : math::Point2<int>{index, start_index};
}

std::int32_t WobbinLine::start_coordinate() const
{
    const math::Point2<int> p = m_owner->cell_position(start_cell());
    return orientation == 0 ? p.x : p.y;
}

void WobbinLine::send_to(std::int32_t k)
{
    moving = true;
    // Must be set before start_coordinate, which reads it.
    start_index = k;
    const float target = static_cast<float>(start_coordinate());
    // The sign steers both speed and acceleration; a line already on target gets zero for both.
    const float s = target > offset ? 1.0f : target < offset ? -1.0f : 0.0f;
    const WobbinSettings& settings = *m_owner->settings();
    motion.init(s * settings.initial_speed, settings.speed_max, s * settings.acceleration, settings.back_accel_path);
}

bool WobbinLine::advance(float dt)
{
    if (!moving)
        return false;
    const float target = static_cast<float>(start_coordinate());
    offset = motion.step(dt, offset, target);
    // The comparison is exact, so arrival needs step to return the target itself. The moving flag
    // is not cleared here.
    return offset == target;
}

void WobbinLine::draw(Vivra::Graphics* g)
{
    for (const std::shared_ptr<WobbinElement>& element : elements)
        element->draw(g);
}

} // namespace nelvo::wobbin
