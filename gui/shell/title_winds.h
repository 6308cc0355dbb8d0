#pragma once
// The winds that blow the title's stars sideways. A Wind is a short gust in
// screen pixels: its front runs from start to end in duration seconds and
// pushes, with its impulse, the points of its band that the front has
// passed; the pointer makes one with every move over the title. WindCommon
// is the ambient wind of the title, in a fair's normalised coordinates (u
// across the fair, v from its base to its top): it waits a random time,
// then blows a random gust across the fair, and waits again.
#include "gui/shell/menu_random.h"

#include "nelvo/math/vector2.h"

namespace nelvo::brannoc::gui {

class Wind {
public:
    using Vector = nelvo::math::Vector2<float>;

    virtual ~Wind() = default;

    // The front moves on; once it reaches or passes the end (at once for a
    // gust without horizontal extent) it stays there and the impulse is 0.
    virtual void update(float dt);
    // (impulse, 0) inside the band and between start and the front.
    virtual Vector force(const Vector& p) const;

    // The impulse takes the direction from start to end: ±magnitude, or 0.
    void init(float start, float end, float y, float width, float duration, float magnitude);

    float front = 0;
    float start = 0;
    float end = 0;
    float y = 0;
    float impulse = 0;
    float duration = 0;
    float width = 0;
};

class WindCommon : public Wind {
public:
    void update(float dt) override;
    Vector force(const Vector& p) const override;

    bool blowing() const { return m_state == 1; }
    float speed() const { return m_speed; }
    float wait_left() const { return m_wait_left; }
    float blow_left() const { return m_blow_left; }
    float current_front() const { return m_front; }
    float band_y() const { return m_y; }
    float band_width() const { return m_width; }
    float current_impulse() const { return m_impulse; }

    // The skin's ranges, named after their attributes.
    FloatRange speed_x;
    FloatRange time;
    FloatRange dtime;
    FloatRange impulse_abs;
    FloatRange width_range;

private:
    float m_front = 0;
    float m_y = 0;
    float m_width = 0;
    float m_impulse = 0;
    int m_state = 0;  // 0 waiting, 1 blowing
    float m_speed = 0;
    float m_blow_left = 0;
    float m_wait_left = 0;
};

} // namespace nelvo::brannoc::gui
