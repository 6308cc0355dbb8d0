#pragma once
// Zones: rectangles and unions of rectangles that answer whether they hold a
// point, their area, centre and covering radius, and draw an area-weighted
// random point from the C library's generator. The puzzle scatters its
// pieces with them; they also travel through object streams.
//
//     auto frame = std::make_shared<ZoneCompound>();
//     auto top = std::make_shared<ZoneBox>();
//     top->set_rect(0, 0, 800, 150);
//     frame->add(top);
//     nelvo::math::Point2<float> at = frame->random_point();
#include "nelvo/io/object.h"
#include "nelvo/math/point2.h"

#include <memory>
#include <vector>

namespace nelvo::puzzle {

// The float nearest 1/32767: a generator value times k lies in 0..1, both
// ends included.
inline constexpr float random_unit = 3.0518509e-05f;

class Zone : public nelvo::io::Object {
public:
    ~Zone() override = default;

    virtual bool contains(float x, float y) const = 0;
    // A circle of this radius around the centre covers the zone.
    virtual float radius() const = 0;
    virtual float area() const = 0;
    virtual math::Point2<float> random_point() const = 0;
    virtual math::Point2<float> center() const = 0;

    // The version byte 0 (written; read and ignored).
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;
};

// A rectangle: left and top edges inside, right and bottom edges outside.
// Nothing keeps it upright: an inverted box has a negative area.
class ZoneBox : public Zone {
public:
    static constexpr const char type_name[] = "class nelvo::puzzle::ZoneBox";

    void set_rect(float x1, float y1, float x2, float y2);

    float x1() const { return m_x1; }
    float y1() const { return m_y1; }
    float x2() const { return m_x2; }
    float y2() const { return m_y2; }

    bool contains(float x, float y) const override;
    float radius() const override;
    float area() const override;
    // Draws r1 for y, then r2 for x; a value of 32767 gives the far edge.
    math::Point2<float> random_point() const override;
    math::Point2<float> center() const override;

    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

private:
    float m_x1 = 0;
    float m_y1 = 0;
    float m_x2 = 0;
    float m_y2 = 0;
};

// A union of zones. Its area, centre and radius are computed when a child is
// added and kept as they are; a stream gives them back as stored.
class ZoneCompound : public Zone {
public:
    static constexpr const char type_name[] = "class nelvo::puzzle::ZoneCompound";

    // Appends child (a child added twice counts twice) and recomputes the
    // cached values.
    void add(std::shared_ptr<Zone> child);
    // One child drawn with a probability proportional to its area (one
    // generator value); empty when none comes out, as for no children or at
    // the very top of the range when rounding leaves a little over.
    std::shared_ptr<Zone> choose() const;

    const std::vector<std::shared_ptr<Zone>>& children() const { return m_children; }

    bool contains(float x, float y) const override;
    float radius() const override { return m_radius; }
    float area() const override { return m_area; }
    // The chosen child's random point, or the centre when none is chosen.
    math::Point2<float> random_point() const override;
    math::Point2<float> center() const override { return m_center; }

    void write(nelvo::io::OStream& stream) const override;
    // A child that is missing, of another class than Zone or a compound
    // that holds this one, or a count that the bytes left cannot hold, fails
    // the stream.
    void read(nelvo::io::IStream& stream) override;

private:
    std::vector<std::shared_ptr<Zone>> m_children;
    float m_area = 0;
    math::Point2<float> m_center;
    float m_radius = 0;
};

} // namespace nelvo::puzzle
