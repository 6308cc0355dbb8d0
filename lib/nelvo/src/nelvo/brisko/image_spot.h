#pragma once
// A spot showing one image at its top-left corner, cut to the spot's size,
// or stretched to the spot's size times a scale.
#include "nelvo/brisko/basic_spot.h"

#include <memory>

namespace Vivra {
class Image;
}

namespace nelvo::brisko {

class ImageSpot_Impl_;

class ImageSpot : public BasicSpot {
public:
    ImageSpot();
    ~ImageSpot() override;

    void draw(Vivra::Graphics* g) override;

    // The image is shared: the spot never frees it. The spot's size stays.
    void set_image(Vivra::Image* image);
    void set_scale(float scale);
    // (0, 0) without an image.
    math::Dimensions2<int> image_size() const;

private:
    std::unique_ptr<ImageSpot_Impl_> m_impl;
};

} // namespace nelvo::brisko
