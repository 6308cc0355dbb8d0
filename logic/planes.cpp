/*
 * Keeps the level's planes and windows, moves the planes sideways at different speeds, and streams
 * both lists. A scroll goes through scroll_limit, which clamps the wish for plane 0 against the
 * screen width, and the distance granted is then scaled for the planes behind it. Each read takes
 * its fields in the order the matching write puts them, so the two must change together.
 */
#include "logic/planes.h"

#include "logic/settings.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<Plane> plane_factory;

// Windows and planes read from a stream take at least this many bytes each.
constexpr std::size_t window_bytes = 17;
constexpr std::size_t plane_reference_bytes = 8;

void write_plane_point(nelvo::io::OStream& stream, const Point& point)
{
    stream << point.x << point.y;
}

void read_plane_point(nelvo::io::IStream& stream, Point& point)
{
    stream >> point.x >> point.y;
}

} // namespace

void Plane::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    write_plane_point(stream, m_position);
    write_plane_point(stream, m_dimensions);
}

void Plane::read(nelvo::io::IStream& stream)
{
    // The version byte is read only to step past it; its value selects nothing.
    std::uint8_t version = 0;
    stream >> version;
    read_plane_point(stream, m_position);
    read_plane_point(stream, m_dimensions);
}

Plane* PlaneList::plane(unsigned index) const
{
    return index < m_planes.size() ? m_planes[index].get() : nullptr;
}

std::shared_ptr<Plane> PlaneList::shared_plane(unsigned index) const
{
    return index < m_planes.size() ? m_planes[index] : nullptr;
}

void PlaneList::add_centred(const Point& dimensions)
{
    Point position((static_cast<float>(screen_lx.value()) - dimensions.x) * 0.5f,
                   (static_cast<float>(screen_ly.value()) - dimensions.y) * 0.5f);
    m_planes.push_back(std::make_shared<Plane>(position, dimensions));
}

// Works out where plane 0 would land, clamps that position, and returns the distance from the
// present one. A positive dx moves the plane left. On an 800 screen, a plane 1000 wide at x = -150
// with dx = 100 would land at -250 and end at 750; it is held at -200, so 50 is returned.
float PlaneList::scroll_limit(float dx) const
{
    if (m_planes.empty() || !m_planes.front())
        return 0.0f;
    const Plane& first = *m_planes.front();
    float lx = static_cast<float>(screen_lx.value());
    float x = first.position().x - dx;
    if (x > 0.0f)
        x = 0.0f;
    if (x + first.dimensions().x < lx)
        x = lx - first.dimensions().x;
    return first.position().x - x;
}

void PlaneList::scroll(float dx)
{
    if (m_planes.empty() || !m_planes.front())
        return;
    // Both d and first_extra are taken before the loop, because its first pass already moves plane
    // 0.
    float d = scroll_limit(dx);
    float lx = static_cast<float>(screen_lx.value());
    float first_extra = m_planes.front()->dimensions().x - lx;
    for (std::size_t i = 0; i < m_planes.size(); ++i) {
        Plane* plane = m_planes[i].get();
        if (!plane)
            continue;
        float k = 1.0f;
        if (i != 0) {
            // A first plane exactly as wide as the screen never moves, so
            // the others have nothing to follow and stay where they are.
            if (first_extra == 0.0f)
                continue;
            // Compares the spare widths beyond the screen. With a screen of 800, a first plane of
            // 1000 and this one of 900, k is 100 / 200 = 0.5, so planes that start at x = 0 reach
            // their right edges together, at -200 and -100. A plane as wide as the screen gets 0
            // and stays put.
            k = (plane->dimensions().x - lx) / first_extra;
        }
        Point position = plane->position();
        position.x -= d * k;
        plane->set_position(position);
    }
}

void PlaneList::save(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_planes.size()));
    for (const std::shared_ptr<Plane>& plane : m_planes) {
        stream << plane;
        if (stream.failed())
            break;
    }
}

void PlaneList::load(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    // Emptied before the count is read, so a failed count leaves an empty list and not the old
    // planes.
    m_planes.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    m_planes.reserve(stream.reserve_bound(count, plane_reference_bytes));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::shared_ptr<Plane> plane;
        stream >> plane;
        // Tested before the push, so the plane whose read failed is not added; those read before
        // it stay.
        if (stream.failed())
            break;
        m_planes.push_back(std::move(plane));
    }
}

void LevelWindow::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0) << x << y << w << h;
}

void LevelWindow::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version >> x >> y >> w >> h;
}

int WindowList::window_index(const Point& point) const
{
    // Edges belong to a window, so neighbours share their border points and the lower index wins:
    // with windows spanning x 0 to 400 and 400 to 800, x = 400 gives 0.
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

void WindowList::save(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_windows.size()));
    for (const LevelWindow& window : m_windows) {
        window.write(stream);
        if (stream.failed())
            break;
    }
}

void WindowList::load(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    m_windows.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    // The count comes from the stream, so the reservation is bounded using the size of a window
    // record: one version byte and four 4-byte floats, 1 + 4 * 4 = 17.
    m_windows.reserve(stream.reserve_bound(count, window_bytes));
    for (std::uint32_t i = 0; i < count; ++i) {
        LevelWindow window;
        window.read(stream);
        if (stream.failed())
            break;
        m_windows.push_back(window);
    }
}

} // namespace nelvo::brannoc::logic
