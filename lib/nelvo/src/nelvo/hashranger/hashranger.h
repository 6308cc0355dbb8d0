#pragma once
// A range structure over axis-aligned rectangles, for "which rectangles
// overlap this box" asked many times a frame over a set that changes little.
//
// Rectangles are filed in rows of height cell by the row of their top edge,
// and inside a row by their left edge (equal keys in the order inserted). A
// query widens the box by the largest width and height ever inserted, visits
// only the rows the widened box spans, in order, and inside a row jumps
// straight to the widened left edge:
//
//     HashRanger<float, int> ranger(1.0f);
//     auto handle = ranger.insert({0, 0, 10, 10}, 7);
//     ranger.query({5, 5, 6, 6}, [](const auto& entry) { use(entry.value); });
//     ranger.erase(handle);
//
// The rows lie in one array, sorted, with a directory of where each row
// starts; an entry's rectangle lies beside its key, so that a walk reads
// memory in order. Beside the rows, a coarse grid lists each rectangle in
// the buckets it touches: a small query (a point, a click) reads its one or
// few buckets, keeps what the walk would visit and visits it in the walk's
// order, so that the work it does does not grow with the count. A bucket's
// record holds its first entries, so that such a query reads one place
// before the entries it visits. Inserts and erases are noted at once and
// folded into the array by the next query (one merge for a whole frame's
// changes), which is why a query, though const, must not run on two
// threads at once, nor while another thread changes the structure.
//
// Rectangles must not hold NaN.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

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

    // Names one inserted rectangle until it is erased.
    class Handle {
    public:
        Handle() = default;
        friend bool operator==(Handle a, Handle b) { return a.m_slot == b.m_slot; }
        friend bool operator!=(Handle a, Handle b) { return a.m_slot != b.m_slot; }

    private:
        friend class HashRanger;
        explicit Handle(std::uint32_t slot) : m_slot(slot) {}
        std::uint32_t m_slot = none;
    };

    class Entries;

    explicit HashRanger(Coord cell) : m_cell(cell) {}

    // Files rect after the entries with an equal key.
    Handle insert(const Rect& rect, Value value)
    {
        if (rect.x1 - rect.x0 > m_max_width)
            m_max_width = rect.x1 - rect.x0;
        if (rect.y1 - rect.y0 > m_max_height)
            m_max_height = rect.y1 - rect.y0;
        std::uint32_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
            m_slots[slot] = Slot{Entry{std::move(value), rect}, true};
        } else {
            slot = static_cast<std::uint32_t>(m_slots.size());
            m_slots.push_back(Slot{Entry{std::move(value), rect}, true});
        }
        m_pending.push_back(slot);
        ++m_size;
        return Handle(slot);
    }

    void erase(Handle handle)
    {
        Slot& slot = m_slots[handle.m_slot];
        slot.live = false;
        slot.entry.value = Value();
        // The slot is taken again only once no filed item names it.
        m_retired.push_back(handle.m_slot);
        --m_size;
    }

    // Folds the changes made since the last query in now, as the next query
    // would.
    void settle() const { settle(false); }

    // The entry a handle names.
    const Entry& entry(Handle handle) const { return m_slots[handle.m_slot].entry; }

    // Calls visitor(const Entry&) for every entry whose rectangle overlaps
    // box: row by row from the top, inside a row by left edge. The visitor
    // must not insert or erase.
    template <class Visitor>
    void query(const Rect& box, Visitor&& visitor) const
    {
        settle(false);
        const Coord sx = box.x0 - m_max_width;
        const std::int32_t first_row = row_of(box.y0 - m_max_height);
        const std::int32_t last_row = row_of(box.y1);
        if (query_grid(box, sx, first_row, last_row, visitor))
            return;
        const std::int32_t* const numbers = m_row_numbers.data();
        const std::size_t rows = m_row_numbers.size();
        const std::size_t first = static_cast<std::size_t>(
            std::lower_bound(numbers, numbers + rows, first_row) - numbers);
        const std::size_t last = static_cast<std::size_t>(
            std::upper_bound(numbers + first, numbers + rows, last_row) - numbers);
        if (first == last)
            return;
        const std::size_t begin = m_row_begin[first], end = m_row_begin[last];
        if (end - begin <= (last - first) * short_rows) {
            // Short rows lie back to back in the order the walk takes them:
            // one pass over them, eight items at a time, finds the same
            // entries in the same order as skipping row by row would.
            const Item* const items = m_items.data();
            for (std::size_t base = begin; base < end; base += 8) {
                const std::size_t count = std::min<std::size_t>(8, end - base);
                unsigned hits = 0;
                for (std::size_t k = 0; k < count; ++k) {
                    const Item& item = items[base + k];
                    // Each test as 0 or 1, combined without branches.
                    const unsigned inside = unsigned(item.x >= sx) & unsigned(item.x < box.x1) &
                                            unsigned(item.x1 > box.x0) & unsigned(item.y1 > box.y0) &
                                            unsigned(item.y0 < box.y1);
                    hits |= inside << k;
                }
                for (; hits; hits &= hits - 1)
                    visit(items[base + static_cast<std::size_t>(lowest_bit(hits))], visitor);
            }
            return;
        }
        // Eight rows at a time, the rows that cannot hold a hit (all their
        // rectangles end above the box, or left of it) ruled out without a
        // branch each; the others walked in order.
        for (std::size_t base = first; base < last; base += 8) {
            const std::size_t count = std::min<std::size_t>(8, last - base);
            unsigned open = 0;
            for (std::size_t k = 0; k < count; ++k)
                open |= (unsigned(m_row_bottom[base + k] > box.y0) & unsigned(m_row_right[base + k] > box.x0)) << k;
            for (; open; open &= open - 1) {
                const std::size_t row = base + static_cast<std::size_t>(lowest_bit(open));
                walk_row(row, sx, box, visitor);
            }
        }
    }

    Coord cell() const { return m_cell; }
    // The largest width and height ever inserted; never lowered by erase.
    Coord max_width() const { return m_max_width; }
    Coord max_height() const { return m_max_height; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Every entry with its key, in key order.
    Entries entries() const
    {
        settle(true);
        return Entries(this);
    }

    // A view of the entries in key order; its elements show the key as
    // `first` and the entry as `second`.
    class Entries {
    public:
        struct Element {
            Key first;
            const Entry& second;
        };

        class iterator {
        public:
            using iterator_category = std::bidirectional_iterator_tag;
            using value_type = Element;
            using difference_type = std::ptrdiff_t;
            using pointer = const Element*;
            using reference = Element;

            iterator() = default;
            iterator(const iterator& other) : m_owner(other.m_owner), m_at(other.m_at) {}
            iterator& operator=(const iterator& other)
            {
                m_owner = other.m_owner;
                m_at = other.m_at;
                return *this;
            }

            Element operator*() const { return element(); }
            // Good until the iterator moves or dies.
            const Element* operator->() const
            {
                m_shown.reset();
                m_shown.emplace(element());
                return &*m_shown;
            }
            iterator& operator++() { ++m_at; return *this; }
            iterator operator++(int) { iterator old = *this; ++m_at; return old; }
            iterator& operator--() { --m_at; return *this; }
            iterator operator--(int) { iterator old = *this; --m_at; return old; }
            friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }
            friend bool operator!=(const iterator& a, const iterator& b) { return a.m_at != b.m_at; }

        private:
            friend class Entries;
            iterator(const HashRanger* owner, std::size_t at) : m_owner(owner), m_at(at) {}
            Element element() const
            {
                const Item& item = m_owner->m_items[m_at];
                return Element{Key{item.row, item.x}, m_owner->m_slots[item.slot].entry};
            }

            const HashRanger* m_owner = nullptr;
            std::size_t m_at = 0;
            mutable std::optional<Element> m_shown;
        };
        using const_iterator = iterator;

        iterator begin() const { return iterator(m_owner, 0); }
        iterator end() const { return iterator(m_owner, m_owner->m_items.size()); }
        std::size_t size() const { return m_owner->m_items.size(); }
        bool empty() const { return m_owner->m_items.empty(); }

    private:
        friend class HashRanger;
        explicit Entries(const HashRanger* owner) : m_owner(owner) {}
        const HashRanger* m_owner;
    };

private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    // Rows longer than this are searched for the left edge, shorter ones
    // walked.
    static constexpr std::ptrdiff_t linear_row = 8;
    // Rows of this many entries on average, or fewer, are filtered in one
    // pass rather than walked.
    static constexpr std::size_t short_rows = 8;

    // Sets of fewer rectangles than this are only walked.
    static constexpr std::size_t grid_minimum = 32;
    // A query that touches more buckets than this is walked instead.
    static constexpr std::int64_t grid_query_buckets = 4;
    // A rectangle that touches more buckets than this is listed apart, in
    // the list every grid query reads; with more such rectangles than
    // grid_apart, every query is walked.
    static constexpr std::int64_t grid_spread = 64;
    static constexpr std::size_t grid_apart = 32;
    // A bucket is cut into this many steps a side, and a rectangle listed
    // in it carries the steps it covers there (seven bits an edge, so that
    // all four compare at once).
    static constexpr std::int64_t grid_steps = 128;
    // A bucket's record: its count and where the rest of its list starts
    // in the overflow, then the first entries of its list, 128 bytes
    // together (64 where the lists are short on average), so that a small
    // query's one bucket is one read from memory rather than a directory
    // and then a list.
    static constexpr std::size_t wide_bucket = 16;
    static constexpr std::size_t narrow_bucket = 8;

    struct Slot {
        Entry entry;
        bool live;
    };
    // The grid steps an item covers, columns and rows (the bucket is the
    // step over grid_steps); the first column below zero marks an item
    // listed apart.
    struct Span {
        std::int32_t x0, x1, y0, y1;
    };
    // A rectangle as a bucket lists it: the steps it covers inside the
    // bucket (see packed_steps), and its slot. Eight bytes, so that most
    // buckets' lists fit their record: the exact test reads the slot's
    // rectangle, only for those whose steps meet the box's. (A record's
    // first is its count and the start of the rest in the overflow.)
    struct Listed {
        std::uint32_t steps;
        std::uint32_t slot;
    };
    // A hit of a query over several lists: its place in the items (the
    // walk's order) and its slot.
    struct Hit {
        std::uint32_t index;
        std::uint32_t slot;
    };
    // A rectangle listed apart from the buckets: what the walk tests, its
    // slot, and its place in the items.
    struct Candidate {
        Coord x, x1, y0, y1;
        std::int32_t row;
        std::uint32_t slot;
        std::uint32_t index;
    };
    // A filed rectangle: its key and its rectangle, and the slot of its entry.
    struct Item {
        Coord x, x1, y0, y1;
        std::int32_t row;
        std::uint32_t slot;
    };

    static int lowest_bit(unsigned bits)
    {
        int at = 0;
        while (!(bits & 1u)) {
            bits >>= 1;
            ++at;
        }
        return at;
    }

    // Visits the entries of one row that overlap box, from the start x on.
    template <class Visitor>
    void walk_row(std::size_t row, Coord sx, const Rect& box, Visitor& visitor) const
    {
        const Item* item = m_items.data() + m_row_begin[row];
        const Item* const end = m_items.data() + m_row_begin[row + 1];
        if (end - item > linear_row) {
            item = std::lower_bound(item, end, sx, [](const Item& i, Coord x) { return i.x < x; });
        } else {
            while (item != end && item->x < sx)
                ++item;
        }
        for (; item != end && item->x < box.x1; ++item) {
            if (item->x1 > box.x0 && item->y1 > box.y0 && item->y0 < box.y1)
                visit(*item, visitor);
        }
    }

    // Whether the walk visits the item for this box: its row among the rows
    // walked, its left edge from the start x to the box's right edge, and an
    // overlap on the other three edges.
    template <class T>
    static bool walked(const T& item, Coord sx, std::int32_t first_row, std::int32_t last_row, const Rect& box)
    {
        return item.row >= first_row && item.row <= last_row && item.x >= sx && item.x < box.x1 &&
               item.x1 > box.x0 && item.y1 > box.y0 && item.y0 < box.y1;
    }

    // The grid step of a coordinate, held inside the grid (held first, so
    // that the truncation is the floor). It never falls as the coordinate
    // rises, so a rectangle and a box that overlap cover overlapping steps.
    static std::int64_t step_of(Coord value, double origin, double scale, std::int64_t buckets)
    {
        const double at = (static_cast<double>(value) - origin) * scale;
        return static_cast<std::int64_t>(std::clamp(at, 0.0, static_cast<double>(buckets * grid_steps - 1)));
    }

    // A step as seen from inside one bucket: held to its first or last.
    static std::uint32_t local_step(std::int64_t step, std::int64_t bucket)
    {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(step - bucket * grid_steps, 0, grid_steps - 1));
    }

    // The steps a rectangle covers inside one bucket, packed so that one
    // subtraction compares the four edges with a box's (see meets): the left
    // and top steps as they are, the right and bottom ones turned over.
    static std::uint32_t packed_steps(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1)
    {
        constexpr std::uint32_t last = grid_steps - 1;
        return x0 | y0 << 8 | (last - x1) << 16 | (last - y1) << 24;
    }

    // Whether a listed rectangle's steps reach the box's on all four edges;
    // wanted is the box's right and bottom steps as they are and its left
    // and top ones turned over. Each byte of (wanted + 128) - steps keeps
    // its top bit when the rectangle's byte is not above the box's (both
    // below 128, no byte borrows from the next). A rectangle that overlaps
    // the box always meets it; the slot's rectangle has the last word.
    static bool meets(std::uint32_t wanted, std::uint32_t steps)
    {
        constexpr std::uint32_t tops = 0x80808080u;
        return (((wanted | tops) - steps) & tops) == tops;
    }

    // The box's side of meets, inside one bucket.
    std::uint32_t wanted_steps(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                               std::int64_t column, std::int64_t row) const
    {
        constexpr std::uint32_t last = grid_steps - 1;
        return local_step(x1, column) | local_step(y1, row) << 8 | (last - local_step(x0, column)) << 16 |
               (last - local_step(y0, row)) << 24;
    }

    // walked(), from the rectangle an entry was filed under.
    bool walked_rect(const Rect& r, Coord sx, std::int32_t first_row, std::int32_t last_row, const Rect& box) const
    {
        if (!(r.x0 >= sx && r.x0 < box.x1 && r.x1 > box.x0 && r.y1 > box.y0 && r.y0 < box.y1))
            return false;
        const std::int32_t row = row_of(r.y0);
        return row >= first_row && row <= last_row;
    }

    // Calls f(const Listed&) for a bucket's list, in order; returns its
    // length.
    template <class F>
    std::size_t for_listed(std::size_t bucket, F&& f) const
    {
        const Listed* const record = m_listed.data() + m_bucket_at + bucket * m_bucket_width;
        const std::size_t count = record->steps;
        const std::size_t held = std::min(count, m_bucket_width - 1);
        for (std::size_t k = 1; k <= held; ++k)
            f(record[k]);
        if (count > held) {
            const Listed* const rest = m_overflow.data() + record->slot;
            for (std::size_t k = 0; k < count - held; ++k)
                f(rest[k]);
        }
        return count;
    }

    // Visits what the walk visits for a box that touches a few buckets of
    // the grid, in the walk's order; false when the box is left to the walk.
    template <class Visitor>
    bool query_grid(const Rect& box, Coord sx, std::int32_t first_row, std::int32_t last_row,
                    Visitor& visitor) const
    {
        if (m_grid_scale == 0)
            return false;
        // A box with NaN overlaps nothing.
        if (box.x0 != box.x0 || box.y0 != box.y0 || box.x1 != box.x1 || box.y1 != box.y1)
            return true;
        const std::int64_t x0 = step_of(box.x0, m_grid_x, m_grid_scale, m_grid_columns);
        const std::int64_t x1 = step_of(box.x1, m_grid_x, m_grid_scale, m_grid_columns);
        const std::int64_t y0 = step_of(box.y0, m_grid_y, m_grid_scale, m_grid_rows);
        const std::int64_t y1 = step_of(box.y1, m_grid_y, m_grid_scale, m_grid_rows);
        const std::int64_t c0 = x0 / grid_steps, c1 = x1 / grid_steps;
        const std::int64_t r0 = y0 / grid_steps, r1 = y1 / grid_steps;
        // A box turned over still overlaps a rectangle that spans it, which
        // its buckets (none, from the first to the last) would not list.
        if (c1 < c0 || r1 < r0 || (c1 - c0 + 1) * (r1 - r0 + 1) > grid_query_buckets)
            return false;
        // A point or a box in one bucket, with nothing listed apart (most
        // clicks): that list is already in the walk's order and visited as
        // it is read, without gathering.
        if (r0 == r1 && c0 == c1 && m_everywhere.empty()) {
            const std::uint32_t wanted = wanted_steps(x0, y0, x1, y1, c0, r0);
            for_listed(static_cast<std::size_t>(r0 * m_grid_columns + c0), [&](const Listed& listed) {
                if (!meets(wanted, listed.steps))
                    return;
                const Slot& slot = m_slots[listed.slot];
                if (slot.live && walked_rect(slot.entry.rect, sx, first_row, last_row, box))
                    visitor(slot.entry);
            });
            return true;
        }
        m_hits.clear();
        int lists = 0;
        for (std::int64_t r = r0; r <= r1; ++r) {
            for (std::int64_t c = c0; c <= c1; ++c) {
                const std::uint32_t wanted = wanted_steps(x0, y0, x1, y1, c, r);
                const std::size_t listed = for_listed(static_cast<std::size_t>(r * m_grid_columns + c),
                                                      [&](const Listed& entry) {
                    if (meets(wanted, entry.steps) &&
                        walked_rect(m_slots[entry.slot].entry.rect, sx, first_row, last_row, box))
                        m_hits.push_back(Hit{m_slot_index[entry.slot], entry.slot});
                });
                lists += listed != 0;
            }
        }
        if (!m_everywhere.empty()) {
            for (const Candidate& candidate : m_everywhere)
                if (walked(candidate, sx, first_row, last_row, box))
                    m_hits.push_back(Hit{candidate.index, candidate.slot});
            ++lists;
        }
        // Each list is in the items' order; from several, a rectangle may
        // come twice.
        if (lists > 1) {
            std::sort(m_hits.begin(), m_hits.end(), [](const Hit& a, const Hit& b) { return a.index < b.index; });
            m_hits.erase(std::unique(m_hits.begin(), m_hits.end(),
                                     [](const Hit& a, const Hit& b) { return a.index == b.index; }),
                         m_hits.end());
        }
        for (const Hit& hit : m_hits) {
            const Slot& slot = m_slots[hit.slot];
            if (slot.live)
                visitor(slot.entry);
        }
        return true;
    }

    // Lists the items in the grid's buckets: a bucket about as wide as the
    // rectangles are on average (so that one touches a few), no more
    // buckets than twice the items.
    void build_grid() const
    {
        m_grid_scale = 0;
        m_everywhere.clear();
        const std::size_t count = m_items.size();
        if (count < grid_minimum)
            return;
        const auto finite = [](const Item& item) {
            return std::isfinite(static_cast<double>(item.x)) && std::isfinite(static_cast<double>(item.x1)) &&
                   std::isfinite(static_cast<double>(item.y0)) && std::isfinite(static_cast<double>(item.y1));
        };
        double left = 0, top = 0, right = 0, bottom = 0, widths = 0, heights = 0;
        std::size_t counted = 0;
        for (const Item& item : m_items) {
            if (!finite(item))
                continue;
            const double x0 = item.x, x1 = item.x1, y0 = item.y0, y1 = item.y1;
            if (counted == 0) {
                left = x0, right = x1, top = y0, bottom = y1;
            } else {
                left = std::min(left, x0), right = std::max(right, x1);
                top = std::min(top, y0), bottom = std::max(bottom, y1);
            }
            widths += std::max(0.0, x1 - x0);
            heights += std::max(0.0, y1 - y0);
            ++counted;
        }
        if (counted < grid_minimum)
            return;
        const double width = std::max(right - left, 0.0), height = std::max(bottom - top, 0.0);
        double edge = std::max(widths, heights) / static_cast<double>(counted);
        const double fewest = std::sqrt(width * height / (2.0 * static_cast<double>(counted)));
        edge = std::max(edge, fewest);
        if (!(edge > 0) || !std::isfinite(edge))
            edge = std::max({width, height, 1.0});
        const double scale = 1.0 / edge;
        const std::int64_t columns = std::min<std::int64_t>(static_cast<std::int64_t>(width * scale) + 1, 1 << 16);
        const std::int64_t rows = std::min<std::int64_t>(static_cast<std::int64_t>(height * scale) + 1, 1 << 16);
        if (columns * rows > 4 * static_cast<std::int64_t>(count) + 16)
            return;
        const double step_scale = scale * static_cast<double>(grid_steps);

        // Two passes: the count of each bucket, then the lists. Each item's
        // steps are worked out once.
        const std::size_t buckets = static_cast<std::size_t>(columns * rows);
        std::vector<std::uint32_t>& counts = m_bucket_fill;
        counts.assign(buckets, 0);
        m_spans.resize(count);
        std::size_t listed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Item& item = m_items[i];
            Span& span = m_spans[i];
            span.x0 = static_cast<std::int32_t>(step_of(item.x, left, step_scale, columns));
            span.x1 = static_cast<std::int32_t>(step_of(item.x1, left, step_scale, columns));
            span.y0 = static_cast<std::int32_t>(step_of(item.y0, top, step_scale, rows));
            span.y1 = static_cast<std::int32_t>(step_of(item.y1, top, step_scale, rows));
            const std::int64_t c0 = span.x0 / grid_steps, c1 = span.x1 / grid_steps;
            const std::int64_t r0 = span.y0 / grid_steps, r1 = span.y1 / grid_steps;
            // A rectangle turned over (its right edge left of its left one,
            // or its bottom above its top) lies in no bucket's span, yet a
            // box that spans it overlaps it: listed apart too.
            if (!finite(item) || item.x1 < item.x || item.y1 < item.y0 ||
                (c1 - c0 + 1) * (r1 - r0 + 1) > grid_spread) {
                span.x0 = -1;
                ++listed;
                continue;
            }
            for (std::int64_t r = r0; r <= r1; ++r)
                for (std::int64_t c = c0; c <= c1; ++c)
                    ++counts[static_cast<std::size_t>(r * columns + c)];
        }
        // Many rectangles in every query's list: the walk does better.
        if (listed > grid_apart)
            return;
        // The records, the first on a boundary of their size; each holds
        // its count and where its overflow starts.
        std::size_t entries = 0;
        for (const std::uint32_t n : counts)
            entries += n;
        const std::size_t record_width = entries > 4 * buckets ? wide_bucket : narrow_bucket;
        const std::size_t bytes = record_width * sizeof(Listed);
        m_listed.assign(buckets * record_width + record_width, Listed{0, 0});
        const auto address = reinterpret_cast<std::uintptr_t>(m_listed.data());
        m_bucket_at = (bytes - address % bytes) % bytes / sizeof(Listed);
        m_bucket_width = record_width;
        std::uint32_t overflow = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            Listed& record = m_listed[m_bucket_at + b * record_width];
            record.slot = overflow;
            if (counts[b] > record_width - 1)
                overflow += counts[b] - static_cast<std::uint32_t>(record_width - 1);
            counts[b] = 0;  // now the count filed so far
        }
        m_overflow.resize(overflow);
        m_slot_index.resize(m_slots.size());
        for (std::size_t i = 0; i < count; ++i) {
            const Item& item = m_items[i];
            m_slot_index[item.slot] = static_cast<std::uint32_t>(i);
            const Span& span = m_spans[i];
            if (span.x0 < 0) {
                m_everywhere.push_back(Candidate{item.x, item.x1, item.y0, item.y1, item.row, item.slot,
                                                 static_cast<std::uint32_t>(i)});
                continue;
            }
            const std::int64_t c0 = span.x0 / grid_steps, c1 = span.x1 / grid_steps;
            const std::int64_t r0 = span.y0 / grid_steps, r1 = span.y1 / grid_steps;
            for (std::int64_t r = r0; r <= r1; ++r) {
                const std::uint32_t y0 = local_step(span.y0, r), y1 = local_step(span.y1, r);
                for (std::int64_t c = c0; c <= c1; ++c) {
                    const std::uint32_t steps =
                        packed_steps(local_step(span.x0, c), y0, local_step(span.x1, c), y1);
                    const std::size_t bucket = static_cast<std::size_t>(r * columns + c);
                    Listed* const record = m_listed.data() + m_bucket_at + bucket * record_width;
                    const std::uint32_t at = counts[bucket]++;
                    if (at < record_width - 1)
                        record[1 + at] = Listed{steps, item.slot};
                    else
                        m_overflow[record->slot + at - (record_width - 1)] = Listed{steps, item.slot};
                    record->steps = at + 1;
                }
            }
        }
        m_grid_x = left;
        m_grid_y = top;
        m_grid_columns = columns;
        m_grid_rows = rows;
        m_grid_scale = step_scale;
    }

    template <class Visitor>
    void visit(const Item& item, Visitor& visitor) const
    {
        const Slot& slot = m_slots[item.slot];
        if (slot.live)
            visitor(slot.entry);
    }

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

    static bool key_less(const Item& a, const Item& b)
    {
        return a.row != b.row ? a.row < b.row : a.x < b.x;
    }

    // A 64-bit number that orders items as their keys do: the row, then
    // the left edge (-0 and +0 equal, as they compare).
    static std::uint64_t sort_key(const Item& item)
    {
        const std::uint64_t row = static_cast<std::uint32_t>(item.row) ^ 0x80000000u;
        std::uint32_t bits;
        const float x = static_cast<float>(item.x) + 0.0f;
        std::memcpy(&bits, &x, sizeof bits);
        bits = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
        return row << 32 | bits;
    }

    // Sorts the new items by key, keeping the order of equal keys.
    void sort_pending(std::vector<Item>& items) const
    {
        if constexpr (std::is_same_v<Coord, float>) {
            if (items.size() < 64) {
                std::stable_sort(items.begin(), items.end(), key_less);
                return;
            }
            // Least significant byte first: stable, and linear in the count.
            std::vector<std::uint64_t> keys(items.size()), keys_out(items.size());
            std::vector<Item> out(items.size());
            for (std::size_t i = 0; i < items.size(); ++i)
                keys[i] = sort_key(items[i]);
            for (unsigned shift = 0; shift < 64; shift += 8) {
                std::size_t counts[257] = {};
                for (std::uint64_t key : keys)
                    ++counts[((key >> shift) & 0xFF) + 1];
                if (counts[((keys[0] >> shift) & 0xFF) + 1] == keys.size())
                    continue;  // every key has the same byte here
                for (int b = 0; b < 256; ++b)
                    counts[b + 1] += counts[b];
                for (std::size_t i = 0; i < items.size(); ++i) {
                    const std::size_t to = counts[(keys[i] >> shift) & 0xFF]++;
                    out[to] = items[i];
                    keys_out[to] = keys[i];
                }
                items.swap(out);
                keys.swap(keys_out);
            }
        } else {
            std::stable_sort(items.begin(), items.end(), key_less);
        }
    }

    // Folds the inserts and erases made since the last query into the items;
    // with compact, drops erased items even when nothing was inserted.
    void settle(bool compact) const
    {
        if (m_pending.empty() && (!compact || m_retired.empty()) && m_settled)
            return;
        std::vector<Item> added;
        added.reserve(m_pending.size());
        for (std::uint32_t slot : m_pending) {
            const Slot& s = m_slots[slot];
            if (!s.live)
                continue;
            const Rect& r = s.entry.rect;
            added.push_back(Item{r.x0, r.x1, r.y0, r.y1, row_of(r.y0), slot});
        }
        m_pending.clear();
        if (added.size() > 1)
            sort_pending(added);

        m_spare.clear();
        m_spare.reserve(m_items.size() + added.size());
        auto live = [this](const Item& item) { return m_slots[item.slot].live; };
        auto old = m_items.begin();
        auto fresh = added.begin();
        // Earlier items first among equal keys: they were inserted first.
        while (old != m_items.end() || fresh != added.end()) {
            if (fresh == added.end() || (old != m_items.end() && !key_less(*fresh, *old))) {
                if (live(*old))
                    m_spare.push_back(*old);
                ++old;
            } else {
                m_spare.push_back(*fresh++);
            }
        }
        m_items.swap(m_spare);

        // The directory: each row's number, where it starts in the items
        // (and, last, where the items end), and the bottom and right edges
        // that none of its rectangles reach beyond.
        m_row_numbers.clear();
        m_row_begin.clear();
        m_row_bottom.clear();
        m_row_right.clear();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const Item& item = m_items[i];
            if (m_row_numbers.empty() || m_row_numbers.back() != item.row) {
                m_row_numbers.push_back(item.row);
                m_row_begin.push_back(static_cast<std::uint32_t>(i));
                m_row_bottom.push_back(item.y1);
                m_row_right.push_back(item.x1);
            } else {
                m_row_bottom.back() = std::max(m_row_bottom.back(), item.y1);
                m_row_right.back() = std::max(m_row_right.back(), item.x1);
            }
        }
        m_row_begin.push_back(static_cast<std::uint32_t>(m_items.size()));
        build_grid();
        m_settled = true;

        m_free.insert(m_free.end(), m_retired.begin(), m_retired.end());
        m_retired.clear();
    }

    std::vector<Slot> m_slots;
    mutable std::vector<std::uint32_t> m_free;  // slots to take again
    std::size_t m_size = 0;
    // Kept in order by the next query.
    mutable std::vector<Item> m_items;
    mutable std::vector<Item> m_spare;
    mutable std::vector<std::int32_t> m_row_numbers;
    mutable std::vector<std::uint32_t> m_row_begin;
    mutable std::vector<Coord> m_row_bottom;
    mutable std::vector<Coord> m_row_right;
    mutable bool m_settled = false;
    mutable std::vector<std::uint32_t> m_pending;  // slots inserted since, in order
    mutable std::vector<std::uint32_t> m_retired;  // slots erased since
    // The grid: its corner, steps per unit (0: no grid), its size in
    // buckets; the buckets' records (from m_bucket_at on) and the rest of
    // their lists; those in no bucket; each slot's place in the items; a
    // query's hits.
    mutable double m_grid_x = 0;
    mutable double m_grid_y = 0;
    mutable double m_grid_scale = 0;
    mutable std::int64_t m_grid_columns = 0;
    mutable std::int64_t m_grid_rows = 0;
    mutable std::vector<Listed> m_overflow;
    mutable std::vector<std::uint32_t> m_bucket_fill;
    mutable std::size_t m_bucket_at = 0;
    mutable std::size_t m_bucket_width = wide_bucket;
    mutable std::vector<Listed> m_listed;
    mutable std::vector<Candidate> m_everywhere;
    mutable std::vector<std::uint32_t> m_slot_index;
    mutable std::vector<Span> m_spans;
    mutable std::vector<Hit> m_hits;
    Coord m_cell;
    Coord m_max_width = 0;
    Coord m_max_height = 0;
};

} // namespace nelvo::hashranger
