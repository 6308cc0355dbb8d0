#pragma once
// The depth planes of a level and the windows it is seen through. A drawn
// object's scene point is its window's position plus its plane's position
// plus its own position.
#include "nelvo/io/object.h"
#include "nelvo/math/vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace nelvo::brannoc::logic {

using Point = nelvo::math::Vector2f;

// A flat layer of the level's picture, as large as its picture.
class Plane : public nelvo::io::Object {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::Plane";

    Plane() = default;
    Plane(const Point& position, const Point& dimensions) : m_position(position), m_dimensions(dimensions) {}

    // Version byte 0, then x, y, w, h as floats.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    Point to_level(const Point& point) const { return point + m_position; }
    Point from_level(const Point& point) const { return point - m_position; }

    const Point& position() const { return m_position; }
    void set_position(const Point& position) { m_position = position; }
    const Point& dimensions() const { return m_dimensions; }
    void set_dimensions(const Point& dimensions) { m_dimensions = dimensions; }

private:
    Point m_position;
    Point m_dimensions;
};

// The game's planes, index 0 first; the first plane is the one the player
// scrolls, the others follow in proportion.
class PlaneList {
public:
    using Planes = std::vector<std::shared_ptr<Plane>>;

    // The plane at index, or null past the end.
    Plane* plane(unsigned index) const;
    std::shared_ptr<Plane> shared_plane(unsigned index) const;

    void add(std::shared_ptr<Plane> plane) { m_planes.push_back(std::move(plane)); }
    // A plane of the given size, centred on the screen ("screen/@lx",
    // "screen/@ly").
    void add_centred(const Point& dimensions);
    void clear() { m_planes.clear(); }
    std::size_t size() const { return m_planes.size(); }
    const Planes& planes() const { return m_planes; }

    // Moves the first plane by what scroll_limit allows and every other one
    // in proportion to how much wider than the screen it is.
    void scroll(float dx);
    // The part of dx the first plane can move without leaving a gap at either
    // edge of the screen.
    float scroll_limit(float dx) const;

    // Version byte 0, the count, then each plane as a shared object.
    void save(nelvo::io::OStream& stream) const;
    // Empties the list and reads it back; stops when the stream fails.
    void load(nelvo::io::IStream& stream);

private:
    Planes m_planes;
};

// A window rectangle in the scene.
struct LevelWindow {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    LevelWindow() = default;
    LevelWindow(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}

    Point to_level(const Point& point) const { return point + Point(x, y); }
    Point from_level(const Point& point) const { return point - Point(x, y); }
    // Edges included.
    bool contains(const Point& point) const
    {
        return x <= point.x && y <= point.y && point.x <= x + w && point.y <= y + h;
    }

    // Version byte 0, then x, y, w, h as floats.
    void write(nelvo::io::OStream& stream) const;
    void read(nelvo::io::IStream& stream);

    friend bool operator==(const LevelWindow& a, const LevelWindow& b)
    {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
};

// The game's windows, index 0 first.
class WindowList {
public:
    // The window at index, which must be below size().
    const LevelWindow& window(unsigned index) const { return m_windows.at(index); }
    LevelWindow& window(unsigned index) { return m_windows.at(index); }
    // The first window holding the point, -1 when none does.
    int window_index(const Point& point) const;

    void add(const LevelWindow& window) { m_windows.push_back(window); }
    void clear() { m_windows.clear(); }
    std::size_t size() const { return m_windows.size(); }
    const std::vector<LevelWindow>& windows() const { return m_windows; }

    // Version byte 0, the count, then each window.
    void save(nelvo::io::OStream& stream) const;
    // Empties the list and reads it back; stops when the stream fails.
    void load(nelvo::io::IStream& stream);

private:
    std::vector<LevelWindow> m_windows;
};

} // namespace nelvo::brannoc::logic
