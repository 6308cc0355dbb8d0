// The hash ranger against Boost.Geometry's R-tree on the same rectangles
// (objects of a scrolling level) and 2,000 point queries (clicks and the
// hover test), at 1,000, 10,000 and 100,000 rectangles of the same density:
// the level grows with the count (3,200 × 1,200 for 2,000, the same shape).
// Set "…/ours" beside "…/rtree" (items a second; above 1, ours is faster).
// Beside them, the 100,000 query with its data in the cache and what one
// read from memory costs at the sizes of the ranger's grid, so that a
// query's cost at 100,000 can be parted into the code's and the memory's.
#include "nelvo/hashranger/hashranger.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Ranger = nelvo::hashranger::HashRanger<float, int>;
using BgPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BgBox = bg::model::box<BgPoint>;
using BgValue = std::pair<BgBox, int>;

constexpr int queries = 2000;

struct Data {
    std::vector<Ranger::Rect> rects;
    std::vector<Ranger::Rect> queries;
};

// A level of count objects of 10 to 120 units and a few wide ones (floors,
// shelves), 1,920 square units an object; queries are points inside it.
const Data& data(int count)
{
    static std::map<int, Data> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    Data& d = made[count];
    const float scale = std::sqrt(float(count) / 2000.0f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 3200 * scale), y(0, 1200 * scale), side(10, 120);
    for (int i = 0; i < count; ++i) {
        const float x0 = x(random), y0 = y(random);
        const float w = i % 100 == 0 ? 600 : side(random);
        d.rects.push_back({x0, y0, x0 + w, y0 + side(random)});
    }
    for (int i = 0; i < queries; ++i) {
        const float px = x(random), py = y(random);
        d.queries.push_back({px, py, px, py});
    }
    return d;
}

BgBox to_box(const Ranger::Rect& r)
{
    return BgBox(BgPoint(r.x0, r.y0), BgPoint(r.x1, r.y1));
}

template <int count>
void BM_RebuildOurs(benchmark::State& state)
{
    const Data& d = data(count);
    for (auto _ : state) {
        Ranger ranger(1.0f);
        for (int i = 0; i < count; ++i)
            ranger.insert(d.rects[static_cast<std::size_t>(i)], i);
        // Inserts are folded in by the next query: that work is the
        // rebuild's too.
        ranger.settle();
        benchmark::DoNotOptimize(ranger.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <int count>
void BM_RebuildRtree(benchmark::State& state)
{
    const Data& d = data(count);
    for (auto _ : state) {
        bgi::rtree<BgValue, bgi::quadratic<16>> tree;
        for (int i = 0; i < count; ++i)
            tree.insert(BgValue(to_box(d.rects[static_cast<std::size_t>(i)]), i));
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <int count>
void BM_RebuildRtreePacked(benchmark::State& state)
{
    const Data& d = data(count);
    std::vector<BgValue> values;
    for (int i = 0; i < count; ++i)
        values.emplace_back(to_box(d.rects[static_cast<std::size_t>(i)]), i);
    for (auto _ : state) {
        bgi::rtree<BgValue, bgi::quadratic<16>> tree(values.begin(), values.end());
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <int count>
void BM_QueryOurs(benchmark::State& state)
{
    const Data& d = data(count);
    Ranger ranger(1.0f);
    for (int i = 0; i < count; ++i)
        ranger.insert(d.rects[static_cast<std::size_t>(i)], i);
    // Filed before the clock starts, as the R-tree's inserts are: the
    // rebuild benchmarks time that work.
    ranger.settle();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& box : d.queries)
            ranger.query(box, [&](const Ranger::Entry& entry) { hits += entry.value >= 0; });
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries);
}

// Whether both sides find the same rectangles for every query (in their
// own orders): ours leaves out rectangles that only touch a point, the
// R-tree counts them, which random points never meet, but a change to
// either side or to the data would make the comparison unfair unseen.
template <class Tree>
bool same_results(const Data& d, const Tree& tree)
{
    Ranger ranger(1.0f);
    for (std::size_t i = 0; i < d.rects.size(); ++i)
        ranger.insert(d.rects[i], static_cast<int>(i));
    std::vector<int> ours;
    std::vector<BgValue> theirs;
    for (const auto& box : d.queries) {
        ours.clear();
        theirs.clear();
        ranger.query(box, [&](const Ranger::Entry& entry) { ours.push_back(entry.value); });
        tree.query(bgi::intersects(to_box(box)), std::back_inserter(theirs));
        std::vector<int> values;
        for (const BgValue& value : theirs)
            values.push_back(value.second);
        std::sort(ours.begin(), ours.end());
        std::sort(values.begin(), values.end());
        if (ours != values)
            return false;
    }
    return true;
}

template <int count>
void BM_QueryRtree(benchmark::State& state)
{
    const Data& d = data(count);
    bgi::rtree<BgValue, bgi::quadratic<16>> tree;
    for (int i = 0; i < count; ++i)
        tree.insert(BgValue(to_box(d.rects[static_cast<std::size_t>(i)]), i));
    if (!same_results(d, tree)) {
        state.SkipWithError("the R-tree and ours find different rectangles");
        return;
    }
    std::vector<BgValue> found;
    for (auto _ : state) {
        int hits = 0;
        for (const auto& box : d.queries) {
            found.clear();
            tree.query(bgi::intersects(to_box(box)), std::back_inserter(found));
            hits += static_cast<int>(found.size());
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries);
}

// The 100,000 rectangles of point_queries_100000, queried at 2,000 points
// drawn inside a window as large as the 1,000-rectangle level: the same
// work a query, with the buckets and slots it reads (about 1,200
// rectangles' worth) kept in the core's cache after the first pass. Set
// beside point_queries_100000/ours, it parts the code's own cost at that
// size from what reading the grid from the outer cache or memory adds.
void BM_QueryOursWarm(benchmark::State& state)
{
    constexpr int count = 100000;
    const Data& d = data(count);
    Ranger ranger(1.0f);
    for (int i = 0; i < count; ++i)
        ranger.insert(d.rects[static_cast<std::size_t>(i)], i);
    ranger.settle();
    const float small = std::sqrt(1000.0f / 2000.0f), large = std::sqrt(float(count) / 2000.0f);
    const float left = 1600 * large - 1600 * small, top = 600 * large - 600 * small;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(left, left + 3200 * small), y(top, top + 1200 * small);
    std::vector<Ranger::Rect> points;
    for (int i = 0; i < queries; ++i) {
        const float px = x(random), py = y(random);
        points.push_back({px, py, px, py});
    }
    for (auto _ : state) {
        int hits = 0;
        for (const auto& box : points)
            ranger.query(box, [&](const Ranger::Entry& entry) { hits += entry.value >= 0; });
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * queries);
}

// What one read from memory costs on this machine when the next address
// hangs on the last value read: 2,000 reads a pass, each of one cache
// line chosen at random, over an array of state.range(0) KiB. The sizes
// are those of the ranger's grid records and slots together at 1,000,
// 10,000 and 100,000 rectangles (92 KiB, 784 KiB, 7.2 MiB), the data a
// random point query reads from, and of the 100,000 slots alone (2.3 MiB),
// which hold the entries a query hands its visitor whatever the grid.
void BM_DependentReads(benchmark::State& state)
{
    const std::size_t lines = static_cast<std::size_t>(state.range(0)) * 1024 / 64;
    std::vector<std::uint32_t> order(lines);
    for (std::size_t i = 0; i < lines; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    // One 16-word line a link: each line names the next in a single cycle.
    std::vector<std::uint32_t> next(lines * 16);
    for (std::size_t i = 0; i < lines; ++i)
        next[order[i] * 16] = order[(i + 1) % lines] * 16;
    std::uint32_t at = 0;
    for (auto _ : state) {
        for (int i = 0; i < queries; ++i)
            at = next[at];
        benchmark::DoNotOptimize(at);
    }
    state.SetItemsProcessed(state.iterations() * queries);
}

} // namespace

#define BRANNOC_HASHRANGER_SIZE(count)                                                                        \
    BENCHMARK_TEMPLATE(BM_RebuildOurs, count)->Name("hashranger/rebuild_" #count "/ours");                     \
    BENCHMARK_TEMPLATE(BM_RebuildRtree, count)->Name("hashranger/rebuild_" #count "/rtree");                   \
    BENCHMARK_TEMPLATE(BM_RebuildRtreePacked, count)->Name("hashranger/rebuild_" #count "/rtree_packed");      \
    BENCHMARK_TEMPLATE(BM_QueryOurs, count)->Name("hashranger/point_queries_" #count "/ours");                 \
    BENCHMARK_TEMPLATE(BM_QueryRtree, count)->Name("hashranger/point_queries_" #count "/rtree")

BRANNOC_HASHRANGER_SIZE(1000);
BRANNOC_HASHRANGER_SIZE(10000);
BRANNOC_HASHRANGER_SIZE(100000);

BENCHMARK(BM_QueryOursWarm)->Name("hashranger/point_queries_100000/ours_warm");
BENCHMARK(BM_DependentReads)->Name("hashranger/dependent_reads_kib")->Arg(92)->Arg(784)->Arg(2344)->Arg(7402);
