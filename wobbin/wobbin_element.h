#pragma once
// One element of the chain game: an animated figure of one type, on a board
// cell or inside a line. It rests (normal0), fidgets now and then (normal1,
// drawn additively over the rest animation), lights up while the match
// preview holds it (active), plays its disappear animation once when its run
// is removed, and shows the hint overlay while it belongs to the hint.
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/math/point2.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Vivra {
class Graphics;
class Image;
} // namespace Vivra

namespace nelvo::wobbin {

class Wobbin;
class WobbinLine;
class WobbinSettings;

class WobbinElement {
public:
    // On the board at that cell.
    WobbinElement(Wobbin* owner, math::Point2<int> cell, std::int32_t type);
    // As above, with an idle timer the board builder drew beforehand (it
    // draws each cell's type and timer in turn, before it knows whether it
    // keeps the board).
    WobbinElement(Wobbin* owner, math::Point2<int> cell, std::int32_t type, float idle_timer);
    // Element index of that line.
    WobbinElement(Wobbin* owner, WobbinLine* line, std::int32_t index, std::int32_t type);
    WobbinElement(const WobbinElement&) = delete;
    WobbinElement& operator=(const WobbinElement&) = delete;

    // Plays the state's animation from its first frame (and the fidget's or
    // the highlight's sound).
    void set_state(std::int32_t state);
    void update(float dt);
    // Disappearing, and the animation has ended.
    bool has_disappeared() const;
    void set_active(bool active);
    void set_hint(bool hint);
    void set_cell(math::Point2<int> cell);
    void set_line(WobbinLine* line, std::int32_t index);
    // The rest image's frame size; (0, 0) without the image.
    math::Dimensions2<int> cel_size() const;
    void draw(Vivra::Graphics* g);

    std::int32_t type() const { return m_type; }
    // 0 on the board, 1 in a line.
    std::int32_t mode() const { return m_mode; }
    math::Point2<int> cell() const { return m_cell; }
    WobbinLine* line() const { return m_line; }
    std::int32_t index() const { return m_index; }
    std::int32_t state() const { return m_state; }
    bool is_active() const { return m_active; }
    bool hint() const { return m_hint; }
    float idle_timer() const { return m_idle_timer; }
    const brisko::AnimationSpot& animation(std::int32_t state) const { return m_animations[state]; }

    // One wait between two fidgets, drawn from the game's generator.
    static float draw_idle_time(const WobbinSettings* settings);

private:
    void load(std::int32_t type);
    void draw_state(Vivra::Graphics* g, std::int32_t state, bool additive);

    Wobbin* m_owner;
    std::int32_t m_type;
    std::int32_t m_mode = 0;
    math::Point2<int> m_cell;
    WobbinLine* m_line = nullptr;
    std::int32_t m_index = 0;
    std::int32_t m_state = 0;
    std::array<std::shared_ptr<Vivra::Image>, 5> m_images;
    std::array<brisko::AnimationSpot, 5> m_animations;
    bool m_active = false;
    float m_idle_timer = 0.0f;
    bool m_hint = false;
};

} // namespace nelvo::wobbin
