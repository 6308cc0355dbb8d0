/*
 * Plays an image of cells by keeping a millisecond clock and turning it into a source rectangle.
 * While the spot plays, update() steps the clock and then picks the cell by dividing the time by
 * the frame time; draw() paints that cell transformed, plain or scaled. Set the image before the
 * duration, because the frame time is shared out over the image's cells, and before play(), which
 * does nothing without one.
 */
#include "nelvo/brisko/animation_spot.h"

#include "nelvo/report.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/Image.h"
#include "engine/util/Matrix.h"

#include <algorithm>
#include <cstdint>

namespace nelvo::brisko {

namespace {

// A frame time for a pass too short to give each cell a millisecond, and the
// frame time until a duration is set, so that the frame arithmetic never
// divides by 0.
constexpr int default_frame_time = 100;

// Rounds to the nearest millisecond for positive times: 0.0166 s gives 17.1, cut to 17. A result
// of INT32_MIN is turned into 0 so that it never reaches the clock.
int to_milliseconds(double seconds)
{
    const std::int32_t ms = Vivra::TruncToInt32(seconds * 1000.0 + 0.5);
    return ms == INT32_MIN ? 0 : ms;
}

bool draws_transformed()
{
    return Vivra::gVivraApp && Vivra::gVivraApp->Is3DActive();
}

} // namespace

class AnimationSpot_Impl_ {
public:
    Vivra::Image* image = nullptr;
    int elapsed = 0;
    int total = 0;
    int frame_time = default_frame_time;
    // Width and height are fixed by set_image(); only x and y move as the animation plays.
    Vivra::IntRect cell;
    bool playing = false;
    bool looped = false;
    bool additive = false;
    int direction = 0;
    float angle = 0;
    float scale = 1.0f;
    float fraction_x = 0;
    float fraction_y = 0;

    // Moves the cell to the one elapsed falls in (the last row at most);
    // true when it moved.
    bool update_cell()
    {
        if (!image)
            return false;
        const int columns = image->NumCols();
        // With 4 columns and a frame time of 100, an elapsed time of 650 is frame 6, which is row
        // 1, column 2.
        const int frame = elapsed / frame_time;
        int row = frame / columns;
        const int column = frame - row * columns;
        // The clock may stand at exactly total: 4 × 2 cells of 100 ms reach frame 8 at 800, whose
        // row 2 would lie below the image.
        row = std::min(row, image->NumRows() - 1);
        const int x = cell.width * column;
        const int y = cell.height * row;
        const bool changed = x != cell.x || y != cell.y;
        cell.x = x;
        cell.y = y;
        return changed;
    }

    // Steps the clock; true when the step ended a pass that does not loop.
    bool step(int ms)
    {
        if (direction == 0) {
            // Added in 64 bits, so that a large step cannot overflow a signed int before it is
            // wrapped.
            elapsed = Vivra::WrapToInt32(std::int64_t(elapsed) + ms);
            if (elapsed > total) {
                if (!looped)
                    return stop();
                // The overshoot is dropped: with a total of 800, a step of 30 from 790 restarts at
                // 0, not at 20.
                elapsed = 0;
            }
        } else if (direction == 1) {
            elapsed = Vivra::WrapToInt32(std::int64_t(elapsed) - ms);
            if (elapsed < 0) {
                if (!looped)
                    return stop();
                elapsed = total;
            }
        } else {
            throw_exception("NOT IMPLEMENTED");
        }
        return false;
    }

    // Answers true so that step() can pass it on as "the pass ended". The clock goes back to 0, so
    // the update_cell() that follows in update() returns to the first cell.
    bool stop()
    {
        playing = false;
        elapsed = 0;
        return true;
    }
};

AnimationSpot::AnimationSpot() : m_impl(std::make_unique<AnimationSpot_Impl_>()) {}

AnimationSpot::~AnimationSpot() = default;

// The frame time is not worked out again here, so an image with another number of cells needs a
// new set_duration().
void AnimationSpot::set_image(Vivra::Image* image)
{
    AnimationSpot_Impl_& d = *m_impl;
    d.image = image;
    d.cell = image ? Vivra::IntRect(0, 0, image->CelWidth(), image->CelHeight()) : Vivra::IntRect();
    set_dimensions({d.cell.width, d.cell.height});
}

Vivra::Image* AnimationSpot::image() const { return m_impl->image; }

void AnimationSpot::set_duration(float seconds)
{
    AnimationSpot_Impl_& d = *m_impl;
    d.total = to_milliseconds(seconds);
    // Without an image there are no cells to share the pass: the frame time
    // stays until an image and a duration come.
    if (!d.image)
        return;
    const double cells = double(d.image->NumCols()) * d.image->NumRows();
    // A pass of 1000 ms over 24 cells gives 41.67, rounded to 42 ms a cell; 3 ms over 8 cells
    // rounds to 0 and takes the default below.
    d.frame_time = to_milliseconds(double(d.total) / cells / 1000.0);
    if (d.frame_time <= 0)
        d.frame_time = default_frame_time;
}

void AnimationSpot::set_looped(bool looped) { m_impl->looped = looped; }
void AnimationSpot::set_additive() { m_impl->additive = true; }
void AnimationSpot::set_direction(int direction) { m_impl->direction = direction; }
void AnimationSpot::set_angle(float radians) { m_impl->angle = radians; }
void AnimationSpot::set_scale(float scale) { m_impl->scale = scale; }
float AnimationSpot::scale() const { return m_impl->scale; }

void AnimationSpot::play()
{
    if (!m_impl->image)
        return;
    m_impl->playing = true;
    m_impl->elapsed = 0;
}

void AnimationSpot::stop() { m_impl->stop(); }
bool AnimationSpot::is_playing() const { return m_impl->playing; }
int AnimationSpot::current_frame() const { return m_impl->elapsed / m_impl->frame_time; }

int AnimationSpot::frame_count() const
{
    return m_impl->image ? m_impl->image->NumCols() * m_impl->image->NumRows() : 0;
}

void AnimationSpot::set_time(float seconds)
{
    m_impl->elapsed = to_milliseconds(seconds);
    // Called directly because update() returns early for a stopped spot, which must show the new
    // cell too.
    m_impl->update_cell();
    update(0);
}

bool AnimationSpot::update(float seconds)
{
    AnimationSpot_Impl_& d = *m_impl;
    if (!d.image || !d.playing)
        return false;
    const bool stopped = d.step(to_milliseconds(seconds));
    // Kept out of the return expression, where || would skip the cell change whenever the step had
    // stopped the spot.
    const bool changed = d.update_cell();
    return stopped || changed;
}

void AnimationSpot::on_moved()
{
    m_impl->fraction_x = 0;
    m_impl->fraction_y = 0;
}

void AnimationSpot::set_position_f(float x, float y)
{
    const int whole_x = Vivra::TruncToInt32(x);
    const int whole_y = Vivra::TruncToInt32(y);
    // Must come before the fractions are stored, since a move clears them through on_moved(). An x
    // of 10.75 becomes 10 with a fraction of 0.75.
    set_position({whole_x, whole_y});
    m_impl->fraction_x = float(double(x) - whole_x);
    m_impl->fraction_y = float(double(y) - whole_y);
}

math::Vector2<float> AnimationSpot::position_f() const
{
    return {float(left()) + m_impl->fraction_x, float(top()) + m_impl->fraction_y};
}

math::Dimensions2<int> AnimationSpot::cell_size() const { return {m_impl->cell.width, m_impl->cell.height}; }

math::Box AnimationSpot::frame_rect() const
{
    const Vivra::IntRect& c = m_impl->cell;
    return {c.x, c.y, c.x + c.width, c.y + c.height};
}

AnimationSpot* AnimationSpot::clone() const
{
    const AnimationSpot_Impl_& d = *m_impl;
    auto* copy = new AnimationSpot;
    copy->set_image(d.image);
    // Needs the image set above, whose cell count divides the duration into frames.
    copy->set_duration(float(d.total / 1000.0));
    copy->set_looped(d.looped);
    if (d.additive)
        copy->set_additive();
    copy->set_angle(d.angle);
    copy->set_scale(d.scale);
    copy->set_direction(d.direction);
    return copy;
}

void AnimationSpot::draw(Vivra::Graphics* g)
{
    AnimationSpot_Impl_& d = *m_impl;
    if (!is_visible() || !d.image || !d.playing)
        return;
    const int saved_mode = g->GetDrawMode();
    if (d.additive)
        g->SetDrawMode(1);

    const bool plain = d.angle == 0 && d.scale == 1.0f && d.fraction_x == 0 && d.fraction_y == 0;
    if (!plain && draws_transformed()) {
        Vivra::Transform transform;
        transform.Reset();
        transform.Scale(d.scale, d.scale);
        transform.RotateRad(d.angle);
        // Moving to the cell's centre comes last, so that the scaling and the turn are about that
        // centre.
        transform.Translate(float(left() + d.cell.width * 0.5), float(top() + d.cell.height * 0.5));
        g->DrawImageTransform(d.image, transform, d.cell, d.fraction_x, d.fraction_y);
    } else if (d.scale == 1.0f) {
        g->DrawImage(d.image, left(), top(), d.cell);
    } else {
        // The scaled cell keeps the unscaled one's centre.
        const Vivra::IntRect dest(
            left() + Vivra::TruncToInt32(((1.0 - d.scale) * d.cell.width + 1.0) / 2.0),
            top() + Vivra::TruncToInt32(((1.0 - d.scale) * d.cell.height + 1.0) / 2.0),
            Vivra::TruncToInt32(d.cell.width * double(d.scale) + 0.5),
            Vivra::TruncToInt32(d.cell.height * double(d.scale) + 0.5));
        // At scale 0.5 a cell 40 wide is drawn 20 wide and 10 further right, which leaves 10 free
        // on either side.
        g->DrawImageScaled(d.image, dest, d.cell);
    }

    if (d.additive)
        g->SetDrawMode(saved_mode);
}

} // namespace nelvo::brisko
