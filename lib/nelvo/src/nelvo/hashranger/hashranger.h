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
// memory in order. Inserts and erases are noted at once and folded into the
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

    struct Slot {
        Entry entry;
        bool live;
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
    Coord m_cell;
    Coord m_max_width = 0;
    Coord m_max_height = 0;
};

} // namespace nelvo::hashranger
