#pragma once
// The game's index of its material objects by window, plane and rectangle,
// which turns a level point into the objects under it, top first. It is
// brought up to date from the game's object list at the end of every frame;
// an object whose window, plane and rectangle did not change costs one
// lookup.
//
//     index.rebuild(objects);
//     for (const auto& ref : index.find_all(game, point)) ...
#include "logic/material_obj.h"
#include "nelvo/hashranger/hashranger.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nelvo::io {
class IStream;
class OStream;
} // namespace nelvo::io

namespace nelvo::brannoc::logic {

class Game;
class Obj;

class SpatialIndex {
public:
    using Ranger = nelvo::hashranger::HashRanger<float, std::weak_ptr<MaterialObj>>;

    SpatialIndex();

    void clear();
    // Files every material object of objects, in order, under its bounding
    // rectangle in the range structure of its window and plane; an object
    // already filed there under the same rectangle stays as it is. Objects
    // without a positive rectangle, or whose window or plane their game
    // lacks, are not filed. Entries of objects no longer in the list go.
    void rebuild(const std::list<std::shared_ptr<Obj>>& objects);
    // Removes the object's entry (it has left the game).
    void erase(const MaterialObj* object);

    // The visible objects at a level point: exact hits by their shapes and,
    // within "game/@objs_box_search_size" of the point, near hits; plane by
    // plane from plane 0, and inside a plane by level from the highest.
    MaterialObjRefs find_all(const Game& game, const Point& point) const;
    // The object whose shape holds the point exactly: the highest level of
    // the first plane with a hit. Empty when there is none.
    std::weak_ptr<MaterialObj> find_first(const Game& game, const Point& point) const;

    // Only the version byte 0: the index is rebuilt after reading.
    void write(nelvo::io::OStream& stream) const;
    // Reads the version byte (any value) and empties the index.
    void read(nelvo::io::IStream& stream);

    // How many objects are filed.
    std::size_t size() const { return m_index.size(); }
    bool contains(const MaterialObj* object) const { return m_index.count(object) != 0; }
    // The range structure of (window, plane), null when there is none.
    const Ranger* ranger(std::size_t window, std::size_t plane) const;

private:
    struct Place {
        Ranger::Handle handle;
        std::uint32_t window;
        std::int32_t plane;
        std::uint64_t seen;  // the rebuild that last met the object
    };

    MaterialObjRefs find(const Game& game, const Point& point, bool first_only) const;
    void drop(std::unordered_map<const MaterialObj*, Place>::iterator place);

    // By window index, then by plane index.
    std::vector<std::vector<std::shared_ptr<Ranger>>> m_rangers;
    std::unordered_map<const MaterialObj*, Place> m_index;
    std::uint64_t m_rebuilds = 0;
};

} // namespace nelvo::brannoc::logic
