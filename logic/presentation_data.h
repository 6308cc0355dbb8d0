#pragma once
// The pictures of object descriptions: presentations (one picture of an
// object, keyed by its image file name) with their light sources, and the
// shadow pictures.
#include "logic/key_set.h"
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::brannoc::logic {

using Point = nelvo::math::Vector2f;

// The kind of picture asked for an object: the play parameters name it for a
// search by image, and the descriptions container answers whether a picture
// of that kind exists. Held as a signed 32-bit value where it is stored.
enum class ImageType : std::int32_t {
    contour = 0,  // generated around the object's picture
    icon = 1,     // a picture of its own among the icons
    part = 2,     // a picture of its own among the parts
};

class PresentationData {
public:
    // The same enumeration under the name the picture loaders use.
    using Representation = ImageType;

    // What makes an object a light source.
    struct LightSource {
        std::string fire_presentation;  // picture of the flame
        Point fire_point;               // where the flame sits, in pixels
        std::string lighting_image;     // picture of the light it casts
        std::string turn_on_obj_key;    // key of the object that lights it
        bool turn_off_available = false;
    };

    // A rectangle in image pixels; empty unless right > left and bottom > top.
    struct Bounds {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t right = 0;
        std::int32_t bottom = 0;

        bool empty() const { return right <= left || bottom <= top; }
    };

    std::string file_name;
    std::string title_key;
    bool takeable = true;
    bool take_by_box = false;
    Point junction_point;           // pixels, scaled by the image's factor
    std::uint32_t num_rows = 1;
    bool additive = false;
    float play_time = 0;            // seconds
    Bounds bounds;                  // grown by mask painting
    KeySet keys;
    std::shared_ptr<LightSource> light_source;  // none unless it is one
    Point lighting_center;          // pixels
};

// A shadow picture, keyed by its image file name.
struct ShadowData {
    std::string file_name;
    Point junction_point;
    std::uint32_t num_rows = 1;
};

} // namespace nelvo::brannoc::logic
