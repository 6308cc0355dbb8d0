#pragma once
// The small animated pieces of the main menu's scenery, each configured from
// the main skin under "menu/main/effects" and drawing from the effects'
// shared picture cache: glowing lamps, an owl that blinks at random moments
// and a spider that climbs its thread away from the pointer. A piece whose
// picture is missing is left out with one warning naming the picture.
#include "gui/shell/menu_random.h"

#include "nelvo/brisko/animation_spot.h"
#include "nelvo/brisko/image_spot.h"
#include "nelvo/math/point2.h"

#include <array>
#include <memory>
#include <vector>

namespace Vivra {
class Graphics;
class Image;
class MemoryImage;
} // namespace Vivra
namespace nelvo::brannoc::core {
class ObjImagesCache;
}

namespace nelvo::brannoc::gui {

// The image of the cache, or null with the warning "EXPECT: " + name.
std::shared_ptr<Vivra::Image> scenery_image(core::ObjImagesCache* images, const char* name);

class Lamps {
public:
    struct Lamp {
        std::shared_ptr<nelvo::brisko::AnimationSpot> spot;
        // The glow pre-scaled once: s times the cel's size and opacity.
        std::shared_ptr<Vivra::MemoryImage> image;
    };

    // lamp0, lamp1, ... up to the first key without a position.
    explicit Lamps(core::ObjImagesCache* images);

    void update(float dt);
    void draw(Vivra::Graphics* g);
    const std::vector<Lamp>& lamps() const { return m_lamps; }

private:
    std::vector<Lamp> m_lamps;
};

class Owl {
public:
    explicit Owl(core::ObjImagesCache* images);

    // Blinks (one pass of the eyes) whenever the clock reaches the next
    // random moment.
    void update(float dt);

    nelvo::brisko::AnimationSpot eyes;
    FloatRange interval;
    float elapsed = 0;
    float next_blink = 0;
};

class Spider {
public:
    using Point = nelvo::math::Point2<int>;
    enum State { idle = 0, climbing = 1, descending = 2 };

    explicit Spider(core::ObjImagesCache* images);

    void update(float dt, const Point& mouse);
    void draw(Vivra::Graphics* g);
    // False when a picture is missing: the spider is left out.
    bool present() const { return m_present; }

    nelvo::brisko::AnimationSpot body;
    nelvo::brisko::ImageSpot web;
    Point home;
    float speed = 0;
    int state = idle;
    FloatRange interval;
    float elapsed = 0;
    float next_look = 0;
    // The poses of a look-around: normal, up, normal, down, normal.
    static constexpr std::array<int, 5> look_sequence{{0, 1, 0, 2, 0}};
    int look_step = -1;
    float look_step_at = 0;
    float look_step_time = 0;

private:
    void follow_pointer(const Point& mouse);
    void look_around();
    void move(float dt);

    // 0 "spider_normal", 1 "spider_up", 2 "spider_down".
    std::array<std::shared_ptr<Vivra::Image>, 3> m_poses;
    std::shared_ptr<Vivra::Image> m_web_image;
    bool m_present = false;
};

} // namespace nelvo::brannoc::gui
