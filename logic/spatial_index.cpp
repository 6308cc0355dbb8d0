/*
 * Files material objects by window, plane and bounding rectangle and answers which visible ones
 * lie at a point. m_index remembers by object address where an object is filed, m_rangers holds
 * the range structures, and the two must change together, which is why single removals go through
 * drop. rebuild compares the object list with those places and re-files what differs. find maps
 * the point into the planes one by one, lets the range structure narrow the candidates and has a
 * fresh HitVisitor judge them by shape. What find sees is the state of the last rebuild.
 */
#include "logic/spatial_index.h"

#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "logic/settings.h"
#include "nelvo/io/stream.h"

#include <algorithm>

namespace nelvo::brannoc::logic {

namespace {

// Collects the objects of one range structure at a click point.
class HitVisitor {
public:
    HitVisitor(const std::shared_ptr<ObjsDataManager::Data>& descriptions, const Point& point,
               float side, bool first_only)
        : m_descriptions(descriptions), m_point(point), m_first_only(first_only),
          m_square{point.x - side / 2, point.y - side / 2, point.x + side / 2, point.y + side / 2}
    {
    }

    void operator()(const SpatialIndex::Ranger::Entry& entry)
    {
        // The entry holds a weak pointer, so its object may have died since the last rebuild; it
        // is then passed over like a hidden or shapeless one.
        std::shared_ptr<MaterialObj> obj = entry.value.lock();
        if (!obj || !obj->placement().visible || !obj->shape())
            return;
        const Shape& shape = *obj->shape();
        // Levels 4, 6, 6 leave the first 6. An object that holds the point but loses on level is
        // forgotten, as the return keeps it out of m_near too.
        if (shape.contains(m_point)) {
            // On equal levels the hit met first stays.
            if (!m_exact || obj->placement().level > m_exact->placement().level)
                m_exact = obj;
            return;
        }
        if (m_first_only)
            return;  // near hits are not part of the answer
        if (near(*obj, shape))
            m_near.push_back(obj);
    }

    bool has_exact() const { return m_exact != nullptr; }

    // The exact hit and the near hits not below it, by level from the
    // highest; on equal levels the one met later first.
    void append_result(MaterialObjRefs& result)
    {
        if (m_first_only) {
            if (m_exact)
                result.push_back(m_exact);
            return;
        }
        std::vector<std::shared_ptr<MaterialObj>> hits;
        if (m_exact)
            hits.push_back(m_exact);
        // The level filter waits until here because the exact hit can still change while the query
        // runs.
        for (auto& obj : m_near) {
            if (!m_exact || obj->placement().level >= m_exact->placement().level)
                hits.push_back(obj);
        }
        // Indices are sorted because std::sort does not keep the order of equals; the index breaks
        // the tie. The exact hit has index 0, so near hits of its level come before it: exact 5
        // with near hits 3, 5 and 7 gives near 7, near 5, exact 5.
        std::vector<std::size_t> order(hits.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const std::int32_t la = hits[a]->placement().level, lb = hits[b]->placement().level;
            return la != lb ? la > lb : a > b;
        });
        for (std::size_t i : order)
            result.push_back(hits[i]);
    }

private:
    bool near(const MaterialObj& obj, const Shape& shape) const
    {
        const Box& s = m_square;
        // The corners are tested against the shape itself. A shape that lies between them holds
        // none, and then counts only if its presentation has take_by_box and its image box
        // overlaps the square.
        if (shape.contains(Point(s.left, s.bottom)) || shape.contains(Point(s.right, s.top)) ||
            shape.contains(Point(s.left, s.top)) || shape.contains(Point(s.right, s.bottom)))
            return true;
        if (!m_descriptions)
            return false;
        auto presentation = ObjsDataManager(m_descriptions).presentation_data(obj.current_presentation());
        if (!presentation || !presentation->take_by_box)
            return false;
        const Box image = shape.image_box();
        // The comparisons are strict, so boxes that merely share an edge do not overlap.
        return image.left < s.right && image.right > s.left && image.top < s.bottom && image.bottom > s.top;
    }

    // A reference, so the caller's pointer must outlive the visitor.
    const std::shared_ptr<ObjsDataManager::Data>& m_descriptions;
    Point m_point;
    bool m_first_only;
    Box m_square;
    std::shared_ptr<MaterialObj> m_exact;
    std::vector<std::shared_ptr<MaterialObj>> m_near;
};

} // namespace

SpatialIndex::SpatialIndex()
{
    // Capacity only; the table has no rows until rebuild adds them.
    m_rangers.reserve(3);
}

void SpatialIndex::clear()
{
    m_index.clear();
    m_rangers.clear();
}

const SpatialIndex::Ranger* SpatialIndex::ranger(std::size_t window, std::size_t plane) const
{
    if (window >= m_rangers.size() || plane >= m_rangers[window].size())
        return nullptr;
    return m_rangers[window][plane].get();
}

void SpatialIndex::drop(std::unordered_map<const MaterialObj*, Place>::iterator place)
{
    // The range structure goes first, because its handle is stored in the index entry that the
    // next statement destroys.
    m_rangers[place->second.window][static_cast<std::size_t>(place->second.plane)]->erase(
        place->second.handle);
    m_index.erase(place);
}

void SpatialIndex::erase(const MaterialObj* object)
{
    auto place = m_index.find(object);
    if (place != m_index.end())
        drop(place);
}

void SpatialIndex::rebuild(const std::list<std::shared_ptr<Obj>>& objects)
{
    // Every object met gets this number in seen; an entry that still has an older number at the
    // end was not in the list.
    const std::uint64_t pass = ++m_rebuilds;
    for (const auto& held : objects) {
        auto* obj = dynamic_cast<MaterialObj*>(held.get());
        if (!obj)
            continue;
        const std::uint32_t window = obj->placement().window_index;
        const std::int32_t plane = obj->placement().plane_index;
        const Box rect = obj->bounding_rect();
        const Ranger::Rect key{rect.left, rect.top, rect.right, rect.bottom};

        auto place = m_index.find(obj);
        if (place != m_index.end()) {
            const Place& p = place->second;
            const Ranger::Entry& filed =
                m_rangers[p.window][static_cast<std::size_t>(p.plane)]->entry(p.handle);
            // The index is keyed by address, and a new object can be created where a dead one was.
            // An expired entry under a live object's address therefore belongs to the earlier
            // object and must be replaced.
            if (p.window == window && p.plane == plane && !filed.value.expired() && filed.rect == key) {
                place->second.seen = pass;
                continue;
            }
            // Dropped before the checks below, so that an object which has lost its area or moved
            // to a missing plane ends up unfiled, not findable at its old rectangle.
            drop(place);
        }

        // The rectangle is (0, 0, 0, 0) for a window or plane the game lacks,
        // so the tables only grow to indices the game has.
        const Game* game = obj->game();
        if (plane < 0 || !game || window >= game->windows().size() ||
            static_cast<std::size_t>(plane) >= game->planes().size())
            continue;
        // Written as a negation so that a NaN width or height is refused as well.
        if (!(rect.width() > 0) || !(rect.height() > 0))
            continue;

        // Rows appear as needed: a first object in window 2 makes three rows, of which 0 and 1
        // stay empty.
        if (m_rangers.size() <= window)
            m_rangers.resize(window + std::size_t(1));
        auto& planes = m_rangers[window];
        // Fills the row without gaps, so plane 3 in an empty row creates 0 to 3 and find meets no
        // null structure there.
        while (planes.size() <= static_cast<std::size_t>(plane))
            planes.push_back(std::make_shared<Ranger>(1.0f));
        Ranger::Handle handle =
            planes[static_cast<std::size_t>(plane)]->insert(key, std::static_pointer_cast<MaterialObj>(held));
        m_index[obj] = Place{handle, window, plane, pass};
    }

    // Objects that have left the list leave the index too, so that nobody
    // who still holds one finds it again.
    for (auto it = m_index.begin(); it != m_index.end();) {
        // Taken before drop, which invalidates the iterator of the entry it removes but no other.
        auto next = std::next(it);
        if (it->second.seen != pass)
            drop(it);
        it = next;
    }
}

MaterialObjRefs SpatialIndex::find(const Game& game, const Point& point, bool first_only) const
{
    MaterialObjRefs result;
    const int i = game.windows().window_index(point);
    // The negative index is ruled out before the cast, which would turn it into a huge number.
    if (i < 0 || static_cast<std::size_t>(i) >= m_rangers.size())
        return result;
    const LevelWindow& window = game.windows().window(static_cast<unsigned>(i));
    const float side = objs_box_search_size.value();

    const auto& planes = m_rangers[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < planes.size(); ++j) {
        const Plane* plane = game.planes().plane(static_cast<unsigned>(j));
        if (!plane)
            break;
        // The query box lies around q, in the coordinates of plane j, while the visitor tests
        // shapes with the level point itself. With a side of 20 the box reaches 10 to each side of
        // q; for an exact search it shrinks to the point.
        const Point q = plane->from_level(window.from_level(point));
        const Ranger::Rect box = first_only ? Ranger::Rect{q.x, q.y, q.x, q.y}
                                            : Ranger::Rect{q.x - side / 2, q.y - side / 2,
                                                           q.x + side / 2, q.y + side / 2};
        HitVisitor visitor(game.objs_data(), point, side, first_only);
        planes[j]->query(box, visitor);
        visitor.append_result(result);
        // Lower plane numbers win: a hit here ends the search whatever levels later planes hold.
        if (first_only && visitor.has_exact())
            return result;
    }
    return result;
}

MaterialObjRefs SpatialIndex::find_all(const Game& game, const Point& point) const
{
    return find(game, point, false);
}

std::weak_ptr<MaterialObj> SpatialIndex::find_first(const Game& game, const Point& point) const
{
    // Holds one entry at most, since an exact search returns after the first plane with a hit.
    MaterialObjRefs found = find(game, point, true);
    return found.empty() ? std::weak_ptr<MaterialObj>() : found.front();
}

void SpatialIndex::write(nelvo::io::OStream& stream) const
{
    stream << std::uint8_t(0);
}

void SpatialIndex::read(nelvo::io::IStream& stream)
{
    std::uint8_t version = 0;
    stream >> version;
    clear();
}

} // namespace nelvo::brannoc::logic
