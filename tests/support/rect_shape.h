#pragma once
// A hit shape for headless tests: a rectangle centred on the object's scene
// point (its window's position, plus its plane's, plus its own), read from
// the object's current placement on every call, so that moving the object
// moves the shape. Its size depends on the presentation the object shows
// (40 × 40 unless sizes says otherwise); contains is the half-open test
// left <= x < right, top <= y < bottom.
#include "logic/Game.h"
#include "logic/material_obj.h"
#include "logic/shape.h"

#include <map>
#include <memory>
#include <string>

namespace testing_support {

class RectShape : public nelvo::brannoc::logic::Shape {
public:
    using Box = nelvo::brannoc::logic::Box;
    using Point = nelvo::brannoc::logic::Point;
    using Sizes = std::map<std::string, Point>;

    static constexpr float default_side = 40;

    explicit RectShape(const nelvo::brannoc::logic::MaterialObj* obj,
                       std::shared_ptr<const Sizes> sizes = nullptr)
        : m_obj(obj), m_sizes(std::move(sizes))
    {
    }

    Box bounding_box() const override
    {
        const Point centre = scene_point();
        const Point size = this->size();
        return {centre.x - size.x / 2, centre.y - size.y / 2, centre.x + size.x / 2,
                centre.y + size.y / 2};
    }
    Box image_box() const override { return bounding_box(); }
    bool contains(const Point& point) const override
    {
        const Box box = bounding_box();
        return box.left <= point.x && point.x < box.right && box.top <= point.y && point.y < box.bottom;
    }
    void reset_presentation() override {}

    // The object's position moved by its window and plane; a window or plane
    // the game lacks moves it by nothing.
    Point scene_point() const
    {
        const auto& placement = m_obj->placement();
        Point point = placement.position;
        const nelvo::brannoc::logic::Game* game = m_obj->game();
        if (!game)
            return point;
        if (placement.plane_index >= 0) {
            if (auto* plane = game->planes().plane(static_cast<unsigned>(placement.plane_index)))
                point = plane->to_level(point);
        }
        if (placement.window_index < game->windows().size())
            point = game->windows().window(placement.window_index).to_level(point);
        return point;
    }

private:
    Point size() const
    {
        if (m_sizes) {
            auto found = m_sizes->find(m_obj->current_presentation());
            if (found != m_sizes->end())
                return found->second;
        }
        return Point(default_side, default_side);
    }

    const nelvo::brannoc::logic::MaterialObj* m_obj;
    std::shared_ptr<const Sizes> m_sizes;
};

} // namespace testing_support
