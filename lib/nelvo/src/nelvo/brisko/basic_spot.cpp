#include "nelvo/brisko/basic_spot.h"

#include "engine/graphics/Truncate.h"

#include <cstdint>

namespace nelvo::brisko {

BasicSpot::~BasicSpot() = default;

void BasicSpot::draw(Vivra::Graphics*) {}

bool BasicSpot::update(float)
{
    return false;
}

void BasicSpot::on_moved() {}

void BasicSpot::on_resized() {}

void BasicSpot::paint(Vivra::Graphics* g)
{
    if (m_visible)
        draw(g);
}

void BasicSpot::set_position(const math::Point2<int>& position)
{
    if (position != this->position()) {
        // Sums wrap as the 32-bit arithmetic of pixel coordinates does, so
        // that a far-off position read from a layout file is no overflow.
        const std::int64_t w = std::int64_t(m_rect.right) - m_rect.left;
        const std::int64_t h = std::int64_t(m_rect.bottom) - m_rect.top;
        m_rect = math::Box(position.x, position.y, Vivra::WrapToInt32(position.x + w),
                           Vivra::WrapToInt32(position.y + h));
    }
    on_moved();
}

void BasicSpot::set_dimensions(const math::Dimensions2<int>& dimensions)
{
    if (dimensions == this->dimensions())
        return;
    m_rect.right = Vivra::WrapToInt32(std::int64_t(m_rect.left) + dimensions.width);
    m_rect.bottom = Vivra::WrapToInt32(std::int64_t(m_rect.top) + dimensions.height);
    on_resized();
}

} // namespace nelvo::brisko
