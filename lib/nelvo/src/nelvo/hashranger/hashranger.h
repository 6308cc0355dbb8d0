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
// order, so that its cost does not grow with the count. Inserts and erases are noted at once and folded into the
// array by the next query (one merge for a whole frame's changes), which is
// why a query, though const, must not run on two threads at once, nor while
// another thread changes the structure.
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

    struct Slot {
        Entry entry;
        bool live;
    };
    // The buckets an item touches, columns and rows.
    struct Span {
        std::int32_t c0, c1, r0, r1;
    };
    // A rectangle as a bucket lists it: what the walk tests, its slot, and
    // its place in the items (the walk's order).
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

    // The bucket column or row of a coordinate, held inside the grid (held
    // first, so that the truncation is the floor).
    static std::int64_t bucket_of(Coord value, double origin, double scale, std::int64_t count)
    {
        const double at = (static_cast<double>(value) - origin) * scale;
        return static_cast<std::int64_t>(std::clamp(at, 0.0, static_cast<double>(count - 1)));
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
        const std::int64_t c0 = bucket_of(box.x0, m_grid_x, m_grid_scale, m_grid_columns);
        const std::int64_t c1 = bucket_of(box.x1, m_grid_x, m_grid_scale, m_grid_columns);
        const std::int64_t r0 = bucket_of(box.y0, m_grid_y, m_grid_scale, m_grid_rows);
        const std::int64_t r1 = bucket_of(box.y1, m_grid_y, m_grid_scale, m_grid_rows);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > grid_query_buckets)
            return false;
        // A point or a box in one bucket, with nothing listed apart (most
        // clicks): that list is already in the walk's order and visited as
        // it is read, without gathering.
        if (r0 == r1 && c0 == c1 && m_everywhere.empty()) {
            const std::size_t bucket = static_cast<std::size_t>(r0 * m_grid_columns + c0);
            const Candidate* from = m_candidates.data() + m_bucket_begin[bucket];
            const Candidate* const to = m_candidates.data() + m_bucket_begin[bucket + 1];
            for (; from != to; ++from) {
                if (walked(*from, sx, first_row, last_row, box)) {
                    const Slot& slot = m_slots[from->slot];
                    if (slot.live)
                        visitor(slot.entry);
                }
            }
            return true;
        }
        m_hits.clear();
        const auto gather = [&](const Candidate* from, const Candidate* to) {
            for (; from != to; ++from)
                if (walked(*from, sx, first_row, last_row, box))
                    m_hits.push_back(*from);
        };
        int lists = 0;
        for (std::int64_t r = r0; r <= r1; ++r) {
            for (std::int64_t c = c0; c <= c1; ++c) {
                const std::size_t bucket = static_cast<std::size_t>(r * m_grid_columns + c);
                const std::uint32_t begin = m_bucket_begin[bucket], end = m_bucket_begin[bucket + 1];
                if (begin != end) {
                    gather(m_candidates.data() + begin, m_candidates.data() + end);
                    ++lists;
                }
            }
        }
        if (!m_everywhere.empty()) {
            gather(m_everywhere.data(), m_everywhere.data() + m_everywhere.size());
            ++lists;
        }
        // Each list is in the items' order; from several, a rectangle may
        // come twice.
        if (lists > 1) {
            std::sort(m_hits.begin(), m_hits.end(),
                      [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
            m_hits.erase(std::unique(m_hits.begin(), m_hits.end(),
                                     [](const Candidate& a, const Candidate& b) { return a.index == b.index; }),
                         m_hits.end());
        }
        for (const Candidate& hit : m_hits) {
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
        m_bucket_begin.clear();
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

        // Two passes: the count of each bucket, then the lists. Each item's
        // buckets are worked out once; the first column of none marks one
        // listed apart.
        std::vector<std::uint32_t>& begin = m_bucket_begin;
        begin.assign(static_cast<std::size_t>(columns * rows) + 1, 0);
        m_spans.resize(count);
        std::size_t listed = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Item& item = m_items[i];
            const std::int64_t c0 = bucket_of(item.x, left, scale, columns);
            const std::int64_t c1 = bucket_of(item.x1, left, scale, columns);
            const std::int64_t r0 = bucket_of(item.y0, top, scale, rows);
            const std::int64_t r1 = bucket_of(item.y1, top, scale, rows);
            Span& span = m_spans[i];
            if (!finite(item) || (c1 - c0 + 1) * (r1 - r0 + 1) > grid_spread) {
                span.c0 = -1;
                ++listed;
                continue;
            }
            span = Span{std::int32_t(c0), std::int32_t(c1), std::int32_t(r0), std::int32_t(r1)};
            for (std::int64_t r = r0; r <= r1; ++r)
                for (std::int64_t c = c0; c <= c1; ++c)
                    ++begin[static_cast<std::size_t>(r * columns + c) + 1];
        }
        // Many rectangles in every query's list: the walk does better.
        if (listed > grid_apart) {
            begin.clear();
            return;
        }
        for (std::size_t b = 1; b < begin.size(); ++b)
            begin[b] += begin[b - 1];
        // Grown only: what lies past the lists is never read.
        if (m_candidates.size() < begin.back())
            m_candidates.resize(begin.back());
        std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            const Item& item = m_items[i];
            const Candidate candidate{item.x, item.x1, item.y0, item.y1, item.row, item.slot,
                                      static_cast<std::uint32_t>(i)};
            const Span& span = m_spans[i];
            if (span.c0 < 0) {
                m_everywhere.push_back(candidate);
                continue;
            }
            for (std::int64_t r = span.r0; r <= span.r1; ++r)
                for (std::int64_t c = span.c0; c <= span.c1; ++c)
                    m_candidates[next[static_cast<std::size_t>(r * columns + c)]++] = candidate;
        }
        m_grid_x = left;
        m_grid_y = top;
        m_grid_columns = columns;
        m_grid_rows = rows;
        m_grid_scale = scale;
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
    // The grid: its corner, buckets per unit (0: no grid), its size; where
    // each bucket's candidates start (the last: where they end); those in no
    // bucket; a query's hits.
    mutable double m_grid_x = 0;
    mutable double m_grid_y = 0;
    mutable double m_grid_scale = 0;
    mutable std::int64_t m_grid_columns = 0;
    mutable std::int64_t m_grid_rows = 0;
    mutable std::vector<std::uint32_t> m_bucket_begin;
    mutable std::vector<Candidate> m_candidates;
    mutable std::vector<Candidate> m_everywhere;
    mutable std::vector<Span> m_spans;
    mutable std::vector<Candidate> m_hits;
    Coord m_cell;
    Coord m_max_width = 0;
    Coord m_max_height = 0;
};

} // namespace nelvo::hashranger
