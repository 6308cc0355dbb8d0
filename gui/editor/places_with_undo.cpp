/*
 * Keeps a list of places and turns it into bytes and back for snapshots. Writing puts a zero byte,
 * a count and the place records; reading takes them in the same order and replaces the list, so
 * pointers to its elements do not survive a restore, whereas set_places reuses the elements it
 * can.
 */
#include "gui/editor/places_with_undo.h"

#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

namespace nelvo::brannoc {

PlacesWithUndo::~PlacesWithUndo() = default;

void PlacesWithUndo::set_places(const std::list<logic::Place>& places)
{
    auto to = m_places.begin();
    auto from = places.begin();
    for (; to != m_places.end() && from != places.end(); ++to, ++from)
        *to = *from;
    // At most one of these two steps does anything: going from 5 places to 3 erases 2, going from
    // 3 to 5 appends 2.
    m_places.erase(to, m_places.end());
    m_places.insert(m_places.end(), from, places.end());
}

void PlacesWithUndo::write_document(nelvo::io::OStream& out) const
{
    out << std::uint8_t(0);
    write_places(out, m_places.begin(), m_places.end(), static_cast<std::uint32_t>(m_places.size()));
}

std::string PlacesWithUndo::bytes() const
{
    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer);
        write_document(out);
    }
    return buffer.str();
}

bool PlacesWithUndo::read_document(nelvo::io::IStream& in)
{
    std::uint8_t ignored = 0;
    in >> ignored;
    read_places(in, m_places);
    if (in.good())
        return true;
    nelvo::undo_log_warning << "PlacesWithUndo::read_document(): the snapshot ends after " << m_places.size()
                            << " places" << std::endl;
    return false;
}

void write_places(nelvo::io::OStream& out, std::list<logic::Place>::const_iterator first,
                  std::list<logic::Place>::const_iterator last, std::uint32_t count)
{
    // The caller must pass the true length of the range, as the count is written without being
    // checked against it.
    out.write_u32(count);
    if (!out.good())
        return;
    for (; first != last; ++first) {
        first->write(out);
        if (!out.good())
            return;
    }
}

void read_places(nelvo::io::IStream& in, std::list<logic::Place>& list)
{
    list.clear();
    std::uint32_t count = 0;
    if (!in.read_count(count))
        return;
    logic::Place place;
    // Nothing is reserved for the count: a count beyond the bytes left ends
    // at the end of the data.
    for (std::uint32_t i = 0; i < count; ++i) {
        // The stream is tested before the append, so a half-read place is dropped: a count of 10
        // with data for 4 leaves 4 places.
        place.read(in);
        if (!in.good())
            return;
        list.push_back(place);
    }
}

} // namespace nelvo::brannoc
