#pragma once
// The outlines of the opaque regions of a picture: one closed boundary per
// 8-connected region, in the order the regions are met in scan order. The
// star effects scatter stars along them; the object renderer can draw them
// as a debug overlay.
#include "nelvo/math/point2.h"
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <vector>

namespace Vivra {
class MemoryImage;
}

namespace nelvo::brannoc::logic {
class ObjDrawingParams;
}

namespace nelvo::brannoc::gui {

class ImageContours {
public:
    using Pixel = nelvo::math::Point2<std::int32_t>;
    using Contour = std::vector<Pixel>;

    // Traces the image's first cell. A pixel is opaque when its alpha is at
    // least min(255, 100 × (t + 1)), t the drawing parameters' alpha
    // adjustment. A null image has no contours.
    ImageContours(Vivra::MemoryImage* image, const logic::ObjDrawingParams& params);
    // The same with the threshold's t given directly.
    ImageContours(Vivra::MemoryImage* image, float alpha_adjustment);

    const std::vector<Contour>& contours() const { return m_contours; }
    std::size_t size() const { return m_contours.size(); }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }

    // The sum of the distances between consecutive pixels (the closing step
    // back to the first is not counted); 0 below two pixels.
    float length(std::size_t contour) const;
    // The point at distance s along the contour, between the two pixels of
    // the step that reaches it; the last pixel when none does.
    nelvo::math::Vector2<float> point_at(std::size_t contour, float s) const;

private:
    void trace(const std::uint32_t* pixels, std::int32_t row_length, float threshold);

    std::vector<Contour> m_contours;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

} // namespace nelvo::brannoc::gui
