#pragma once
// A ghost: an animated picture that wanders along smooth random paths inside
// its area, pausing between paths, grows (or shrinks) into a new picture over
// a set time, can shimmer in waves and fades out once killed. The small
// ghosts of the fouls panel and the big ghost of a foul are both Ghosts; the
// panel and a GhostRenderer share one.
//
//     auto ghost = std::make_shared<Ghost>(desktop, 0.5f);
//     ghost->set_image(picture, 1.0f, a, b, c);   // the panel's corners
//     ghost->set_motion(40.0f, 0.5f, 2.0f, 4);
//     ... each frame: ghost->update(dt); in the draw: ghost->draw(g);
#include "gui/scene/smooth_movement.h"
#include "nelvo/brisko/animation_spot.h"

#include <cstdint>
#include <memory>

namespace Vivra {
class Graphics;
class Image;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brannoc::gui {

class GameDesktop;

class Ghost {
public:
    // scale_time: seconds over which a new picture is grown into.
    Ghost(GameDesktop* desktop, float scale_time);
    ~Ghost();
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // A grid of animation cells, looped over animation_time seconds from a
    // random point of the animation, wandering inside the corners' area. A
    // ghost that had a picture keeps its apparent size and grows to the new
    // one's; the first picture places it at a random point of the area. A
    // missing picture or one with an empty cell is not taken: the ghost keeps
    // what it had, and warns once.
    void set_image(std::shared_ptr<Vivra::Image> image, float animation_time, const Vec2& a, const Vec2& b,
                   const Vec2& c, const Vec2& d);
    // D = A + C − B.
    void set_image(std::shared_ptr<Vivra::Image> image, float animation_time, const Vec2& a, const Vec2& b,
                   const Vec2& c);
    // The picture fitted to the rectangle (a cell at least as wide or high
    // as it is shrunk to half its width or height, whichever is smaller),
    // with the rectangle as the area.
    void set_big_image(std::shared_ptr<Vivra::Image> image, float animation_time, const MovementArea::Rect& rect);

    // Path length per second, the bounds of the pause between two paths, and
    // the number of points of each new path (at most max_path_points): the
    // base values.
    void set_motion(float speed, float wait_min, float wait_max, std::uint32_t points);
    void set_speed(float speed);
    // k ≠ 0: (k + 1) × the base speed with no pauses; 0: the base values.
    void set_haste(float k);
    float haste() const { return m_haste; }
    // On: the wave's values come from the big ghost's skin, phase 0. The wave
    // is drawn only with 3D acceleration.
    void enable_wave(bool on);
    void kill();
    bool is_killed() const { return m_killed; }
    // No picture, or faded out after being killed.
    bool is_gone() const;

    void update(float dt);
    void draw(Vivra::Graphics* g);

    const Vec2& centre() const { return m_centre; }
    float scale() const { return m_scale; }
    float alpha() const { return m_alpha; }
    float speed() const { return m_speed; }
    std::uint32_t points() const { return m_points; }
    const std::shared_ptr<Vivra::Image>& image() const { return m_image; }
    // The picture's cell; (0, 0) without one.
    Vec2 cell_size() const;
    const MovementArea& area() const { return m_area; }
    // Whether it is between two paths.
    bool is_pausing() const;

private:
    void build_path();
    // The cell being shown at the current scale: the picture itself when it
    // is one unscaled cell, else a new picture (null when it would be empty).
    Vivra::Image* current_frame(std::unique_ptr<Vivra::MemoryImage>& made);
    void draw_wave(Vivra::Graphics* g);
    bool refuse(const Vivra::Image* image);

    GameDesktop* m_desktop;
    MovementArea m_area;
    std::shared_ptr<Vivra::Image> m_image;
    nelvo::brisko::AnimationSpot m_spot;
    float m_scale = 1.0f;
    Vec2 m_centre;
    float m_speed = 0.0f;
    float m_scale_rate = 0.0f;
    float m_scale_time;
    float m_wait_min = 0.0f;
    float m_wait_max = 0.0f;
    float m_wait_start;
    float m_wait_end = 0.0f;
    Path m_path;
    float m_path_position = 0.0f;
    std::uint32_t m_points = 0;
    float m_base_speed = 0.0f;
    float m_base_wait_min = 0.0f;
    float m_base_wait_max = 0.0f;
    float m_haste = 0.0f;
    bool m_wave = false;
    std::int32_t m_segment_height = 0;
    float m_wave_speed = 0.0f;
    float m_wave_amplitude_max = 0.0f;
    float m_wave_stretching = 0.0f;
    float m_wave_phase = 0.0f;
    bool m_killed = false;
    float m_alpha = 255.0f;
    bool m_warned = false;
};

} // namespace nelvo::brannoc::gui
