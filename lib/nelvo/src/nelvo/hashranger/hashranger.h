#pragma once
// A range structure over axis-aligned rectangles, for "which rectangles
// overlap this box" asked many times a frame over a set that changes little.
//
// Rectangles are filed in rows of height cell by the row of their top edge,
// and inside a row by their left edge. A query widens the box by the largest
// width and height ever inserted, visits only the rows the widened box spans
// and, inside a row, jumps straight to the widened left edge:
//
//     HashRanger<float, int> ranger(1.0f);
//     auto handle = ranger.insert({0, 0, 10, 10}, 7);
//     ranger.query({5, 5, 6, 6}, [](const auto& entry) { use(entry.value); });
//     ranger.erase(handle);
//
// Rectangles must not hold NaN.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

namespace nelvo::hashranger {

template <class Coord, class Value>
class HashRanger {
public:
    // Left, top, right, bottom; a rectangle overlaps a box when the two
    // share an inner point (touching edges do not count).
    struct Rect {
        Coord x0, y0, x1, y1;

        friend bool operator==(const Rect& a, const Rect& b)
        {
            return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
        }
        friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
    };

    struct Key {
        std::int32_t row;
        Coord x;

        friend bool operator<(const Key& a, const Key& b)
        {
            return a.row != b.row ? a.row < b.row : a.x < b.x;
        }
    };

    struct Entry {
        Value value;
        Rect rect;
    };

    using Entries = std::multimap<Key, Entry>;
    // Names one inserted rectangle until it is erased.
    using Handle = typename Entries::iterator;

    explicit HashRanger(Coord cell) : m_cell(cell) {}

    // Files rect after the entries with an equal key.
    Handle insert(const Rect& rect, Value value)
    {
        if (rect.x1 - rect.x0 > m_max_width)
            m_max_width = rect.x1 - rect.x0;
        if (rect.y1 - rect.y0 > m_max_height)
            m_max_height = rect.y1 - rect.y0;
        return m_entries.insert(Stored(Key{row_of(rect.y0), rect.x0}, Entry{std::move(value), rect}));
    }

    void erase(Handle handle) { m_entries.erase(handle); }

    // Calls visitor(const Entry&) for every entry whose rectangle overlaps
    // box. The visitor must not insert or erase.
    template <class Visitor>
    void query(const Rect& box, Visitor&& visitor) const
    {
        const Coord sx = box.x0 - m_max_width;
        const std::int32_t first_row = row_of(box.y0 - m_max_height);
        const std::int32_t last_row = row_of(box.y1);
        auto it = m_entries.lower_bound(Key{first_row, sx});
        while (it != m_entries.end()) {
            const std::int32_t row = it->first.row;
            if (row > last_row)
                break;
            if (it->first.x < sx) {
                it = m_entries.lower_bound(Key{row, sx});
                continue;
            }
            if (!(it->first.x < box.x1)) {
                if (row >= last_row)
                    break;
                it = m_entries.lower_bound(Key{row + 1, sx});
                continue;
            }
            const Entry& entry = it->second;
            ++it;
            if (entry.rect.x1 > box.x0 && entry.rect.y1 > box.y0 && entry.rect.y0 < box.y1)
                visitor(entry);
        }
    }

    Coord cell() const { return m_cell; }
    // The largest width and height ever inserted; never lowered by erase.
    Coord max_width() const { return m_max_width; }
    Coord max_height() const { return m_max_height; }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const Entries& entries() const { return m_entries; }

private:
    using Stored = std::pair<const Key, Entry>;

    // The row of a coordinate, truncated towards zero and held inside the
    // 32-bit range, so that far-away or infinite coordinates still land in a
    // row instead of overflowing the conversion.
    std::int32_t row_of(Coord value) const
    {
        const auto row = value / m_cell;
        constexpr auto low = std::numeric_limits<std::int32_t>::min();
        constexpr auto high = std::numeric_limits<std::int32_t>::max();
        if (!(row > static_cast<decltype(row)>(low)))
            return low;
        if (!(row < static_cast<decltype(row)>(high)))
            return high;
        return static_cast<std::int32_t>(row);
    }

    Entries m_entries;
    Coord m_cell;
    Coord m_max_width = 0;
    Coord m_max_height = 0;
};

} // namespace nelvo::hashranger
