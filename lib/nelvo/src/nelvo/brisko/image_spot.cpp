/*
 * Draws one borrowed image at the spot's top-left corner. At a scale of exactly 1 the image is cut
 * to the spot; at any other scale the whole image is stretched to the spot's scaled size.
 */
#include "nelvo/brisko/image_spot.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/Image.h"

#include <algorithm>

namespace nelvo::brisko {

class ImageSpot_Impl_ {
public:
    Vivra::Image* image = nullptr;
    float scale = 1.0f;
};

ImageSpot::ImageSpot() : m_impl(std::make_unique<ImageSpot_Impl_>()) {}

ImageSpot::~ImageSpot() = default;

void ImageSpot::set_image(Vivra::Image* image) { m_impl->image = image; }

void ImageSpot::set_scale(float scale) { m_impl->scale = scale; }

math::Dimensions2<int> ImageSpot::image_size() const
{
    if (!m_impl->image)
        return {0, 0};
    return {m_impl->image->Width(), m_impl->image->Height()};
}

void ImageSpot::draw(Vivra::Graphics* g)
{
    Vivra::Image* image = m_impl->image;
    if (!image)
        return;
    const float scale = m_impl->scale;
    if (scale == 1.0f) {
        // The smaller extent wins on each axis: a 100x50 image in a 60x80 spot shows its top-left
        // 60x50.
        g->DrawImage(image, left(), top(),
                     Vivra::IntRect(0, 0, std::min(width(), image->Width()), std::min(height(), image->Height())));
        return;
    }
    // The size comes from the spot, not from the image. Adding 0.5 before truncating rounds to
    // nearest: 25 * 1.5 = 37.5 becomes 38.
    g->DrawImageScaled(image, left(), top(), Vivra::TruncToInt32(double(width()) * scale + 0.5),
                       Vivra::TruncToInt32(double(height()) * scale + 0.5));
}

} // namespace nelvo::brisko
