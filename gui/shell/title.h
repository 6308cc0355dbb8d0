#pragma once
// The animated title of the main menu: stars rise from the top edge of the
// title letters and winds blow them sideways. The letters themselves are in
// the background picture; the effect knows only their silhouette, read from
// mask pictures ("title_letters_shape", "title_letters_shape1", ...), one
// Fair per run of letter columns. The stars move and draw only while the
// display is accelerated; the pointer's gusts come and go regardless.
//
//     Title title(&cache);
//     ... each step: title.update(dt, mouse, app->Is3DActive());
//     ... each frame: title.draw(g);
#include "gui/shell/movable_animation_spot.h"
#include "gui/shell/title_winds.h"

#include "nelvo/math/point2.h"

#include <list>
#include <memory>
#include <vector>

namespace Vivra {
class Graphics;
}
namespace nelvo::brannoc::core {
class ObjImagesCache;
}

namespace nelvo::brannoc::gui {

// The stars over one run of letters.
class Fair {
public:
    using Vector = nelvo::math::Vector2<float>;
    using Star = std::shared_ptr<MovableAnimationSpot>;

    // shape: the run's top edge, x rising by 1 per point; at least two
    // points. Builds the top shape when it is still empty.
    Fair(core::ObjImagesCache* images, WindCommon* wind, std::vector<Vector> shape);

    // Moves the stars (winds included), drops the finished ones, spawns new.
    void update(float dt, const std::list<std::weak_ptr<Wind>>& gusts);

    // The height of the sparkle region at r (0 .. 1 across the fair): the
    // top shape stretched to the fair's width; 0 without a top shape.
    float top_height(float r) const;
    // The point of the top edge at r.
    Vector point_at(float r) const;

    float first_x() const { return m_shape.front().x; }
    float last_x() const { return m_shape.back().x; }
    float width() const { return last_x() - first_x(); }
    float top() const { return m_top; }
    float base() const { return m_base; }
    // left, top, right, bottom.
    float rect_left() const { return first_x(); }
    float rect_top() const;
    float rect_right() const { return last_x(); }
    float rect_bottom() const;

    const std::vector<Vector>& shape() const { return m_shape; }
    const std::list<Star>& stars() const { return m_stars; }
    float accumulator() const { return m_accumulator; }

    // The sparkle region's height profile, one value per column of the
    // top-shape mask, shared by every fair for the program's life.
    static std::vector<float>& top_shape() { return m_top_shape; }
    // Reads the top-shape mask into top_shape (left empty on failure).
    static void build_top_shape();

private:
    core::ObjImagesCache* m_images;
    WindCommon* m_wind;
    std::vector<Vector> m_shape;
    std::list<Star> m_stars;
    float m_top;
    float m_base;
    float m_accumulator = 0;

    static std::vector<float> m_top_shape;
};

class Title {
public:
    using Point = nelvo::math::Point2<int>;

    // Reads the winds' ranges from the common skin and the letter masks
    // through the main skin. images must outlive the title.
    explicit Title(core::ObjImagesCache* images);
    // The fairs point at the title's ambient wind.
    Title(const Title&) = delete;
    Title& operator=(const Title&) = delete;

    void update(float dt, const Point& mouse, bool accelerated);
    // The stars in additive mode, only while accelerated.
    void draw(Vivra::Graphics* g);

    const std::vector<Fair>& fairs() const { return m_fairs; }
    WindCommon& ambient() { return m_ambient; }
    const std::list<std::shared_ptr<Wind>>& mouse_winds() const { return m_mouse_winds; }
    const std::vector<std::list<std::weak_ptr<Wind>>>& winds_for_fairs() const { return m_winds_for_fairs; }
    bool accelerated() const { return m_accelerated; }

private:
    void read_masks();
    void add_gust(float dt, const Point& mouse);
    void update_gusts(float dt);

    core::ObjImagesCache* m_images;
    bool m_accelerated = true;
    std::vector<Fair> m_fairs;
    WindCommon m_ambient;
    Point m_last_mouse{-1, -1};
    std::list<std::shared_ptr<Wind>> m_mouse_winds;
    std::vector<std::list<std::weak_ptr<Wind>>> m_winds_for_fairs;
};

} // namespace nelvo::brannoc::gui
