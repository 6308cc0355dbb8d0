#include "nelvo/hashranger/hashranger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace hashranger_test {

using Ranger = nelvo::hashranger::HashRanger<float, int>;
using Rect = Ranger::Rect;

namespace {

std::vector<int> visited(const Ranger& ranger, const Rect& box)
{
    std::vector<int> values;
    ranger.query(box, [&](const Ranger::Entry& entry) { values.push_back(entry.value); });
    return values;
}

} // namespace

TEST(HashRanger, OverlapIsStrictOnEveryEdge)
{
    Ranger ranger(1.0f);
    ranger.insert({10, 10, 20, 20}, 1);
    struct Case {
        Rect box;
        bool found;
    };
    const Case cases[] = {
        {{15, 15, 16, 16}, true},   // inside
        {{0, 0, 10, 30}, false},    // touches the left edge
        {{20, 0, 30, 30}, false},   // touches the right edge
        {{0, 0, 30, 10}, false},    // touches the top edge
        {{0, 20, 30, 30}, false},   // touches the bottom edge
        {{19.5f, 19.5f, 25, 25}, true},
        {{15, 15, 15, 15}, true},   // a point box inside
        {{10, 15, 10, 15}, false},  // a point box on the left edge
        {{-100, -100, 100, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.x0 << "," << c.box.y0 << "," << c.box.x1 << "," << c.box.y1);
        EXPECT_EQ(visited(ranger, c.box), c.found ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST(HashRanger, WidensByTheLargestSizeAndKeepsEqualKeysInOrder)
{
    Ranger ranger(1.0f);
    auto wide = ranger.insert({-300, 0, 0.5f, 2}, 1);      // row 0, far left
    ranger.insert({-2, -50, 3, 5}, 2);                      // row -50: starts far above
    ranger.insert({0, 0, 1, 1}, 3);
    ranger.insert({0, 0, 1, 1}, 4);                         // an equal key goes after
    EXPECT_EQ(ranger.max_width(), 300.5f);
    EXPECT_EQ(ranger.max_height(), 55.0f);
    EXPECT_EQ(visited(ranger, {0.25f, 0.25f, 0.25f, 0.25f}), (std::vector<int>{2, 1, 3, 4}));

    // Erasing does not lower the widening.
    ranger.erase(wide);
    EXPECT_EQ(ranger.size(), 3u);
    EXPECT_EQ(ranger.max_width(), 300.5f);
    EXPECT_EQ(visited(ranger, {0.25f, 0.25f, 0.25f, 0.25f}), (std::vector<int>{2, 3, 4}));

    // Rows are truncated towards zero: -0.5 and 0.5 share row 0.
    Ranger rows(1.0f);
    rows.insert({0, -0.5f, 1, 0.2f}, 5);
    rows.insert({0, 0.5f, 1, 0.8f}, 6);
    EXPECT_EQ(rows.entries().begin()->first.row, 0);
    EXPECT_EQ(std::next(rows.entries().begin())->first.row, 0);
    EXPECT_EQ(visited(rows, {0.1f, -0.4f, 0.2f, 0.6f}), (std::vector<int>{5, 6}));
}

TEST(HashRanger, FarAndInfiniteCoordinatesLandInTheOuterRows)
{
    Ranger ranger(1.0f);
    ranger.insert({0, 3e10f, 1, 3.1e10f}, 1);
    ranger.insert({0, -INFINITY, 1, 0.5f}, 2);
    EXPECT_EQ(ranger.entries().begin()->first.row, INT32_MIN);
    EXPECT_EQ(std::prev(ranger.entries().end())->first.row, INT32_MAX);
    EXPECT_EQ(visited(ranger, {0.5f, 0, 0.6f, 0.1f}), (std::vector<int>{2}));
    EXPECT_EQ(visited(ranger, {0.5f, 3.05e10f, 0.6f, 3.05e10f}), (std::vector<int>{1}));
    EXPECT_TRUE(visited(ranger, {0.5f, NAN, 0.6f, 1}).empty());
}

TEST(HashRanger, RandomQueriesAgreeWithABruteForceScan)
{
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> position(-200, 1200);
    std::uniform_real_distribution<float> size(0, 80);
    std::uniform_real_distribution<float> box_size(0, 40);
    for (float cell : {1.0f, 16.0f}) {
        Ranger ranger(cell);
        std::vector<std::pair<Rect, Ranger::Handle>> rects;
        for (int i = 0; i < 600; ++i) {
            const float x = position(random), y = position(random);
            // Some rectangles are far wider than the others.
            const float w = i % 50 == 0 ? 400 : size(random);
            Rect r{x, y, x + w, y + size(random)};
            rects.emplace_back(r, ranger.insert(r, i));
        }
        // Erase every fifth: queries must forget them.
        std::vector<bool> live(rects.size(), true);
        for (std::size_t i = 0; i < rects.size(); i += 5) {
            ranger.erase(rects[i].second);
            live[i] = false;
        }
        for (int q = 0; q < 1000; ++q) {
            const float x = position(random), y = position(random);
            const float w = q % 10 == 0 ? 0 : box_size(random), h = q % 10 == 0 ? 0 : box_size(random);
            const Rect box{x, y, x + w, y + h};
            // A point box (every tenth) finds what holds it with every edge
            // open, by the same formula.
            std::vector<int> expected;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const Rect& r = rects[i].first;
                if (live[i] && r.x0 < box.x1 && r.x1 > box.x0 && r.y0 < box.y1 && r.y1 > box.y0)
                    expected.push_back(static_cast<int>(i));
            }
            std::vector<int> found = visited(ranger, box);
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, expected) << "query " << q << " cell " << cell;
        }
    }
}

namespace {

// The walk as a plain ordered multimap does it: the first entry not less than
// (first row, start x), then entry by entry, jumping to the start x of a row
// when short of it and to the next row when past the box.
class ReferenceWalk {
public:
    using Key = std::pair<std::int32_t, float>;
    using Entries = std::multimap<Key, std::pair<int, Rect>>;

    Entries::iterator insert(const Rect& r, int value)
    {
        m_width = std::max(m_width, r.x1 - r.x0);
        m_height = std::max(m_height, r.y1 - r.y0);
        return m_entries.insert({Key{row(r.y0), r.x0}, {value, r}});
    }
    void erase(Entries::iterator at) { m_entries.erase(at); }
    const Entries& entries() const { return m_entries; }

    std::vector<int> query(const Rect& box) const
    {
        std::vector<int> found;
        const float sx = box.x0 - m_width;
        const std::int32_t last = row(box.y1);
        auto it = m_entries.lower_bound(Key{row(box.y0 - m_height), sx});
        while (it != m_entries.end() && it->first.first <= last) {
            if (it->first.second < sx) {
                it = m_entries.lower_bound(Key{it->first.first, sx});
                continue;
            }
            if (!(it->first.second < box.x1)) {
                it = m_entries.lower_bound(Key{it->first.first + 1, sx});
                continue;
            }
            const Rect& r = it->second.second;
            if (r.x1 > box.x0 && r.y1 > box.y0 && r.y0 < box.y1)
                found.push_back(it->second.first);
            ++it;
        }
        return found;
    }

private:
    static std::int32_t row(float y) { return static_cast<std::int32_t>(y); }  // cell 1, small values
    Entries m_entries;
    float m_width = 0, m_height = 0;
};

} // namespace

// Inserts, erases and queries interleaved, many rectangles sharing rows and
// left edges: every query visits the same entries in the same order as the
// plain walk.
TEST(HashRanger, VisitsInTheWalksOrderThroughInsertsAndErases)
{
    std::mt19937 random(77u);
    std::uniform_int_distribution<int> coarse(-40, 400);  // whole numbers: many equal keys
    std::uniform_int_distribution<int> side(1, 30);
    std::uniform_int_distribution<int> action(0, 9);
    Ranger ranger(1.0f);
    ReferenceWalk reference;
    struct Live {
        Ranger::Handle ours;
        ReferenceWalk::Entries::iterator theirs;
    };
    std::vector<Live> live;
    int next_value = 0;
    for (int step = 0; step < 4000; ++step) {
        const int what = action(random);
        if (what < 5 || live.empty()) {
            const float x = static_cast<float>(coarse(random)), y = static_cast<float>(coarse(random));
            const float w = step % 97 == 0 ? 250.0f : static_cast<float>(side(random));
            const Rect r{x, y, x + w, y + static_cast<float>(side(random))};
            live.push_back({ranger.insert(r, next_value), reference.insert(r, next_value)});
            ++next_value;
        } else if (what < 7) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random);
            ranger.erase(live[at].ours);
            reference.erase(live[at].theirs);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            const float x = static_cast<float>(coarse(random)) + 0.5f;
            const float y = static_cast<float>(coarse(random)) + 0.5f;
            const float s = what == 9 ? 0.0f : 5.0f;
            const Rect box{x, y, x + s, y + s};
            ASSERT_EQ(visited(ranger, box), reference.query(box)) << "step " << step;
        }
    }
    EXPECT_EQ(ranger.size(), live.size());
    // The entries in key order, equal keys in the order inserted.
    std::vector<int> listed;
    for (auto it = ranger.entries().begin(); it != ranger.entries().end(); ++it)
        listed.push_back(it->second.value);
    std::vector<int> expected;
    for (const auto& [key, entry] : reference.entries())
        expected.push_back(entry.first);
    EXPECT_EQ(listed, expected);
}

// Sets large enough for the bucket grid: points, small boxes (read from
// their buckets) and large ones (walked) visit what the plain walk visits,
// in its order: first with every rectangle in the buckets (a point reads
// its one bucket as it stands), then with huge rectangles listed apart from
// the buckets, one reaching to infinity, and then with so many huge ones
// that the grid is given up; through inserts and erases.
TEST(HashRanger, LargeSetsVisitInTheWalksOrder)
{
    std::mt19937 random(20261216u);
    std::uniform_int_distribution<int> coarse(0, 2000);
    std::uniform_int_distribution<int> side(1, 40);
    for (int huge_every : {0, 400, 20}) {
        SCOPED_TRACE(huge_every);
        Ranger ranger(1.0f);
        ReferenceWalk reference;
        std::vector<std::pair<Ranger::Handle, ReferenceWalk::Entries::iterator>> live;
        const auto add = [&](int value) {
            const float x = static_cast<float>(coarse(random)), y = static_cast<float>(coarse(random));
            float w = static_cast<float>(side(random)), h = static_cast<float>(side(random));
            if (huge_every != 0 && value % huge_every == 0)
                w = 1500, h = 300;
            if (huge_every != 0 && value == 7)
                w = INFINITY;
            const Rect r{x, y, x + w, y + h};
            live.emplace_back(ranger.insert(r, value), reference.insert(r, value));
        };
        int value = 0;
        for (; value < 3000; ++value)
            add(value);
        for (int round = 0; round < 3; ++round) {
            for (int q = 0; q < 300; ++q) {
                const float x = static_cast<float>(coarse(random)) + 0.5f;
                const float y = static_cast<float>(coarse(random)) + 0.5f;
                const float s = q % 3 == 0 ? 0.0f : q % 3 == 1 ? 12.0f : 400.0f;
                const Rect box{x, y, x + s, y + s};
                ASSERT_EQ(visited(ranger, box), reference.query(box)) << "round " << round << " query " << q;
            }
            // Some go, some come: the next query folds them in.
            for (int k = 0; k < 200; ++k) {
                const std::size_t at = std::uniform_int_distribution<std::size_t>(0, live.size() - 1)(random);
                ranger.erase(live[at].first);
                reference.erase(live[at].second);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            }
            for (int k = 0; k < 150; ++k)
                add(value++);
        }
    }
}

// A rectangle turned over (its right edge left of its left one) overlaps a
// box that spans it, by the same strict formula, and a box turned over a
// rectangle that spans it; in a set large enough for the bucket grid, the
// small box finds it, as the walk does.
TEST(HashRanger, TurnedOverRectanglesAndBoxesAreFoundInLargeSets)
{
    std::mt19937 random(5150u);
    std::uniform_int_distribution<int> coarse(0, 1000);
    std::uniform_int_distribution<int> side(1, 40);
    std::uniform_int_distribution<int> narrow(4, 8);
    Ranger ranger(1.0f);
    ReferenceWalk reference;
    for (int value = 0; value < 1000; ++value) {
        const float x = static_cast<float>(coarse(random)), y = static_cast<float>(coarse(random));
        const Rect r{x, y, x + static_cast<float>(side(random)), y + static_cast<float>(side(random))};
        ranger.insert(r, value);
        reference.insert(r, value);
    }
    // Boxes turned over, half a unit inside the left and right edges of
    // the first rectangles.
    for (const auto& [key, entry] : reference.entries()) {
        const Rect& r = entry.second;
        if (r.x1 - r.x0 < 2)
            continue;
        const Rect box{r.x1 - 0.5f, r.y0 + 0.5f, r.x0 + 0.5f, r.y0 + 1};
        const std::vector<int> found = visited(ranger, box);
        EXPECT_NE(std::find(found.begin(), found.end(), entry.first), found.end()) << entry.first;
        EXPECT_EQ(found, reference.query(box)) << entry.first;
    }
    std::vector<std::pair<Rect, int>> turned;
    for (int value = 1000; value < 1030; ++value) {
        const float x = static_cast<float>(coarse(random)) + 10, y = static_cast<float>(coarse(random));
        const Rect r{x, y, x - static_cast<float>(narrow(random)), y + 2};
        ranger.insert(r, value);
        reference.insert(r, value);
        turned.emplace_back(r, value);
    }
    for (const auto& [r, value] : turned) {
        // Half a unit past its right and left edges, inside its height.
        const Rect box{r.x1 - 0.5f, r.y0 + 0.5f, r.x0 + 0.5f, r.y0 + 1};
        const std::vector<int> found = visited(ranger, box);
        EXPECT_NE(std::find(found.begin(), found.end(), value), found.end()) << value;
        EXPECT_EQ(found, reference.query(box)) << value;
    }
}

// Sets sparse and dense (short lists and long ones in the buckets), each
// with a pile of rectangles over one spot, far more than a bucket holds at
// hand: points and small boxes at the pile and anywhere visit what the
// walk visits, in its order.
TEST(HashRanger, CrowdedBucketsVisitInTheWalksOrder)
{
    struct Case {
        int count;
        int side;  // of the square the rectangles lie in
        int smallest, largest;
    };
    const Case cases[] = {{3000, 2000, 1, 40}, {3000, 1700, 10, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        std::mt19937 random(31337u);
        std::uniform_int_distribution<int> coarse(0, c.side);
        std::uniform_int_distribution<int> size(c.smallest, c.largest);
        Ranger ranger(1.0f);
        ReferenceWalk reference;
        for (int value = 0; value < c.count; ++value) {
            const float x = static_cast<float>(coarse(random)), y = static_cast<float>(coarse(random));
            const Rect r{x, y, x + static_cast<float>(size(random)), y + static_cast<float>(size(random))};
            ranger.insert(r, value);
            reference.insert(r, value);
        }
        // The pile: 100 rectangles around (500.5, 500.5), each holding it.
        std::uniform_int_distribution<int> reach(1, 8);
        for (int value = c.count; value < c.count + 100; ++value) {
            const Rect r{static_cast<float>(500 - reach(random)), static_cast<float>(500 - reach(random)),
                         static_cast<float>(501 + reach(random)), static_cast<float>(501 + reach(random))};
            ranger.insert(r, value);
            reference.insert(r, value);
        }
        const std::vector<int> at_pile = visited(ranger, Rect{500.5f, 500.5f, 500.5f, 500.5f});
        EXPECT_GE(at_pile.size(), 100u);
        EXPECT_EQ(at_pile, reference.query(Rect{500.5f, 500.5f, 500.5f, 500.5f}));
        std::uniform_real_distribution<float> near(490, 512);
        for (int q = 0; q < 400; ++q) {
            const bool pile = q % 2 == 0;
            const float x = pile ? near(random) : static_cast<float>(coarse(random)) + 0.5f;
            const float y = pile ? near(random) : static_cast<float>(coarse(random)) + 0.5f;
            const float s = q % 4 < 2 ? 0.0f : 6.0f;
            const Rect box{x, y, x + s, y + s};
            ASSERT_EQ(visited(ranger, box), reference.query(box)) << "query " << q;
        }
    }
}

} // namespace hashranger_test
