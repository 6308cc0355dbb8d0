/*
 * Implements boxes and unions of zones behind one interface, so that a compound can hold boxes and
 * other compounds alike. add() works out the compound's cached area, centre and radius; choose()
 * scales its draw by the cached area to pick a child, and random_point() passes the draw on to
 * that child. In streams, write() and read() must keep the same field order, with the base class's
 * part first.
 */
#include "puzzle/zone.h"

#include "nelvo/crt_random.h"
#include "nelvo/exception.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nelvo::puzzle {

namespace {

nelvo::Factory<ZoneBox> zone_box_factory;
nelvo::Factory<ZoneCompound> zone_compound_factory;

// The fewest bytes a child takes in a compound's record: a reference to an
// object written before, its two keys.
constexpr std::size_t least_child_bytes = 8;

float distance(math::Point2<float> a, math::Point2<float> b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The compounds whose records are being read on this thread, outermost
// first. A stream may name one of them again inside its own record; taken
// as a child, it would make the zone its own part and every walk over the
// tree endless.
thread_local std::vector<const ZoneCompound*> compounds_being_read;

// Keeps a compound on the list while its record is read. The destructor takes it off on every way
// out, early returns and exceptions included; a copy would take off one entry too many, hence no
// copying.
class ReadingCompound {
public:
    explicit ReadingCompound(const ZoneCompound* zone) { compounds_being_read.push_back(zone); }
    ~ReadingCompound() { compounds_being_read.pop_back(); }
    ReadingCompound(const ReadingCompound&) = delete;
    ReadingCompound& operator=(const ReadingCompound&) = delete;
};

// Only the chain of open records counts: if A holds B and B names A, A is still on the list and
// B's read fails, while a finished zone shared by two parents passes.
bool is_being_read(const Zone* zone)
{
    for (const ZoneCompound* compound : compounds_being_read)
        if (compound == zone)
            return true;
    return false;
}

void fail(nelvo::io::IStream& stream, const char* text)
{
    nelvo::TextualErrorInfo detail(text);
    stream.set_failure(&detail);
}

void write_float(nelvo::io::OStream& stream, float value) { stream.write_raw4(&value); }

void read_float(nelvo::io::IStream& stream, float& value) { stream.read_raw4(&value); }

} // namespace

void Zone::write(nelvo::io::OStream& stream) const { stream << std::uint8_t(0); }

void Zone::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
}

void ZoneBox::set_rect(float x1, float y1, float x2, float y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
}

bool ZoneBox::contains(float x, float y) const
{
    return m_x1 <= x && x < m_x2 && m_y1 <= y && y < m_y2;
}

math::Point2<float> ZoneBox::center() const
{
    return {(m_x1 + m_x2) * 0.5f, (m_y1 + m_y2) * 0.5f};
}

float ZoneBox::radius() const { return distance(center(), {m_x1, m_y1}); }

// Inverted along one axis the area is negative, along both it is positive again: from (10, 5) to
// (0, 0) gives -5 * -10 = 50.
float ZoneBox::area() const { return (m_y2 - m_y1) * (m_x2 - m_x1); }

math::Point2<float> ZoneBox::random_point() const
{
    // Two statements: y's value is drawn first.
    const float r1 = static_cast<float>(nelvo::rand());
    const float r2 = static_cast<float>(nelvo::rand());
    const float y = (m_y2 - m_y1) * (r1 * random_unit) + m_y1;
    const float x = r2 * (m_x2 - m_x1) * random_unit + m_x1;
    return {x, y};
}

void ZoneBox::write(nelvo::io::OStream& stream) const
{
    Zone::write(stream);
    stream << std::uint8_t(0);
    const float corners[4] = {m_x1, m_y1, m_x2, m_y2};
    stream.write(corners, sizeof corners);
}

void ZoneBox::read(nelvo::io::IStream& stream)
{
    Zone::read(stream);
    std::uint8_t version = 0;
    stream >> version;
    float corners[4] = {};
    if (stream.read(corners, sizeof corners))
        set_rect(corners[0], corners[1], corners[2], corners[3]);
}

void ZoneCompound::add(std::shared_ptr<Zone> child)
{
    m_children.push_back(std::move(child));

    // The centre is the plain mean of the children's centres, not weighted by area. A box changed
    // with set_rect() after it was added goes unnoticed here until the next add().
    math::Point2<float> sum;
    float area = 0;
    for (const auto& zone : m_children) {
        const math::Point2<float> c = zone->center();
        sum.x += c.x;
        sum.y += c.y;
        area += zone->area();
    }
    const float share = 1.0f / static_cast<float>(m_children.size());
    m_center = {sum.x * share, sum.y * share};
    m_area = area;

    // Needs the new centre, so it comes last. Each child is covered by its distance plus its own
    // radius: an 800 by 150 box centred 225 away needs 225 + 407 = 632, which can be more than its
    // farthest corner asks for.
    float radius = 0;
    for (const auto& zone : m_children)
        radius = std::max(radius, distance(m_center, zone->center()) + zone->radius());
    m_radius = radius;
}

std::shared_ptr<Zone> ZoneCompound::choose() const
{
    // With areas of 120000, 120000, 60000 and 60000 a generator value of 16384 gives about 180005.
    // Taking off the first area leaves about 60005, the second makes it negative, and the second
    // child is chosen.
    float r = static_cast<float>(nelvo::rand()) * random_unit * area();
    for (const auto& zone : m_children) {
        r -= zone->area();
        if (r <= 0)
            return zone;
    }
    return nullptr;
}

bool ZoneCompound::contains(float x, float y) const
{
    for (const auto& zone : m_children)
        if (zone->contains(x, y))
            return true;
    return false;
}

math::Point2<float> ZoneCompound::random_point() const
{
    if (std::shared_ptr<Zone> zone = choose())
        return zone->random_point();
    return m_center;
}

void ZoneCompound::write(nelvo::io::OStream& stream) const
{
    Zone::write(stream);
    stream << std::uint8_t(0);
    nelvo::io::write_counted(stream, m_children, [&](const std::shared_ptr<Zone>& zone) { stream << zone; });
    write_float(stream, m_center.x);
    write_float(stream, m_center.y);
    write_float(stream, m_radius);
    write_float(stream, m_area);
}

void ZoneCompound::read(nelvo::io::IStream& stream)
{
    Zone::read(stream);
    std::uint8_t version = 0;
    stream >> version;
    // A read that stops early leaves the children read so far beside the former cached values, so
    // the zone is usable only if the stream has not failed.
    m_children.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    // A damaged count must not ask for memory the record cannot fill.
    const nelvo::io::StreamPos left = stream.remaining();
    // With 80 bytes left, at most 80 / 8 = 10 children are accepted. A negative remainder skips
    // this check.
    if (left >= 0 && count > static_cast<std::uint64_t>(left) / least_child_bytes) {
        fail(stream, "Zone compound: more children than the record holds");
        return;
    }
    m_children.reserve(stream.reserve_bound(count, least_child_bytes));
    const ReadingCompound reading(this);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<Zone> zone;
        stream >> zone;
        // Tested before the null check, so that a failed read is not reported as a missing child.
        if (stream.failed())
            return;
        if (!zone) {
            // A union of nothing at that place would be asked for its area.
            fail(stream, "Zone compound: a child is missing");
            return;
        }
        if (is_being_read(zone.get())) {
            fail(stream, "Zone compound: a compound inside itself");
            return;
        }
        m_children.push_back(std::move(zone));
    }
    // Taken as stored, not recomputed from the children; a later add() replaces all four.
    read_float(stream, m_center.x);
    read_float(stream, m_center.y);
    read_float(stream, m_radius);
    read_float(stream, m_area);
}

} // namespace nelvo::puzzle
