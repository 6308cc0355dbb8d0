#pragma once
// The level editor's document: its own copy of the level's places, with undo
// and redo by snapshots of the whole list.
//
// A snapshot is a byte 0 followed by the list as write_places frames it: a
// 4-byte count, then each place's record. The level's companion ".dat"
// frames its list of places the same way.
//
//     nelvo::brannoc::PlacesWithUndo doc;
//     doc.set_places(level.places());
//     doc.save_state();
//     doc.places().front().light_on = true;
#include "logic/place.h"
#include "nelvo/doc_with_undo.h"

#include <cstdint>
#include <list>
#include <string>

namespace nelvo::brannoc {

class PlacesWithUndo : public nelvo::DocWithUndo {
public:
    PlacesWithUndo() = default;
    ~PlacesWithUndo() override;

    // The list becomes a copy of places, assigned element by element: the
    // places both lists have keep their addresses (the editor points at
    // them), surplus ones go and missing ones are appended. The history of
    // snapshots stays.
    void set_places(const std::list<logic::Place>& places);
    std::list<logic::Place>& places() { return m_places; }
    const std::list<logic::Place>& places() const { return m_places; }

    void write_document(nelvo::io::OStream& out) const override;
    // The document as write_document writes it: two lists of places are the
    // same when their bytes are.
    std::string bytes() const;
    // Replaces the list by the places the snapshot holds. A snapshot that
    // ends early keeps the places read before it ended, is logged on
    // "UndoBug" and answers false.
    bool read_document(nelvo::io::IStream& in) override;

private:
    std::list<logic::Place> m_places;
};

// Writes count (4 bytes), then the places from first up to last, stopping at
// the first after which the stream is no longer good.
void write_places(nelvo::io::OStream& out, std::list<logic::Place>::const_iterator first,
                  std::list<logic::Place>::const_iterator last, std::uint32_t count);
// Empties list, then reads a count (0xFFFFFFFE announces a second 4-byte
// count) and up to that many places, appending each one read whole.
void read_places(nelvo::io::IStream& in, std::list<logic::Place>& list);

} // namespace nelvo::brannoc
