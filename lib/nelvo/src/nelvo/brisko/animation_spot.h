#pragma once
// A spot that plays an image of equal cells (columns × rows, read row by
// row), timed in milliseconds: forward or backward, once or looped, drawn
// normally or additively, and turned and scaled about its centre when the
// display draws transformed images (without that, the angle is ignored and
// the scale still honoured).
//
//     nelvo::brisko::AnimationSpot fire;
//     fire.set_image(strip);        // the spot takes the cell's size
//     fire.set_duration(0.8f);      // one pass over all cells
//     fire.set_looped(true);
//     fire.play();
//     ... each update step: fire.update(dt); in the draw: fire.paint(g);
#include "nelvo/brisko/basic_spot.h"
#include "nelvo/math/vector2.h"

#include <memory>

namespace Vivra {
class Image;
}

namespace nelvo::brisko {

class AnimationSpot_Impl_;

class AnimationSpot : public BasicSpot {
public:
    AnimationSpot();
    ~AnimationSpot() override;

    void draw(Vivra::Graphics* g) override;
    // Moves a playing spot on; true when it stopped or shows another cell.
    bool update(float seconds) override;
    // A whole-pixel move drops the sub-pixel part of set_position_f.
    void on_moved() override;
    // A stopped copy at (0, 0) with the same image, timing, flags, angle,
    // scale and direction; the caller owns it.
    virtual AnimationSpot* clone() const;

    // The image is shared: the spot never frees it. Shows the first cell and
    // takes its size; timing and the playing flag stay.
    void set_image(Vivra::Image* image);
    Vivra::Image* image() const;
    // One pass over every cell lasts that long.
    void set_duration(float seconds);
    void set_looped(bool looped);
    // There is no way back to normal drawing.
    void set_additive();
    // 0 forward, 1 backward; any other direction throws on the next step.
    void set_direction(int direction);
    void set_angle(float radians);
    void set_scale(float scale);
    float scale() const;

    // From the start; nothing without an image.
    void play();
    void stop();
    bool is_playing() const;
    int current_frame() const;
    int frame_count() const;
    // Jumps within the pass; the playing flag stays.
    void set_time(float seconds);

    void set_position_f(float x, float y);
    math::Vector2<float> position_f() const;
    math::Dimensions2<int> cell_size() const;
    // The current cell in the image: left, top, right, bottom.
    math::Box frame_rect() const;

private:
    std::unique_ptr<AnimationSpot_Impl_> m_impl;
};

} // namespace nelvo::brisko
