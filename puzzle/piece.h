#pragma once
// One piece of the puzzle: its pixels and shadow cut from the picture, where
// it belongs (home, in picture coordinates) and where it lies on the screen.
// A piece is loose, dragged, flying home once released near it, and finally
// arrived; a placed piece never comes loose again.
#include "nelvo/math/point2.h"

#include <memory>

namespace Vivra {
class Graphics;
class MemoryImage;
} // namespace Vivra

namespace nelvo::puzzle {

class Puzzle;

class Piece {
public:
    // Both images are made at size and cleared to transparent.
    Piece(Puzzle* owner, math::Point2<int> home, math::Point2<int> size);

    math::Point2<int> home() const { return m_home; }
    math::Point2<int> position() const { return m_position; }
    void set_position(math::Point2<int> position) { m_position = position; }
    Vivra::MemoryImage& image() { return *m_image; }
    Vivra::MemoryImage& shadow() { return *m_shadow; }
    int width() const;
    int height() const;

    bool is_dragging() const { return m_dragging; }
    bool is_placed() const { return m_placed; }
    bool is_arrived() const { return m_arrived; }
    float progress() const { return m_progress; }
    float speed() const { return m_speed; }
    // Part of the picture from the start: placed and arrived.
    void set_fixed();

    // Whether point (screen) falls on a pixel of the piece opaque enough to
    // take (alpha 10 or more).
    bool hit_test(math::Point2<int> point) const;
    // Within the attach distance of home.
    bool is_near_home() const;

    // Follows the pointer while dragged, flies home while placed, and asks
    // for its cursor.
    void update(float dt);
    // A press on the piece: a loose piece starts following the pointer.
    void catch_piece();
    // The release of the button: a dragged piece stays where it is dropped
    // or, near home, is placed and starts its flight.
    void release();
    void draw(Vivra::Graphics* graphics) const;

private:
    Puzzle* m_owner;
    math::Point2<int> m_home;
    math::Point2<int> m_position;
    std::shared_ptr<Vivra::MemoryImage> m_image;
    std::shared_ptr<Vivra::MemoryImage> m_shadow;
    bool m_dragging = false;
    math::Point2<int> m_drag_offset;
    bool m_placed = false;
    bool m_arrived = false;
    float m_progress = 0;
    float m_speed = 0;
};

} // namespace nelvo::puzzle
